// Operator login on a real database: the password check, the operator
// fields, the login dialog's preselection, failures and the start-up that
// ends after three of them; and the spreadsheet program of GetExcel.

#include "coresupport.h"

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/startup.h"
#include "core/operators/TFInitCli.h"
#include "core/operators/login.h"
#include "printing/spreadsheet.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/codec.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "support/secondpath.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using coretest::exec;

namespace
{

// Compared letter for letter with what the dialog hands to its messages object, so a change of
// wording there has to be made here too.
const QString kWrong = QStringLiteral("Неверный пароль!");
const QString kNoOperator = QStringLiteral("Оператор не выбран!");

} // namespace

// All tests share one database, one connection, one session and one message recorder. init()
// brings them back to a known state before each test and each data row, so the tests do not depend
// on their order. The dialog tests call BBConnectClick() directly or press keys, then read the
// result from the recorded messages, the failure count, the session and the ini file.
class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void password_data();
    void password();
    void enterprise_data();
    void enterprise();
    void operFio_data();
    void operFio();
    void superAdminAndRights();

    void lastTriedNicknamePreselected();
    void vanishedNicknameLeavesChooserEmpty();
    void firstOperatorWithoutRemembered();
    void noOperatorChosen();
    void threeFailuresCancel();
    void wrongPasswordShownOverTheDialog();
    void successRunsAfterLoginAndCloses();
    void enterConnectsOutsideTheChooser();
    void enterConnectsOnlyWhileConnectIsOn_data();
    void enterConnectsOnlyWhileConnectIsOn();
    void threeFailuresAtStartUpEndTheProgram();

    void getExcel();

private:
    // The defaults give an operator of plant 0 with no rights, no super admin mark and empty
    // names. Ids must differ from 1, the one operator that init() keeps.
    void addOperator(int id, const QString& nick, const QString& password, const QVariant& plant = 0,
                     const QString& letters = {}, const QString& sa = QStringLiteral("0"),
                     const QString& f = {}, const QString& s = {}, const QString& m = {});
    std::optional<login::OperatorRow> row(const QString& nick);
    std::unique_ptr<TFInitCli> dialog();
    // Whether the dialog closed itself (and how).
    static std::shared_ptr<int> closing(TFInitCli& d)
    {
        // The lambda holds its own reference to the number, so it stays valid however long the
        // dialog or the caller lives. -1 means still open and cannot be mistaken for a result, as
        // Rejected is 0 and Accepted is 1.
        auto result = std::make_shared<int>(-1);
        QObject::connect(&d, &QDialog::finished, [result](int r) { *result = r; });
        return result;
    }
    // Opens the ini file afresh on each call, so it shows what was really written and not what a
    // dialog holds in memory.
    QString remembered() { return settings::lastOperator(IniFile(m_session.IniPath)); }

    // Declared before m_db because members are destroyed in reverse order: the connection goes
    // first, then the database it was made from.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
};

void TstLogin::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The slash is needed because file names are appended to ExeDir directly.
    m_session.ExeDir = m_t->folder() + QLatin1Char('/');
    m_session.IniPath = m_session.ExeDir + settings::fileName();
}

void TstLogin::init()
{
    // The start-up test disconnects m_db and connects it again only on its last line. If one of
    // its checks fails it returns early, and this line restores the connection for the next test.
    if (!m_db->connected())
        m_db->connect(m_t->params());
    exec(*m_db, QStringLiteral("delete from TabOper where OPER_ID<>1"));
    // Operator 1 gets an empty password, so tests that add nobody can type "x" and be sure of a
    // wrong password.
    exec(*m_db, QStringLiteral("update TabOper set PASSW='' where OPER_ID=1"));
    exec(*m_db, QStringLiteral("delete from PLANTS where PLANT_ID<>0"));
    // Without this, a nickname remembered by an earlier test would be preselected in the next one.
    // It has to come before the session is reset, which empties IniPath.
    QFile::remove(m_session.IniPath);
    m_messages.clear();
    const QString exeDir = m_session.ExeDir;
    // A fresh session drops the operator that an earlier test may have logged in. Only the two
    // paths are put back.
    m_session = TOperatorSession();
    m_session.ExeDir = exeDir;
    m_session.IniPath = exeDir + settings::fileName();
}

void TstLogin::addOperator(int id, const QString& nick, const QString& password, const QVariant& plant,
                           const QString& letters, const QString& sa, const QString& f, const QString& s,
                           const QString& m)
{
    // Rights and password are stored encoded, so callers pass them in plain text. The values
    // follow the column list, not the order of the parameters. An empty QVariant as the plant is
    // stored as null.
    exec(*m_db,
         QStringLiteral(
             "insert into TabOper (OPER_ID, F_NAME, S_NAME, M_NAME, NICKNAME, PRIV, PASSW, SA, PLANT_ID) "
             "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {id, f, s, m, nick, XorEncodeText(letters), XorEncodeText(password), sa, plant});
}

std::optional<login::OperatorRow> TstLogin::row(const QString& nick)
{
    // Goes through login::readOperators, so the encoded columns are read by the program's own
    // code. An unknown nickname gives nullopt.
    for (const login::OperatorRow& r : login::readOperators(*m_db))
        if (r.NICKNAME == nick)
            return r;
    return std::nullopt;
}

std::unique_ptr<TFInitCli> TstLogin::dialog()
{
    return std::make_unique<TFInitCli>(*m_db, m_session, m_messages);
}

void TstLogin::password_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Each row is a stored password, a typed one and the expected verdict. The comparison is
    // exact: case and blanks count, and an empty password is accepted only when the stored one is
    // empty too.
    QTest::newRow("right") << "секрет1"
                           << "секрет1" << true;
    QTest::newRow("wrong") << "секрет1"
                           << "секрет2" << false;
    QTest::newRow("other case") << "Secret"
                                << "secret" << false;
    QTest::newRow("trailing blank typed") << "secret"
                                          << "secret " << false;
    QTest::newRow("stored blanks kept") << " a"
                                        << " a" << true;
    QTest::newRow("empty stored, empty typed") << ""
                                               << "" << true;
    QTest::newRow("empty stored, typed") << ""
                                         << "x" << false;
    QTest::newRow("stored, empty typed") << "secret"
                                         << "" << false;
}

void TstLogin::password()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    addOperator(5, QStringLiteral("петров"), stored);
    int firmCalls = 0;
    // The callback stands in for the search of the plant's firm and counts its calls. The operator
    // belongs to plant 0, so it must not be called even when the password is right.
    const login::LoginResult r = login::tryLogin(row(QStringLiteral("петров")), typed, [&](int) {
        ++firmCalls;
        return 0;
    });
    QCOMPARE(r.kind, accepted ? login::LoginResult::Success : login::LoginResult::WrongPassword);
    // After a wrong password the fields keep their defaults, so nothing of the operator found
    // leaks into the result.
    QCOMPARE(r.fields.OperId, accepted ? 5 : 0);
    QCOMPARE(r.fields.OperNick, accepted ? QStringLiteral("петров") : QString());
    QCOMPARE(firmCalls, 0);
}

void TstLogin::enterprise_data()
{
    QTest::addColumn<QVariant>("plant");
    QTest::addColumn<int>("plantId");
    QTest::addColumn<int>("firmId");
    // Null, zero and negative plants all come out as plant 0 with firm 0. A positive plant is kept
    // even if its firm is unknown: 9 gives plant 9 and firm 0.
    QTest::newRow("PLANT_ID null") << QVariant() << 0 << 0;
    QTest::newRow("PLANT_ID 0") << QVariant(0) << 0 << 0;
    QTest::newRow("PLANT_ID negative") << QVariant(-2) << 0 << 0;
    QTest::newRow("PLANT_ID 3 with FIRM_ID 7") << QVariant(3) << 3 << 7;
    QTest::newRow("PLANT_ID 4 without FIRM_ID") << QVariant(4) << 4 << 0;
    QTest::newRow("PLANT_ID 9 not in PLANTS") << QVariant(9) << 9 << 0;
}

void TstLogin::enterprise()
{
    QFETCH(QVariant, plant);
    QFETCH(int, plantId);
    QFETCH(int, firmId);
    // Added again for each data row, since init() deletes every plant but 0. Plant 9 is left out
    // so that its search finds nothing.
    exec(*m_db, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (3, 'Завод', 7)"));
    exec(*m_db, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (4, 'Склад', null)"));
    addOperator(5, QStringLiteral("петров"), QStringLiteral("п"), plant);
    // Here the callback is the real query, so the firm comes from the PLANTS table.
    const login::LoginResult r = login::tryLogin(row(QStringLiteral("петров")), QStringLiteral("п"),
                                                 [&](int id) { return login::firmOfPlant(*m_db, id); });
    QCOMPARE(r.kind, login::LoginResult::Success);
    QCOMPARE(r.fields.OperPlantId, plantId);
    QCOMPARE(r.fields.OperFirmId, firmId);
}

void TstLogin::operFio_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("fio");
    // The pattern is the surname, a blank, then two initials with a dot after each. A missing part
    // leaves its punctuation behind: no patronymic gives "Петров И..", no surname gives a leading
    // blank.
    QTest::newRow("full") << "Петров"
                          << "Иван"
                          << "Сергеевич"
                          << "Петров И.С.";
    QTest::newRow("no patronymic") << "Петров"
                                   << "Иван"
                                   << ""
                                   << "Петров И..";
    QTest::newRow("no surname") << ""
                                << "Иван"
                                << "Сергеевич"
                                << " И.С.";
    // Not "..": the journal tells who it was by the nickname.
    QTest::newRow("empty names: the nickname") << ""
                                               << ""
                                               << ""
                                               << "петров";
    QTest::newRow("blank names: the nickname") << " "
                                               << ""
                                               << " "
                                               << "петров";
}

void TstLogin::operFio()
{
    QFETCH(QString, f);
    QFETCH(QString, s);
    QFETCH(QString, m);
    QFETCH(QString, fio);
    addOperator(5, QStringLiteral("петров"), QString(), 0, QString(), QStringLiteral("0"), f, s, m);
    // An empty callback will do, because an operator of plant 0 needs no firm.
    const login::LoginResult r = login::tryLogin(row(QStringLiteral("петров")), QString(), {});
    QCOMPARE(r.fields.OperFio, fio);
}

void TstLogin::superAdminAndRights()
{
    // The rights mix Latin and Cyrillic letters, to show that both survive being encoded, stored
    // and decoded.
    addOperator(5, QStringLiteral("петров"), QString(), 3, QStringLiteral("NRЧЛ"), QStringLiteral("1"));
    login::LoginResult r = login::tryLogin(row(QStringLiteral("петров")), QString(), [](int) { return 0; });
    QVERIFY(r.fields.IsSuperAdmin);
    QCOMPARE(r.fields.OperPriv, QStringLiteral("NRЧЛ"));
    // tryLogin only returns the fields; the session changes when they are applied to it.
    login::apply(r.fields, m_session);
    QCOMPARE(m_session.OperId, 5);
    QCOMPARE(m_session.OperPriv, QStringLiteral("NRЧЛ"));
    QVERIFY(m_session.IsSuperAdmin);
    QCOMPARE(m_session.OperPlantId, 3);
    QVERIFY(m_session.hasRight(QChar(0x0427))); // Ч
}

void TstLogin::lastTriedNicknamePreselected()
{
    addOperator(5, QStringLiteral("петров"), QStringLiteral("п"));
    addOperator(6, QStringLiteral("сидоров"), QStringLiteral("с"));
    {
        // The block destroys the first dialog before the second is made, so the second can know
        // the nickname only from the ini file.
        auto d = dialog();
        const auto closed = closing(*d);
        QCOMPARE(d->ComboSt->currentText(), QStringLiteral("admin")); // the first nickname
        d->ComboSt->setCurrentIndex(d->ComboSt->findText(QStringLiteral("сидоров")));
        d->EPass->setText(QStringLiteral("неверно"));
        d->BBConnectClick();
        QCOMPARE(m_messages.texts(), QStringList{kWrong});
        QCOMPARE(*closed, -1); // still open
        // The wrong password stays in the field for the operator to correct.
        QCOMPARE(d->EPass->text(), QStringLiteral("неверно"));
    }
    // A failed attempt is remembered too.
    QCOMPARE(remembered(), QStringLiteral("сидоров"));
    auto d = dialog();
    QCOMPARE(d->ComboSt->currentText(), QStringLiteral("сидоров"));
    // Remembering a nickname is not logging in: the session still has no operator.
    QVERIFY(m_session.OperNick.isEmpty());
}

void TstLogin::vanishedNicknameLeavesChooserEmpty()
{
    addOperator(5, QStringLiteral("петров"), QStringLiteral("п"));
    // Writes a nickname that no operator in the table has.
    IniFile(m_session.IniPath)
        .writeString(settings::sectionLogin(), QStringLiteral("Operator"), QStringLiteral("уволен"));
    auto d = dialog();
    // The chooser does not fall back to the first operator when the remembered one is gone.
    QCOMPARE(d->ComboSt->currentIndex(), -1);
    // Operator 1 and the one added above.
    QCOMPARE(d->ComboSt->count(), 2);
}

void TstLogin::firstOperatorWithoutRemembered()
{
    addOperator(5, QStringLiteral("Авдеев"), QStringLiteral("п"));
    auto d = dialog();
    QCOMPARE(d->ComboSt->maxVisibleItems(), 14);
    QCOMPARE(d->ComboSt->currentText(), QStringLiteral("admin"));
    // Each entry carries its OPER_ID as item data; here it is the 1 of admin.
    QCOMPARE(d->ComboSt->currentData().toInt(), 1);
    QCOMPARE(d->EPass->maxLength(), 20);
    QCOMPARE(d->EPass->echoMode(), QLineEdit::Password);
    QCOMPARE(d->windowTitle(), QStringLiteral("Подключение к базе данных"));
}

void TstLogin::noOperatorChosen()
{
    auto d = dialog();
    const auto closed = closing(*d);
    // Index -1 clears the choice that the dialog made when it opened.
    d->ComboSt->setCurrentIndex(-1);
    d->BBConnectClick();
    QCOMPARE(m_messages.texts(), QStringList{kNoOperator});
    QCOMPARE(*closed, -1);
    // A click without an operator is not an attempt: it shows its message but does not bring the
    // limit of three nearer.
    QCOMPARE(d->failures(), 0);
    QVERIFY(!QFileInfo::exists(m_session.IniPath)); // nothing remembered
}

void TstLogin::threeFailuresCancel()
{
    // With nothing remembered the dialog preselects admin, whose password is empty, so "x" fails
    // on every click.
    auto d = dialog();
    const auto closed = closing(*d);
    d->EPass->setText(QStringLiteral("x"));
    bool after = false;
    d->afterLogin = [&] { after = true; };
    d->BBConnectClick();
    d->BBConnectClick();
    QCOMPARE(*closed, -1);
    QCOMPARE(d->failures(), 2);
    d->BBConnectClick();
    // The third failure still shows its message, and then the dialog closes itself as rejected.
    QCOMPARE(*closed, int(QDialog::Rejected));
    QCOMPARE(m_messages.texts(), (QStringList{kWrong, kWrong, kWrong}));
    QVERIFY(!after);
    QCOMPARE(m_session.OperId, 0);
    // A new showing starts counting again.
    QCOMPARE(dialog()->failures(), 0);
}

// "Неверный пароль!" opens over the login dialog: the dialog is not kept on
// top of every window, and the box is the window in front while it shows.
void TstLogin::wrongPasswordShownOverTheDialog()
{
    // Real message boxes are needed here; the scripted messages of the other tests open no window.
    QtMessages messages;
    TFInitCli d(*m_db, m_session, messages);
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QString text;
    bool dialogShown = false;
    // BBConnectClick() does not return while the box is open. The timer is therefore set
    // beforehand and fires inside the box's own event loop. If no box is active, text stays empty
    // and the comparison below fails.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Copied out now, because the box is gone once the click returns.
        text = box->text();
        dialogShown = d.isVisible();
        QVERIFY(!box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Closes the box, which lets BBConnectClick() return.
        box->accept();
    });
    d.EPass->setText(QStringLiteral("x"));
    d.BBConnectClick();
    QCOMPARE(text, kWrong);
    QVERIFY(dialogShown);
    // Checked again after the box, as the dialog must not be left on top either.
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TstLogin::successRunsAfterLoginAndCloses()
{
    addOperator(5, QStringLiteral("петров"), QStringLiteral("п"), 0, QStringLiteral("RJ"));
    auto d = dialog();
    const auto closed = closing(*d);
    d->ComboSt->setCurrentIndex(d->ComboSt->findText(QStringLiteral("петров")));
    d->EPass->setText(QStringLiteral("x"));
    // One wrong attempt first, to show that it does not stand in the way of a later right one.
    d->BBConnectClick();
    QCOMPARE(*closed, -1);
    QString nickSeenAfterLogin;
    // Reads the session from inside the callback, which proves that the operator's fields are
    // applied before afterLogin runs.
    d->afterLogin = [&] { nickSeenAfterLogin = m_session.OperNick; };
    d->EPass->setText(QStringLiteral("п"));
    d->BBConnectClick();
    QCOMPARE(*closed, int(QDialog::Accepted));
    QCOMPARE(nickSeenAfterLogin, QStringLiteral("петров"));
    QCOMPARE(m_session.OperId, 5);
    QCOMPARE(m_session.OperPriv, QStringLiteral("RJ"));
    QCOMPARE(m_messages.texts(), QStringList{kWrong});
}

void TstLogin::enterConnectsOutsideTheChooser()
{
    auto d = dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // A wrong password makes the failure count a probe: it grows by one each time a key press
    // reaches the connect action.
    d->EPass->setText(QStringLiteral("x"));
    d->ComboSt->setFocus();
    // Enter in the chooser must not try to log in.
    QTest::keyClick(d->ComboSt, Qt::Key_Return);
    QCOMPARE(d->failures(), 0);
    d->EPass->setFocus();
    QTest::keyClick(d->EPass, Qt::Key_Return);
    QCOMPARE(d->failures(), 1);
    // Key_Return is the main key and Key_Enter the one on the number pad; both have to work.
    QTest::keyClick(d->EPass, Qt::Key_Enter);
    QCOMPARE(d->failures(), 2);
    QCOMPARE(m_messages.texts(), (QStringList{kWrong, kWrong}));
}

void TstLogin::enterConnectsOnlyWhileConnectIsOn_data()
{
    testsupport::addOffRows();
}

void TstLogin::enterConnectsOnlyWhileConnectIsOn()
{
    QFETCH(QString, off);
    auto d = dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // The button's action is switched off in the way the data row names. The row with an empty
    // name leaves it on.
    testsupport::switchOff(buttonAction(d->BBConnect), off);
    d->EPass->setText(QStringLiteral("x"));
    d->EPass->setFocus();
    QTest::keyClick(d->EPass, Qt::Key_Return);
    // One attempt, and so one message, if the button is on; none if it is off.
    const int runs = off.isEmpty() ? 1 : 0;
    QCOMPARE(d->failures(), runs);
    QCOMPARE(m_messages.texts().size(), runs);
}

void TstLogin::threeFailuresAtStartUpEndTheProgram()
{
    {
        IniFile ini(m_session.IniPath);
        // Points the start-up at this test's own database through the ini file, as in a real run.
        settings::writeConnection(ini, {m_t->path(), QStringLiteral("SYSDBA"), QString()});
    }
    m_db->disconnect(); // the start-up makes its own connection
    RecordingLauncher launcher;
    FixedClock clock;
    // A session of its own, so that the check of OperId below sees only what the start-up did.
    TOperatorSession session;
    TMainDM dm(session, m_messages, launcher, clock);
    TAppException errors(m_messages, &dm);
    TStartup startup(dm, session, m_messages, launcher, errors);
    int shown = 0;
    // Replaces the showing of the login dialog with one that is driven by code, on the connection
    // that the start-up has opened.
    startup.hooks().login = [&] {
        TFInitCli d(dm.database(), session, m_messages);
        const auto closed = closing(d);
        ++shown;
        // Up to five attempts are offered, but the loop stops as soon as the dialog closes. The
        // three messages counted below thus show that the dialog set the limit, not the loop.
        for (int i = 0; i < 5 && *closed < 0; ++i) {
            d.EPass->setText(QStringLiteral("неверно"));
            d.BBConnectClick();
        }
        return *closed == QDialog::Accepted;
    };
    bool treeBuilt = false;
    startup.hooks().buildOrgTree = [&] { treeBuilt = true; };
    QCOMPARE(startup.run(m_session.ExeDir), TStartup::Outcome::EndProgram);
    // The start-up does not ask again after a refused login, and it ends before the tree is built.
    QCOMPARE(shown, 1);
    QVERIFY(!treeBuilt);
    QCOMPARE(m_messages.texts().count(kWrong), 3);
    QCOMPARE(session.OperId, 0);
    // The start-up's connection is closed before the shared one is opened again for the tests that
    // follow.
    dm.database().disconnect();
    m_db->connect(m_t->params());
}

void TstLogin::getExcel()
{
    // A value set beforehand shows that GetExcel replaces it with the path of the program found.
    m_session.ExcelProgId = QStringLiteral("Excel.Application");
    login::GetExcel(m_session);
    QCOMPARE(m_session.ExcelProgId, printing::officeProgram());
    // The test machine has the office installed.
    QVERIFY(QFileInfo(m_session.ExcelProgId).isExecutable());
    // An office folder without the program gives nothing.
    QVERIFY(printing::officeProgram(m_t->folder()).isEmpty());
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
