// The people lists the visitor windows offer, each with a person whose
// patronymic is NULL (and one whose first name is ''): the name is built from
// the parts there are, never emptied by the missing one.

#include "visitorsupport.h"

#include "cards/passnumber.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/TFAddBlack.h"
#include "visitors/desk/guestdesk.h"
#include "visitors/desk/listvisitor.h"
#include "visitors/desk/requestlist.h"
#include "visitors/desk/withdrawal.h"
#include "visitors/regulars/regulars.h"
#include "visitors/requests/requests.h"

#include <QTest>

#include <functional>

using namespace visitortest;

// A table-driven Qt test that runs many name-building code paths against one small data set. A
// single set of inserted rows is shared by the whole run; each table row then pairs a callable,
// which asks one list, statement or function for its names, with the id-to-name map it must give.
// The test body calls the callable on the office's data modules and compares whole maps, so a
// missing or surplus person fails as surely as a badly joined name. Small helpers turn the
// different result shapes into that common map.
class TstPersonNames : public QObject, private WindowOffice
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs this with the test by the _data suffix and runs it first; the test is then
    // called once per row, so renaming one means renaming both.
    void namesFromTheirParts_data();
    void namesFromTheirParts();
};

namespace
{

// The names a list shows, by USER_ID.
using Names = QMap<int, QString>;
using NamesOf = std::function<Names(TMainDM& dm, TDMOper& oper, TDMFirm& firm)>;

// The key is converted to an int, and one that does not convert becomes 0. No expected map has a
// key 0, so a list offering such an entry would fail the comparison. With duplicate keys the last
// name wins.
QMap<int, QString> byKey(const QList<whom::Choice>& choices)
{
    QMap<int, QString> out;
    for (const whom::Choice& c : choices)
        out.insert(c.key.toInt(), c.name);
    return out;
}

// The `name` column of the rows a list statement reads, by its `key` column.
QMap<int, QString> column(db::Database& d, const QString& sql, const QVariantList& params, const char* key,
                          const char* name)
{
    // The transaction is declared before the query so that it is destroyed after it; the query
    // works inside it until the last row is read.
    db::Transaction tr(d, db::Transaction::ReadOnly);
    db::Query q(tr, sql);
    q.exec(params);
    QMap<int, QString> out;
    // Rows sharing a key collapse into one entry, so the map shows which ids came back and under
    // what name, not how often. A NULL name becomes an empty string but keeps its key.
    while (q.next())
        out.insert(q.value(QString::fromLatin1(key)).toInt(), q.value(QString::fromLatin1(name)).toString());
    return out;
}

// Just the super administrator flag is set and the other fields keep their defaults. The
// statements that take a session are built with it.
TOperatorSession superAdmin()
{
    TOperatorSession s;
    s.IsSuperAdmin = true;
    return s;
}

} // namespace

// Lets Qt Test store the callable in a table column and fetch it back. The macro has to stand at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(NamesOf)

void TstPersonNames::initTestCase()
{
    // The ids and numbers here reappear in the expected maps, so change both together. Persons 1
    // and 2 are in department 10 with personnel numbers 11 and 12; person 3 belongs to
    // organisation 20 and has no number. Requests 1 and 2 carry no dates, while 3 to 5 run from 1
    // to 5 March 2024.
    open(
        {"insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (1, 'Штат', '1', 'AB')",
         "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, PLANT_ID, TABN, "
         "CLI_KIND, CELLPOSITION) values (1, '1', 'Петров', 'Пётр', null, 10, 3, '11', 1, 'AB0001')",
         "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, PLANT_ID, TABN, "
         "CLI_KIND) values (2, '1', 'Сидоров', '', 'Ильич', 10, 3, '12', 1)",
         "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, CLI_KIND) values "
         "(3, '0', 'Орлов', 'Олег', null, 20, 1)",
         "insert into BP_REQUEST (N, F_NAME, APPLIER) values (1, 'Гость', 1)",
         "insert into BP_REQUEST (N, F_NAME, APPLIER) values (2, 'Гость', 3)",
         // The guests of the lists: a missing patronymic, an empty first name, no surname.
         "insert into BP_REQUEST (N, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, APPLIER) values "
         "(3, '2024-03-01', '2024-03-05', 'Гостев', 'Иван', null, 1)",
         "insert into BP_REQUEST (N, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, APPLIER) values "
         "(4, '2024-03-01', '2024-03-05', 'Смирнов', '', 'Павлович', 2)",
         "insert into BP_REQUEST (N, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME) values "
         "(5, '2024-03-01', '2024-03-05', null, 'Анна', 'Ивановна')",
         "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, PLANT_ID) values (1, 'Гостев', 'Иван', null, "
         "0)",
         "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, PLANT_ID) values (2, 'Смирнов', '', "
         "'Павлович', 0)",
         "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, PLANT_ID) values (3, null, 'Анна', "
         "'Ивановна', 0)",
         "insert into BP_Black_LIst (N, F_NAME, S_NAME, M_NAME) values (1, 'Гостев', 'Иван', null)"});
}

void TstPersonNames::namesFromTheirParts_data()
{
    // Column names and types must match the QFETCH lines of the test. The Names alias also keeps
    // the comma of QMap<int, QString> out of that macro's arguments.
    QTest::addColumn<NamesOf>("names");
    QTest::addColumn<Names>("expected");
    // Person 2 has the parts 'Сидоров', '' and 'Ильич' and must read "Сидоров Ильич" with one
    // space; a separator added for the empty first name would give two and fail.
    const QMap<int, QString> staff{{1, QStringLiteral("Петров Пётр")}, {2, QStringLiteral("Сидоров Ильич")}};
    const QMap<int, QString> outside{{3, QStringLiteral("Орлов Олег")}};
    QTest::newRow("request editor, staff of a department") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        return byKey(requests::employees(dm.database(), whom::StaffEmployee, 10));
    }) << staff;
    QTest::newRow("request editor, outside organisation") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        return byKey(requests::employees(dm.database(), whom::OutsideEmployee, 20));
    }) << outside;
    // Persons 1, 3 and 2 are the appliers of requests 1, 2 and 4, so staff and outsider are
    // expected side by side.
    QTest::newRow("request filter, applier") << NamesOf([](TMainDM& dm, TDMOper& oper, TDMFirm& firm) {
        return byKey(requests::readFilterLists(dm.database(), oper, firm).whom);
    })
                                             << QMap<int, QString>{{1, QStringLiteral("Петров Пётр")},
                                                                   {2, QStringLiteral("Сидоров Ильич")},
                                                                   {3, QStringLiteral("Орлов Олег")}};
    QTest::newRow("regular visitor, staff list") << NamesOf([](TMainDM& dm, TDMOper& oper, TDMFirm& firm) {
        QMap<int, QString> out;
        for (const regulars::Employee& e : regulars::readLookups(dm.database(), firm, oper, false).staff)
            out.insert(e.USER_ID, e.FIO);
        return out;
    })
                                                 << QMap<int, QString>{{1, QStringLiteral("Петров Пётр")},
                                                                       {2, QStringLiteral("Сидоров Ильич")},
                                                                       {3, QStringLiteral("Орлов Олег")}};
    // The picker is given the statement and parameters held by dm.QSt. The personnel number
    // follows the name in brackets, and person 3, who has none, must show no empty brackets.
    QTest::newRow("black list entry, employee picker") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        QMap<int, QString> out;
        for (const auto& [id, shown] : TFAddBlack::readPeople(dm.database(), dm.QSt.sql(), dm.QSt.params()))
            out.insert(id, shown);
        return out;
    })
                                                       << QMap<int, QString>{
                                                              {1, QStringLiteral("Петров Пётр (11)")},
                                                              {2, QStringLiteral("Сидоров Ильич (12)")},
                                                              {3, QStringLiteral("Орлов Олег")}};
    // AB0001 is stored in the CELLPOSITION of person 1, so the message must name that holder,
    // whose patronymic is NULL, with number 11.
    QTest::newRow("pass number held")
        << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
               db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
               return QMap<int, QString>{{1, cards::checkPassNumber(tr, 2, 1, QStringLiteral("AB0001"))}};
           })
        << QMap<int, QString>{
               {1,
                QStringLiteral("Пропуск с таким номером уже выдан пользователю Петров Пётр (таб.№ 11) !")}};
    // Keyed by VISITORS.N. The third guest has no surname, so the name must start at the first
    // name without a leading space.
    const QMap<int, QString> guests{{1, QStringLiteral("Гостев Иван")},
                                    {2, QStringLiteral("Смирнов Павлович")},
                                    {3, QStringLiteral("Анна Ивановна")}};
    QTest::newRow("regular visitors list, visitor") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        const regulars::Statement st = regulars::listStatement(superAdmin(), {});
        return column(dm.database(), st.sql, st.params, "N", "FIO");
    }) << guests;
    QTest::newRow("desk by list, visitor") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        const listvisitor::Statement st = listvisitor::findInL(listvisitor::scope(true, 0), {}, {}, {});
        return column(dm.database(), st.sql, st.params, "N", "FIO");
    }) << guests;
    // The period of 2 to 3 March lies inside the dates of requests 3 to 5. The undated requests 1
    // and 2 must stay out. These are the same three names as in guests, but keyed by request
    // number.
    QTest::newRow("requests list, guest") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        requests::ListState state;
        state.D1 = QDate(2024, 3, 2);
        state.D2 = QDate(2024, 3, 3);
        const requests::Statement st = requests::listStatement(superAdmin(), state);
        return column(dm.database(), st.sql, st.params, "N", "FIO");
    })
                                          << QMap<int, QString>{{3, QStringLiteral("Гостев Иван")},
                                                                {4, QStringLiteral("Смирнов Павлович")},
                                                                {5, QStringLiteral("Анна Ивановна")}};
    // Reads FIOZ, the applier, rather than the guest. Request 5 has no applier: its row must still
    // be listed, with an empty name, since dropping it would leave key 5 out of the map.
    QTest::newRow("desk by request, applier")
        << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
               const requestlist::Statement st =
                   requestlist::statement(superAdmin(), false, QDate(2024, 3, 2), QDate(2024, 3, 3), {});
               return column(dm.database(), st.sql, st.params, "N", "FIOZ");
           })
        << QMap<int, QString>{
               {3, QStringLiteral("Петров Пётр")}, {4, QStringLiteral("Сидоров Ильич")}, {5, QString()}};
    // The search is in lower case while the stored entry is 'Гостев', 'Иван', and no patronymic is
    // given. Hits have no id here, so all go under key 1; no hit leaves the map empty and fails.
    QTest::newRow("black list check, hit") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        QMap<int, QString> out;
        for (const TDMBuro::BlackListHit& hit :
             TDMBuro::blackListHits(tr, QStringLiteral("гостев"), QStringLiteral("иван"), {}))
            out.insert(1, hit.FIO());
        return out;
    }) << QMap<int, QString>{{1, QStringLiteral("Гостев Иван")}};
    // Needs no database: the passes are filled by hand, one with a null patronymic and one with a
    // null first name.
    QTest::newRow("withdrawal, the pass shown") << NamesOf([](TMainDM&, TDMOper&, TDMFirm&) {
        QMap<int, QString> out;
        const QStringList people[] = {{QStringLiteral("Гостев"), QStringLiteral("Иван"), QString()},
                                      {QStringLiteral("Смирнов"), QString(), QStringLiteral("Павлович")}};
        for (int i = 0; i < 2; ++i) {
            guestreturn::Pass p;
            p.famName = people[i][0];
            p.givenName = people[i][1];
            p.midName = people[i][2];
            // The name is found by its label, which is 16 characters long with the colon and the
            // space, so mid(16) leaves the bare name. Were the label worded differently, nothing
            // would be inserted and the comparison would fail. Pass i is stored under i + 1.
            for (const QString& line : guestreturn::passLines(p))
                if (line.startsWith(QStringLiteral("ФИО посетителя: ")))
                    out.insert(i + 1, line.mid(16));
        }
        return out;
    }) << QMap<int, QString>{{1, QStringLiteral("Гостев Иван")}, {2, QStringLiteral("Смирнов Павлович")}};
    QTest::newRow("desk's journal, applier") << NamesOf([](TMainDM& dm, TDMOper&, TDMFirm&) {
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        return QMap<int, QString>{{1, guestdesk::applierName(tr, 1)}, {2, guestdesk::applierName(tr, 2)}};
    }) << staff;
}

void TstPersonNames::namesFromTheirParts()
{
    QFETCH(NamesOf, names);
    QFETCH(Names, expected);
    // The modules come from the WindowOffice base and are shared by all rows. A callable ignores
    // those it does not need, which lets one signature serve every source.
    QCOMPARE(names(*m_dm, *m_oper, *m_firm), expected);
}

// The moc output is included below because the Q_OBJECT class is declared in this .cpp rather than
// in a header.
QTEST_MAIN(TstPersonNames)
#include "tst_personnames.moc"
