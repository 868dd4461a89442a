// The department and profession books on a real database: moves between
// enterprises, deletes, the copy of names into the cards, find.

#include "coresupport.h"

#include "core/data/TDMOper.h"
#include "core/org/orgbooks.h"

#include <QTest>

using namespace orgbooks;

namespace
{

// A data row of ints cannot hold an empty enterprise, so the tables write -1 for it: plant(-1) is
// nullopt, plant(2) is 2.
std::optional<int> plant(int p)
{
    return p < 0 ? std::nullopt : std::optional<int>(p);
}

// A schema database with one connection to it. The order of the two members matters: d is declared
// after t, so it is destroyed first and the connection closes before its database goes.
struct Db {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    std::unique_ptr<db::Database> d = t->connect();
    void exec(const QString& sql, const QVariantList& params = {}) { d->execute(sql, params); }
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(*d, sql, params);
    }
    // A null plantId is stored as NULL, a department of no enterprise. Both names are 'Цех', so
    // checks tell departments apart by CODE.
    void dep(int code, const QVariant& plantId)
    {
        exec(QStringLiteral(
                 "insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, 'Цех', 'Цех', ?)"),
             {code, plantId});
    }
    // job 0 stands for no profession and is stored as NULL, and a null cli leaves the employee
    // without a card. plantId defaults to enterprise 1.
    void person(int id, int dep, const QVariant& cli, const QVariant& plantId = 1, int job = 0)
    {
        exec(QStringLiteral(
                 "insert into PERSONNEL (USER_ID, DEPARTMENT_ID, PROFESSION_ID, CLI_N, PLANT_ID, F_NAME) "
                 "values (?, ?, ?, ?, ?, 'Иванов')"),
             {id, dep, job ? QVariant(job) : QVariant(), cli, plantId});
    }
    // Both name columns start as 'старое', so a card that copyName() passes over can be recognised
    // afterwards. N serves as CODE too.
    void card(int n)
    {
        exec(QStringLiteral("insert into CLITAB (N, CODE, DEPAR, JOB) values (?, ?, 'старое', 'старое')"),
             {n, n});
    }
};

} // namespace

class TstOrgBooks : public QObject
{
    Q_OBJECT

private slots:
    void checks();
    void insertKeepsDatesAndFillsFullName();
    void move_data();
    void move();
    void deleteDepartment();
    void deleteFailingInTheDatabaseKeepsStructure();
    void deleteProfession();
    void copyName();
    void find_data();
    void find();
    void visitorsOfTheFindList();
};

void TstOrgBooks::checks()
{
    Row r;
    // A name of blanks alone counts as empty. The same row goes to both books because the refusal
    // text depends on the book, not on the row.
    r.name = QStringLiteral("  ");
    QCOMPARE(checkRow(Book::Department, r),
             QStringLiteral("Краткое наименование подразделения не может быть пустым!"));
    QCOMPARE(checkRow(Book::Profession, r),
             QStringLiteral("Краткое наименование должности не может быть пустым!"));
    r.name = QStringLiteral("Цех");
    QCOMPARE(checkRow(Book::Department, r), QString());
    QCOMPARE(
        copyQuestion(Book::Department, QStringLiteral("Цех")),
        QStringLiteral(
            "Произвести изменение наименования подразделения \"Цех\" в выданных карточках его сотрудников?"));
    QCOMPARE(
        copyQuestion(Book::Profession, QStringLiteral("Слесарь")),
        QStringLiteral(
            "Произвести изменение наименования должности \"Слесарь\" в выданных карточках сотрудников?"));
}

void TstOrgBooks::insertKeepsDatesAndFillsFullName()
{
    Db db;
    for (Book book : {Book::Department, Book::Profession}) {
        Row r;
        // The key is taken from the database before the transaction opens, and the row carries it
        // into insertRow(), which the reading below finds unchanged.
        r.key = newKey(*db.d);
        r.name = QStringLiteral("Отдел кадров");
        r.dateStart = QDate(2020, 1, 2);
        r.dateEnd = QDate(2030, 3, 4);
        r.plantId = 2;
        // fullName was left empty above; completeRow() fills it from name, which is why "Отдел
        // кадров" is expected in both fields after the reading.
        completeRow(r);
        db::Transaction tr(*db.d);
        insertRow(tr, book, r);
        tr.commit();
        // The reading has a transaction of its own, opened after the commit, so it sees what was
        // stored and not just what the writer had pending.
        db::Transaction rt(*db.d, db::Transaction::ReadOnly);
        const QList<Row> rows = readRows(rt, book);
        // QCOMPARE leaves the function when it fails, so rows[0] below is not reached on an empty
        // list.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].key, r.key);
        QCOMPARE(rows[0].fullName, QStringLiteral("Отдел кадров"));
        QCOMPARE(rows[0].dateStart, QDate(2020, 1, 2));
        QCOMPARE(rows[0].dateEnd, QDate(2030, 3, 4));
        QCOMPARE(rows[0].plantId, std::optional<int>(2));
    }
    // one generator for both books
    QCOMPARE(db.scalar(QStringLiteral(
                           "select count(*) from DEPARTMENT d join PROFESSION p on p.PROFESSION_ID=d.CODE"))
                 .toInt(),
             0);
}

void TstOrgBooks::move_data()
{
    QTest::addColumn<int>("from"); // -1 empty
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("employees"); // their PLANT_ID afterwards
    QTest::newRow("1 to 2") << 1 << 2 << true << 2;
    QTest::newRow("empty to 2") << -1 << 2 << true << 2;
    // The department itself gets NULL here, but its employees get 0: emptiness is stored
    // differently in the two tables.
    QTest::newRow("2 to empty") << 2 << -1 << true << 0;
    // 5 is the enterprise that move() gives the employees beforehand, so 5 afterwards means the
    // update left them alone.
    QTest::newRow("empty to empty") << -1 << -1 << false << 5;
    QTest::newRow("1 to 1") << 1 << 1 << false << 5;
}

void TstOrgBooks::move()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QFETCH(int, employees);
    Db db;
    db.dep(9, from < 0 ? QVariant() : QVariant(from));
    // Enterprise 7 occurs in no data row, so finding 7 at the end shows that a department's move
    // does not touch its STRUCTURE row.
    db.exec(
        QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (9, null, 0, 7)"));
    // The employees start in enterprise 5, which differs from every "from". A move must therefore
    // pick them by department and not by their old enterprise. Employee 3, of department 8, must
    // stay as he is.
    db.person(1, 9, QVariant(), 5);
    db.person(2, 9, QVariant(), 5);
    db.person(3, 8, QVariant(), 5);
    Row r{9, QStringLiteral("Цех"), QStringLiteral("Цех"), QString(), {}, {}, plant(to)};
    db::Transaction tr(*db.d);
    // The enterprise before the edit is handed in by the caller, and the result says whether it
    // differs from the new one. For "1 to 1" the row is updated but the answer is false and
    // PERSONNEL keeps 5.
    QCOMPARE(updateRow(tr, Book::Department, r, plant(from)), moved);
    tr.commit();
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PERSONNEL where DEPARTMENT_ID=9 and PLANT_ID=?"),
                       {employees})
                 .toInt(),
             2);
    QCOMPARE(db.scalar(QStringLiteral("select PLANT_ID from PERSONNEL where USER_ID=3")).toInt(), 5);
    QCOMPARE(db.scalar(QStringLiteral("select PLANT_ID from STRUCTURE where CHILD_ID=9")).toInt(), 7);
    QCOMPARE(db.scalar(QStringLiteral("select PLANT_ID from DEPARTMENT where CODE=9")).isNull(), to < 0);
}

void TstOrgBooks::deleteDepartment()
{
    Db db;
    db.dep(9, 1);
    db.dep(10, 1);
    // The structure is a chain, 9 over 10 over 11, so that deleting 9 shows how far down the
    // removal goes. Code 11 exists in STRUCTURE alone, without a DEPARTMENT row.
    db.exec(
        QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (9, null, 0, 1)"));
    db.exec(
        QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (10, 9, 1, 1)"));
    db.exec(
        QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (11, 10, 2, 1)"));
    db.person(1, 9, QVariant());
    db.person(2, 10, QVariant());
    // Employee 2 has a history entry in department 10. That blocks deleting 10 but, as the second
    // delete shows, not deleting its parent 9.
    db.exec(QStringLiteral("insert into PERS_HISTORY (CODE, USER_ID, DATE_START, DEPARTMENT_ID) values (1, "
                           "2, '2020-01-01', 10)"));
    {
        db::Transaction tr(*db.d);
        // The refusal comes back as a result, not as an exception, and must leave nothing for the
        // commit to write: three structure rows and both departments are counted after it.
        QCOMPARE(deleteRow(tr, Book::Department, 10), DeleteResult::HasHistory);
        tr.commit();
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from STRUCTURE")).toInt(), 3);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt(), 2);
    {
        db::Transaction tr(*db.d);
        QCOMPARE(deleteRow(tr, Book::Department, 9), DeleteResult::Deleted);
        tr.commit();
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from DEPARTMENT where CODE=9")).toInt(), 0);
    // its own row and its children's rows go; the grandchild's stays
    QCOMPARE(db.scalar(QStringLiteral("select list(CHILD_ID) from STRUCTURE")).toString(),
             QStringLiteral("11"));
    // Employee 1 still points at the deleted department 9: people of a department neither block
    // its deletion nor are changed by it.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PERSONNEL where DEPARTMENT_ID=9")).toInt(), 1);
}

void TstOrgBooks::deleteFailingInTheDatabaseKeepsStructure()
{
    Db db;
    db.dep(9, 1);
    db.exec(
        QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (9, null, 0, 1)"));
    // The trigger refuses deletes from DEPARTMENT and leaves STRUCTURE open, so the failure
    // strikes one half of the work. The structure row must then be there again.
    db.exec(QStringLiteral("create exception E_NO_DELETE 'refused'"));
    db.exec(QStringLiteral(
        "create trigger TR_DEP_NODEL for DEPARTMENT before delete as begin exception E_NO_DELETE; end"));
    bool thrown = false;
    try {
        // The transaction lives inside the try block. An exception destroys it before the handler
        // runs, without a commit, so the counts below see the database as it was.
        db::Transaction tr(*db.d);
        deleteRow(tr, Book::Department, 9);
        tr.commit();
    } catch (const db::Error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from STRUCTURE")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt(), 1);
}

void TstOrgBooks::deleteProfession()
{
    Db db;
    db.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (20, 'Слесарь')"));
    db.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (21, 'Токарь')"));
    // Employee 1 holds profession 20 now, while the history entry names 21. Only the history
    // refuses a deletion, so 20 goes although somebody still has it.
    db.person(1, 0, QVariant(), 1, 20);
    db.exec(QStringLiteral("insert into PERS_HISTORY (CODE, USER_ID, DATE_START, PROFESSION_ID) values (1, "
                           "1, '2020-01-01', 21)"));
    db::Transaction tr(*db.d);
    // Both deletes share one transaction: a refusal leaves it usable for the next call.
    QCOMPARE(deleteRow(tr, Book::Profession, 21), DeleteResult::HasHistory);
    QCOMPARE(deleteRow(tr, Book::Profession, 20), DeleteResult::Deleted);
    tr.commit();
    QCOMPARE(db.scalar(QStringLiteral("select list(PROFESSION_ID) from PROFESSION")).toString(),
             QStringLiteral("21"));
}

void TstOrgBooks::copyName()
{
    Db db;
    db.dep(9, 1);
    for (int i = 1; i <= 4; ++i)
        db.card(100 + i);
    // Department 9 has four employees but three cards, as employee 4 has none; profession 20
    // reaches cards 101 and 102. Card 104 belongs to department 8 and is the one that must keep
    // its old text.
    db.person(1, 9, 101, 1, 20);
    db.person(2, 9, 102, 1, 20);
    db.person(3, 9, 103);
    db.person(4, 9, QVariant(), 1, 20);
    db.person(5, 8, 104);
    {
        db::Transaction tr(*db.d);
        // The slot of the same name hides the function inside this class, hence the orgbooks::
        // prefix. The result counts updated cards, not employees: 101, 102 and 103 give 3.
        QCOMPARE(orgbooks::copyName(tr, Book::Department, 9, QStringLiteral("Новый цех")), 3);
        QCOMPARE(orgbooks::copyName(tr, Book::Profession, 20, QStringLiteral("Слесарь")), 2);
        tr.commit();
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from CLITAB where DEPAR='Новый цех'")).toInt(), 3);
    QCOMPARE(db.scalar(QStringLiteral("select DEPAR from CLITAB where N=104")).toString(),
             QStringLiteral("старое"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from CLITAB where JOB='Слесарь'")).toInt(), 2);
    // Copying names leaves the DBCMDS table empty; the cards are updated and no row is queued
    // there.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from DBCMDS")).toInt(), 0);
    QCOMPARE(copyDone(3), QStringLiteral("Выполнено. Число обновленных карточек: 3."));
}

void TstOrgBooks::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");
    QTest::newRow("first, ignoring case") << "цех" << 0 << 1;
    // The search begins at the given index, that index included: from 2 it passes "Отдел" and
    // stops at "ЦЕХ 2", index 3.
    QTest::newRow("next after the current") << "цех" << 2 << 3;
    // 4 is one past the last name. Such a start is allowed and answers -1, so a caller may pass
    // current + 1 from the last row.
    QTest::newRow("none after the last") << "цех" << 4 << -1;
    QTest::newRow("not found") << "Склад" << 0 << -1;
    // "1" does occur inside "Цех 1", but not at its beginning, so it is no match.
    QTest::newRow("a prefix only") << "1" << 0 << -1;
}

void TstOrgBooks::find()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, expected);
    const QStringList names{QStringLiteral("Бухгалтерия"), QStringLiteral("Цех 1"), QStringLiteral("Отдел"),
                            QStringLiteral("ЦЕХ 2")};
    QCOMPARE(findFrom(names, text, from), expected);
}

void TstOrgBooks::visitorsOfTheFindList()
{
    Db db;
    // With the generator at 41 the next key is 42, which the SQL below can then name directly.
    db.exec(QStringLiteral("set generator GEN_BPREQ to 41"));
    db.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (3, 'Фабрика')"));
    VisitorRow v;
    v.N = findlist::newVisitorKey(*db.d);
    QCOMPARE(v.N, 42);
    v.FAMNAME = QStringLiteral("Петров");
    v.GIVENNAME = QStringLiteral("Пётр");
    v.PASSPORT = QStringLiteral("4500 123456");
    v.WHOLEDAY = 1;
    {
        db::Transaction tr(*db.d);
        // The same record is inserted and then updated in one transaction; the update finds its
        // row by N, so N must not change in between.
        findlist::insertVisitor(tr, v);
        v.MIDNAME = QStringLiteral("Петрович");
        v.PLANT_ID = 3;
        findlist::updateVisitor(tr, v);
        tr.commit();
    }
    QCOMPARE(db.scalar(QStringLiteral("select MIDNAME from VISITORS where N=42")).toString(),
             QStringLiteral("Петрович"));
    QCOMPARE(db.scalar(QStringLiteral("select PLANT_ID from VISITORS where N=42")).toInt(), 3);
    // This clears the enterprise in the record alone; the stored row still has 3. The empty second
    // string below shows that the calculated fields come from the record passed in.
    v.PLANT_ID = QVariant();
    db::Transaction tr(*db.d);
    QCOMPARE(findlist::QFindListCalcFields(tr, v),
             std::make_pair(QStringLiteral("Петров Пётр Петрович"), QString()));
    v.PLANT_ID = 3;
    QCOMPARE(findlist::QFindListCalcFields(tr, v).second, QStringLiteral("Фабрика"));
    findlist::deleteVisitor(tr, 42);
    tr.commit();
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from VISITORS")).toInt(), 0);
}

// This main creates an application object without a GUI, so nothing in these tests may create a
// widget.
QTEST_GUILESS_MAIN(TstOrgBooks)
#include "tst_orgbooks.moc"
