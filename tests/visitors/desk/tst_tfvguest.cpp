// The guest desk by the visitor list on the offscreen platform: its
// opening, "Предприятие:" locked for an operator who is not a superadmin,
// the destination's two choices excluding each other, the employee visited
// setting the enterprise, the list's name filter, an issue through F2 with
// the names capitalised, and the similar-visitor window's buttons.

#include "deskwindowtest.h"

#include "cards/cardpolling.h"
#include "cards/cardreaderpanel.h"
#include "passprint/printer.h"
#include "printing/spreadsheet.h"
#include "shared/datefield.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "tests/photo/smallread.h"
#include "tests/support/filtervalues.h"
#include "visitors/TDMBuro.h"
#include "visitors/desk/TFFindVis.h"
#include "visitors/desk/TFVGuest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace guesttest;

// Drives the list desk window through its widgets, commands and a scripted reader, then checks the
// window, the messages, the ini file and the database. The station, reader, reader clock and ini
// file used here are not declared in this class but come with the base. initTestCase() lays down
// what lasts for the whole run, and init() restores the card, three visitors and an ordinary
// operator. A test that changes the lasting rows must put them back itself.
class TstTFVGuest : public DeskWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void whomNamesWithoutPatronymic();
    void storedPhotoShownAfterASmallRead();

    void commands_data();
    void commands();
    void longNamesFit();

    void opening_data();
    void opening();
    void destinationExclusion();
    void filter_data();
    void filter();
    void issueThroughF2();
    void endTimeBox();
    void longTexts_data();
    void longTexts();
    void registerRowKeptThroughAnIssue_data();
    void registerRowKeptThroughAnIssue();
    void ownEnterprise();
    void paperChecksTheTemplateFirst();
    void readerGroup();
    void findVisButtons_data();
    void findVisButtons();
    void findVisEscIsTheCommand_data();
    void findVisEscIsTheCommand();

private:
    std::unique_ptr<TFVGuest> window();
    // Adds a register row and returns its number, by which tests update the row or name it as the
    // existing visitor. The patronymic is stored as '' and not NULL; a test that needs other texts
    // updates the row afterwards.
    int addVisitor(const QString& f, const QString& s, int plant = Plant)
    {
        // The key comes from the database generator, so tests must use the returned number and not
        // expect a fixed one.
        const int n = int(m_st->d().genId(QStringLiteral("GEN_BPREQ")));
        exec(m_st->d(),
             QStringLiteral(
                 "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, WHOLEDAY, PLANT_ID, "
                 "APPDEPT, ISHOST, WRPHONE) values (?, ?, ?, '', 'Ромашка', 1, ?, ?, 1, 'W')"),
             {n, f, s, plant, Department});
        return n;
    }
};

void TstTFVGuest::initTestCase()
{
    openStation();
    exec(m_st->d(), QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Второй', 0)"));
    // Employee 77 belongs to enterprise 2, so that choosing him in destinationExclusion() visibly
    // changes the enterprise box.
    exec(m_st->d(), QStringLiteral("update PERSONNEL set PLANT_ID=2, CLI_KIND=1 where USER_ID=77"));
    // Emptied first so that one settings row remains. longTexts() switches its CliGuest for a
    // while and sets it back to '0'.
    exec(m_st->d(), QStringLiteral("delete from OperFactors"));
    exec(m_st->d(),
         QStringLiteral("insert into OperFactors (NameGuest, GetImit, CliGuest) values ('', '1', '0')"));
}

void TstTFVGuest::init()
{
    db::Database& d = m_st->d();
    // Several tests count or dump whole tables without a condition, for example one CARDLOG row
    // after an issue, so rows from an earlier test would break them.
    for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "CLIGRPIN",
                              "VISITORS", "PHOTOTAB", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    // This is the card the tests present as 0000000A, decimal 10; the window then holds card
    // number 1.
    addCard(d, 1);
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"));
    // The apostrophe here and the leading percent sign below are a string delimiter and a LIKE
    // wildcard in SQL, which gives filter() something to find when they are typed. Together with
    // Иванов they make the three rows the tests count on.
    addVisitor(QStringLiteral("О'Брайен"), QStringLiteral("Шон"));
    addVisitor(QStringLiteral("%Процент"), QStringLiteral("Пётр"));
    resetDesk();
    // Put back for each test, because opening() makes the operator a superadmin in one of its
    // rows.
    m_st->session.IsSuperAdmin = false;
    m_st->session.OperPlantId = Plant;
    m_st->session.OperPriv = QStringLiteral("DL");
}

void TstTFVGuest::cleanup()
{
    // QtTest calls cleanup() after each test function and data row, including one that failed.
    checkNothingReported();
}

std::unique_ptr<TFVGuest> TstTFVGuest::window()
{
    auto w = std::make_unique<TFVGuest>(env());
    // Put in place before a test receives the window, so a paper pass goes to the recording
    // printer. The window owns it from here on.
    w->paperPrinter = std::make_unique<passprint::RecordingPassPrinter>();
    return w;
}

void TstTFVGuest::commands_data()
{
    commandRows();
}

void TstTFVGuest::commands()
{
    // The helper receives a way to make windows and not a finished one, so it decides itself when
    // a window is built.
    checkDeskCommand<TFVGuest>([this] { return window(); });
}

void TstTFVGuest::longNamesFit()
{
    checkLongNamesFit<TFVGuest>([this] { return window(); });
}

void TstTFVGuest::opening_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::newRow("operator") << false;
    QTest::newRow("superadmin") << true;
}

void TstTFVGuest::opening()
{
    QFETCH(bool, superAdmin);
    // Set before the window is built, since the window decides from the session whether the
    // enterprise box is open.
    m_st->session.IsSuperAdmin = superAdmin;
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Выдача гостевых карт по списку"));
    QCOMPARE(w->ComboPlant->isEnabled(), superAdmin);
    QVERIFY(w->ChFind->isChecked());
    QVERIFY(w->FAdd());
    QCOMPARE(w->NGuest(), QStringLiteral("Разовый пропуск"));
    QVERIFY(w->BBImit->isVisible());
    // The captions name the commands' keys.
    QCOMPARE(w->BBGet->text(), QStringLiteral("Выдать карту - F2"));
    QCOMPARE(w->BBImit->text(), QStringLiteral("Выдать бумажный пропуск - F3"));
    QCOMPARE(w->BBFill->text(), QStringLiteral("Заполнить поля - F7"));
    QCOMPARE(w->BBClear->text(), QStringLiteral("Очистить поля - F12"));
    QCOMPARE(w->BBPhoto->text(), QStringLiteral("Назначить фото - F4"));
    QCOMPARE(w->ComboWT->count(), 3);
    // The three visitors added by init(), listed before anything is typed.
    QCOMPARE(w->list().rowCount(), 3);
    w->ChFind->setChecked(false);
    w->reject();
    // The default passed is true, so false can only come from a value written when the window was
    // dismissed with the box unticked.
    QCOMPARE(m_ini->readBool(QStringLiteral("Выдача пропуска"), QStringLiteral("Поиск"), true), false);
}

// "К кому" names an employee without a patronymic (NULL) by the parts he has.
void TstTFVGuest::whomNamesWithoutPatronymic()
{
    db::Database& d = m_st->d();
    // Copies the other columns from employee 77, so the new one is listed under the same
    // conditions and differs in number and name, with a NULL patronymic.
    exec(d,
         QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, "
                        "CLI_KIND) select 78, INDICATION, 'Сидоров', 'Олег', null, PLANT_ID, CLI_KIND from "
                        "PERSONNEL where USER_ID=77"));
    auto w = window();
    const int i = w->ComboFio->findData(78);
    // Removed before the first check, because a failed check leaves the function at once and
    // init() does not clear PERSONNEL. The window has already filled its list, so the entry stays
    // there.
    exec(d, QStringLiteral("delete from PERSONNEL where USER_ID=78"));
    QVERIFY(i >= 0);
    QCOMPARE(w->ComboFio->itemText(i), QStringLiteral("Сидоров Олег"));
    // A full name still shows its three parts, so leaving out the patronymic is tied to its
    // absence.
    QCOMPARE(w->ComboFio->itemText(w->ComboFio->findData(77)), QStringLiteral("Петров Петр Петрович"));
    w->reject();
}

// A registered visitor's stored photo of 1000 x 1000 shows when the desk
// fills from the list after the chooser and the picture editor read a small
// one.
void TstTFVGuest::storedPhotoShownAfterASmallRead()
{
    QVERIFY(testpictures::readSmallPhotoInChooserAndEditor());
    const int n = addVisitor(QStringLiteral("Фотов"), QStringLiteral("Иван"));
    {
        // The block ends the transaction before the window is built, so the window reads a
        // committed photo.
        db::Transaction tr(m_st->d());
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, testpictures::photoJpeg(1000, 1000));
        tr.commit();
    }
    auto w = window();
    // Typing the surname narrows the list to one row, so row 0 below is certain to be this
    // visitor.
    w->EF_Name->setText(QStringLiteral("Фотов"));
    QCOMPARE(w->list().rowCount(), 1);
    // The fill command works on the current row. The column is looked up by name, so the test does
    // not depend on the column order.
    w->DBGridEh1->setCurrentIndex(w->list().index(0, w->list().columnOf(QStringLiteral("FIO"))));
    w->NFill->trigger();
    QVERIFY(w->FPhoto());
    const QImage shown = w->ImageF->pixmap().toImage();
    QVERIFY(!shown.isNull());
    // the stored photo's flat colour, not the no-photo picture
    const QColor c = shown.pixelColor(shown.rect().center());
    // JPEG is lossy, so each channel may be off by up to 7: red, stored as 70, passes from 63 to
    // 77. The centre pixel is used because the picture may have been scaled to the label.
    QVERIFY2(qAbs(c.red() - 70) < 8 && qAbs(c.green() - 120) < 8 && qAbs(c.blue() - 170) < 8,
             qPrintable(c.name()));
    w->reject();
}

void TstTFVGuest::destinationExclusion()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // A department is chosen first so that selecting the organisation button has something to
    // empty; -1 is Qt's index for no selection.
    w->ComboDep->setCurrentIndex(0);
    w->RBOrg->setChecked(true);
    QCOMPARE(w->ComboDep->currentIndex(), -1);
    w->ComboAlOrg->setCurrentIndex(0);
    QVERIFY(w->RBOrg->isChecked());
    // choosing a department selects its button and empties the organisation
    w->ComboDep->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it to run the window's handler.
    emit w->ComboDep->activated(0);
    QVERIFY(w->RBDep->isChecked());
    QCOMPARE(w->ComboAlOrg->currentIndex(), -1);
    emit w->ComboAlOrg->activated(0);
    w->ComboAlOrg->setCurrentIndex(0);
    QVERIFY(w->RBOrg->isChecked());
    QCOMPARE(w->ComboDep->currentIndex(), -1);
    // the employee visited brings the enterprise, even into the locked box
    QVERIFY(!w->ComboPlant->isEnabled());
    // Looked up by the employee's number stored as item data, so the test does not depend on the
    // order of names.
    const int fio = w->ComboFio->findData(77);
    QVERIFY(fio >= 0);
    w->ComboFio->setCurrentIndex(fio);
    emit w->ComboFio->activated(fio);
    // initTestCase() put employee 77 in enterprise 2, and the box takes it although the operator
    // cannot change it by hand.
    QCOMPARE(w->ComboPlant->currentData().toInt(), 2);
    // the department picker
    w->findDep = [] { return std::optional<std::pair<int, QString>>({Department, QStringLiteral("Цех")}); };
    // The replaced picker answers at once with Department, so no dialog opens. The answer must act
    // like a choice in the box: its button is selected and the organisation emptied.
    w->SBFind->click();
    QVERIFY(w->RBDep->isChecked());
    QCOMPARE(w->ComboDep->currentData().toInt(), Department);
    QCOMPARE(w->ComboAlOrg->currentIndex(), -1);
    w->reject();
}

void TstTFVGuest::filter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows");
    // Lower-case letters find Иванов, so the match ignores case and takes the start of the
    // surname.
    QTest::newRow("prefix") << "ив" << 1;
    QTest::newRow("quote") << "о'б" << 1;
    // Taken literally: only O'Brien and "%Процент" start with one of them.
    for (const auto& [name, value] : testsupport::hostileFilterValues()) {
        const bool found =
            value == testsupport::hostile::Apostrophe || value == testsupport::hostile::Percent;
        // One row is the proof of literal matching: a percent sign working as a wildcard could
        // match all three visitors.
        QTest::newRow(name) << value << (found ? 1 : 0);
    }
    QTest::newRow("64 characters") << QString(64, u'я') << 0;
    // An empty box filters nothing, which leaves the three visitors from init().
    QTest::newRow("empty") << "" << 3;
}

void TstTFVGuest::filter()
{
    QFETCH(QString, typed);
    QFETCH(int, rows);
    auto w = window();
    w->EF_Name->setText(typed);
    // Read straight after setText(), so the list has to be filtered by the time that call returns.
    QCOMPARE(w->list().rowCount(), rows);
    // without automatic search the list stays whole
    w->ChFind->setChecked(false);
    // The typed text is still in the box: for the 64-character row the list goes from 0 rows back
    // to 3.
    QCOMPARE(w->list().rowCount(), 3);
    w->reject();
}

void TstTFVGuest::issueThroughF2()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Replaces the similar-visitor window, which would otherwise wait for an answer, with a
    // default one.
    w->findVis = [](const QList<VisitorRow>&, bool) { return listvisitor::FindAnswer{}; };
    // Typed in capitals on purpose; the query for 'Сидоров' further down finds the visitor only if
    // the name was stored capitalised.
    w->EF_Name->setText(QStringLiteral("СИДОРОВ"));
    w->ES_Name->setText(QStringLiteral("СЕМЕН"));
    w->ComboOrg->setEditText(QStringLiteral("Лютик"));
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(Department));
    // No card is held yet, so the command asks for one. The fields must survive this, as the
    // second attempt is made without typing them again.
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Поднесите карту к считывателю!")});
    m_st->messages.clear();
    m_reader.waiting = QStringLiteral("0000000A");
    // The timer's handler is called directly, so the test does not wait for the interval. Code
    // 0000000A brings up card 1.
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 1);
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(m_st->sent, QList<int>{1});
    const int n = value(m_st->d(), QStringLiteral("select N from VISITORS where FAMNAME='Сидоров'")).toInt();
    QVERIFY(n > 0);
    // PURPOSE is the digit 1 followed by the visitor's number, so visitor 57 gives "157". With
    // CliGuest at '0' the card's name is the pass name the window shows and not the surname.
    QCOMPARE(dump(m_st->d(), QStringLiteral("select F_NAME, DEPAR, PURPOSE from CLITAB where N=1")),
             QStringList{QStringLiteral("Разовый пропуск|Лютик|1%1").arg(n)});
    // The default -1 cannot be mistaken for a stored choice, so 0 means the issue wrote it.
    QCOMPARE(m_ini->readInteger(QStringLiteral("TFVGuest"), QStringLiteral("RGMask_ItemIndex"), -1), 0);
    QCOMPARE(w->EF_Name->text(), QString());
    QCOMPARE(w->held().shown.cliN, 0);
    // After an issue the form is empty, the card is released and the list has been reread: three
    // visitors plus the new one.
    QCOMPARE(w->list().rowCount(), 4);
    w->reject();
}

// The end time box: a box that holds no time refuses with nothing written;
// the time it holds is the card's end.
void TstTFVGuest::endTimeBox()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->findVis = [](const QList<VisitorRow>&, bool) { return listvisitor::FindAnswer{}; };
    w->EF_Name->setText(QStringLiteral("СИДОРОВ"));
    w->ComboOrg->setEditText(QStringLiteral("Лютик"));
    // The name, organisation, department and card are filled in, so the end time is all that can
    // stop the issue.
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(Department));
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    const QStringList before =
        dump(m_st->d(), QStringLiteral("select F_NAME, DEPAR, PURPOSE from CLITAB where N=1"));
    // Neither 25 hours nor 99 minutes exists, so the box holds text but no time.
    w->METime->setText(QStringLiteral("25:99"));
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Некорректно указано время!")});
    QCOMPARE(dump(m_st->d(), QStringLiteral("select F_NAME, DEPAR, PURPOSE from CLITAB where N=1")), before);
    QCOMPARE(m_st->sent, QList<int>{});
    m_st->messages.clear();
    w->METime->setText(QStringLiteral("23:59"));
    // Read before the command, because a successful issue clears the form and the box may then
    // show another date.
    const QDate end = w->DEExp->date();
    // The same form goes through with only the time corrected, so the refusal kept both the fields
    // and the held card.
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(
        value(m_st->d(), QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=1")).toDateTime(),
        QDateTime(end, QTime(23, 59)));
    w->reject();
}

void TstTFVGuest::longTexts_data()
{
    QTest::addColumn<bool>("registered"); // the visitor is in the register, filled by F7
    QTest::addColumn<int>("orgLength");
    QTest::addColumn<int>("surnameLength");
    QTest::addColumn<bool>("namesOnCard");
    QTest::addColumn<QString>("refusal"); // the start of the message; empty: issued
    const QString org64 = QStringLiteral("Текст в поле \"Откуда\" длиннее 64 символов");
    const QString name32 = QStringLiteral("Текст в поле \"Фамилия\" длиннее 32 символов");
    // Two settings of two values over five cases make 20 rows, with names such as "organisation
    // 65, new, holder only".
    for (const bool registered : {true, false})
        for (const bool on : {true, false}) {
            const QString tail = QString::fromLatin1(registered ? ", registered" : ", new") +
                                 QString::fromLatin1(on ? ", names on card" : ", holder only");
            // Returns the new row by reference so that the values can be streamed into it as after
            // newRow().
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s%s", name, qPrintable(tail));
            };
            // Exactly at both limits, 64 and 32 characters, and still issued; the cases below go
            // past one of them.
            row("organisation 64") << registered << 64 << 32 << on << QString();
            // The list desk writes where from on the card in both settings.
            row("organisation 65") << registered << 65 << 10 << on << org64;
            row("organisation 100") << registered << 100 << 32 << on << org64;
            // The organisation is well within its limit, so the message has to name the surname.
            row("surname 33") << registered << 20 << 33 << on << name32;
            row("surname 64") << registered << 64 << 64 << on << name32;
        }
}

// F2 at the list desk over a long organisation or surname: issued whole,
// or refused naming the field; the register row never rewritten cut.
void TstTFVGuest::longTexts()
{
    QFETCH(bool, registered);
    QFETCH(int, orgLength);
    QFETCH(int, surnameLength);
    QFETCH(bool, namesOnCard);
    QFETCH(QString, refusal);
    db::Database& d = m_st->d();
    // Set before the window is built and put back to '0' straight after, ahead of the checks, so a
    // failed check cannot leave it for later tests. This requires the window to take the setting
    // while it is being built.
    exec(d, QStringLiteral("update OperFactors set CliGuest=?"),
         {namesOnCard ? QStringLiteral("1") : QStringLiteral("0")});
    // The prefix with its blank is 4 characters, so a length of 64 is 4 + 60. Lengths below 4
    // would not work here.
    const QString org = QStringLiteral("ООО ") + QString(orgLength - 4, u'р');
    // One capital and lower-case letters after it, a form that capitalising leaves alone, so the
    // stored surname can be compared with the typed one.
    const QString surname = QStringLiteral("Д") + QString(surnameLength - 1, u'д');
    int n = 0;
    if (registered) {
        n = addVisitor(surname, QStringLiteral("Иван"));
        // The passport and the note are filled too, so that an issue which emptied or altered them
        // would show in the dump.
        exec(d,
             QStringLiteral("update VISITORS set DEPTORENT=?, PASSPORT='4500 1', COMM='к директору' "
                            "where N=?"),
             {org, n});
    }
    const QString visitorRows = QStringLiteral("select N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, PASSPORT, "
                                               "COMM, PLANT_ID from VISITORS order by N");
    const QStringList before = dump(d, visitorRows);
    auto w = window();
    exec(d, QStringLiteral("update OperFactors set CliGuest='0'"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    int asked = 0;
    // Counts how often the question is asked. For a new visitor n stays 0, but then the question
    // is not expected at all.
    w->findVis = [&](const QList<VisitorRow>&, bool) {
        ++asked;
        return listvisitor::FindAnswer{listvisitor::Choice::UseExisting, n};
    };
    if (registered) {
        w->EF_Name->setText(surname);
        QCOMPARE(w->list().rowCount(), 1);
        w->DBGridEh1->setCurrentIndex(w->list().index(0, w->list().columnOf(QStringLiteral("FIO"))));
        w->NFill->trigger();
        // The fill must bring the long text into the field whole; a field that cut it would hide
        // the overlong value from the check under test.
        QCOMPARE(w->ComboOrg->currentText(), org);
        QCOMPARE(w->EF_Name->text(), surname);
    } else {
        w->EF_Name->setText(surname);
        w->ES_Name->setText(QStringLiteral("Иван"));
        w->ComboOrg->setEditText(org);
        // Only the new visitor needs a department chosen here; the registered row already carries
        // one from addVisitor().
        w->ComboDep->setCurrentIndex(w->ComboDep->findData(Department));
    }
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NGet->trigger();
    if (!refusal.isEmpty()) {
        // Exactly one message, so a text that is too long is reported once and nothing else
        // follows it.
        QCOMPARE(m_st->messages.shown.size(), 1);
        QVERIFY2(m_st->messages.last().startsWith(refusal), qPrintable(m_st->messages.last()));
        // Refused before any question.
        QCOMPARE(asked, 0);
        // The dump covers the whole register, so it shows both a changed row and one added by
        // mistake.
        QCOMPARE(dump(d, visitorRows), before);
        QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG")), 0);
        // The card keeps the values it had before the attempt.
        QCOMPARE(dump(d, QStringLiteral("select F_NAME, DEPAR, LEVEL_KD from CLITAB where N=1")),
                 QStringList{QStringLiteral("Гостевая карта|Бюро|32")});
        QVERIFY(m_st->sent.isEmpty());
        w->reject();
        return;
    }
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    // A similar visitor exists only when the test registered one, so a new surname is issued
    // without the question.
    QCOMPARE(asked, registered ? 1 : 0);
    // Both texts reach the journal at full length, joined by dump() with a vertical bar.
    QCOMPARE(dump(d, QStringLiteral("select DEPTORENT, FAMNAME from CARDLOG")),
             QStringList{org + QLatin1Char('|') + surname});
    QCOMPARE(dump(d, QStringLiteral("select DEPAR from CLITAB where N=1")), QStringList{org});
    // A registered row must be the same in the columns dumped, while a new visitor must appear
    // once with the texts uncut.
    if (registered)
        QCOMPARE(dump(d, visitorRows), before);
    else
        QCOMPARE(
            dump(d, QStringLiteral("select DEPTORENT, FAMNAME from VISITORS where FAMNAME=?"), {surname}),
            QStringList{org + QLatin1Char('|') + surname});
    w->reject();
}

void TstTFVGuest::registerRowKeptThroughAnIssue_data()
{
    // QVariant and not QString, because the rows must tell a NULL from an empty text.
    QTest::addColumn<QVariant>("middle");
    QTest::addColumn<QVariant>("org");
    QTest::addColumn<QVariant>("passport");
    QTest::addColumn<QVariant>("comm");
    QTest::addColumn<QString>("passportAfter"); // empty: as stored
    QTest::addColumn<QString>("commAfter");     // empty: as stored
    // An invalid QVariant is bound as NULL, whereas the empty literal below is a real, empty
    // string.
    const QVariant null;
    const QVariant empty(QStringLiteral(""));
    const QVariant org(QStringLiteral("Ромашка"));
    QTest::newRow("NULL") << null << org << null << null << QString() << QString();
    QTest::newRow("empty") << empty << org << empty << empty << QString() << QString();
    // Texts of 64, 128 and 255 characters, so a field that cut any of these would change the row.
    QTest::newRow("full columns") << QVariant(QStringLiteral("Иванович")) << QVariant(QString(64, u'Р'))
                                  << QVariant(QString(128, u'П')) << QVariant(QString(255, u'К')) << QString()
                                  << QString();
    // Blanks before and after the text, which trimming on the way through the form would lose.
    QTest::newRow("blanks") << null << org << QVariant(QStringLiteral(" 4500 1 "))
                            << QVariant(QStringLiteral("к директору  ")) << QString() << QString();
    // A line break a single-line field shows as a blank: left so, kept.
    QTest::newRow("CR LF") << null << org << QVariant(QStringLiteral("4500\r\n1"))
                           << QVariant(QStringLiteral("к\r\nдиректору")) << QString() << QString();
    const QVariant lines(QStringLiteral("ООО\r\nРомашка"));
    QTest::newRow("CR LF in every text")
        << QVariant(QStringLiteral("Ив\r\nанович")) << lines << QVariant(QStringLiteral("4500\r\n1"))
        << QVariant(QStringLiteral("к\r\nдиректору")) << QString() << QString();
    // Only the passport and the note are retyped; the patronymic and organisation must keep their
    // line breaks in the same issue.
    QTest::newRow("CR LF, passport and note retyped")
        << QVariant(QStringLiteral("Ив\r\nанович")) << lines << QVariant(QStringLiteral("4500\r\n1"))
        << QVariant(QStringLiteral("к\r\nдиректору")) << QStringLiteral("4500 2") << QStringLiteral("в цех");
}

// A registered visitor filled by F7 and issued a card unchanged: the
// register row keeps its texts as stored (NULL, '', blanks, line breaks) and
// no second visitor is registered; a text retyped is written as typed.
void TstTFVGuest::registerRowKeptThroughAnIssue()
{
    QFETCH(QVariant, middle);
    QFETCH(QVariant, org);
    QFETCH(QVariant, passport);
    QFETCH(QVariant, comm);
    QFETCH(QString, passportAfter);
    QFETCH(QString, commAfter);
    db::Database& d = m_st->d();
    const int n = addVisitor(QStringLiteral("Дятлов"), QStringLiteral("Иван"));
    // Replaces the '' patronymic and the default organisation from addVisitor() with this row's
    // values.
    exec(d, QStringLiteral("update VISITORS set MIDNAME=?, DEPTORENT=?, PASSPORT=?, COMM=? where N=?"),
         {middle, org, passport, comm, n});
    // The column order matters below: counted from 0, PASSPORT is cell 4 and COMM is cell 5.
    const QString visitorRow =
        QStringLiteral("select FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, PASSPORT, COMM, "
                       "WRPHONE, PLANT_ID from VISITORS where N=?");
    QStringList before = dump(d, visitorRow, {n});
    const QString visitors = QStringLiteral("select count(*) from VISITORS");
    const QStringList countBefore = dump(d, visitors, {});
    if (!passportAfter.isEmpty() || !commAfter.isEmpty()) {
        // The expected row is made from the stored one by exchanging the retyped cells. Splitting
        // works only while no stored text contains a vertical bar.
        QStringList cells = before.first().split(u'|');
        if (!passportAfter.isEmpty())
            cells[4] = passportAfter;
        if (!commAfter.isEmpty())
            cells[5] = commAfter;
        before = QStringList{cells.join(u'|')};
    }
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Points to the row the form was filled from, so the issue is for that visitor and not for
    // another of the same name.
    w->findVis = [&](const QList<VisitorRow>&, bool) {
        return listvisitor::FindAnswer{listvisitor::Choice::UseExisting, n};
    };
    w->EF_Name->setText(QStringLiteral("Дятлов"));
    QCOMPARE(w->list().rowCount(), 1);
    w->DBGridEh1->setCurrentIndex(w->list().index(0, w->list().columnOf(QStringLiteral("FIO"))));
    w->NFill->trigger();
    // Left untouched when no new text is given: the test is about fields the operator did not
    // edit.
    if (!passportAfter.isEmpty())
        w->REPass->setText(passportAfter);
    if (!commAfter.isEmpty())
        w->REComm->setText(commAfter);
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    // Compares against the stored texts, with the retyped cells exchanged where the data row has
    // them.
    QCOMPARE(dump(d, visitorRow, {n}), before);
    QCOMPARE(dump(d, visitors, {}), countBefore); // the row filled from is the one updated
    w->reject();
}

// An operator of an enterprise: the box shows it, the card gets its guest
// mask, and the journal row and the new visitor carry it. The mask choice
// is kept only once a card is held.
void TstTFVGuest::ownEnterprise()
{
    db::Database& d = m_st->d();
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // init() gave the operator this enterprise, and the box shows it without a choice being made.
    QCOMPARE(w->ComboPlant->currentData().toInt(), Plant);
    w->findVis = [](const QList<VisitorRow>&, bool) { return listvisitor::FindAnswer{}; };
    w->EF_Name->setText(QStringLiteral("Сидоров"));
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(Department));
    // The second mask is chosen and the issue refused for want of a card. The -1 read below is the
    // default, so nothing was stored.
    w->RGMask1->setChecked(true);
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Поднесите карту к считывателю!")});
    QCOMPARE(m_ini->readInteger(QStringLiteral("TFVGuest"), QStringLiteral("RGMask_ItemIndex"), -1), -1);
    m_st->messages.clear();
    // Back to the first mask, whose index 0 must be stored once the card is issued.
    w->RGMask0->setChecked(true);
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(m_ini->readInteger(QStringLiteral("TFVGuest"), QStringLiteral("RGMask_ItemIndex"), -1), 0);
    QCOMPARE(dump(d, QStringLiteral("select PLANT_ID from CARDLOG")), QStringList{QString::number(Plant)});
    QCOMPARE(dump(d, QStringLiteral("select PLANT_ID from VISITORS where FAMNAME='Сидоров'")),
             QStringList{QString::number(Plant)});
    // Compared with the enterprise's own row and not a literal, so the check holds whatever mask
    // that row carries.
    QCOMPARE(dump(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=1")),
             dump(d, QStringLiteral("select GDOORS from PLANTS where PLANT_ID=?"), {Plant}));
    // Cleared: the box shows the enterprise again.
    QCOMPARE(w->ComboPlant->currentData().toInt(), Plant);
    w->reject();
}

// F3 without the pass template: told so before the similar-visitor
// question is asked.
void TstTFVGuest::paperChecksTheTemplateFirst()
{
    QTemporaryDir exeDir;
    // The directory is new and empty, so the template cannot be found there.
    m_st->session.ExeDir = exeDir.path() + QLatin1Char('/');
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    int asked = 0;
    w->findVis = [&](const QList<VisitorRow>&, bool) {
        ++asked;
        return listvisitor::FindAnswer{};
    };
    // init() registered this very name, so the similar-visitor question would have a reason to
    // appear.
    w->EF_Name->setText(QStringLiteral("Иванов"));
    w->ES_Name->setText(QStringLiteral("Иван"));
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(Department));
    // With the blank number and the card also given, the absent template is what remains to stop
    // the command.
    w->EBlank->setText(QStringLiteral("12"));
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    w->NImit->trigger();
    QCOMPARE(m_st->messages.texts(),
             QStringList{QStringLiteral("Шаблон пропуска (Template_GuestCard.xls) не найден!")});
    QCOMPARE(asked, 0);
    w->reject();
    // The temporary directory is deleted when the test ends, so the session must not go on naming
    // it.
    m_st->session.ExeDir.clear();
}

void TstTFVGuest::findVisButtons_data()
{
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("withUi");
    // The choice is kept as an int, which QtTest can store and print without registering the
    // enumeration.
    QTest::newRow("add, L") << true << "ok" << int(listvisitor::Choice::AddAnother) << false;
    // Clicking a disabled button does nothing in Qt, so the test closes the window itself and
    // expects the same answer as for a plain close.
    QTest::newRow("add disabled without L") << false << "ok" << int(listvisitor::Choice::Closed) << false;
    QTest::newRow("use existing") << false << "cancel" << int(listvisitor::Choice::UseExisting) << true;
    QTest::newRow("Esc uses the current") << true << "esc" << int(listvisitor::Choice::UseExisting) << true;
    QTest::newRow("window closed") << true << "close" << int(listvisitor::Choice::Closed) << false;
}

void TstTFVGuest::findVisButtons()
{
    QFETCH(bool, canAdd);
    QFETCH(QString, how);
    QFETCH(int, choice);
    QFETCH(bool, withUi);
    // Two visitors with one surname, numbered 11 and 12, so the number returned tells which of
    // them was current.
    VisitorRow a, b;
    a.N = 11;
    a.FAMNAME = QStringLiteral("Иванов");
    b.N = 12;
    b.FAMNAME = QStringLiteral("Иванов");
    b.MIDNAME = QStringLiteral("Иванович");
    TFFindVis w({a, b}, canAdd);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Поиск посетителя"));
    QCOMPARE(w.BBOk->isEnabled(), canAdd);
    QCOMPARE(w.BBOk->text(), QStringLiteral("Добавить еще одного"));
    QCOMPARE(w.BBCancel->text(), QStringLiteral("Использовать существующего"));
    // Moves from visitor 11 to visitor 12; using the existing one must therefore return 12 and not
    // the first in the list.
    w.NavNext->click();
    if (how == u"ok") {
        w.BBOk->click();
        if (!canAdd)
            w.close();
    } else if (how == u"cancel") {
        w.BBCancel->click();
    } else if (how == u"esc") {
        QTest::keyClick(&w, Qt::Key_Escape);
    } else {
        w.close();
    }
    QVERIFY(!w.isVisible());
    QCOMPARE(int(w.answer().choice), choice);
    // The number is set only when an existing visitor is used; adding another or closing leaves 0.
    QCOMPARE(w.UI, withUi ? 12 : 0);
    QCOMPARE(w.answer().ui, w.UI);
}

// Esc runs "Использовать существующего" through its command: not while the
// command is disabled or hidden, where Esc only closes the window.
void TstTFVGuest::findVisEscIsTheCommand_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("choice");
    // The three rows end with a closed window, so the choice is what tells the command from a
    // plain close.
    QTest::newRow("enabled") << true << true << int(listvisitor::Choice::UseExisting);
    QTest::newRow("disabled") << false << true << int(listvisitor::Choice::Closed);
    QTest::newRow("hidden") << true << false << int(listvisitor::Choice::Closed);
}

void TstTFVGuest::findVisEscIsTheCommand()
{
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(int, choice);
    VisitorRow a;
    a.N = 11;
    a.FAMNAME = QStringLiteral("Иванов");
    TFFindVis w({a}, true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Checked before the state is changed: the command starts enabled and Esc is its own shortcut,
    // without which the other rows would prove nothing.
    QVERIFY(w.NCancel->isEnabled());
    QCOMPARE(w.NCancel->shortcut(), QKeySequence(Qt::Key_Escape));
    w.NCancel->setEnabled(enabled);
    // Qt does not fire the shortcut of a hidden action, just as with a disabled one, so Esc falls
    // through to the window.
    w.NCancel->setVisible(visible);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(int(w.answer().choice), choice);
    // Visitor 11 is returned only through the command; otherwise the number stays 0.
    QCOMPARE(w.UI, choice == int(listvisitor::Choice::UseExisting) ? 11 : 0);
}

// The reader group under this window's own section, with its interval and
// the hold time of a card shown.
void TstTFVGuest::readerGroup()
{
    // The permission, the stored tick and the hold time are set before the window is built, as the
    // reader group shows them from the start.
    m_st->session.ManualCardEntry = true;
    m_ini->writeBool(QStringLiteral("TFVGuest"), QStringLiteral("Manual"), true);
    m_ini->writeString(readersettings::section(), readersettings::keyHold(), QStringLiteral("86400000"));
    auto w = window();
    QCOMPARE(w->reader()->Timer1->interval(), 3000);
    // The stored 86400000 is not taken over: the hold is 20000 ms, on which the 21-second step
    // below relies.
    QCOMPARE(w->reader()->DHold, 20000);
    QVERIFY(w->ChManual->isChecked());
    QVERIFY(w->EHex->isEnabled());
    // With manual entry on, the reader stays closed.
    QCOMPARE(m_reader.opened, 0);
    w->EHex->setFocus();
    QTest::keyClicks(w->EHex, QStringLiteral("a"));
    // The decimal box follows the hexadecimal one: "a" gives 10, the code of card 1.
    QCOMPARE(w->EDec->text(), QStringLiteral("10"));
    w->typedCode();
    QCOMPARE(w->held().shown.cliN, 1);
    // Off: the reader opens, the typed card is gone after the hold time.
    w->ChManual->click();
    QCOMPARE(m_reader.opened, 1);
    QVERIFY(!w->EHex->isEnabled());
    // The card is now shown to the reader, and the hold time is measured from a reading made by
    // the test's own clock.
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 1);
    // 21 s is just past the 20 s hold. No new card is waiting, so the next poll releases the held
    // one.
    m_readerClock.at = m_readerClock.at.addSecs(21);
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 0);
    w->reject();
    QCOMPARE(m_reader.closed, 1);
    // The default is true, so false shows that the unticked state was written on closing.
    QCOMPARE(m_ini->readBool(QStringLiteral("TFVGuest"), QStringLiteral("Manual"), true), false);
    QVERIFY(!m_ini->valueExists(QStringLiteral("TFUserCard"), QStringLiteral("Manual")));
    // Cleared again because the other tests expect an operator without manual entry.
    m_st->session.ManualCardEntry = false;
}

// Supplies main() for this test program; the moc include that follows is needed for a Q_OBJECT
// class defined in a source file.
QTEST_MAIN(TstTFVGuest)
#include "tst_tfvguest.moc"
