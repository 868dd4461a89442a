// The rights: the menu state of a set of letters, the status-bar text, and
// the enterprise scoping of the shared look-ups on a real database.

#include "coresupport.h"

#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/operators/rights.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QTest>

#include <algorithm>

using coretest::exec;

namespace
{

// Names expected enabled for every operator. menuState() adds them to each row's own list, so a
// row names only what its letters bring; the "empty" row expects exactly these six.
const QStringList kCommands{QStringLiteral("NRegOp"), QStringLiteral("N2"),     QStringLiteral("mnuHelp"),
                            QStringLiteral("NExit"),  QStringLiteral("SBOper"), QStringLiteral("SBExit")};
// Kept apart from kCommands because the two sets differ: SBOper and SBExit are expected enabled
// but not listed as shown, while PReg is listed as shown but not as enabled.
const QStringList kAlwaysShown{QStringLiteral("NRegOp"), QStringLiteral("N2"), QStringLiteral("mnuHelp"),
                               QStringLiteral("NExit"), QStringLiteral("PReg")};

// Takes the list by value, so the in-place sort leaves the caller's list alone. Sorting makes a
// comparison ignore order, but duplicates still count: a name listed twice makes the lists differ
// in length.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// A QSet iterates in no defined order, so it is turned into a list and sorted before it can be
// compared.
QStringList sorted(const QSet<QString>& s)
{
    return sorted(QStringList(s.begin(), s.end()));
}

// Reads the text as Latin-1, so it suits only the ASCII control names. Where a list spans two
// literals, the space at the join keeps "NFreight" and "NPartn" apart; repeated spaces do no harm.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// One database and one TMainDM serve all slots: initTestCase() fills them once and the tests only
// read the tables. The scope set on m_dm does carry over from row to row, so each scoped test
// applies its own before it queries.
class TstRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void menuState_data();
    void menuState();
    void status_data();
    void status();
    void plantName();

    void scopedLinesRun_data();
    void scopedLinesRun();
    void scopedRows_data();
    void scopedRows();

private:
    // Members are destroyed in reverse order, so m_dm goes first, ahead of the session, messages,
    // launcher and clock it was built with and the database it is connected to. Keep m_dm last and
    // m_t first.
    std::unique_ptr<testsupport::TestDb> m_t;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    FixedClock m_clock;
    std::unique_ptr<TMainDM> m_dm;
};

// Qt Test runs this once, before the first test. It inserts plants 3 and 5 only; the PLANT_ID 0
// that scopedRows() also expects from QMyPlant does not come from here.
void TstRights::initTestCase()
{
    m_t = coretest::schemaDb();
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_t->params());
    db::Database& d = m_dm->database();
    exec(d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (3, 'Завод', 1)"));
    exec(d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (5, 'Склад', 1)"));
    // One department, one profession and one structure line per plant, all with the code 10 +
    // plant: 0 gives 10, 3 gives 13, 5 gives 15. A code in a result thus tells which plant's row
    // came through.
    for (int plant : {0, 3, 5}) {
        const int code = 10 + plant;
        exec(d, QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (?, ?, ?)"),
             {code, QStringLiteral("Отдел %1").arg(plant), plant});
        exec(d, QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (?, ?, ?)"),
             {code, QStringLiteral("Должность %1").arg(plant), plant});
        // PARENT_ID 0 puts each line at the top of the tree, which is what scopedRows() reads back
        // through QRoot.
        exec(d,
             QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (?, 0, 1, ?)"),
             {code, plant});
    }
}

// Most rows give one letter to the ordinary operator 7, so that a failure points at that letter.
// Operator 1 and the superadmin have no letters, which shows what the number or the flag brings
// alone.
void TstRights::menuState_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("operId");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<QStringList>("enabled"); // beyond the commands
    QTest::addColumn<QStringList>("shown");   // beyond the commands and PReg
    QTest::addColumn<QString>("impExp");

    const QString goods = QStringLiteral("Ввоз-вывоз ТМЦ");
    const QString paper = QStringLiteral("Выдача транспортных пропусков");
    QTest::newRow("empty") << "" << 7 << false << QStringList() << QStringList() << goods;
    // The number 1 alone brings what the rows "Д" and "Л" bring together: NTurn, NNState and
    // NProto enabled, NNastr and NProto shown.
    QTest::newRow("operator 1") << "" << 1 << false << words("NTurn NNState NProto") << words("NNastr NProto")
                                << goods;
    QTest::newRow("superadmin") << "" << 7 << true << words("NPlant") << QStringList() << goods;
    QTest::newRow("N")
        << "N" << 7 << false
        << words("NPar NFactors NDep NJob NStruct NCReturn NOper NOrg NKpp NModel NSprA NFreight "
                 "NPartn NTDoc NSch")
        << words("NNastr NAuto") << goods;
    QTest::newRow("R") << "R" << 7 << false << words("NDouble NAlien NRepDep NRUsers NInOut NTravel")
                       << words("NRep") << goods;
    QTest::newRow("J") << "J" << 7 << false << words("NGuestRep NGuestRepV NGuestIO") << words("NRep")
                       << goods;
    // B and E expect the same sets, so a change to one of these rows usually concerns the other
    // too.
    QTest::newRow("B alone") << "B" << 7 << false << words("NBlack SBBlack NBlGuest") << words("NUser PUser")
                             << goods;
    QTest::newRow("E") << "E" << 7 << false << words("NBlack SBBlack NBlGuest") << words("NUser PUser")
                       << goods;
    // The only row with the "paper" caption. G and O enable and show the same items, but once O is
    // present, as in "GO" below, the caption is the goods one again.
    QTest::newRow("G") << "G" << 7 << false << words("NImpExp SBImpExp") << words("NAuto PAuto") << paper;
    QTest::newRow("G with O") << "GO" << 7 << false << words("NImpExp SBImpExp") << words("NAuto PAuto")
                              << goods;
    QTest::newRow("O") << "O" << 7 << false << words("NImpExp SBImpExp") << words("NAuto PAuto") << goods;
    QTest::newRow("H") << "H" << 7 << false << words("NImpExp SBImpExp NTrCard") << words("NAuto PAuto")
                       << goods;
    QTest::newRow("Y") << "Y" << 7 << false << words("NLogT SBLogT NLogIE SBLogIE") << words("NAuto PAuto")
                       << goods;
    // Two letters in one row check that their items add up; the row does not tell which letter
    // brings which item.
    QTest::newRow("W and D") << "WD" << 7 << false << words("NVReq SBVReq NVList SBVList NRetG SBReturn")
                             << words("NGuest PBuro") << goods;
    QTest::newRow("F") << "F" << 7 << false << words("NFree NGCards SBGuest SBFree") << words("NCard PCard")
                       << goods;
    QTest::newRow("Ч") << "Ч" << 7 << false << words("NUsers SBUsers") << words("NUser PUser") << goods;
    QTest::newRow("Ж") << "Ж" << 7 << false << words("NRegCard SBRegCard") << words("NCard PCard") << goods;
    // This is the Cyrillic letter, not the digit 3. It and "У" expect the same result as no
    // letters at all.
    QTest::newRow("З") << "З" << 7 << false << QStringList() << QStringList() << goods;
    QTest::newRow("У") << "У" << 7 << false << QStringList() << QStringList() << goods;
    QTest::newRow("Д") << "Д" << 7 << false << words("NTurn NNState") << words("NNastr") << goods;
    QTest::newRow("Л") << "Л" << 7 << false << words("NProto") << words("NProto") << goods;
    // Three letters share a row because none of them is expected to add anything.
    QTest::newRow("S I C") << "SIC" << 7 << false << QStringList() << QStringList() << goods;
}

void TstRights::menuState()
{
    QFETCH(QString, letters);
    QFETCH(int, operId);
    QFETCH(bool, superAdmin);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, shown);
    QFETCH(QString, impExp);
    rights::Operator op;
    op.letters = letters;
    op.operId = operId;
    op.superAdmin = superAdmin;
    const rights::MenuState s = rights::SetRights(op);
    // Whole sets are compared, so a surplus name fails the test just as a missing one does.
    QCOMPARE(sorted(s.enabled), sorted(kCommands + enabled));
    QCOMPARE(sorted(s.shown), sorted(kAlwaysShown + shown));
    QCOMPARE(s.impExpCaption, impExp);
}

// The expected texts are compared character for character, including the two leading spaces and
// the run of spaces between parts.
void TstRights::status_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plantId");
    QTest::addColumn<QString>("plantName"); // null: not found
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QString>("status");
    QTest::newRow("enterprise found")
        << false << 3 << "Завод" << false << "  Оператор: петров        Предприятие: Завод";
    // A number without a name drops the enterprise part altogether, whereas the number 0 in the
    // next row gives "не определено".
    QTest::newRow("enterprise not found") << false << 9 << QString() << false << "  Оператор: петров";
    QTest::newRow("no enterprise") << false << 0 << QString() << false
                                   << "  Оператор: петров        Предприятие: не определено";
    // The superadmin's line leaves the enterprise out even though a number and a name are both
    // given.
    QTest::newRow("superadmin") << true << 3 << "Завод" << false << "  Оператор: петров";
    QTest::newRow("test mode") << true << 0 << QString() << true
                               << "  Оператор: петров        ВНИМАНИЕ! Программа работает в тестовом режиме";
    QTest::newRow("no enterprise, test mode")
        << false << 0 << QString() << true
        << "  Оператор: петров        Предприятие: не определено        ВНИМАНИЕ! Программа работает в "
           "тестовом режиме";
}

void TstRights::status()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plantId);
    QFETCH(QString, plantName);
    QFETCH(bool, testMode);
    QFETCH(QString, status);
    rights::Operator op;
    op.nick = QStringLiteral("петров");
    op.superAdmin = superAdmin;
    op.plantId = plantId;
    op.testMode = testMode;
    // A null string in the row means that no name was found, so op.plantName then stays as
    // constructed. The test is isNull() and not isEmpty(), which would treat an empty name the
    // same way.
    if (!plantName.isNull())
        op.plantName = plantName;
    QCOMPARE(rights::SetRights(op).status, status);
}

// Three outcomes: a stored plant gives its name, 0 gives "Не определено" (with a capital, unlike
// the status text), and the unknown 9 gives an empty optional rather than an empty string.
void TstRights::plantName()
{
    QCOMPARE(rights::plantName(m_dm->database(), 3), std::optional<QString>(QStringLiteral("Завод")));
    QCOMPARE(rights::plantName(m_dm->database(), 0), std::optional<QString>(QStringLiteral("Не определено")));
    QVERIFY(!rights::plantName(m_dm->database(), 9));
}

void TstRights::scopedLinesRun_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plantId");
    QTest::newRow("superadmin") << true << 3;
    QTest::newRow("enterprise 3") << false << 3;
    QTest::newRow("no enterprise") << false << 0;
}

// Applies the scope to all sixteen statements and runs each one, to prove that the scoped SQL is
// valid and its parameters match. Which rows come back is left to scopedRows().
void TstRights::scopedLinesRun()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plantId);
    TDMFirm firm(*m_dm);
    TDMOper oper(*m_dm);
    const QList<rights::ScopedLine> lines = rights::scopeLines(superAdmin, plantId);
    // Sixteen lines are expected for the superadmin too, matching the sixteen entries in the list
    // below. A new scoped statement needs both the number and the list changed.
    QCOMPARE(lines.size(), 16);
    // Must come before the loop reads sql() and params(), otherwise the statements would run as
    // they stood before this row's scope.
    rights::applyScope(lines, *m_dm, firm, oper);
    // Each statement with values for its own parameters.
    const QList<std::pair<const ScopedStatement*, QVariantList>> statements{
        {&m_dm->QSt, {}},
        {&firm.QDep, {}},
        {&firm.QJob, {}},
        {&firm.QStruct, {}},
        {&firm.QRoot, {}},
        {&firm.QBranch, {0}},
        {&firm.QDepByCod, {}},
        {&oper.QTDep, {}},
        {&oper.QTJob, {}},
        {&oper.QMyPlant, {}},
        {&oper.QStReal, {4}},
        {&oper.QFindList, {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("%")}},
        {&oper.QBPOper, {}},
        {&oper.QBPOrg, {}},
        {&oper.QBPWhom, {}},
        {&oper.QSchem, {}},
    };
    db::Transaction tr(m_dm->database(), db::Transaction::ReadOnly);
    // The digit check works because enterprise 3 is the only row that reaches it. It looks for any
    // "3" in the text, so a scoped statement with that digit elsewhere, even in a column name,
    // would fail as well.
    for (const auto& [st, own] : statements) {
        // Catching the error here puts the failing SQL beside the database's message. QFAIL
        // returns from the test, so the commit below is then not reached.
        try {
            db::selectAll(tr, st->sql(), st->params(own));
        } catch (const db::Error& e) {
            QFAIL(qPrintable(st->sql() + QLatin1Char('\n') + e.text()));
        }
        // The value is bound, never spliced into the text.
        if (!superAdmin && plantId != 0)
            QVERIFY2(!st->sql().contains(QLatin1Char('3')), qPrintable(st->sql()));
    }
    tr.commit();
}

// "strict" lists only the operator's own plant, "withZero" adds the rows of plant 0. For
// enterprise 3 that is {13} against {10, 13}; for plant 0 both shrink to {10}, and the superadmin
// gets all three codes despite having plant 3.
void TstRights::scopedRows_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plantId");
    QTest::addColumn<QList<int>>("strict");   // QDep, QDepByCod, QRoot
    QTest::addColumn<QList<int>>("withZero"); // QTDep, QTJob
    QTest::addColumn<QList<int>>("plants");   // QMyPlant
    QTest::newRow("enterprise 3") << false << 3 << QList<int>{13} << QList<int>{10, 13} << QList<int>{0, 3};
    QTest::newRow("no enterprise") << false << 0 << QList<int>{10} << QList<int>{10} << QList<int>{0};
    QTest::newRow("superadmin") << true << 3 << QList<int>{10, 13, 15} << QList<int>{10, 13, 15}
                                << QList<int>{0, 3, 5};
}

void TstRights::scopedRows()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plantId);
    QFETCH(QList<int>, strict);
    QFETCH(QList<int>, withZero);
    QFETCH(QList<int>, plants);
    TDMFirm firm(*m_dm);
    TDMOper oper(*m_dm);
    rights::Operator op;
    op.superAdmin = superAdmin;
    op.plantId = plantId;
    // Takes the scope from SetRights() instead of calling scopeLines() directly, so the way from
    // an operator to the filtered rows is covered as a whole.
    rights::applyScope(rights::SetRights(op).scope, *m_dm, firm, oper);

    db::Transaction tr(m_dm->database(), db::Transaction::ReadOnly);
    // Runs a scoped statement and returns one integer column, sorted, since row order is not under
    // test. params() gets no values because the six statements read below have no parameters of
    // their own.
    auto column = [&](const ScopedStatement& st, const QString& name) {
        db::Query q(tr, st.sql());
        q.exec(st.params());
        QList<int> values;
        while (q.next())
            values << q.value(name).toInt();
        q.close();
        std::sort(values.begin(), values.end());
        return values;
    };
    QCOMPARE(column(firm.QDep, QStringLiteral("CODE")), strict);
    QCOMPARE(column(firm.QDepByCod, QStringLiteral("CODE")), strict);
    QCOMPARE(column(firm.QRoot, QStringLiteral("CHILD_ID")), strict);
    QCOMPARE(column(oper.QTDep, QStringLiteral("CODE")), withZero);
    QCOMPARE(column(oper.QTJob, QStringLiteral("PROFESSION_ID")), withZero);
    QCOMPARE(column(oper.QMyPlant, QStringLiteral("PLANT_ID")), plants);
    tr.commit();
}

// Supplies main() for this class. The .moc include after it is needed because a class with
// Q_OBJECT is defined in the .cpp itself.
QTEST_MAIN(TstRights)
#include "tst_rights.moc"
