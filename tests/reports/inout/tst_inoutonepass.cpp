// The entries and exits report reads the passage log once for every card its
// people held; read once a person (the statement the one person's list
// keeps, the reference here) it gives the same cells. The month holds a card
// that changes hands inside the period at one moment both holdings touch,
// events exactly at a holding's start and end (to 1/10000 s), a card still
// held, one given back after the period's end, a person holding one card
// twice over, events of cards nobody in the report held, events outside the
// list, and a department outside the operator's enterprise.

#include "core/coresupport.h"
#include "passages/passagefixture.h"

#include "core/data/TMainDM.h"
#include "reports/inout/inout.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/termination.h"

#include <QTest>

using namespace passagetest;
using inout::Request;

Q_DECLARE_METATYPE(inout::Request)
Q_DECLARE_METATYPE(orgtree::Scope)

namespace
{

QVariant exact(int d, int h, int m, int s, quint32 tenThousandths)
{
    return QVariant::fromValue(db::Timestamp{
        QDate(2024, 3, d), ((quint32(h) * 60 + quint32(m)) * 60 + quint32(s)) * 10000 + tenThousandths});
}

void logExact(db::Database& d, int cliN, const QVariant& dt, int ev)
{
    d.execute(QStringLiteral("insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT) "
                             "values (0, ?, 'E', ?, 1, ?, 'Проходная 1', 'ok')"),
              {dt, ev, cliN});
}

void holdingExact(db::Database& d, int userId, int cliN, const QVariant& start, const QVariant& end = {})
{
    d.execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, "
                             "CARD_STS) values (gen_id(GEN_HIST_PCARD, 1), ?, ?, ?, ?, 1)"),
              {userId, cliN, start, end});
}

struct Person {
    int userId;
    QString fio;
};

// The reading before: the person's cards, then one statement a person.
QList<inout::Block> perPerson(db::Database& database, const Request& r, const orgtree::Scope& scope)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    const passages::Period period = passages::days(r.d1, r.d2);
    QList<inout::Block> blocks;
    const auto people = [&](const char* sql, const QVariantList& params) {
        QList<Person> out;
        for (const QVariantList& row : db::selectAll(tr, QString::fromUtf8(sql), params))
            out.append({row[3].toInt(), personname::full(row, 0)});
        return out;
    };
    const auto personBlocks = [&](const QList<Person>& list) {
        for (const Person& p : list) {
            inout::Block b;
            b.name = p.fio;
            const QList<passages::Holding> held = passages::cardsHeld(tr, p.userId, period);
            b.noCard = held.isEmpty();
            if (!b.noCard)
                b.moves = passages::read(tr, held, period);
            if (!r.onlyMoves || !b.moves.isEmpty())
                blocks.append(b);
        }
    };
    if (r.byOrg) {
        personBlocks(people(inout::sql::QStOrg, {r.orgId}));
    } else {
        for (const auto& [code, text] : inout::departments(tr, r, scope)) {
            if (r.withSub)
                blocks.append({true, text, false, {}});
            personBlocks(r.history ? people(inout::sql::QStFromDep, {code, period.last(), period.start})
                                   : people(inout::sql::QStDep, {code}));
        }
    }
    tr.commit();
    return blocks;
}

QList<QVariantList> cellsOf(const QList<inout::Block>& blocks)
{
    QList<QVariantList> cells;
    for (const inout::Block& b : blocks)
        cells += inout::cells(b);
    return cells;
}

} // namespace

class TstInOutOnePass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameCells_data();
    void sameCells();

private:
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstInOutOnePass::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    auto& d = *m_db;
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Завод')"));
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (3, 'Фабрика')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (10, 'Цех', 2)"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (11, 'Участок 1', 2)"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (12, 'Участок 2', 3)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (10, null, 0)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (11, 10, 1)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (12, 10, 2)"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (20, 'ООО \"Ромашка\"')"));

    // Card 100 passes from person 1 to person 2 at 10.03 10:00:00.5000:
    // both holdings hold that moment.
    person(d, 1, QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("И."), 10);
    holding(d, 1, 100, at(2024, 1, 1));
    d.execute(QStringLiteral("update HIST_PCARD set DATE_END = ? where USER_ID = 1"),
              {exact(10, 10, 0, 0, 5000)});
    person(d, 2, QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("П."), 10);
    holdingExact(d, 2, 100, exact(10, 10, 0, 0, 5000));
    logEvent(d, 100, at(2024, 2, 29, 23, 59, 59), 7); // before the period
    logEvent(d, 100, at(2024, 3, 1, 0, 0), 7);        // at its start
    logEvent(d, 100, at(2024, 3, 10, 9, 0), 8);
    logExact(d, 100, exact(10, 10, 0, 0, 4999), 7);
    logExact(d, 100, exact(10, 10, 0, 0, 5000), 8); // the moment both hold
    logExact(d, 100, exact(10, 10, 0, 0, 5001), 166);
    logEvent(d, 100, at(2024, 3, 20, 12, 0), 167);
    logEvent(d, 100, at(2024, 3, 20, 12, 0), 7);      // the same moment, the next number
    logEvent(d, 100, at(2024, 3, 20, 12, 1), 131);    // not in the list
    logExact(d, 100, exact(31, 23, 59, 59, 9999), 8); // the period's last instant
    logEvent(d, 100, at(2024, 4, 1, 0, 0), 7);        // after it
    // Card 101: given back after the period's end; its holder also held it
    // twice over (a second, overlapping holding).
    person(d, 3, QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("С."), 11);
    holding(d, 3, 101, at(2024, 2, 1), at(2024, 4, 5));
    holding(d, 3, 101, at(2024, 3, 15), at(2024, 3, 16));
    logEvent(d, 101, at(2024, 3, 15, 8, 0), 7);
    logEvent(d, 101, at(2024, 3, 15, 18, 0), 8); // in both holdings
    logEvent(d, 101, at(2024, 3, 31, 18, 0), 8);
    // No card; a card without passages.
    person(d, 4, QStringLiteral("Кузнецов"), QStringLiteral("Кузьма"), QStringLiteral("К."), 11);
    person(d, 5, QStringLiteral("Мовин"), QStringLiteral("Мартын"), QStringLiteral("М."), 11);
    holding(d, 5, 102, at(2024, 1, 1));
    // In the department of the other enterprise.
    person(d, 6, QStringLiteral("Орлов"), QStringLiteral("Олег"), QStringLiteral("О."), 12);
    holding(d, 6, 103, at(2024, 1, 1));
    logEvent(d, 103, at(2024, 3, 3, 9, 0), 7);
    // Of an outside organisation.
    person(d, 7, QStringLiteral("Яковлев"), QStringLiteral("Яков"), QStringLiteral("Я."), QVariant(), 20);
    holding(d, 7, 104, at(2024, 3, 2));
    logEvent(d, 104, at(2024, 3, 2, 8, 0), 7);
    logEvent(d, 104, at(2024, 3, 1, 8, 0), 7); // before his holding
    // Cards nobody in the report held.
    logEvent(d, 105, at(2024, 3, 5, 8, 0), 7);
    logEvent(d, 999, at(2024, 3, 6, 8, 0), 8);
    // The department history places person 5 in the shop for a part of the
    // period.
    d.execute(QStringLiteral("insert into PERS_HISTORY (CODE, USER_ID, DATE_START, DATE_END, DEPARTMENT_ID, "
                             "PROFESSION_ID) values (1, 5, ?, ?, 10, 1)"),
              {at(2024, 3, 5, 0), at(2024, 3, 15, 0)});
    d.execute(QStringLiteral("insert into PERS_HISTORY (CODE, USER_ID, DATE_START, DATE_END, DEPARTMENT_ID, "
                             "PROFESSION_ID) values (2, 1, ?, null, 10, 1)"),
              {at(2023, 1, 1, 0)});
}

void TstInOutOnePass::sameCells_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<orgtree::Scope>("scope");
    Request month;
    month.depCode = 10;
    month.depText = QStringLiteral("Цех");
    month.d1 = QDate(2024, 3, 1);
    month.d2 = QDate(2024, 3, 31);
    QTest::newRow("the shop") << month << orgtree::Scope::all();
    Request sub = month;
    sub.withSub = true;
    QTest::newRow("with the departments below") << sub << orgtree::Scope::all();
    QTest::newRow("below, one enterprise") << sub << orgtree::Scope::of(2);
    Request only = sub;
    only.onlyMoves = true;
    QTest::newRow("only people with passages") << only << orgtree::Scope::all();
    Request day = sub;
    day.d1 = day.d2 = QDate(2024, 3, 10);
    QTest::newRow("the day the card changes hands") << day << orgtree::Scope::all();
    Request hist = month;
    hist.history = true;
    QTest::newRow("department history") << hist << orgtree::Scope::all();
    Request org;
    org.byOrg = true;
    org.orgId = 20;
    org.orgText = QStringLiteral("ООО \"Ромашка\"");
    org.d1 = QDate(2024, 3, 1);
    org.d2 = QDate(2024, 3, 31);
    QTest::newRow("organisation") << org << orgtree::Scope::all();
}

void TstInOutOnePass::sameCells()
{
    QFETCH(Request, request);
    QFETCH(orgtree::Scope, scope);
    ScriptedMessages messages;
    QStringList labels;
    Progress progress;
    progress.label = [&](const QString& l) { labels << l; };
    const QList<QVariantList> once = cellsOf(inout::collect(*m_db, request, scope, messages, progress));
    const QList<QVariantList> perPersonCells = cellsOf(perPerson(*m_db, request, scope));
    QVERIFY(!once.isEmpty());
    QCOMPARE(once, perPersonCells);
    QVERIFY(labels.contains(QStringLiteral("Чтение событий проходов…")));
}

QTEST_GUILESS_MAIN(TstInOutOnePass)
#include "tst_inoutonepass.moc"
