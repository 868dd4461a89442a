/*
 * Runs the card issue on what the editor shows. editorPerson turns the fields and state into the
 * person row and the data around it, person() adds the door ticks when FDoor is set, and
 * BBGetClick hands the result to the issue. The answer goes back through showCard: for an issued
 * card from a callback inside the run, for a failure or a focus request after it.
 */
#include "employees/cardeditor/usercardissue.h"

#include "core/cardchange/cardmodel.h"
#include "photo/pictops.h"

#include <stdexcept>

cardissue::IssuePerson editorPerson(const usercard::Fields& shown, const usercard::State& s)
{
    // The texts in the composed form the window's check passed them in.
    usercard::Fields f = shown;
    // checkTexts composes the texts in place, hence the copy; its refusal text is not looked at
    // here.
    usercard::checkTexts(f, shown.indication != QLatin1String("0"));
    const QString& ind = f.indication;
    cardissue::IssuePerson p;
    p.black = s.FBlack;
    p.notSaved = s.NewCard;
    PersonRow& row = p.row;
    row.USER_ID = s.UID;
    row.INDICATION = ind;
    row.F_NAME = usercard::personText(f, "F_NAME", f.fName.trimmed());
    row.S_NAME = usercard::personText(f, "S_NAME", f.sName.trimmed());
    row.M_NAME = usercard::personText(f, "M_NAME", f.mName.trimmed());
    // Each branch fills only the columns of its own kind and leaves the others as PersonRow starts
    // them. An outside employee gets plant 0, a staff member the chosen plant or none.
    if (ind == QLatin1String("1")) {
        row.DEPARTMENT_ID = f.depId;
        row.PROFESSION_ID = f.jobId;
        row.TABN = usercard::personText(f, "TABN", f.number);
        row.PLANT_ID = f.plantId;
    } else {
        row.ORG_ID = f.orgId;
        row.JOB = usercard::personText(f, "JOB", f.alJob.trimmed());
        row.NUM = usercard::personText(f, "NUM", f.number);
        row.PLANT_ID = 0;
    }
    // With no type chosen cliKind is -1, which must not reach the row as a type number.
    if (f.cliKind >= 0)
        row.CLI_KIND = f.cliKind;
    row.W_PHONE = usercard::personText(f, "W_PHONE", f.workPhone.trimmed());
    row.DATE_BRS = f.dateBrs;
    row.H_ADDR = usercard::personText(f, "H_ADDR", f.address);
    row.H_PHONE = usercard::personText(f, "H_PHONE", f.homePhone.trimmed());
    row.M_PHONE = usercard::personText(f, "M_PHONE", f.mobilePhone.trimmed());
    row.P_NUM = usercard::personText(f, "P_NUM", f.serNum.trimmed());
    row.P_ISSUED = usercard::personText(f, "P_ISSUED", f.issued.trimmed());
    row.P_ISSUEDAY = f.issueDay;
    row.REGISTRATION = usercard::personText(f, "REGISTRATION", f.registration);
    row.Decision = usercard::personText(f, "DECISION", f.decision);
    // The staff flag has to agree with the branch taken above, because it decides which number
    // column may be written back as stored.
    row.kept = usercard::keptColumns(f, ind == QLatin1String("1"));
    // The type as stored, next to the chosen one in row.CLI_KIND; the two differ once the operator
    // picks another type.
    p.storedType = s.CliTp;
    p.typeName = f.typeName;
    p.firmId = f.plantFirm;
    p.depName = f.depName;
    p.profName = f.jobText;
    p.orgName = f.orgName;
    p.heldHex = f.cardHex;
    p.heldDec = f.cardDec;
    if (s.FPhoto) {
        try {
            p.photo = photo::pictureBytes(f.picture);
        } catch (const std::runtime_error&) {
            // A picture that cannot be converted is not stored; the card
            // takes the person's stored photo, as a failed photo save does.
        }
    }
    return p;
}

// The editor and the questions are held by reference, so both must outlive this object.
UserCardIssue::UserCardIssue(usercard::Editor& editor, CardDesk desk, cardissue::IssueQuestions& questions)
    : m_editor(editor), m_desk(std::move(desk)), m_questions(questions)
{
}

cardissue::IssuePerson UserCardIssue::person() const
{
    const usercard::Fields f = m_editor.fields();
    const usercard::State s = m_editor.state();
    cardissue::IssuePerson p = editorPerson(f, s);
    // Without FDoor the door list is left unset, so the issue does not take the ticks on screen
    // for a change by hand.
    if (s.FDoor)
        p.doors = f.doorTicks;
    return p;
}

void UserCardIssue::BBGetClick()
{
    // Read once before the run: the reader input and the pass number shown with the issued card
    // both come from this copy, while person() reads the editor again for itself.
    const usercard::Fields f = m_editor.fields();
    // The issued card is shown before "Карта выдана." is told. Validity, pass
    // number, doors and the card as shown are then loaded as stored.
    const auto showIssued = [&](const cardissue::IssueResult& res) {
        // The callback holds f by reference, so it may be called only while BBGetClick is running.
        usercard::CardView view;
        view.card = usercard::StoredCard{.cliN = res.cliN,
                                         .hex = res.hex,
                                         .dec = QString::number(res.code),
                                         .status = csIssued,
                                         .gettingDate = res.issueDate,
                                         .level = res.level,
                                         .lost = 0,
                                         .passNumber = f.numProp};
        view.typeStored = true;
        view.number = res.number;
        view.birth = res.birth;
        view.issueDay = res.issueDay;
        view.doorsEditable = true;
        m_editor.showCard(view);
    };
    const cardissue::IssueResult res =
        cardissue::BBGetClick(m_desk, m_questions, person(), f.reader, showIssued);
    // focusDec is tested first and leaves the rest of the view empty, so the shown card stays.
    // After a failure the UID is taken from the editor anew and the card is read as stored.
    usercard::CardView view;
    if (res.focusDec)
        view.focusDec = true;
    else if (res.failed)
        view = usercard::storedView(m_desk, m_editor.state().UID); // another workstation may have changed it
    else
        return; // issued and shown, or stopped

    m_editor.showCard(view);
}
