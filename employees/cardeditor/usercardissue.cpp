#include "employees/cardeditor/usercardissue.h"

#include "core/DoorCheckList.h"
#include "core/TFMain.h"
#include "core/cardmodel.h"
#include "core/reader/cardreader.h"
#include "core/session.h"
#include "employees/TFEnterDat.h"
#include "employees/cardeditor/TFGetCard.h"
#include "employees/cardeditor/TFUserCard.h"
#include "employees/cardeditor/usercardops.h"
#include "employees/cardreaderpanel.h"
#include "employees/nocardreader.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace
{

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// The editor's questions through its dialogs.
class EditorQuestions : public cardissue::IssueQuestions
{
public:
    explicit EditorQuestions(UserCardIssue& issue) : m_issue(issue) {}
    std::optional<cardissue::GetCardAnswer> getCard(const cardissue::GetCardRequest& request) override
    {
        return m_issue.execGetCard(request);
    }
    QDate enterDate(const QString& label, const QDate& offered) override
    {
        return m_issue.execEnterDat(label, offered);
    }

private:
    UserCardIssue& m_issue;
};

} // namespace

UserCardIssue::UserCardIssue(TFUserCard& card, CardReader* reader) : QObject(&card), m_card(card)
{
    if (!reader) {
        m_noReader = std::make_unique<NoCardReader>();
        reader = m_noReader.get();
    }
    TFMain& main = card.main();
    TOperatorSession& s = main.session();
    IniFile* ini = s.Ini;
    if (!ini) {
        m_ownIni = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
        ini = m_ownIni.get();
    }
    m_panel = new CardReaderPanel(*reader, main.clock(), main.messages(), *ini, s, card.EHex, card.EDec,
                                  card.ChManual, this);
    m_panel->HID = card.HID;
    m_panel->setUp();
    card.FStart = m_panel->FStart;

    QWidget* owner = &card;
    execGetCard = [owner, &main](const cardissue::GetCardRequest& request) {
        return TFGetCard::ask(request, main.clock().now().date(), owner);
    };
    execEnterDat = [owner](const QString& label, const QDate& offered) {
        return TFEnterDat::ask(label, offered, owner);
    };
    connect(card.BBGet, &QPushButton::clicked, this, &UserCardIssue::BBGetClick);
    // Esc ends the dialog without a close event: the reader closes all the same.
    connect(&card, &QDialog::finished, this, &UserCardIssue::close);
}

UserCardIssue::~UserCardIssue() = default;

void UserCardIssue::close()
{
    m_panel->close();
    m_card.FStart = m_panel->FStart;
}

cardissue::IssuePerson editorPerson(const TFUserCard& card)
{
    const usercard::Fields f = card.fields();
    const QString ind = card.indication();
    cardissue::IssuePerson p;
    p.black = card.FBlack;
    p.notSaved = card.NewCard;
    PersonRow& row = p.row;
    row.USER_ID = card.UID;
    row.INDICATION = ind;
    row.F_NAME = f.fName.trimmed();
    row.S_NAME = f.sName.trimmed();
    row.M_NAME = f.mName.trimmed();
    if (ind == QLatin1String("1")) {
        row.DEPARTMENT_ID = f.depId;
        row.PROFESSION_ID = f.jobId;
        row.TABN = f.number;
        row.PLANT_ID = f.plantId;
    } else {
        row.ORG_ID = f.orgId;
        row.JOB = f.alJob.trimmed();
        row.NUM = f.number;
        row.PLANT_ID = 0;
    }
    if (f.cliKind >= 0)
        row.CLI_KIND = f.cliKind;
    row.W_PHONE = f.workPhone.trimmed();
    row.DATE_BRS = f.dateBrs;
    row.H_ADDR = f.address;
    row.H_PHONE = f.homePhone.trimmed();
    row.M_PHONE = f.mobilePhone.trimmed();
    row.P_NUM = f.serNum.trimmed();
    row.P_ISSUED = f.issued.trimmed();
    row.P_ISSUEDAY = f.issueDay;
    row.REGISTRATION = f.registration;
    row.Decision = f.decision;
    p.storedType = card.CliTp;
    p.typeName = card.ComboTip->currentIndex() < 0 ? QString() : card.ComboTip->currentText();
    p.firmId = card.plantFirm();
    p.depName = card.ComboDep->currentIndex() < 0 ? QString() : card.ComboDep->currentText();
    p.profName = f.jobText;
    p.orgName = card.ComboOrg->currentIndex() < 0 ? QString() : card.ComboOrg->currentText();
    p.heldHex = card.ECHex->text();
    p.heldDec = card.ECDec->text();
    if (card.FPhoto) {
        try {
            p.photo = usercard::pictureBytes(card.picture());
        } catch (const std::runtime_error&) {
            // A picture that cannot be converted is not stored; the card
            // takes the person's stored photo, as a failed photo save does.
        }
    }
    return p;
}

cardissue::IssuePerson UserCardIssue::person() const
{
    cardissue::IssuePerson p = editorPerson(m_card);
    if (m_card.FDoor())
        p.doors = m_card.Doors->ticks();
    return p;
}

void UserCardIssue::BBGetClick()
{
    TFMain& main = m_card.main();
    m_panel->pause();
    EditorQuestions questions(*this);
    cardissue::CardOffice office{main.mainDM(), main.session(), main.messages(), main.clock(),
                                 [&main](int n) { return main.ipnsend(n); }};
    const cardissue::IssueResult res = cardissue::BBGetClick(office, questions, person(), m_panel->input());
    if (res.issued)
        showIssued(res);
    else if (res.focusDec)
        m_card.EDec->setFocus();
    else if (UserCardOps* ops = UserCardOps::of(m_card); res.failed && ops)
        ops->reloadCard(); // another workstation may have changed the card
    m_panel->resume();
}

void UserCardIssue::showIssued(const cardissue::IssueResult& res)
{
    m_card.CliN = res.cliN;
    m_card.CliTp = m_card.type();
    m_card.FPhoto = false;
    m_card.ECHex->setText(res.hex);
    m_card.ECDec->setText(QString::number(res.code));
    m_card.setStatus(csIssued);
    m_card.DEGet->setText(res.issueDate.toString(DateFormat));
    m_card.SpinLost->setValue(0);
    m_card.SpinLevel->setValue(res.level);
    if (m_card.indication() != QLatin1String("1"))
        m_card.ETabN->setText(res.number);
    if (m_card.DEBrs->text().trimmed().isEmpty() || m_card.DEBrs->text() == m_card.NullDt)
        m_card.DEBrs->setText(res.birth.toString(DateFormat));
    if (m_card.DEIsDat->text().trimmed().isEmpty() || m_card.DEIsDat->text() == m_card.NullDt)
        m_card.DEIsDat->setText(res.issueDay.toString(DateFormat));
    // Validity, pass number, doors and the card as shown, as stored.
    m_card.ManualCreate();
    m_card.Doors->ChDoors->setEnabled(true);
}
