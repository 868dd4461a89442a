// The demo as a new user meets it: the builder makes the database, and the
// operator and password the README names log in and get the whole menu; the
// data tell no lies (hexadecimal codes, female patronymics, an open period
// for every held card, departments of the holder's enterprise, a named
// operator, every issued card opening its holder's doors, the journals
// naming each operator as the programs write him) and the settings start
// the group load at the file-forms and give every reader window its port.

#include "core/cardchange/doormask.h"
#include "core/operators/login.h"
#include "core/operators/rights.h"
#include "core/reader/readersettings.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "support/demochecks.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Builds the demo once, by running the builder program into a temporary directory, and then checks
// the product from outside. The connection parameters come from the settings file the builder
// leaves there, so initTestCase has to succeed before a slot can open the database. The data
// checks are tables of selects, each run in its own read-only transaction, and a failure prints
// the offending rows. The other slots go through the program's own login, rights and door code, so
// that the stored rows are judged by the way they are read.
class TstDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readmePasswordLogsIn();
    void dataTellNoLies_data();
    void dataTellNoLies();
    void cardCodesAreHexadecimal();
    void issuedCardsOpenTheirHoldersDoors_data();
    void issuedCardsOpenTheirHoldersDoors();
    void journalsNameOperatorsAsWritten_data();
    void journalsNameOperatorsAsWritten();
    void settingsOfTheDemo();

private:
    // Lives as long as the test object, so the database and settings file stay on disk for all the
    // slots; its destructor removes the directory.
    QTemporaryDir m_dir;
    db::ConnectParams m_params;
};

void TstDemo::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test slots, so they do not run against
    // a database that was not built.
    QVERIFY(m_dir.isValid());
    QProcess builder;
    // The builder's path is a string literal defined at compile time. Its only argument is the
    // directory to fill.
    builder.start(QStringLiteral(VELCORA_DEMO_DB), {m_dir.path()});
    // The limit is in milliseconds, ten minutes. The wait also returns false when the builder
    // could not be started.
    QVERIFY(builder.waitForFinished(600000));
    QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());
    // The parameters are read from the builder's settings file and not put together here, so a
    // wrong connection entry in that file shows up as a failure of the slots that connect.
    m_params = settings::readConnection(IniFile(m_dir.filePath(settings::fileName()))).params();
}

// Takes the operator and password from the text of the README and logs in with them, so a change
// to either the document or the data alone fails here.
void TstDemo::readmePasswordLogsIn()
{
    QFile readme(QStringLiteral(VELCORA_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // The pattern has plain spaces, so the README must keep this phrase on one line with single
    // spaces and both values in backquotes. The name needs at least one character, while the
    // password group would also match nothing.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("operator `([^`]+)` with the password `([^`]*)`"))
            .match(QString::fromUtf8(readme.readAll()));
    QVERIFY2(m.hasMatch(), "the README names the demo's operator and password");
    const QString nick = m.captured(1);
    const QString password = m.captured(2);

    db::Database database;
    database.connect(m_params);
    std::optional<login::OperatorRow> chosen;
    // The names are compared exactly, case included. If no row matches, chosen stays empty and the
    // check after the loop stops the test before the login attempts.
    for (const login::OperatorRow& r : login::readOperators(database))
        if (r.NICKNAME == nick)
            chosen = r;
    QVERIFY(chosen);
    // A null password has to be refused first; this shows that the success below is owed to the
    // password and not to the row alone.
    QCOMPARE(login::tryLogin(chosen, QString(), {}).kind, login::LoginResult::WrongPassword);
    const login::LoginResult r = login::tryLogin(chosen, password, {});
    QCOMPARE(r.kind, login::LoginResult::Success);
    QCOMPARE(r.fields.OperId, 1);

    // The operator is filled from the fields the login returned and not from the database row, so
    // the menu is worked out from what a real login hands on.
    rights::Operator op;
    op.letters = r.fields.OperPriv;
    op.nick = r.fields.OperNick;
    op.operId = r.fields.OperId;
    op.superAdmin = r.fields.IsSuperAdmin;
    // The journal names the operator, not "..".
    QCOMPARE(r.fields.OperFio, QStringLiteral("Васильева Е.П."));
    const rights::MenuState s = rights::SetRights(op);
    // The status line has two leading spaces and shows the login, not the short name checked
    // above. It also fixes the README's operator as admin.
    QCOMPARE(s.status, QStringLiteral("  Оператор: admin"));
    // The loop variable doubles as the failure message, so the test names the first menu item that
    // is not shown.
    for (const char* top : {"NRegOp", "NCard", "NUser", "NGuest", "NRep", "NAuto", "N2", "NNastr", "NProto",
                            "mnuHelp", "NExit"})
        QVERIFY2(s.isShown(QString::fromLatin1(top)), top);
    database.disconnect();
}

// The first select goes by endings: a surname in "ова" with the patronymic "Иванович" is listed,
// with "Ивановна" it is not. A null patronymic makes the comparison unknown, so such a row is not
// listed.
void TstDemo::dataTellNoLies_data()
{
    QTest::addColumn<QString>("sql");
    // Each select lists what breaks the rule; none may be listed.
    QTest::newRow("women's patronymics are female")
        << QStringLiteral("select F_NAME, S_NAME, M_NAME from PERSONNEL where (F_NAME like '%ова' or F_NAME "
                          "like '%ева' or F_NAME like '%ина') and M_NAME not like '%на'");
    // A card counts as held when the person has a card number and a status above 0; a null status
    // counts as 0. The open period must match both the person and the card, so another person's
    // period on the same card does not help.
    QTest::newRow("every held card has its open period")
        << QStringLiteral("select p.F_NAME, p.CLI_N from PERSONNEL p where p.CLI_N is not null and "
                          "coalesce(p.CARD_STS, 0) > 0 and not exists (select 1 from HIST_PCARD h where "
                          "h.USER_ID = p.USER_ID and h.CLI_N = p.CLI_N and h.DATE_END is null and "
                          "h.DATE_START is not null)");
    // A holder without an enterprise counts as enterprise 0, so a department of enterprise 5 is
    // listed for him. A department whose own PLANT_ID is null is not listed, because the
    // comparison is then unknown.
    QTest::newRow("departments belong to their holder's enterprise")
        << QStringLiteral("select p.F_NAME, d.NAME from PERSONNEL p join DEPARTMENT d on d.CODE = "
                          "p.DEPARTMENT_ID where d.PLANT_ID <> coalesce(p.PLANT_ID, 0)");
    // The plate is compared with the card's F_NAME, and the card's kind must have the indication
    // '3'. The inner join on CLITAB leaves vehicles without a card out of this check.
    QTest::newRow("a vehicle holds an issued vehicle card of its plate") << QStringLiteral(
        "select a.NUM, c.F_NAME from AUTO_BOOK a join CLITAB c on c.N = a.CLI_N left join "
        "CLITYPES t on t.CLI_KIND = c.CLI_KIND where c.F_NAME <> a.NUM or t.INDICATION <> '3'");
    // A pass of this type with a null card number is listed too, since no card matches null.
    QTest::newRow("vehicle card passes hold a card") << QStringLiteral(
        "select l.NUMBER_ from CARDLOG_AUTO l where l.TP = '1' and not exists (select 1 from "
        "CLITAB c where c.N = l.CLI_N)");

    // The rows agree with one another.
    QTest::newRow("generators stand past the rows") << QStringLiteral(
        "select 'GEN_BPReq' from RDB$DATABASE where gen_id(GEN_BPReq, 0) < (select max(N) from "
        "(select N from BP_REQUEST union all select N from VISITORS)) "
        "union all select 'GEN_BP_NUM' from RDB$DATABASE where gen_id(GEN_BP_NUM, 0) < "
        "(select max(CARDCODE) from CARDLOG where CARDNUM = 'NoCard') "
        "union all select 'GEN_AUTO_BP_NUM' from RDB$DATABASE where gen_id(GEN_AUTO_BP_NUM, 0) < "
        "(select max(cast(NUMBER_ as integer)) from CARDLOG_AUTO where TP = '0') "
        "union all select 'G_CLITAB_N' from RDB$DATABASE where gen_id(G_CLITAB_N, 0) < (select max(N) from "
        "CLITAB) "
        "union all select 'G_CARDLOG_N' from RDB$DATABASE where gen_id(G_CARDLOG_N, 0) < (select max(N) "
        "from CARDLOG) "
        "union all select 'GEN_LOGAUTO' from RDB$DATABASE where gen_id(GEN_LOGAUTO, 0) < (select max(CODE) "
        "from CARDLOG_AUTO) "
        "union all select 'GEN_AUTO' from RDB$DATABASE where gen_id(GEN_AUTO, 0) < (select max(CODE) from "
        "AUTO_BOOK) "
        "union all select 'GEN_PERSONNEL' from RDB$DATABASE where gen_id(GEN_PERSONNEL, 0) < (select "
        "max(USER_ID) from PERSONNEL) "
        "union all select 'GEN_IMP_EXP' from RDB$DATABASE where gen_id(GEN_IMP_EXP, 0) < (select max(CODE) "
        "from IMP_EXP_FREIGHT) "
        "union all select 'GEN_POS_IMPEXP' from RDB$DATABASE where gen_id(GEN_POS_IMPEXP, 0) < (select "
        "max(CODE) from POS_IMPEXP) "
        "union all select 'GEN_KPP' from RDB$DATABASE where gen_id(GEN_KPP, 0) < (select max(CODE) from "
        "(select CODE from KPP union all select CODE from SCHEME_KPP))");
    // Rows marked 'NoCard' are left out, because their CARDCODE is a pass number, compared with
    // GEN_BP_NUM above, and not a card.
    QTest::newRow("a guest card is out once at a time")
        << QStringLiteral("select CARDCODE, count(*) from CARDLOG where DT_RETURN is null and CARDNUM <> "
                          "'NoCard' group by CARDCODE having count(*) > 1");
    QTest::newRow("passages go their door's way") << QString::fromUtf8(demochecks::WrongWayPassages);
    // On a vehicle card H_PHONE holds the name of its scheme. Casting both masks to 64 octets pads
    // them, so a stored single byte 03 equals 03 followed by 63 zero bytes. The left join keeps
    // cards without a door row, which are then listed by the null test.
    QTest::newRow("an issued vehicle card opens its scheme's doors") << QStringLiteral(
        "select c.NUMBER_, s.NAME from CLITAB c join CLITYPES t on t.CLI_KIND = c.CLI_KIND and t.INDICATION "
        "= '3' join SCHEME_KPP s on s.NAME = c.H_PHONE left join CLIDOORACCESS a on a.CLI_N = c.N where "
        "c.F_NAME <> 'Свободная карта' and s.DOORS is not null and (a.DOORS is null or cast(a.DOORS as "
        "char(64) character set OCTETS) <> cast(s.DOORS as char(64) character set OCTETS))");
    // An issued card (level not 32) opens doors: it has a door row, and the
    // row is not an empty mask (OCTETS pads with zero bytes).
    QTest::newRow("an issued card has a door row") << QStringLiteral(
        "select c.N, c.NUMBER_, c.F_NAME from CLITAB c where c.LEVEL_KD <> 32 and not exists "
        "(select 1 from CLIDOORACCESS a where a.CLI_N = c.N)");
    // The inner join leaves cards without a door row to the select above, so the name of the
    // failing row tells a missing row from an empty mask.
    QTest::newRow("an issued card's door row opens a door") << QStringLiteral(
        "select c.N, c.NUMBER_, c.F_NAME from CLITAB c join CLIDOORACCESS a on a.CLI_N = c.N "
        "where c.LEVEL_KD <> 32 and (a.DOORS is null or cast(a.DOORS as char(64) character "
        "set OCTETS) = cast('' as char(64) character set OCTETS))");
}

// Runs one select of the table above and passes only when it returns nothing. The message has the
// values of a row parted by spaces and the rows by semicolons.
void TstDemo::dataTellNoLies()
{
    QFETCH(QString, sql);
    db::Database database;
    database.connect(m_params);
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<QVariantList> wrong = db::selectAll(tr, sql);
    tr.commit();
    QStringList shown;
    for (const QVariantList& r : wrong) {
        QStringList values;
        for (const QVariant& v : r)
            values << v.toString();
        shown << values.join(u' ');
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(shown.join(QStringLiteral("; "))));
}

void TstDemo::cardCodesAreHexadecimal()
{
    db::Database database;
    database.connect(m_params);
    db::Transaction tr(database, db::Transaction::ReadOnly);
    QStringList wrong;
    // NUM_KD must be CODE as eight upper-case hexadecimal digits with leading zeros: 5200101 gives
    // 004F58E5. The cast to unsigned turns a negative code into its 32-bit pattern, so -1 would be
    // FFFFFFFF.
    for (const QVariantList& r : db::selectAll(tr, QStringLiteral("select CODE, NUM_KD from CLITAB")))
        if (r[1].toString() !=
            QStringLiteral("%1").arg(static_cast<quint32>(r[0].toInt()), 8, 16, QLatin1Char('0')).toUpper())
            wrong << r[0].toString() + QLatin1Char(' ') + r[1].toString();
    tr.commit();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void TstDemo::issuedCardsOpenTheirHoldersDoors_data()
{
    QTest::addColumn<int>("code");
    // The expected list holds door numbers and not positions in the door list, in the order
    // readDoors returns them.
    QTest::addColumn<QList<int>>("opens");
    // Staff: the staffing position's mask, else the department's.
    QTest::newRow("С1: the accounts office's doors") << 5200101 << QList<int>{1, 2, 4};
    QTest::newRow("200: the turner's position in Цех №1") << 3100400 << QList<int>{1, 2};
    QTest::newRow("Кузнецов 205: the same position") << 3100202 << QList<int>{1, 2};
    QTest::newRow("С3: the accounts office's doors") << 5200201 << QList<int>{1, 2, 4};
    // An outside organisation's employee: the organisation's mask.
    QTest::newRow("О1: ООО \"Подрядчик\"") << 5200103 << QList<int>{1, 2};
    // A guest card: the guest mask of the enterprise its journal names.
    QTest::newRow("Г-21 returned") << 3300101 << QList<int>{1, 2};
    QTest::newRow("Г-22 issued again") << 3300102 << QList<int>{1, 2};
    QTest::newRow("Г-23 out today") << 3300103 << QList<int>{1, 2};
    QTest::newRow("Г0103 out") << 3340103 << QList<int>{1, 2};
}

// Goes from the card's code to its number N, from there to its ticks, and from the ticks back to
// door numbers.
void TstDemo::issuedCardsOpenTheirHoldersDoors()
{
    QFETCH(int, code);
    QFETCH(QList<int>, opens);
    db::Database database;
    database.connect(m_params);
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<Door> doors = doormask::readDoors(tr);
    // A null result converts to 0, which the next check refuses, so a code missing from CLITAB is
    // not mistaken for a card with no doors.
    const int cliN = db::scalar(tr, QStringLiteral("select N from CLITAB where CODE=?"), {code}).toInt();
    QVERIFY(cliN != 0);
    // The last argument picks the storage form; false reads the mask in CLIDOORACCESS.
    const QList<bool> ticks = doormask::readCard(tr, doors, cliN, false).ticks;
    tr.commit();
    QList<int> open;
    // Ticks and doors are matched by position, and the loop stops at the shorter list so that
    // neither is read past its end.
    for (int i = 0; i < doors.size() && i < ticks.size(); ++i)
        if (ticks[i])
            open << doors[i].n;
    QCOMPARE(open, opens);
}

void TstDemo::journalsNameOperatorsAsWritten_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("byLogin");
    // The desks write the login (OperNick), always; the other journals the
    // short name (OperFio), none while a pass is out or a period open.
    QTest::newRow("guest passes: issued by") << QStringLiteral("select NICKNAME from CARDLOG") << true;
    QTest::newRow("requests: saved by") << QStringLiteral("select NICKNAME from BP_REQUEST") << true;
    QTest::newRow("black list: entered by") << QStringLiteral("select NICKNAME from BP_Black_List") << true;
    // The guest journal is checked both ways: the issuer above by login, the one who withdrew the
    // pass here by short name.
    QTest::newRow("guest passes: withdrawn by")
        << QStringLiteral("select FIO_OPER_RETURN from CARDLOG") << false;
    // The union merges the opening and the closing operator into one column and drops duplicates,
    // so a wrong name is reported once.
    QTest::newRow("card periods")
        << QStringLiteral("select FIO_OPER from HIST_PCARD union select FIO_OPER_END from HIST_PCARD")
        << false;
    QTest::newRow("vehicle passes")
        << QStringLiteral("select FIO_OPER from CARDLOG_AUTO union select FIO_OPER_RETURN from CARDLOG_AUTO")
        << false;
    QTest::newRow("goods documents") << QStringLiteral("select FIO_OPER from IMP_EXP_FREIGHT") << false;
    QTest::newRow("vehicle black list") << QStringLiteral("select FIO_OPER from AUTO_BLACK_LIST") << false;
}

void TstDemo::journalsNameOperatorsAsWritten()
{
    QFETCH(QString, sql);
    QFETCH(bool, byLogin);
    db::Database database;
    database.connect(m_params);
    QStringList names;
    // The allowed names are built for all the operators in the form this journal uses, the short
    // name by the login module's own function.
    for (const login::OperatorRow& r : login::readOperators(database))
        names << (byLogin ? r.NICKNAME : login::OperFio(r.F_NAME, r.S_NAME, r.M_NAME, r.NICKNAME));
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<QVariantList> rows = db::selectAll(tr, sql);
    tr.commit();
    QStringList strangers;
    // A null is wrong only where the login is expected; in the other journals it passes, as for a
    // pass still out. A name that is present must match an operator exactly in both kinds.
    for (const QVariantList& r : rows)
        if (r[0].isNull() ? byLogin : !names.contains(r[0].toString()))
            strangers << (r[0].isNull() ? QStringLiteral("NULL") : r[0].toString());
    QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QStringLiteral("; "))));
}

void TstDemo::settingsOfTheDemo()
{
    const IniFile ini(m_dir.filePath(settings::fileName()));
    const QString forms = QDir(m_dir.path()).filePath(QStringLiteral("Файлы-формы"));
    // The separators are evened out before comparing, since the file may hold the path with
    // backslashes on Windows.
    QCOMPARE(QDir::fromNativeSeparators(
                 ini.readString(QStringLiteral("Групповая загрузка"), QStringLiteral("Файлы"))),
             forms);
    QCOMPARE(QDir::fromNativeSeparators(
                 ini.readString(QStringLiteral("Групповая загрузка"), QStringLiteral("Продление"))),
             forms);
    // The fallback is false, so a missing key fails just as a switched-off one does.
    QVERIFY(ini.readBool(settings::sectionParams(), settings::keyManualEntry(), false));
    // The demo's port is a path inside its own directory. It is compared as stored, without
    // evening out the separators.
    QCOMPARE(ini.readString(readersettings::section(), readersettings::keyPort()),
             QDir(m_dir.path()).filePath(QStringLiteral("reader")));
}

// Runs on a core application without a display, so a slot that needs a widget cannot be added
// here.
QTEST_GUILESS_MAIN(TstDemo)
#include "tst_demo.moc"
