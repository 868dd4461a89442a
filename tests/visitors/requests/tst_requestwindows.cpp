// The request windows on the offscreen platform over a real database: the
// editor's couplings, save and endorse buttons, search and fill; the filter
// dialog's couplings and warnings; the list's rights, edit refusal, find,
// filter, delete, black-list entry and reload onto a row.

#include "../visitorsupport.h"

#include "photo/pictops.h"
#include "shared/datefield.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "tests/photo/smallread.h"
#include "tests/support/commandtable.h"
#include "tests/support/filtervalues.h"
#include "visitors/requests/TFFiltrReq.h"
#include "visitors/requests/TFFindFio.h"
#include "visitors/requests/TFNewReq.h"
#include "visitors/requests/TFPRequest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace requests;
using testsupport::TestStarter;

// Drives the request editor, the filter dialog and the request list by calling their click
// handlers and reading widgets, recorded messages and table rows. One database, session and
// scripted message box serve the whole run: initTestCase fills the reference data once, and init
// empties the request tables and restores the rights before each test. Requests are put in
// directly by insertRequest, then a window from editor() or list() works on them. Callbacks such
// as runEditor, runFind, choosePhoto and blackList take the place of nested windows, so no test
// waits for a user.
class TstRequestWindows : public QObject, visitortest::WindowOffice
{
    Q_OBJECT

private slots:
    // Qt Test takes the slots in the order they are declared, except for the special ones:
    // initTestCase runs once before everything, init before each test and each data row, and a
    // slot ending in _data supplies the rows of its namesake.
    void editorUnchangedSaveKeepsNullAndEmpty_data();
    void editorUnchangedSaveKeepsNullAndEmpty();
    void initTestCase();
    void init();

    void longNamesFit();
    void editorTypeSwitch();
    void editorDepartmentGivesPlantAndPeople();
    void editorDateCoupling();
    void editorSaveShowsRefusalAndCapitals();
    void editorEndorse();
    void editorOrgOnTheCard();
    void editorSearchAndFill();
    void editorPhotoRemoved();
    void storedPhotoShownAfterASmallRead();
    void editorSaveAfterDeletionElsewhere();
    void editorDecideAfterDeletionElsewhere_data();
    void editorDecideAfterDeletionElsewhere();
    void editorPositionIsRemembered();
    void filterCouplings();
    void filterWarnings();
    void listRights_data();
    void listRights();
    void listEditRefusesUsedSingle();
    void listDoubleClickEdits_data();
    void listDoubleClickEdits();
    void listFindAndNext();
    void listFilterOneAtATime();
    void listDeleteRefused();
    void listBlackListEntry();
    void listAddMovesToTheRow();
    void editorCommands_data();
    void editorCommands();
    void listCommands_data();
    void listCommands();
    void dialogCommands();

private:
    // Returns the number N of the new row, which tests need for storing a photo, loading the form
    // or deleting the row. A null useDt means the request has not been used; with repeated 0 and a
    // useDt it counts as a spent single request.
    int insertRequest(const QString& f, const QString& org = QStringLiteral("Ромашка"),
                      const QVariant& useDt = {}, int repeated = 0,
                      const QString& nick = QStringLiteral("petrov"));
    std::unique_ptr<TFNewReq> editor();
    // The letters become the operator's rights in the shared session and stay there until init
    // restores the full set. The window comes back without data, so callers run openList() first.
    std::unique_ptr<TFPRequest> list(const QString& letters = QStringLiteral("QJXC"));
    QString currentName(TFPRequest& w) { return w.grid().value(w.currentRow(), "F_NAME").toString(); }

    // Read once in initTestCase and shared by the editors and by fill(). A test that needs other
    // defaults builds its own copy, as editorOrgOnTheCard does.
    Defaults m_defaults;
};

void TstRequestWindows::initTestCase()
{
    // Person 5 belongs to department 10 and person 6 to outside organisation 20, which the
    // coupling tests look up by these numbers. The OperFactors row supplies the default visit
    // times 08:30 and 17:45. The trigger makes any deletion of a request fail while REFUSE holds a
    // row, so a test can switch a database error on and off.
    open({
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID) values "
        "(5, 'Петров', 'Пётр', 'Петрович', '1', 10)",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, ORG_ID) values "
        "(6, 'Сидоров', 'Сидор', 'Сидорович', '0', 20)",
        "alter table OperFactors add ShowNotice char(1)",
        "insert into OperFactors (VisReq, GUEST_START, GUEST_END) values ('1', '01.01.2000 08:30', "
        "'01.01.2000 17:45')",
        "create exception E_NO_REQ 'удаление запрещено'",
        "create trigger T_REQ_NODEL for BP_REQUEST active before delete as begin "
        "if (exists(select 1 from REFUSE)) then exception E_NO_REQ; end",
    });
    // Has to follow open(), because the default times come from the OperFactors row inserted
    // there.
    m_defaults = defaults(m_dm->database(), m_session, m_clock);
}

void TstRequestWindows::init()
{
    // The scripted answers are emptied as well as the recorded messages, so a Yes prepared by one
    // test cannot answer a question in the next.
    m_messages.clear();
    m_messages.answers.clear();
    // list() overwrites the rights and editorEndorse leaves only Q behind, so the full set is put
    // back for each test.
    m_session.OperPriv = QStringLiteral("QJXC");
    // REFUSE is emptied first: if a test stopped while it still held a row, the trigger would
    // reject the deletion from BP_REQUEST and the following tests would fail in their setup.
    for (const char* sql : {"delete from REFUSE", "delete from BP_REQUEST", "delete from PHOTOTAB",
                            "delete from BP_Black_List"})
        m_dm->database().execute(QString::fromLatin1(sql));
}

int TstRequestWindows::insertRequest(const QString& f, const QString& org, const QVariant& useDt,
                                     int repeated, const QString& nick)
{
    // The number is drawn before the insert so that the same value goes into the row and back to
    // the caller.
    const int n = static_cast<int>(m_dm->database().genId(QStringLiteral("GEN_BPReq")));
    // The period runs from a day before to a day after the test clock's present moment. Department
    // 10, applier 5 and plant 3 agree with the reference data, so a request loaded into the editor
    // finds its entries in the lists.
    m_dm->database().execute(
        QStringLiteral(
            "insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, "
            "PASSPORT, JOB, PLANT_ID, USE_DT, REPEATED, NICKNAME, INDICATION, APPDEPT, APPLIER) values "
            "(?, ?, ?, ?, ?, 'Иван', 'Иванович', ?, 'АА 1', 'водитель', 3, ?, ?, ?, '1', 10, 5)"),
        {n, m_clock.now(), m_clock.now().addDays(-1), m_clock.now().addDays(1), f, org, useDt, repeated,
         nick});
    return n;
}

std::unique_ptr<TFNewReq> TstRequestWindows::editor()
{
    // The sixth service is the settings file. It is null here, so these editors neither restore
    // nor store a position; editorPositionIsRemembered passes a real one.
    auto w = std::make_unique<TFNewReq>(
        TFNewReq::Services{m_dm->database(), m_session, m_clock, m_messages, *m_errors, nullptr, nullptr},
        m_defaults, readLookups(m_dm->database(), *m_oper, false));
    // Answers false whatever hits it is given, so a save never stops for a decision on the black
    // list.
    w->blackList = [](const QList<TDMBuro::BlackListHit>&) { return false; };
    return w;
}

std::unique_ptr<TFPRequest> TstRequestWindows::list(const QString& letters)
{
    // Set before the window is built, so the window meets these rights whether it reads them on
    // construction or later.
    m_session.OperPriv = letters;
    auto w = std::make_unique<TFPRequest>(TFPRequest::Services{m_dm->database(), *m_firm, *m_oper, m_session,
                                                               m_clock, m_messages, *m_errors, m_starter,
                                                               nullptr, nullptr});
    return w;
}

// Covers the defaults of a fresh editor, then the switch from a staff applicant to an outside one,
// which swaps the department, search button and plant for the list of organisations.
void TstRequestWindows::editorTypeSwitch()
{
    auto w = editor();
    // Needed for the visibility checks: isVisible() is false for every child of a window that has
    // not been shown.
    w->show();
    QCOMPARE(w->ComboTp->currentIndex(), int(StaffEmployee));
    QCOMPARE(w->ET1->text(), QStringLiteral("08:30"));
    QCOMPARE(w->ET2->text(), QStringLiteral("17:45"));
    QCOMPARE(w->DE1->date(), QDate(2024, 6, 7));
    QCOMPARE(w->DE2->date(), QDate(2024, 6, 8));
    QVERIFY(w->ComboDep->isVisible());
    QVERIFY(!w->ComboAlOrg->isVisible());
    // The index is set from code and the handler is then called directly, so the result does not
    // depend on which combo box signal the window listens to.
    w->ComboTp->setCurrentIndex(OutsideEmployee);
    w->ComboTpChange();
    QVERIFY(!w->ComboDep->isVisible());
    QVERIFY(!w->SBFind->isVisible());
    QVERIFY(w->ComboAlOrg->isVisible());
    QVERIFY(!w->ComboPlant->isVisible());
    QCOMPARE(w->LDep->text(), QStringLiteral("Организация:"));
    // Hiding the plant is not enough: the form must also drop its value, or an outside applicant
    // would be saved with the plant of the earlier staff choice.
    QCOMPARE(w->form().plant.toInt(), 0);
    // Organisation 20 has one person, number 6. He is found at index 1 because entry 0 of the list
    // does not stand for a person.
    w->ComboAlOrg->setCurrentIndex(w->ComboAlOrg->findData(20));
    QCOMPARE(w->ComboFio->findData(6), 1);
}

void TstRequestWindows::editorDepartmentGivesPlantAndPeople()
{
    auto w = editor();
    // Choosing department 10 selects plant 3 and fills the people list with its leading entry plus
    // person 5, hence a count of 2. Going back to index 0 leaves the leading entry alone.
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(10));
    QCOMPARE(w->ComboPlant->currentData().toInt(), 3);
    QCOMPARE(w->ComboFio->count(), 2);
    QCOMPARE(w->ComboFio->itemData(1).toInt(), 5);
    w->ComboDep->setCurrentIndex(0);
    QCOMPARE(w->ComboFio->count(), 1);
}

void TstRequestWindows::editorDateCoupling()
{
    auto w = editor();
    w->show();
    w->DE1->setFocus();
    // The start moves to 20 June, past the default end of 8 June, so the end is pulled up to the
    // 20th. Then the end is set to 10 June, before the start, and the start is pulled back to the
    // 10th. The field edited last wins. editingFinished is emitted by hand because no user leaves
    // the field here.
    w->DE1->setDate(QDate(2024, 6, 20));
    emit w->DE1->editingFinished();
    QCOMPARE(w->DE2->date(), QDate(2024, 6, 20));
    w->DE2->setDate(QDate(2024, 6, 10));
    emit w->DE2->editingFinished();
    QCOMPARE(w->DE1->date(), QDate(2024, 6, 10));
}

// Walks through the checks in the order the save makes them: surname, department, time. Each
// attempt must give exactly one message, so the save stops at the first fault, and each step mends
// only the fault just reported.
void TstRequestWindows::editorSaveShowsRefusalAndCapitals()
{
    auto w = editor();
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите фамилию посетителя!")});
    m_messages.clear();
    // The leading blanks go and the first letter is raised, and the mended name appears in the
    // field although this save is still refused for the missing department.
    w->EF_Name->setText(QStringLiteral("  иванов-Петров"));
    w->BBSaveClick();
    QCOMPARE(w->EF_Name->text(), QStringLiteral("Иванов-Петров"));
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите подразделение заявителя!")});
    m_messages.clear();
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(10));
    w->ET1->setText(QStringLiteral("25:00"));
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Некорректно указано время!")});
    m_messages.clear();
    w->ET1->setText(QStringLiteral("09:00"));
    w->BBSaveClick();
    QVERIFY(m_messages.texts().isEmpty());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(w->FChange);
    QVERIFY(w->CodVis() > 0);
    // PLANT_ID 3 was never entered in the test; it reached the row through the choice of
    // department 10.
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where F_NAME='Иванов-Петров' and PLANT_ID=3")), 1);
}

// Names on the card: the editor takes no organisation longer than the card.
void TstRequestWindows::editorOrgOnTheCard()
{
    // The flag is on only while defaults() reads it, then goes back to null so that later tests
    // see the usual settings. The copy in onCard keeps the value, which the next check confirms.
    m_dm->database().execute(QStringLiteral("update OperFactors set CliGuest='1'"));
    const Defaults onCard = defaults(m_dm->database(), m_session, m_clock);
    m_dm->database().execute(QStringLiteral("update OperFactors set CliGuest=null"));
    QVERIFY(onCard.cliGuest);
    // Built by hand because editor() would pass m_defaults, where the card setting is off.
    auto w = std::make_unique<TFNewReq>(
        TFNewReq::Services{m_dm->database(), m_session, m_clock, m_messages, *m_errors, nullptr, nullptr},
        onCard, readLookups(m_dm->database(), *m_oper, false));
    w->blackList = [](const QList<TDMBuro::BlackListHit>&) { return false; };
    w->EF_Name->setText(QStringLiteral("Иванов"));
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(10));
    // One letter and 64 more make 65 characters, one over the limit of 64. The first save must be
    // refused without writing a row; left(64) then gives the longest text that passes, and it is
    // stored in full.
    const QString org = QStringLiteral("О") + QString(64, u'р');
    w->ComboOrg->setEditText(org);
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList{fieldtext::tooLongText(QStringLiteral("Организация"), 64, org)});
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
    m_messages.clear();
    w->ComboOrg->setEditText(org.left(64));
    w->BBSaveClick();
    QVERIFY(m_messages.texts().isEmpty());
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where char_length(N_ORG)=64")), 1);
}

// Follows the rule that a decision applies only to what has been saved: refused before the first
// save, refused again after an unsaved edit, accepted once the fields match the stored request.
void TstRequestWindows::editorEndorse()
{
    auto w = editor();
    w->showEndorse(true);
    w->show();
    QVERIFY(w->BBVis->isVisible());
    w->BBVisClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Сначала запишите заявку!")});
    m_messages.clear();
    w->EF_Name->setText(QStringLiteral("Иванов"));
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(10));
    // With the endorse buttons shown a save reports success and leaves the window open, so the
    // decision can follow. Without them, as in editorSaveShowsRefusalAndCapitals, it closes the
    // editor silently.
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Заявка записана.")});
    QVERIFY(w->isVisible());
    m_messages.clear();
    w->EComm->setText(QStringLiteral("правка"));
    w->BBNoVisClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Сначала запишите заявку!")});
    m_messages.clear();
    // No second save is made: emptying the comment brings the form back to its saved state and the
    // decision goes through. So the check looks at the content, not at whether something was ever
    // typed.
    w->EComm->clear();
    w->BBNoVisClick();
    QVERIFY(m_messages.texts().isEmpty());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where VIS='2'")), 1);

    // without C the editor refuses on its own
    m_session.OperPriv = QStringLiteral("Q");
    // The row is inserted directly and loaded unchanged, so the lack of the right is the only
    // reason left for a refusal.
    const int n = insertRequest(QStringLiteral("Петров"));
    auto e = editor();
    e->setForm(fill(m_dm->database(), Filling::Edit, n, m_defaults));
    e->showEndorse(true);
    m_messages.clear();
    e->BBVisClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Недостаточно прав для выполнения операции!")});
}

void TstRequestWindows::editorSearchAndFill()
{
    const int n = insertRequest(QStringLiteral("Орлов"));
    {
        // The photo is committed before the editor is created, so the search and the fill can read
        // it.
        db::Transaction tr(m_dm->database());
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, n, photo::noPhotoJpeg());
        tr.commit();
    }
    insertRequest(QStringLiteral("Осипов"));
    auto w = editor();
    w->ChFind->setChecked(true);
    // An empty surname lists both requests. Typing narrows the list by the start of the name
    // without regard to case: "ор" keeps Орлов and drops Осипов.
    QCOMPARE(w->foundCount(), 2);
    w->EF_Name->setText(QStringLiteral("ор"));
    QCOMPARE(w->foundCount(), 1);
    // Whatever is typed is matched as plain text, so this string finds nobody and the search goes
    // on working afterwards.
    w->EF_Name->setText(testsupport::hostile::Injection);
    QCOMPARE(w->foundCount(), 0);
    w->EF_Name->setText(QStringLiteral("ОР"));
    // BBFillClick copies from the current row of the grid, so one has to be made current first.
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(0, 0));
    w->BBFillClick();
    QCOMPARE(w->EF_Name->text(), QStringLiteral("Орлов"));
    QCOMPARE(w->REPass->text(), QStringLiteral("АА 1"));
    QCOMPARE(w->ComboJob->currentText(), QStringLiteral("водитель"));
    QCOMPARE(w->form().photo, photo::noPhotoJpeg());
    // Filling brings a photo into the form but does not set FPhoto, whereas BBPhotoClick does, as
    // editorPhotoRemoved shows.
    QVERIFY(!w->FPhoto());
    w->BBClearClick();
    QVERIFY(w->EF_Name->text().isEmpty());
    QVERIFY(w->REPass->text().isEmpty());
    QCOMPARE(w->DE1->date(), QDate(2024, 6, 7));
}

// A stored photo of 1000 x 1000 shows in the editor, not the no-photo
// picture, after the chooser and the picture editor read a small one.
void TstRequestWindows::storedPhotoShownAfterASmallRead()
{
    // Must come before the editor loads the stored photo: any lasting effect of the small read
    // within the process shows only in pictures read after it.
    QVERIFY(testpictures::readSmallPhotoInChooserAndEditor());
    const QByteArray stored = testpictures::photoJpeg(1000, 1000);
    const int n = insertRequest(QStringLiteral("Фотов"));
    {
        db::Transaction tr(m_dm->database());
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, n, stored);
        tr.commit();
    }
    auto w = editor();
    w->setForm(fill(m_dm->database(), Filling::Edit, n, m_defaults));
    // The form keeps the stored bytes untouched; the picture on the label is checked separately,
    // since it could fall back to another image while the bytes are right.
    QCOMPARE(w->form().photo, stored);
    const QImage shown = w->ImageF->pixmap().toImage();
    QVERIFY(!shown.isNull());
    // the stored photo's flat colour, not the no-photo picture
    const QColor c = shown.pixelColor(shown.rect().center());
    // JPEG is lossy, so each channel may differ from the painted 70, 120, 170 by up to 7.
    QVERIFY2(qAbs(c.red() - 70) < 8 && qAbs(c.green() - 120) < 8 && qAbs(c.blue() - 170) < 8,
             qPrintable(c.name()));
}

// The chooser's return value decides: 2 removes the photo and puts the no-photo picture in the
// form, 1 takes the image handed back through the reference.
void TstRequestWindows::editorPhotoRemoved()
{
    auto w = editor();
    w->choosePhoto = [](QImage&) { return 2; };
    w->BBPhotoClick();
    QVERIFY(w->FPhoto());
    QCOMPARE(w->form().photo, photo::noPhotoJpeg());
    w->choosePhoto = [](QImage& p) {
        p = QImage(20, 30, QImage::Format_RGB32);
        p.fill(Qt::red);
        return 1;
    };
    w->BBPhotoClick();
    // FF D8 opens every JPEG, so the raw image from the chooser was encoded before it entered the
    // form.
    QVERIFY(w->form().photo.startsWith("\xff\xd8"));
}

void TstRequestWindows::editorSaveAfterDeletionElsewhere()
{
    const int n = insertRequest(QStringLiteral("Орлов"));
    auto w = editor();
    w->setForm(fill(m_dm->database(), Filling::Edit, n, m_defaults));
    w->show();
    // Both a text and the photo are changed, so the save has something to write to each table. The
    // empty PHOTOTAB at the end shows that no photo is left without its request.
    w->EF_Name->setText(QStringLiteral("Орлова"));
    w->choosePhoto = [](QImage&) { return 2; };
    w->BBPhotoClick();
    // Deleting through the database, behind the open editor, plays the part of the other
    // workstation.
    m_dm->database().execute(QStringLiteral("delete from BP_REQUEST where N=?"), {n});
    m_messages.clear();
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList{requests::deletedText()});
    QCOMPARE(m_messages.shown[0].kind, IMessages::Kind::Error);
    // Nothing written, the typed request still in the open editor.
    QVERIFY(w->isVisible());
    QVERIFY(!w->FChange);
    QCOMPARE(w->EF_Name->text(), QStringLiteral("Орлова"));
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 0);
}

void TstRequestWindows::editorDecideAfterDeletionElsewhere_data()
{
    QTest::addColumn<bool>("endorse");
    QTest::newRow("endorse") << true;
    QTest::newRow("decline") << false;
}

void TstRequestWindows::editorUnchangedSaveKeepsNullAndEmpty_data()
{
    // F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, COMMENT as stored
    QTest::addColumn<QVariantList>("texts");
    // An unset QVariant is bound as NULL, while the next one is a text that is set but has no
    // characters. The save must not turn one into the other.
    const QVariant null;
    const QVariant empty(QStringLiteral(""));
    const auto t = [](const QString& s) { return QVariant(s); };
    QTest::newRow("NULL and ''") << QVariantList{
        t(QStringLiteral("Орлов")), empty, null, null, empty, null, empty};
    QTest::newRow("CR LF in single-line texts") << QVariantList{t(QStringLiteral("Орлов\r\nСидоров")),
                                                                t(QStringLiteral("Иван\r\nПетрович")),
                                                                null,
                                                                t(QStringLiteral("ООО\r\nРомашка")),
                                                                t(QStringLiteral("Инженер\r\n\r\nтехник")),
                                                                t(QStringLiteral("45 06\r\n123456")),
                                                                t(QStringLiteral("На склад\r\nи в цех"))};
    // Each text reaches its column's full length, with a line break counting as two characters: 4
    // + 28 and 1 + 31 give 32 for the names, 5 + 95 gives 100 for the organisation, 4 + 124 and
    // 127 + 1 give 128 for the passport and the comment.
    QTest::newRow("texts filling their columns")
        << QVariantList{t(QStringLiteral("Ор\r\n") + QString(28, u'л')),
                        t(QStringLiteral("И") + QString(31, u'и')),
                        t(QStringLiteral("М") + QString(31, u'м')),
                        t(QStringLiteral("ООО\r\n") + QString(95, u'р')),
                        t(QString(100, u'ж')),
                        t(QStringLiteral("45\r\n") + QString(124, u'7')),
                        t(QString(127, u'к') + QLatin1Char('.'))};
}

// A request whose texts hold NULL, '', line breaks shown as blanks or fill
// their columns, opened and saved unchanged: the row stays byte for byte;
// the fields retyped are written as typed.
void TstRequestWindows::editorUnchangedSaveKeepsNullAndEmpty()
{
    QFETCH(QVariantList, texts);
    const int n = insertRequest(QStringLiteral("Орлов"));
    // Written past the editor, since its single-line fields could not produce such values. The
    // order of the parameters has to match the order of texts in the data rows.
    m_dm->database().execute(QStringLiteral("update BP_REQUEST set F_NAME=?, S_NAME=?, M_NAME=?, N_ORG=?, "
                                            "JOB=?, PASSPORT=?, COMMENT=? where N=?"),
                             texts + QVariantList{n});
    // The "is null" columns stand beside the texts because a NULL and an empty text may look alike
    // once read. No condition is needed: init emptied the table, so there is a single row.
    const QString all = QStringLiteral(
        "select F_NAME, S_NAME, S_NAME is null, M_NAME, M_NAME is null, N_ORG, N_ORG is null, "
        "JOB, JOB is null, PASSPORT, PASSPORT is null, COMMENT, COMMENT is null from BP_REQUEST");
    const auto read = [&] { return visitortest::read(m_dm->database(), all); };
    const QList<QVariantList> before = read();
    auto w = editor();
    w->setForm(fill(m_dm->database(), Filling::Edit, n, m_defaults));
    w->BBSaveClick();
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(read(), before);

    // A new editor loads the row again, so this part starts from what the unchanged save left
    // behind.
    auto retyped = editor();
    retyped->setForm(fill(m_dm->database(), Filling::Edit, n, m_defaults));
    retyped->EF_Name->setText(QStringLiteral("Зайцев"));
    retyped->ComboJob->setEditText(QStringLiteral("Слесарь"));
    retyped->EComm->setText(QStringLiteral("К началу смены"));
    retyped->BBSaveClick();
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'|')));
    const QList<QVariantList> after = read();
    QCOMPARE(after[0][0].toString(), QStringLiteral("Зайцев"));
    QCOMPARE(after[0][7].toString(), QStringLiteral("Слесарь"));
    QCOMPARE(after[0][11].toString(), QStringLiteral("К началу смены"));
    // Columns 0, 7 and 11 are the retyped surname, job and comment. Columns 8 and 12, the null
    // flags of the last two, are left out because retyping may change them; the rest must equal
    // the original values.
    for (int i : {1, 2, 3, 4, 5, 6, 9, 10})
        QCOMPARE(after[0][i], before[0][i]);
}

// Endorsed or declined after another workstation deleted the request:
// refused as the save is, the editor open, nothing written.
void TstRequestWindows::editorDecideAfterDeletionElsewhere()
{
    QFETCH(bool, endorse);
    const int n = insertRequest(QStringLiteral("Орлов"));
    auto w = editor();
    w->setForm(fill(m_dm->database(), Filling::Edit, n, m_defaults));
    w->showEndorse(true);
    w->show();
    m_dm->database().execute(QStringLiteral("delete from BP_REQUEST where N=?"), {n});
    m_messages.clear();
    if (endorse)
        w->BBVisClick();
    else
        w->BBNoVisClick();
    QCOMPARE(m_messages.texts(), QStringList{requests::deletedText()});
    QCOMPARE(m_messages.shown[0].kind, IMessages::Kind::Error);
    QVERIFY(w->isVisible());
    // Rejected is also the value a dialog starts with, so this shows that the refused decision did
    // not accept the window.
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(!w->FChange);
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
}

void TstRequestWindows::editorPositionIsRemembered()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    // Each call builds a new editor on the same settings file, so whatever one window stores the
    // next can read.
    const auto opened = [&] {
        return std::make_unique<TFNewReq>(
            TFNewReq::Services{m_dm->database(), m_session, m_clock, m_messages, *m_errors, &ini, nullptr},
            m_defaults, readLookups(m_dm->database(), *m_oper, false));
    };
    {
        // The inner block destroys the first editor before the file is checked, so the position
        // must have been stored by then. The fallback of -1 would expose a missing entry.
        auto w = opened();
        w->move(130, 70);
        w->reject();
    }
    QCOMPARE(ini.readInteger(QStringLiteral("TFNewReq"), QStringLiteral("Left"), -1), 130);
    QCOMPARE(opened()->pos(), QPoint(130, 70));
}

void TstRequestWindows::filterCouplings()
{
    // The request goes in before the filter lists are read, so that its organisation can be among
    // them and index 0 of ComboOrg exists.
    insertRequest(QStringLiteral("Иванов"), QStringLiteral("Ромашка"));
    TFFiltrReq d(readFilterLists(m_dm->database(), *m_oper, *m_firm), m_messages, nullptr);
    d.ComboOrg->setCurrentIndex(0);
    // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it.
    emit d.ComboOrg->activated(0);
    QVERIFY(d.RBOrg->isChecked());
    d.ComboDepZ->setCurrentIndex(d.ComboDepZ->findData(10));
    emit d.ComboDepZ->activated(d.ComboDepZ->currentIndex());
    QVERIFY(d.RBDepZ->isChecked());
    // Only one condition can hold: choosing a department moves the radio button and empties the
    // organisation chosen before. The result then carries the department's number, 10, not its
    // name.
    QVERIFY(!d.RBOrg->isChecked());
    QCOMPARE(d.ComboOrg->currentIndex(), -1);
    d.BBSetClick();
    QCOMPARE(int(d.result().kind), int(FilterKind::DepZ));
    QCOMPARE(d.result().value.toInt(), 10);
    d.BBClearClick();
    QVERIFY(!d.RBDepZ->isChecked());
    QCOMPARE(d.ComboDepZ->currentIndex(), -1);
}

void TstRequestWindows::filterWarnings()
{
    TFFiltrReq d(readFilterLists(m_dm->database(), *m_oper, *m_firm), m_messages, nullptr);
    // With no radio button chosen, setting the filter is no mistake: it gives an empty filter and
    // no warning.
    d.BBSetClick();
    QVERIFY(m_messages.texts().isEmpty());
    QCOMPARE(d.result().kind, FilterKind::None);
    const QList<std::pair<QRadioButton*, QString>> cases{
        {d.RBOrg, QStringLiteral("Выберите организацию!")},
        {d.RBOper, QStringLiteral("Выберите оператора!")},
        {d.RBWhom, QStringLiteral("Укажите к кому!")},
        {d.RBDepZ, QStringLiteral("Выберите подразделение!")},
        {d.RBOrgZ, QStringLiteral("Выберите стороннюю организацию!")}};
    // The lists stay without a choice throughout, so each radio button in turn lacks its value and
    // must produce its own single message.
    for (const auto& [radio, text] : cases) {
        m_messages.clear();
        radio->setChecked(true);
        d.BBSetClick();
        QCOMPARE(m_messages.texts(), QStringList{text});
    }
}

void TstRequestWindows::listRights_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("black");
    QTest::newRow("Q") << "Q" << false << false;
    QTest::newRow("QJ") << "QJ" << true << false;
    QTest::newRow("QX") << "QX" << false << true;
}

void TstRequestWindows::listRights()
{
    QFETCH(QString, letters);
    QFETCH(bool, excel);
    QFETCH(bool, black);
    // Commands on a request need a row; without one NBlack would be disabled even for an operator
    // who holds X.
    insertRequest(QStringLiteral("Иванов"));
    auto w = list(letters);
    QVERIFY(w->openList());
    w->show();
    // J governs the export and X the black list. Without J the button disappears, but the menu
    // item stays visible and is merely disabled.
    QCOMPARE(w->SBExcel->isVisible(), excel);
    QCOMPARE(w->NExcel->isEnabled(), excel);
    QVERIFY(w->NExcel->isVisible());
    QCOMPARE(w->NBlack->isEnabled(), black);
    QVERIFY(w->fVis());
    QCOMPARE(w->windowTitle(), QStringLiteral("Заявки на пропуска"));
}

void TstRequestWindows::listEditRefusesUsedSingle()
{
    insertRequest(QStringLiteral("Иванов"), QStringLiteral("Ромашка"), m_clock.now(), 0);
    auto w = list();
    QVERIFY(w->openList());
    int opened = 0;
    // Stands in for the editor and counts its calls. It also checks what it is handed: the form
    // must be marked as used and endorsing must be on, otherwise it reports that nothing was
    // saved.
    w->runEditor = [&opened](const Form& form, bool endorse) -> std::optional<int> {
        ++opened;
        if (!form.used || !endorse)
            return std::nullopt;
        return form.CodVis;
    };
    w->NEditClick();
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Заявка выполнена, редактированию не подлежит!")});
    QCOMPARE(opened, 0);
    m_messages.clear();
    // The same used request becomes a repeated one and may be edited again. loadList() has to
    // follow, because the list still shows the row as read earlier.
    m_dm->database().execute(QStringLiteral("update BP_REQUEST set REPEATED=1"));
    w->loadList();
    w->NEditClick();
    QCOMPARE(opened, 1);
    QVERIFY(m_messages.texts().isEmpty());
}

// A double click on a row runs "Редактировать заявку": not while the
// command is disabled.
void TstRequestWindows::listDoubleClickEdits_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

void TstRequestWindows::listDoubleClickEdits()
{
    QFETCH(bool, enabled);
    insertRequest(QStringLiteral("Петров"));
    auto w = list();
    QVERIFY(w->openList());
    QStringList opened;
    w->runEditor = [&opened](const Form& form, bool) -> std::optional<int> {
        opened << form.F_NAME;
        return std::nullopt;
    };
    // Confirms that the command starts out enabled, so in the second data row the double click is
    // ignored only because the test disabled it.
    QVERIFY(w->NEdit->isEnabled());
    w->NEdit->setEnabled(enabled);
    emit w->DBGrid1->doubleClicked(w->grid().index(0, 0));
    QCOMPARE(opened, enabled ? QStringList{QStringLiteral("Петров")} : QStringList());
    QVERIFY(m_messages.texts().isEmpty());
}

void TstRequestWindows::listFindAndNext()
{
    for (const char* f : {"Алексеев", "Борисов", "Борисова", "О'Брайен"})
        insertRequest(QString::fromUtf8(f));
    auto w = list();
    QVERIFY(w->openList());
    QCOMPARE(w->grid().rowCount(), 4);
    // The list opens on its last row. The search for "бор" still finds Борисов above it, so a new
    // search does not merely look downward from the current row.
    QCOMPARE(currentName(*w), QStringLiteral("О'Брайен"));
    w->runFind = [](TFFindFio& d) {
        d.EName->setText(QStringLiteral("бор"));
        return 1;
    };
    w->NFindClick();
    QCOMPARE(currentName(*w), QStringLiteral("Борисов"));
    w->NFindNextClick();
    QCOMPARE(currentName(*w), QStringLiteral("Борисова"));
    // Борисова was the last match, so a further step ends with "Поиск закончен!". A first search
    // without any match gives the other message, as the next case shows.
    w->NFindNextClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Поиск закончен!")});
    m_messages.clear();
    w->runFind = [](TFFindFio& d) {
        d.EName->setText(testsupport::hostile::Percent);
        return 1;
    };
    w->NFindClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Фамилия не найдена!")});
    // The apostrophe is part of the surname and the letters are in lower case; both must be
    // handled for the row to be found.
    w->runFind = [](TFFindFio& d) {
        d.EName->setText(QStringLiteral("о'б"));
        return 1;
    };
    w->NFindClick();
    QCOMPARE(currentName(*w), QStringLiteral("О'Брайен"));
}

void TstRequestWindows::listFilterOneAtATime()
{
    insertRequest(QStringLiteral("Иванов"), QStringLiteral("ООО \"Рога\" и К'о"), {}, 0,
                  QStringLiteral("'q'"));
    insertRequest(QStringLiteral("Петров"), QStringLiteral("Ромашка"), {}, 0, QStringLiteral("'q'"));
    insertRequest(QStringLiteral("Сидоров"), QStringLiteral("Ромашка"), {}, 0, QStringLiteral("petrov"));
    auto w = list();
    QVERIFY(w->openList());
    const QString plain = w->statement().sql;
    w->applyFilter({FilterKind::Org, QStringLiteral("ООО \"Рога\" и К'о")});
    QCOMPARE(w->grid().rowCount(), 1);
    // Two requests belong to this operator and only one of them has the organisation filtered
    // before. A count of 2 proves that the new filter replaced the old one; combined they would
    // leave 1.
    w->applyFilter({FilterKind::Oper, QStringLiteral("'q'")});
    QCOMPARE(w->grid().rowCount(), 2);
    QCOMPARE(int(w->state().filter.kind), int(FilterKind::Oper));
    w->NNoFiltrClick();
    QCOMPARE(w->grid().rowCount(), 3);
    // Lifting the filter must restore the very statement the list opened with, leaving no trace of
    // earlier conditions.
    QCOMPARE(w->statement().sql, plain);
    QVERIFY(m_messages.texts().isEmpty());
}

void TstRequestWindows::listDeleteRefused()
{
    const int n = insertRequest(QStringLiteral("Иванов"));
    {
        db::Transaction tr(m_dm->database());
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, n, QByteArray("jpeg"));
        tr.commit();
    }
    // This row makes the trigger raise its exception, so the deletion fails in the database after
    // the operator has agreed to it.
    m_dm->database().execute(QStringLiteral("insert into REFUSE values (1)"));
    auto w = list();
    QVERIFY(w->openList());
    m_messages.answers = {ScriptedMessages::Answer::Yes};
    w->NDelClick();
    const QStringList shown = m_messages.texts();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0), QStringLiteral("Удалить заявку на посетителя Иванов Иван Иванович?"));
    QVERIFY(shown.at(1).startsWith(QStringLiteral("Ошибка при удалении заявки: ")));
    // The request and its photo must both survive the failure: if the photo went first and stayed
    // deleted, the request would be left without it.
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 1);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 1);
    m_dm->database().execute(QStringLiteral("delete from REFUSE"));
    m_messages.clear();
    w->NDelClick();
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 0);
    QCOMPARE(w->grid().rowCount(), 0);
}

void TstRequestWindows::listBlackListEntry()
{
    insertRequest(QStringLiteral("Иванов"));
    auto w = list();
    QVERIFY(w->openList());
    blacklist::Entry got;
    // Returning true reports that the entry was made, after which the list deletes the request, so
    // the table ends up empty.
    w->addToBlackList = [&got](const blacklist::Entry& e) {
        got = e;
        return true;
    };
    w->NBlackClick();
    QCOMPARE(got.F_NAME, QStringLiteral("Иванов"));
    QCOMPARE(got.N_ORG, QStringLiteral("Ромашка"));
    QCOMPARE(got.PASSPORT, QStringLiteral("АА 1"));
    QCOMPARE(got.JOB, QStringLiteral("водитель"));
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
}

void TstRequestWindows::listAddMovesToTheRow()
{
    insertRequest(QStringLiteral("Борисов"));
    insertRequest(QStringLiteral("Яковлев"));
    auto w = list();
    QVERIFY(w->openList());
    QCOMPARE(currentName(*w), QStringLiteral("Яковлев"));
    int n = 0;
    // Does what the editor would: inserts a row and returns its number. A wrong call, without
    // endorsing or with an existing number, inserts nothing and leaves n at 0, so the checks below
    // fail.
    w->runEditor = [this, &n](const Form& form, bool endorse) -> std::optional<int> {
        if (!endorse || form.CodVis != 0)
            return std::nullopt;
        n = insertRequest(QStringLiteral("Алексеев"));
        return n;
    };
    w->NAddClick();
    QCOMPARE(currentName(*w), QStringLiteral("Алексеев"));
    // The number is compared as well as the name, so the list is known to stand on the very row
    // that was added.
    QCOMPARE(w->grid().value(w->currentRow(), "N").toInt(), n);
}

void TstRequestWindows::editorCommands_data()
{
    // The shared columns come first and endorse last, matching the order in which addCommandRows
    // receives the values. Six commands in two modes give 12 rows.
    testsupport::addCommandColumns();
    QTest::addColumn<bool>("endorse");
    for (const bool endorse : {false, true})
        testsupport::addCommandRows({{"BBSave", Qt::Key_F9, "Записать", "BBSave"},
                                     {"BBPhoto", Qt::Key_F4, "Назначить фото", "BBPhoto"},
                                     {"BBFill", Qt::Key_F7, "Заполнить поля", "BBFill"},
                                     {"BBClear", Qt::Key_F12, "Очистить поля", "BBClear"},
                                     {"BBVis", Qt::Key_F5, "Разрешить", "BBVis"},
                                     {"BBNoVis", Qt::Key_F6, "Отклонить", "BBNoVis"}},
                                    endorse ? "endorsing" : "editing", endorse);
}

void TstRequestWindows::editorCommands()
{
    QFETCH(bool, endorse);
    auto w = editor();
    w->showEndorse(endorse);
    testsupport::checkCommandRow(w.get(), w->EF_Name, &m_messages);
    // Checked after checkCommandRow because the test does not show the window itself, and
    // isVisible() is false until someone does.
    QCOMPARE(w->BBVis->isVisible(), endorse);
    QCOMPARE(w->BBNoVis->isVisible(), endorse);
}

void TstRequestWindows::listCommands_data()
{
    // Eleven commands in three modes give 33 rows: full rights, no export right, and full rights
    // over an empty list.
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("withRow");
    // The export only with J; a request's commands only on a row.
    for (const auto& [mode, letters, withRow] :
         {std::tuple{"all rights", "QJXC", true}, std::tuple{"no J", "QXC", true},
          std::tuple{"empty list", "QJXC", false}})
        testsupport::addCommandRows(
            {{"SBAdd", Qt::Key_F2, "Добавить заявку", "SBAdd"},
             {"SBEdit", {}, "Редактировать заявку", "SBEdit"},
             {"SBCopy", QKeySequence(Qt::CTRL | Qt::Key_C), "Копировать заявку", "SBCopy"},
             {"SBDel", {}, "Удалить заявку", "SBDel"},
             {"SBRefr", {}, "Обновить выборку", "SBRefr"},
             {"actFind", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти"},
             {"actFindNext", Qt::Key_F3, "Найти далее"},
             {"actFilter", Qt::Key_F9, "Установить фильтр"},
             {"actNoFilter", Qt::Key_F10, "Отменить фильтр"},
             // Without J the menu item stays, disabled, and no button stands for it.
             {"actExcel",
              {},
              "Создать отчет в формате MSExcel",
              QByteArray(letters).contains('J') ? "SBExcel" : ""},
             {"actBlack", {}, "Внести посетителя в черный список"}},
            mode, QString::fromLatin1(letters), withRow);
}

void TstRequestWindows::listCommands()
{
    QFETCH(QString, letters);
    QFETCH(bool, withRow);
    // Without the insert the list is truly empty, since init has removed the requests of earlier
    // rows.
    if (withRow)
        insertRequest(QStringLiteral("Иванов"));
    auto w = list(letters);
    QVERIFY(w->openList());
    QCOMPARE(w->NEdit->isEnabled(), withRow);
    testsupport::checkCommandRow(w.get(), w->DBGrid1, &m_messages);
    QCOMPARE(w->SBExcel->isVisible(), letters.contains(QLatin1Char('J')));
}

void TstRequestWindows::dialogCommands()
{
    TFFiltrReq filter(readFilterLists(m_dm->database(), *m_oper, *m_firm), m_messages, nullptr);
    filter.show();
    filter.activateWindow();
    // Shortcuts work only in the active window, so the keys may be tried only after activation has
    // taken place.
    QVERIFY(QTest::qWaitForWindowActive(&filter));
    testsupport::checkCommands(
        &filter,
        {{"BBSet", Qt::Key_F9, "Установить", "BBSet"}, {"BBClear", Qt::Key_F12, "Очистить", "BBClear"}},
        &m_messages);
    // Closed before the search window opens, so that it cannot hold on to the activation the next
    // check waits for.
    filter.reject();
    TFFindFio find;
    find.show();
    find.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&find));
    find.EName->setFocus();
    testsupport::checkCommand(&find, QStringLiteral("BBNext"), Qt::Key_F3, QStringLiteral("Найти далее"),
                              QStringLiteral("BBNext"), &m_messages);
}

// With an enterprise named as long as its column allows the request editor
// fits the small screen, every button in view.
void TstRequestWindows::longNamesFit()
{
    // Passes a function rather than a finished window: an editor reads its lookups when it is
    // built, so it has to be created after the long name is in the database.
    visitortest::checkFitsWithLongPlant(m_dm->database(), [this] { return editor(); });
}

// Supplies main() with the application object the widgets need. The class with Q_OBJECT is
// declared in a source file, so its moc output has to be included below, or its meta-object would
// be undefined when linking.
QTEST_MAIN(TstRequestWindows)
#include "tst_requestwindows.moc"
