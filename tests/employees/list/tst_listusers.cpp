// The employee list's statement: the rights line, the filter's condition and
// its values, the sort lines, the shown columns and the search rules; each
// filter case read on a real database lists exactly its people.

#include "listusersdata.h"

#include "core/data/session.h"
#include "employees/list/listusers.h"
#include "tests/support/filtervalues.h"

#include <QTest>

using namespace listusers;

// Lets a FilterState travel through a column of test data, which is stored by meta type.
Q_DECLARE_METATYPE(listusers::FilterState)

class TstListUsers : public QObject
{
    Q_OBJECT

private slots:
    // Fills one database for the whole class. The tests after it only read, so they can share it
    // and run in any order.
    void initTestCase();

    void rightsLine_data();
    void rightsLine();
    void statementWithRightsLine();

    void filterStatement_data();
    void filterStatement();
    void nestedDepartmentsAreValues();
    void emptyFilterGivesTheBase();

    void filterLists_data();
    void filterLists();

    void sortLines_data();
    void sortLines();
    void sortKeepsTheFilter();
    void sortOfAnOutsideNameIsRefused();

    void shownColumns();
    void statusTexts_data();
    void statusTexts();

    void searchField_data();
    void searchField();
    void searchMatches_data();
    void searchMatches();
    void searchTexts();

private:
    // Declared before the connection, so that the connection is closed first when the object is
    // destroyed.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstListUsers::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The expected lists below are the numbers of the six people written here, so a change to them
    // has to be followed through those lists.
    listtest::fill(*m_db);
}

void TstListUsers::rightsLine_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("superadmin");
    QTest::addColumn<int>("plant");
    QTest::addColumn<QString>("line");
    // An operator of enterprise 5 also sees the people of enterprise 0, while one of enterprise 0
    // sees those alone.
    const QString p5 = QStringLiteral("where (PLANT_ID in (5,0))");
    const QString p0 = QStringLiteral("where (PLANT_ID=0)");
    for (int plant : {5, 0}) {
        const QString p = plant ? p5 : p0;
        const QByteArray at = "plant " + QByteArray::number(plant);
        // A superadmin with one letter is still limited by it; only the enterprise condition falls
        // away.
        QTest::newRow("S, superadmin, " + at) << "S" << true << plant << "where (INDICATION=1)";
        QTest::newRow("I, superadmin, " + at) << "I" << true << plant << "where (INDICATION=0)";
        QTest::newRow("SI, superadmin, " + at) << "SI" << true << plant << "";
        QTest::newRow("none, superadmin, " + at) << "UA" << true << plant << "";
        QTest::newRow("S, operator, " + at) << "S" << false << plant << p + " and (INDICATION=1)";
        QTest::newRow("I, operator, " + at) << "I" << false << plant << p + " and (INDICATION=0)";
        // The letters stand in the other order than in the superadmin's row, so their order is
        // shown not to matter.
        QTest::newRow("SI, operator, " + at) << "IS" << false << plant << p;
        // Without either letter the operator still sees only his enterprise.
        QTest::newRow("none, operator, " + at) << "UA" << false << plant << p;
    }
}

// Checks the line by itself and then its place in the base statement.
void TstListUsers::rightsLine()
{
    QFETCH(QString, letters);
    QFETCH(bool, superadmin);
    QFETCH(int, plant);
    QFETCH(QString, line);
    TOperatorSession s;
    s.OperPriv = letters;
    s.IsSuperAdmin = superadmin;
    s.OperPlantId = plant;
    QCOMPARE(listusers::rightsLine(s), line);
    const QStringList base = baseStatement(line);
    // Three lines without rights: select, from, order by. A rights line makes a fourth between the
    // last two; an empty one is left out and not kept as a blank line.
    QCOMPARE(base.size(), line.isEmpty() ? 3 : 4);
    QCOMPARE(base.first(), QStringLiteral("select *"));
    QCOMPARE(base.at(1), QStringLiteral("from ListUsers"));
    QCOMPARE(base.last(), QStringLiteral("order by F_Name, S_Name"));
}

// With a rights line present, the filter's condition is joined to that same line by "and", so it
// can only narrow what the operator may see.
void TstListUsers::statementWithRightsLine()
{
    TOperatorSession s;
    s.OperPriv = QStringLiteral("I");
    s.OperPlantId = 5;
    FilterState f;
    f.RGUser = FilterState::WithoutPass;
    // The second argument of buildSRes looks up nested departments. It can be empty here because
    // ChIn is not set.
    const Statement st = withFilter(baseStatement(listusers::rightsLine(s)), buildSRes(f, {}));
    // The brackets around the two CARD_STS tests matter: "and" binds tighter than "or", so without
    // them a person with a null status would be listed from any enterprise.
    QCOMPARE(st.lines.at(2),
             QStringLiteral("where (PLANT_ID in (5,0)) and (INDICATION=0) and ((CARD_STS=0) or "
                            "(CARD_STS is null))"));
    // Person 5 belongs to enterprise 5 and person 4 to enterprise 0, and both have INDICATION 0
    // and no pass.
    QCOMPARE(listtest::ids(*m_db, st.sql(), st.params), (QList<int>{4, 5}));
}

// Values the user enters appear as question marks and go into params, while fixed choices such as
// the status are written into the text and add no value. `f` is reset between groups; where it is
// not, the leftover is part of the case.
void TstListUsers::filterStatement_data()
{
    QTest::addColumn<FilterState>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("params");
    FilterState f;
    f.RGDep = FilterState::ByDepartment;
    f.dep = 12;
    QTest::newRow("department") << f << "(DEPARTMENT_ID = ?)" << QVariantList{12};
    f = {};
    f.RGDep = FilterState::ByOrganisation;
    f.org = 100;
    QTest::newRow("organisation") << f << "(ORG_ID=?)" << QVariantList{100};
    f = {};
    f.RBPlant = true;
    f.plant = 5;
    QTest::newRow("enterprise") << f << "(PLANT_ID=?)" << QVariantList{5};
    // The enterprise number is still 5 here: without the tick it has to be ignored.
    f.RBPlant = false;
    QTest::newRow("enterprise not ticked") << f << "" << QVariantList{};
    f = {};
    f.RGTip = FilterState::ByType;
    f.tip = 2;
    QTest::newRow("type") << f << "(CLI_KIND=?)" << QVariantList{2};
    // The type number 2 is left over from the case before and must not turn up among the values.
    f.RGTip = FilterState::AllStaff;
    QTest::newRow("all staff") << f << "(INDICATION=1)" << QVariantList{};
    f.RGTip = FilterState::AllOutside;
    QTest::newRow("all outside") << f << "(INDICATION=0)" << QVariantList{};
    // Indexed by RGUser. The choice and the status are not the same number: choice 1 stands for
    // status 2, choice 2 for 3, choice 3 for 1, and choice 4 for 0 or null.
    const char* users[] = {"", "(CARD_STS=2)", "(CARD_STS=3)", "(CARD_STS=1)",
                           "((CARD_STS=0) or (CARD_STS is null))"};
    for (int u = 0; u < 5; ++u) {
        f = {};
        f.RGUser = u;
        QTest::newRow(("users " + QByteArray::number(u)).constData()) << f << users[u] << QVariantList{};
    }
    f = {};
    f.ChLevel = true;
    f.SLevel = 7;
    QTest::newRow("level") << f << "(LREAL=?)" << QVariantList{7};
    // Level 0 counts as no level chosen, so the ticked box adds no condition.
    f.SLevel = 0;
    QTest::newRow("level 0") << f << "" << QVariantList{};
    f = {};
    f.ChCard = true;
    f.DE1 = QDate(2024, 2, 1);
    f.DE2 = QDate(2024, 2, 28);
    // Two dates make a pair with brackets of its own; a single date gives one plain comparison. An
    // unset date is told by a null QDate.
    QTest::newRow("both dates") << f << "((GettingDATE >= ?) and (GettingDATE <= ?))"
                                << QVariantList{QDate(2024, 2, 1), QDate(2024, 2, 28)};
    f.DE1 = {};
    QTest::newRow("second date") << f << "(GettingDATE <= ?)" << QVariantList{QDate(2024, 2, 28)};
    f.DE1 = QDate(2024, 2, 1);
    f.DE2 = {};
    QTest::newRow("first date") << f << "(GettingDATE >= ?)" << QVariantList{QDate(2024, 2, 1)};
    // The first date is still set from the case above, and without the tick it must add nothing.
    f.ChCard = false;
    QTest::newRow("dates not ticked") << f << "" << QVariantList{};
    f = {};
    // Each group gives one condition, in a fixed order: department, enterprise, type, pass, level,
    // date. The values have to follow the question marks: 10 for the department, 5 for the
    // enterprise, 5 for the level, then the date. The type and the pass add none.
    f.RGDep = FilterState::ByDepartment;
    f.dep = 10;
    f.RBPlant = true;
    f.plant = 5;
    f.RGTip = FilterState::AllStaff;
    f.RGUser = FilterState::WithPass;
    f.ChLevel = true;
    f.SLevel = 5;
    f.ChCard = true;
    f.DE1 = QDate(2024, 1, 1);
    QTest::newRow("every condition in order")
        << f
        << "(DEPARTMENT_ID = ?) and (PLANT_ID=?) and (INDICATION=1) and (CARD_STS=1) and (LREAL=?) and "
           "(GettingDATE >= ?)"
        << QVariantList{10, 5, 5, QDate(2024, 1, 1)};
}

// Checks the condition alone and then inside a base statement that has no rights line.
void TstListUsers::filterStatement()
{
    QFETCH(FilterState, state);
    QFETCH(QString, text);
    QFETCH(QVariantList, params);
    const Condition c = buildSRes(state, {});
    QCOMPARE(c.text, text);
    QCOMPARE(c.params, params);
    // With no rights line to join, the condition is put on the "from" line after "where", so the
    // statement keeps its three lines. An empty condition must not leave a bare "where" behind.
    const Statement st = withFilter(baseStatement({}), c);
    if (text.isEmpty()) {
        QCOMPARE(st.lines, baseStatement({}));
    } else {
        QCOMPARE(st.lines.size(), 3);
        QCOMPARE(st.lines.at(1), QStringLiteral("from ListUsers where ") + text);
    }
}

// With ChIn set the department is replaced by the list the lookup returns, one question mark per
// code. The lookup's list includes the department itself: 10 gives 10, 11 and 12.
void TstListUsers::nestedDepartmentsAreValues()
{
    FilterState f;
    f.RGDep = FilterState::ByDepartment;
    f.dep = 10;
    f.ChIn = true;
    const Condition c = buildSRes(f, [](int dep) { return parseCodes(dep == 10 ? "10,11,12" : ""); });
    QCOMPARE(c.text, QStringLiteral("(DEPARTMENT_ID in (?,?,?))"));
    QCOMPARE(c.params, (QVariantList{10, 11, 12}));
    QCOMPARE(listtest::ids(*m_db, withFilter(baseStatement({}), c).sql(), c.params), (QList<int>{1, 2, 3}));

    // A very large branch still makes a valid statement.
    QList<int> many;
    // Codes 1000 to 3499 and then 12 make 2501 values. Firebird limits how many values one "in"
    // list may hold, so the condition is expected to be split into several lists joined by "or".
    for (int i = 0; i < 2500; ++i)
        many << 1000 + i;
    // The one code that has a person, put last so that he is found only if the final list is bound
    // correctly too.
    many << 12;
    const Condition big = buildSRes(f, [&many](int) { return many; });
    QCOMPARE(big.params.size(), many.size());
    QVERIFY(big.text.contains(QStringLiteral(" or DEPARTMENT_ID in (")));
    // Person 1 of department 10 is absent although f.dep is 10: the codes come from the lookup
    // alone, and nothing is added to them.
    QCOMPARE(listtest::ids(*m_db, withFilter(baseStatement({}), big).sql(), big.params), (QList<int>{3}));
}

// The counterpart of the empty cases in filterStatement, this time with a rights line, which has
// to come through unchanged and without a trailing "and".
void TstListUsers::emptyFilterGivesTheBase()
{
    const QStringList base = baseStatement(QStringLiteral("where (PLANT_ID=0)"));
    const Statement st = withFilter(base, buildSRes(FilterState{}, {}));
    QCOMPARE(st.lines, base);
    QVERIFY(st.params.isEmpty());
}

// The cases of filterStatement_data again, judged by the people they list and not by the text.
// This catches a condition that reads well but names the wrong column or is refused by the
// database.
void TstListUsers::filterLists_data()
{
    QTest::addColumn<FilterState>("state");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QList<int>>("people");
    FilterState f;
    QTest::newRow("no condition") << f << "" << QList<int>{1, 2, 3, 4, 5, 6};
    f.RGDep = FilterState::ByDepartment;
    f.dep = 10;
    QTest::newRow("department alone") << f << "" << QList<int>{1};
    // The lookup is passed in both department cases; only ChIn decides whether it is used, and
    // with it the list grows from person 1 to 1, 2 and 3.
    f.ChIn = true;
    QTest::newRow("department with nested") << f << "" << QList<int>{1, 2, 3};
    f = {};
    f.RGDep = FilterState::ByOrganisation;
    f.org = 100;
    QTest::newRow("organisation") << f << "" << QList<int>{4};
    f = {};
    f.RBPlant = true;
    f.plant = 5;
    QTest::newRow("enterprise") << f << "" << QList<int>{1, 2, 5};
    f = {};
    f.RGTip = FilterState::ByType;
    f.tip = 2;
    QTest::newRow("type") << f << "" << QList<int>{4, 5};
    f.RGTip = FilterState::AllStaff;
    QTest::newRow("all staff") << f << "" << QList<int>{1, 2, 3, 6};
    f.RGTip = FilterState::AllOutside;
    QTest::newRow("all outside") << f << "" << QList<int>{4, 5};
    // Indexed by RGUser, like the texts in filterStatement_data. Choice 0 lists everyone, and
    // choices 1 to 4 share the six people out without overlap: 2, then 3, then 1 and 6, then 4 and
    // 5.
    const QList<QList<int>> byUsers{{1, 2, 3, 4, 5, 6}, {2}, {3}, {1, 6}, {4, 5}};
    for (int u = 0; u < 5; ++u) {
        f = {};
        f.RGUser = u;
        QTest::newRow(("users " + QByteArray::number(u)).constData()) << f << "" << byUsers[u];
    }
    f = {};
    f.ChLevel = true;
    f.SLevel = 7;
    QTest::newRow("level") << f << "" << QList<int>{2};
    f = {};
    f.ChCard = true;
    f.DE1 = QDate(2024, 2, 1);
    f.DE2 = QDate(2024, 2, 28);
    QTest::newRow("both dates") << f << "" << QList<int>{2};
    f.DE1 = {};
    f.DE2 = QDate(2024, 2, 15);
    // The comparison is <=, so a pass handed out on the last day itself is still listed.
    QTest::newRow("second date, its own day included") << f << "" << QList<int>{1, 2};
    f.DE1 = QDate(2024, 3, 1);
    f.DE2 = {};
    QTest::newRow("first date") << f << "" << QList<int>{3, 6};
    f = {};
    f.RBPlant = true;
    f.plant = 5;
    f.RGUser = FilterState::WithPass;
    // The enterprise gives 1, 2 and 5, the pass gives 1 and 6; joined by "and", only person 1 is
    // left.
    QTest::newRow("enterprise and with pass") << f << "" << QList<int>{1};
    f = {};
    f.RGUser = FilterState::WithoutPass;
    // An empty result is the right answer: the people without a pass are 4 and 5, whose INDICATION
    // is 0, while this rights line asks for 1. The filter must not bring them back.
    QTest::newRow("operator of enterprise 5, S, without pass")
        << f << "where (PLANT_ID in (5,0)) and (INDICATION=1)" << QList<int>{};
    f.RGUser = FilterState::AllUsers;
    // 1 and 2 come from enterprise 5, and 3 from enterprise 0. Person 6 has INDICATION 1 too but
    // belongs to neither.
    QTest::newRow("operator of enterprise 5, S")
        << f << "where (PLANT_ID in (5,0)) and (INDICATION=1)" << QList<int>{1, 2, 3};
    QTest::newRow("operator of enterprise 0") << f << "where (PLANT_ID=0)" << QList<int>{3, 4};
}

// Joins the rights, the condition and the base as the list does, then runs the statement with its
// values.
void TstListUsers::filterLists()
{
    QFETCH(FilterState, state);
    QFETCH(QString, rights);
    QFETCH(QList<int>, people);
    const Condition c = buildSRes(state, [](int dep) { return parseCodes(dep == 10 ? "10,11,12" : ""); });
    const Statement st = withFilter(baseStatement(rights), c);
    QCOMPARE(listtest::ids(*m_db, st.sql(), st.params), people);
}

// The left column is a name of the shown columns, not of the database. One such name may stand for
// several fields, so DEP sorts by DepN and then OrgN. Apart from FIO and TN, equal values are then
// put in order of the person's name.
void TstListUsers::sortLines_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("line");
    QTest::newRow("ФИО") << "FIO"
                         << "order by F_NAME, S_NAME";
    QTest::newRow("Таб.№") << "TN"
                           << "order by NUM, TABN";
    QTest::newRow("Подразделение") << "DEP"
                                   << "order by DepN, OrgN, F_NAME, S_NAME";
    QTest::newRow("Должность") << "NJob"
                               << "order by JobN, JOB, F_NAME, S_NAME";
    QTest::newRow("Статус") << "Status"
                            << "order by CARD_STS, F_NAME, S_NAME";
    QTest::newRow("Предприятие") << "Plant"
                                 << "order by PLANT_ID, F_NAME, S_NAME";
    QTest::newRow("Код карты") << "CODE"
                               << "order by CODE, F_NAME, S_NAME";
    QTest::newRow("Дата выдачи") << "GETTINGDATE"
                                 << "order by GETTINGDATE, F_NAME, S_NAME";
}

void TstListUsers::sortLines()
{
    QFETCH(QString, field);
    QFETCH(QString, line);
    QCOMPARE(sortLine(field), line);
    // withSort is given a statement without values and must replace its last line.
    const Statement st = withSort({baseStatement({}), {}}, field);
    QCOMPARE(st.lines.last(), line);
    // Running it proves that the fields named exist in ListUsers, and the six people that sorting
    // loses nobody.
    QCOMPARE(listtest::ids(*m_db, st.sql()).size(), 6);
}

// The sort replaces the last line only. The three before it hold the rights and the filter, and
// the values can stay as they were because "order by" has no question marks.
void TstListUsers::sortKeepsTheFilter()
{
    FilterState f;
    f.RBPlant = true;
    f.plant = 5;
    const Statement filtered =
        withFilter(baseStatement(QStringLiteral("where (PLANT_ID=0)")), buildSRes(f, {}));
    const Statement sorted = withSort(filtered, QStringLiteral("DEP"));
    QCOMPARE(sorted.lines.mid(0, 3), filtered.lines.mid(0, 3));
    QCOMPARE(sorted.params, filtered.params);
}

void TstListUsers::sortOfAnOutsideNameIsRefused()
{
    // A sort field cannot be bound as a value, so a name that is not one of the known columns is
    // refused with an exception and never reaches a statement.
    QVERIFY_THROWS_EXCEPTION(db::Error, sortLine(QStringLiteral("F_NAME; drop table PERSONNEL")));
}

// INDICATION decides which field of a pair is shown: with 1 it is TABN, DEPN and JOBN, with 0 it
// is NUM, ORGN and JOB. Both fields of each pair are filled, so taking the wrong one shows up at
// once.
void TstListUsers::shownColumns()
{
    Row staff{{"INDICATION", "1"}, {"F_NAME", "Иванов"}, {"S_NAME", "Иван"}, {"M_NAME", "Иванович"},
              {"TABN", "T1"},      {"NUM", "N1"},        {"DEPN", "Цех"},    {"ORGN", "Орг"},
              {"JOBN", "Слесарь"}, {"JOB", "Монтажник"}, {"BLACK_LIST", "1"}};
    QCOMPARE(FIO(staff), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(TN(staff), QStringLiteral("T1"));
    QCOMPARE(DEP(staff), QStringLiteral("Цех"));
    QCOMPARE(NJob(staff), QStringLiteral("Слесарь"));
    QVERIFY(blackListed(staff));
    // The same person with INDICATION turned to 0; the three columns must switch to the other
    // field. A null BLACK_LIST counts as not listed.
    Row outside = staff;
    outside[QStringLiteral("INDICATION")] = QStringLiteral("0");
    outside[QStringLiteral("BLACK_LIST")] = QVariant();
    QCOMPARE(TN(outside), QStringLiteral("N1"));
    QCOMPARE(DEP(outside), QStringLiteral("Орг"));
    QCOMPARE(NJob(outside), QStringLiteral("Монтажник"));
    QVERIFY(!blackListed(outside));
    // A missing part is left out, never a blank in its place.
    outside[QStringLiteral("M_NAME")] = QVariant();
    QCOMPARE(FIO(outside), QStringLiteral("Иванов Иван"));
    outside[QStringLiteral("S_NAME")] = QString();
    // The middle part is now the one left out, and the two others must be joined by a single
    // blank.
    outside[QStringLiteral("M_NAME")] = QStringLiteral("Иванович");
    QCOMPARE(FIO(outside), QStringLiteral("Иванов Иванович"));
}

// Null and 0 mean the same, as in the filter's condition for people without a pass. A status that
// is not known, such as 9, gives an empty text and no error.
void TstListUsers::statusTexts_data()
{
    QTest::addColumn<QVariant>("sts");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "не выдан";
    QTest::newRow("0") << QVariant(0) << "не выдан";
    QTest::newRow("1") << QVariant(1) << "выдан";
    QTest::newRow("2") << QVariant(2) << "заблокирован";
    QTest::newRow("3") << QVariant(3) << "заблокирован с отсрочкой";
    QTest::newRow("9") << QVariant(9) << "";
}

void TstListUsers::statusTexts()
{
    QFETCH(QVariant, sts);
    QFETCH(QString, text);
    QCOMPARE(statusText(sts), text);
}

// nfOf turns the search window's state into one number: the chosen field's own index, 6 for a
// hexadecimal card code, 7 for a decimal one, and 255 when nothing is ticked. The field wins when
// both boxes are ticked.
void TstListUsers::searchField_data()
{
    QTest::addColumn<bool>("chFld");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("chCard");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("dec");
    QTest::addColumn<int>("nf");
    QTest::newRow("surname") << true << 0 << false << "" << 0 << 0;
    QTest::newRow("mobile") << true << 4 << false << "" << 0 << 4;
    QTest::newRow("both ticked: the field") << true << 2 << true << "1A" << 0 << 2;
    QTest::newRow("hex") << false << 0 << true << "1A" << 0 << 6;
    QTest::newRow("dec") << false << 0 << true << "" << 42 << 7;
    // As an int this code is -268435456, so a decimal code has to be recognised as different from
    // 0, not as greater than 0.
    QTest::newRow("dec with the top bit") << false << 0 << true << "" << int(0xF0000000) << 7;
    QTest::newRow("nothing") << false << 0 << false << "" << 0 << 255;
}

void TstListUsers::searchField()
{
    QFETCH(bool, chFld);
    QFETCH(int, field);
    QFETCH(bool, chCard);
    QFETCH(QString, hex);
    QFETCH(int, dec);
    QFETCH(int, nf);
    // Filled in order of declaration: field ticked, field index, value, card ticked, hexadecimal
    // code, decimal code. A new member in the middle of FindState would shift these.
    FindState f{chFld, field, QStringLiteral("x"), chCard, hex, dec};
    QCOMPARE(nfOf(f), nf);
}

// Each field has its own rule: the surname and the hexadecimal code match from the beginning, the
// tab number only as a whole, and the decimal code as a number. Letter case does not count in the
// surname and the tab number.
void TstListUsers::searchMatches_data()
{
    QTest::addColumn<int>("nf");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("match");
    QTest::addColumn<int>("code"); // the row's stored CODE
    QTest::newRow("surname beginning, any case") << 0 << "о'бРА" << true << 51;
    QTest::newRow("surname not at the beginning") << 0 << "Брайен" << false << 51;
    // By surname, tab number and work phone: only the surname is O'Brien.
    const char* const fields[] = {"surname", "tab number", "work phone"};
    for (int nf = 0; nf < 3; ++nf) {
        // The awkward values are compared as plain text, so the one with the apostrophe matches
        // the surname and no other pair here matches.
        for (const auto& [name, value] : testsupport::hostileFilterValues())
            QTest::addRow("%s: %s", fields[nf], name)
                << nf << value << (nf == 0 && value == testsupport::hostile::Apostrophe) << 51;
    }
    QTest::newRow("number whole, any case") << 1 << "t'03" << true << 51;
    QTest::newRow("number part") << 1 << "T'0" << false << 51;
    QTest::newRow("work phone") << 2 << "33" << true << 51;
    // The row's home phone is null, which matches nothing.
    QTest::newRow("home phone empty") << 3 << "1" << false << 51;
    QTest::newRow("hex beginning") << 6 << "00000" << true << 51;
    // 51 is 33 in hexadecimal, so CODE and NUM_KD in the row below describe the same card.
    QTest::newRow("dec exact") << 7 << "51" << true << 51;
    QTest::newRow("dec other") << 7 << "5" << false << 51;
    // F0000000 is stored negative.
    QTest::newRow("top bit, typed unsigned") << 7 << "4026531840" << true << int(0xF0000000);
    QTest::newRow("top bit, as the reader gives it") << 7 << "-268435456" << true << int(0xF0000000);
    QTest::newRow("top bit, another code") << 7 << "4026531841" << false << int(0xF0000000);
}

// The same text is put into all three search members, and nf decides which of them is compared.
void TstListUsers::searchMatches()
{
    QFETCH(int, nf);
    QFETCH(QString, value);
    QFETCH(bool, match);
    QFETCH(int, code);
    const Row row{{"INDICATION", "1"},     {"F_NAME", "О'Брайен"}, {"TABN", "T'03"}, {"W_PHONE", "333"},
                  {"H_PHONE", QVariant()}, {"NUM_KD", "00000033"}, {"CODE", code}};
    FindState f;
    f.value = value;
    f.hex = value;
    // Read as 64 bits because 4026531840 does not fit an int. A text that is no number gives 0,
    // which does not matter for the cases that search by other fields.
    f.dec = value.toLongLong();
    QCOMPARE(matches(nf, f, row), match);
}

// The second argument tells a search that found nothing from one that ran out after earlier finds:
// the first names what was sought, the second gives one common text. There is no case for 5, which
// nfOf is not seen to give in these tests either.
void TstListUsers::searchTexts()
{
    QCOMPARE(notFoundText(0, true), QStringLiteral("Фамилия не найдена!"));
    QCOMPARE(notFoundText(1, true), QStringLiteral("Табельный номер не найден!"));
    QCOMPARE(notFoundText(2, true), QStringLiteral("Рабочий телефон не найден!"));
    QCOMPARE(notFoundText(3, true), QStringLiteral("Домашний телефон не найден!"));
    QCOMPARE(notFoundText(4, true), QStringLiteral("Мобильный телефон не найден!"));
    QCOMPARE(notFoundText(6, true), QStringLiteral("Карта не найдена!"));
    QCOMPARE(notFoundText(7, true), QStringLiteral("Карта не найдена!"));
    for (int nf : {0, 1, 2, 3, 4, 6, 7})
        QCOMPARE(notFoundText(nf, false), QStringLiteral("Поиск закончен!"));
    // A warning is given when the ticked search has nothing to look for. For a card either form of
    // the code is enough, so only an empty hexadecimal text together with a decimal 0 is refused.
    // An empty result means that the search may start.
    QCOMPARE(findWarning({true, 0, {}, false, {}, 0}), QStringLiteral("Укажите искомое значение!"));
    QCOMPARE(findWarning({false, 0, {}, true, {}, 0}), QStringLiteral("Укажите код карты!"));
    QCOMPARE(findWarning({false, 0, {}, true, QStringLiteral("1A"), 0}), QString());
    QCOMPARE(findWarning({false, 0, {}, true, {}, 5}), QString());
}

// No windows are opened here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TstListUsers)
#include "tst_listusers.moc"
