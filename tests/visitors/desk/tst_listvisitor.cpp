// The regular visitor of the desk by the visitor list, on a real database:
// the decision table (found or not, the choice in the similar-visitor
// window, the right L), the names as stored and found again, middle-name
// matching, the update's fields and the person visited, a visitor gone
// meanwhile, a rolled-back issue leaving nothing, and the list's statement
// with its scoping and a literal name filter.

#include "core/coresupport.h"

#include "core/data/session.h"
#include "shared/refusal.h"
#include "tests/support/filtervalues.h"
#include "visitors/TDMBuro.h"
#include "visitors/desk/listvisitor.h"

#include <QTest>

using namespace listvisitor;

// Tests the two steps of taking a visitor into the list: decide looks up similar visitors and asks
// through a callback, and write carries out the resulting Decision in the caller's transaction. A
// Decision with use 0 registers a new visitor, one with an N updates that row. The look-up gets
// its scoped statement from findList(), while findInL is tested apart as the statement of the list
// itself. Plants, organisations and persons are loaded once and stay; init empties only visitors
// and photos. Results are read back through visitor(), and the numeric indexes in the checks
// follow its column order.
class TstListVisitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void capitalised_data();
    void capitalised();
    void decisionTable_data();
    void decisionTable();
    void storedNamesFoundInAnyCase();
    void middleNames_data();
    void middleNames();
    void lookUpIsScoped();
    void updateTakesThePersonVisited();
    void updateKeepsWhatIsNotTyped();
    void chosenVisitorGone();
    void rollbackLeavesNothing();
    void listScope_data();
    void listScope();
    void listFilterIsLiteral_data();
    void listFilterIsLiteral();

private:
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db::scalar(*m_db, sql, params).toInt();
    }
    // Inserts by plain SQL, past the code under test. The values differ from those of typed(), for
    // example "паспорт 1" against "паспорт 2" and plant 3 against 4, so an update shows in each of
    // them. The middle name is a QVariant so that a test can store NULL as well as an empty
    // string.
    int addVisitor(const QString& f, const QString& s, const QVariant& m, int plant = 3,
                   const QString& org = QStringLiteral("Ромашка"))
    {
        // decisionTable reads this same generator to tell a new key from an old one.
        const int n = int(m_db->genId(QStringLiteral("GEN_BPREQ")));
        m_db->execute(
            QStringLiteral("insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, PASSPORT, "
                           "WHOLEDAY, PLANT_ID, COMM, APPLIER, APPDEPT, ISHOST) values "
                           "(?, ?, ?, ?, ?, 'паспорт 1', 1, ?, 'старое', 5, 10, 1)"),
            {n, f, s, m, org, plant});
        return n;
    }
    // By default the names match the visitor that decisionTable stores. No applier is set: a new
    // row is then expected to have a NULL APPLIER, and an updated one to keep its 5.
    Typed typed(const QString& f = QStringLiteral("Иванов"), const QString& s = QStringLiteral("Иван"),
                const QString& m = QStringLiteral("Иванович"))
    {
        Typed t;
        t.f = f;
        t.s = s;
        t.m = m;
        t.org = QStringLiteral("Лютик");
        t.passport = QStringLiteral("паспорт 2");
        t.comm = QStringLiteral("новое");
        t.wrphone = QStringLiteral("P");
        t.dest = {DestKind::Organisation, 20};
        t.plant = 4;
        return t;
    }
    // An empty condition leaves the statement unscoped. Otherwise the condition ends in "and", so
    // the statement's own conditions can follow it, and its parameters go along with it.
    ScopedStatement findList(bool superAdmin = true, int plant = 0)
    {
        ScopedStatement st{opersql::QFindList(), 0};
        const Scope sc = scope(superAdmin, plant);
        if (!sc.condition.isEmpty())
            st.setScope(QStringLiteral("select * from VISITORS where ") + sc.condition +
                            QStringLiteral(" and"),
                        sc.params);
        return st;
    }
    // Reads in a transaction of its own, so changes must be committed before they show here. The
    // checks use these indexes: 0 to 2 the names, 3 DEPTORENT, 4 PASSPORT, 5 PLANT_ID, 6 COMM, 7
    // WRPHONE, 8 APPLIER, 9 APPDEPT, 10 ISHOST, 11 WHOLEDAY, 12 NAMESPEC. An N that is gone gives
    // an empty list.
    QList<QVariantList> visitor(int n)
    {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(
            tr,
            QStringLiteral("select FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, PASSPORT, PLANT_ID, "
                           "COMM, WRPHONE, APPLIER, APPDEPT, ISHOST, WHOLEDAY, NAMESPEC "
                           "from VISITORS where N=?"),
            {n});
    }

    // Declared before the connection made from it, so the connection is destroyed first.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstListVisitor::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The three persons serve updateTakesThePersonVisited: 5 is in department 10 of plant 3, 6
    // belongs to organisation 20, and 7 is in department 11 of plant 4, outside enterprise 3. The
    // name of plant 4 contains apostrophes, which listScope expects back unchanged.
    for (const char* sql : {
             "insert into PLANTS (PLANT_ID, NAME) values (3, 'Завод 3')",
             "insert into PLANTS (PLANT_ID, NAME) values (4, 'Завод ''Север''')",
             "insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (10, 'Цех 10', 3)",
             "insert into AlienOrg (ORG_ID, NAME) values (20, 'Подрядчик')",
             "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, PLANT_ID) "
             "values (5, 'Петров', 'Пётр', 'Петрович', '1', 10, 3)",
             "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, ORG_ID, PLANT_ID) "
             "values (6, 'Сидоров', 'Сидор', 'Сидорович', '0', 20, 0)",
             "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, PLANT_ID) "
             "values (7, 'Чужой', 'Чужак', '', '1', 11, 4)",
         })
        m_db->execute(QString::fromUtf8(sql));
}

// Qt Test calls this before each test and each data row; updateTakesThePersonVisited also calls it
// by hand between its cases.
void TstListVisitor::init()
{
    for (const char* sql : {"delete from VISITORS", "delete from PHOTOTAB"})
        m_db->execute(QString::fromLatin1(sql));
}

void TstListVisitor::capitalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("capitals") << "ИВАНОВ"
                              << "Иванов";
    QTest::newRow("small") << "  иван "
                           << "Иван";
    // Only the first letter of the whole name becomes a capital; the part after a hyphen is made
    // small as well.
    QTest::newRow("mixed") << "иВАНОВ-пЕТРОВ"
                           << "Иванов-петров";
    QTest::newRow("empty") << ""
                           << "";
}

void TstListVisitor::capitalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(capitalisedName(typed), stored);
}

// Without L, adding a visitor is refused, but using an existing one is allowed and leaves the row
// as it was. Closing the window stops the issue with or without the right.
void TstListVisitor::decisionTable_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("choice"); // Choice; unused when not found
    QTest::addColumn<bool>("rightL");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("not found, L") << false << 0 << true << "registered";
    QTest::newRow("not found, no L") << false << 0 << false << "refused";
    QTest::newRow("add another, L") << true << int(Choice::AddAnother) << true << "registered";
    QTest::newRow("add another, no L") << true << int(Choice::AddAnother) << false << "refused";
    QTest::newRow("use existing, L") << true << int(Choice::UseExisting) << true << "updated";
    QTest::newRow("use existing, no L") << true << int(Choice::UseExisting) << false << "unchanged";
    QTest::newRow("closed, L") << true << int(Choice::Closed) << true << "stopped";
    QTest::newRow("closed, no L") << true << int(Choice::Closed) << false << "stopped";
}

void TstListVisitor::decisionTable()
{
    QFETCH(bool, found);
    QFETCH(int, choice);
    QFETCH(bool, rightL);
    QFETCH(QString, outcome);
    // When nothing is to be found, a visitor with another surname is stored instead. So there is
    // one row beforehand in both cases, and it can be checked for unwanted changes.
    const int existing =
        found ? addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"))
              : addVisitor(QStringLiteral("Петров"), QStringLiteral("Иван"), QString());
    const QList<QVariantList> before = visitor(existing);
    // gen_id with a step of 0 reads the generator without moving it; a visitor registered later
    // must get a higher N.
    const qint64 key =
        db::scalar(*m_db, QStringLiteral("select gen_id(GEN_BPREQ, 0) from RDB$DATABASE")).toLongLong();

    // Stays 0 when the window is not called, which is what the "not found" rows expect.
    int shown = 0;
    bool addOffered = false;
    const FindWindow window = [&](const QList<VisitorRow>& rows, bool canAdd) {
        shown = int(rows.size());
        addOffered = canAdd;
        // Only UseExisting names a visitor; the other answers carry 0.
        return FindAnswer{Choice(choice), Choice(choice) == Choice::UseExisting ? rows.first().N : 0};
    };
    QString got;
    int n = 0;
    try {
        // The three ways out differ: an empty optional means the window was closed, a Refusal
        // means the right is missing, and a Decision goes on to write.
        const std::optional<Decision> d = decide(*m_db, findList(), typed(), rightL, window);
        if (!d) {
            got = QStringLiteral("stopped");
        } else {
            // Begun only once the answer is known, so no write transaction is open while the
            // window is up.
            db::Transaction tr(*m_db);
            n = write(*m_db, tr, fApplier(scope(true, 0)), *d, typed());
            tr.commit();
            // write returns the N it used. The existing N alone does not tell whether the row was
            // changed, so the row is compared with its earlier state.
            if (n == existing)
                got = visitor(existing) == before ? QStringLiteral("unchanged") : QStringLiteral("updated");
            else
                got = QStringLiteral("registered");
        }
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), QStringLiteral("Вы не имеете права добавлять посетителей в список! Обратитесь к "
                                          "администратору."));
        got = QStringLiteral("refused");
    }
    QCOMPARE(got, outcome);
    QCOMPARE(shown, found ? 1 : 0);
    // The window is told whether adding is allowed, and that must follow the right L.
    if (found)
        QCOMPARE(addOffered, rightL);

    // One row was there before, so registering makes two and the other outcomes leave one.
    const int expectedRows = outcome == u"registered" ? 2 : 1;
    QCOMPARE(count(QStringLiteral("select count(*) from VISITORS")), expectedRows);
    if (outcome == u"registered") {
        QVERIFY(n > key);
        const QVariantList row = visitor(n).value(0);
        QCOMPARE(row.at(0).toString(), QStringLiteral("Иванов"));
        QCOMPARE(row.at(3).toString(), QStringLiteral("Лютик"));
        QCOMPARE(row.at(4).toString(), QStringLiteral("паспорт 2"));
        QCOMPARE(row.at(5).toInt(), 4);
        QCOMPARE(row.at(6).toString(), QStringLiteral("новое"));
        QCOMPARE(row.at(7).toString(), QStringLiteral("P"));
        // No applier was typed, so there is none to store.
        QVERIFY(row.at(8).isNull());
        // APPDEPT 20 and ISHOST 0 both come from the typed destination, organisation 20.
        QCOMPARE(row.at(9).toInt(), 20);
        QCOMPARE(row.at(10).toInt(), 0);
        QCOMPARE(row.at(11).toInt(), 1);
        QVERIFY(row.at(12).isNull()); // NAMESPEC: none when registered here
        // Adding another visitor of the same name must not touch the one already there.
        QCOMPARE(visitor(existing), before);
    } else if (outcome == u"updated") {
        const QVariantList row = visitor(existing).value(0);
        QCOMPARE(row.at(3).toString(), QStringLiteral("Лютик"));
        QCOMPARE(row.at(4).toString(), QStringLiteral("паспорт 2"));
        QCOMPARE(row.at(5).toInt(), 4);
        QCOMPARE(row.at(6).toString(), QStringLiteral("новое"));
        QCOMPARE(row.at(7).toString(), QStringLiteral("P"));
        // The applier stays as stored while the place beside it changes from department 10 to the
        // typed organisation 20.
        QCOMPARE(row.at(8).toInt(), 5);
        QCOMPARE(row.at(9).toInt(), 20);
        QCOMPARE(row.at(10).toInt(), 0);
    } else {
        QCOMPARE(visitor(existing), before);
    }
}

// Stores names as the desk would after capitalising them, then looks them up in other cases. The
// typed "Петрович" must not hide the visitor, because the stored middle name is empty.
void TstListVisitor::storedNamesFoundInAnyCase()
{
    Typed t = typed(capitalisedName(QStringLiteral("ИВАНОВ")), capitalisedName(QStringLiteral("ИВАН")),
                    capitalisedName(QString()));
    db::Transaction tr(*m_db);
    // The 0 in the Decision means no existing visitor, so a new row is written and its N returned.
    const int n = write(*m_db, tr, fApplier(scope(true, 0)), {0, true}, t);
    tr.commit();
    const QVariantList row = visitor(n).value(0);
    QCOMPARE(row.at(0).toString(), QStringLiteral("Иванов"));
    QCOMPARE(row.at(1).toString(), QStringLiteral("Иван"));
    // Naming std::pair in the first element fixes the type that the other braced pairs are
    // converted to.
    for (const auto& [f, s] : {std::pair{"иванов", "иван"}, {"ИВАНОВ", "ИВАН"}, {"иВаНоВ", "ИвАн"}}) {
        const QList<VisitorRow> found = similar(*m_db, findList(), QString::fromUtf8(f), QString::fromUtf8(s),
                                                QStringLiteral("Петрович"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().N, n);
    }
}

// A visitor stored without a middle name, empty or NULL, is offered whatever is typed. Any other
// is offered when nothing or only blanks are typed, or when the middle name is equal apart from
// case.
void TstListVisitor::middleNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered"); // middle names, "<null>" for NULL
    QTest::newRow("none typed: every one") << "" << QStringList{"", "<null>", "Петрович", "Сидорович", "%"};
    QTest::newRow("blank typed") << "  " << QStringList{"", "<null>", "Петрович", "Сидорович", "%"};
    QTest::newRow("one typed") << "петрович" << QStringList{"", "<null>", "Петрович"};
    // As a wildcard the sign would bring in "Петрович" and "Сидорович" too; only the visitor whose
    // middle name is "%" may join the two without one.
    QTest::newRow("percent is literal") << testsupport::hostile::Percent << QStringList{"", "<null>", "%"};
    // As a pattern this would match "Петрович", so its absence shows that the underscore is
    // compared as a plain character.
    QTest::newRow("underscore is literal") << "_етрович" << QStringList{"", "<null>"};
    QTest::newRow("quote") << testsupport::hostile::Apostrophe << QStringList{"", "<null>"};
}

void TstListVisitor::middleNames()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral(""));
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QVariant());
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Петрович"));
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Сидорович"));
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("%"));
    // Has an empty middle name, which fits whatever is typed, so only the different first name
    // keeps this visitor out of each result.
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Пётр"), QStringLiteral(""));
    QStringList got;
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    for (const VisitorRow& r :
         similar(*m_db, findList(), QStringLiteral("Иванов"), QStringLiteral("Иван"), typed)) {
        // QString treats null and empty as equal in a comparison, so the column is read again to
        // tell the NULL row from the empty one.
        const bool isNull =
            db::scalar(tr, QStringLiteral("select MIDNAME from VISITORS where N=?"), {r.N}).isNull();
        got << (isNull ? QStringLiteral("<null>") : r.MIDNAME);
    }
    // Both sides are sorted because the order of the offered visitors is not tested here.
    got.sort();
    offered.sort();
    QCOMPARE(got, offered);
}

// Three visitors of the same name differ only in plant: 3, 0 and 4. The superadmin finds all
// three, an operator of enterprise 3 finds his own and the one with plant 0, and an operator
// without an enterprise finds only the latter.
void TstListVisitor::lookUpIsScoped()
{
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString(), 3);
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString(), 0);
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString(), 4);
    const auto n = [&](const ScopedStatement& st) {
        return similar(*m_db, st, QStringLiteral("Иванов"), QStringLiteral("Иван"), QString()).size();
    };
    QCOMPARE(n(findList(true, 3)), 3);
    QCOMPARE(n(findList(false, 3)), 2);
    QCOMPARE(n(findList(false, 0)), 1);
}

// Writes the same form with different persons visited and checks where ISHOST and APPDEPT come
// from: the person's own record or the typed destination, which is organisation 20.
void TstListVisitor::updateTakesThePersonVisited()
{
    // applier is the person typed, superAdmin and plant make the scope in which that person is
    // looked up, and the last two are the values expected in the row.
    struct Case {
        int applier;
        bool superAdmin;
        int plant;
        QVariant isHost, appDept;
    };
    // The row holds applier 5 (department 10); a different one brings its own
    // kind and place, unless it is outside the operator's enterprise.
    const Case cases[] = {
        {6, true, 0, 0, 20},  // outside organisation
        {7, true, 0, 1, 11},  // superadmin sees every person
        {7, false, 3, 0, 20}, // not found for enterprise 3: the destination typed stays
        {5, false, 3, 0, 20}, // the same person: the destination typed
    };
    for (const Case& c : cases) {
        // The cases run inside one test function, so Qt Test does not clear the tables between
        // them.
        init();
        const int n = addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString());
        Typed t = typed();
        t.applier = c.applier;
        db::Transaction tr(*m_db);
        // The scope goes into fApplier, not into the Decision: it limits which person can be
        // found, not which visitor is updated.
        QCOMPARE(write(*m_db, tr, fApplier(scope(c.superAdmin, c.plant)), {n, true}, t), n);
        tr.commit();
        const QVariantList row = visitor(n).value(0);
        // The typed applier is stored even when the look-up does not find the person. In the third
        // case the row gets applier 7 but keeps ISHOST 0 and APPDEPT 20 from the destination.
        QCOMPARE(row.at(8).toInt(), c.applier);
        QCOMPARE(row.at(10).toInt(), c.isHost.toInt());
        QCOMPARE(row.at(9).toInt(), c.appDept.toInt());
    }
}

// An empty organisation, passport, comment or destination leaves the stored value alone, whereas
// the names, WRPHONE and the plant are replaced by what the form holds.
void TstListVisitor::updateKeepsWhatIsNotTyped()
{
    // Stored in the wrong case, so that the checks below can see the names being rewritten.
    const int n = addVisitor(QStringLiteral("ИВАНОВ"), QStringLiteral("иван"), QStringLiteral("Иванович"));
    Typed t = typed(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString());
    t.org.clear();
    t.passport.clear();
    // Blanks alone count as not typed, so "старое" must stay.
    t.comm = QStringLiteral("   ");
    t.wrphone.clear();
    t.dest = {};
    db::Transaction tr(*m_db);
    write(*m_db, tr, fApplier(scope(true, 0)), {n, true}, t);
    tr.commit();
    const QVariantList row = visitor(n).value(0);
    QCOMPARE(row.at(0).toString(), QStringLiteral("Иванов"));
    QCOMPARE(row.at(1).toString(), QStringLiteral("Иван"));
    // The middle name is not among the kept fields: the empty one typed replaces "Иванович".
    QCOMPARE(row.at(2).toString(), QString());
    QCOMPARE(row.at(3).toString(), QStringLiteral("Ромашка"));
    QCOMPARE(row.at(4).toString(), QStringLiteral("паспорт 1"));
    QCOMPARE(row.at(6).toString(), QStringLiteral("старое"));
    QVERIFY(row.at(7).isNull());  // WRPHONE "другое": NULL, not ''
    QVERIFY(row.at(12).isNull()); // NAMESPEC NULL stays NULL
    // With no destination typed, department 10 and ISHOST 1 stay as they were.
    QCOMPARE(row.at(9).toInt(), 10);
    QCOMPARE(row.at(10).toInt(), 1);
    QCOMPARE(row.at(5).toInt(), 4);
}

// Covers the time between the choice and the write, in which another station can delete the chosen
// visitor.
void TstListVisitor::chosenVisitorGone()
{
    const int n = addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString());
    const std::optional<Decision> d =
        decide(*m_db, findList(), typed(), true, [](const QList<VisitorRow>& rows, bool) {
            return FindAnswer{Choice::UseExisting, rows.first().N};
        });
    QVERIFY(d);
    QCOMPARE(d->use, n);
    // Deleted before the write transaction begins, so write finds the row already gone.
    m_db->execute(QStringLiteral("delete from VISITORS where N=?"), {n});
    db::Transaction tr(*m_db);
    try {
        // An update that meets no row must be refused and must not register the visitor anew.
        write(*m_db, tr, fApplier(scope(true, 0)), *d, typed());
        QFAIL("a visitor gone must be refused");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), missingText());
    }
    tr.rollback();
    QCOMPARE(count(QStringLiteral("select count(*) from VISITORS")), 0);
}

// write and storePhoto work in the caller's transaction and must not commit by themselves. Both a
// new and an existing visitor are written, each with a photo, and then the transaction is dropped.
void TstListVisitor::rollbackLeavesNothing()
{
    const int n = addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString());
    {
        // The old photo has to be committed first, so that the later rollback has something to
        // fall back to.
        db::Transaction tr(*m_db);
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, QByteArray("old"));
        tr.commit();
    }
    const QList<QVariantList> before = visitor(n);
    {
        db::Transaction tr(*m_db);
        // The N of the new visitor is usable for the photo at once, before anything is committed.
        const int added = write(*m_db, tr, fApplier(scope(true, 0)), {0, true}, typed());
        storePhoto(tr, added, QByteArray("new"));
        write(*m_db, tr, fApplier(scope(true, 0)), {n, true}, typed());
        storePhoto(tr, n, QByteArray("new"));
        // the transaction's owner fails later: nothing stays
    }
    // The block above ended without a commit, so the transaction's destructor has undone both the
    // added row and the update.
    QCOMPARE(count(QStringLiteral("select count(*) from VISITORS")), 1);
    QCOMPARE(visitor(n), before);
    QCOMPARE(count(QStringLiteral("select count(*) from PHOTOTAB")), 1);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // The count of photos alone would not show an overwritten picture, so its content is compared
    // too.
    QCOMPARE(TDMBuro::photo(tr, TDMBuro::PhotoTab::Visitor, n), QByteArray("old"));
}

// The names are listed by surname, though listScope inserts them in another order, so the sorting
// is tested as well. "Борисов" has plant 0 and appears in each scope.
void TstListVisitor::listScope_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plant");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("superadmin") << true << 0 << QStringList{"Аникин", "Борисов", "Волков"};
    QTest::newRow("enterprise 3") << false << 3 << QStringList{"Аникин", "Борисов"};
    QTest::newRow("none") << false << 0 << QStringList{"Борисов"};
}

void TstListVisitor::listScope()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plant);
    QFETCH(QStringList, names);
    addVisitor(QStringLiteral("Волков"), QStringLiteral("Иван"), QString(), 4);
    addVisitor(QStringLiteral("Аникин"), QStringLiteral("Иван"), QString(), 3);
    addVisitor(QStringLiteral("Борисов"), QStringLiteral("Иван"), QString(), 0);
    // The empty arguments mean no filter, which leaves the scope as the only limit on the rows.
    const Statement st = findInL(scope(superAdmin, plant), {}, {}, {});
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QStringList got;
    for (const QVariantList& row : db::selectAll(tr, st.sql, st.params))
        got << row.at(0).toString();
    QCOMPARE(got, names);
    // FIO and the enterprise's name come with the rows
    const QList<QVariantList> rows = db::selectAll(tr, findInL(scope(true, 0), {}, {}, {}).sql);
    // Without a middle name the full name ends after the first name, with no space left behind.
    QCOMPARE(rows.first().at(12).toString(), QStringLiteral("Аникин Иван"));
    QCOMPARE(rows.first().at(13).toString(), QStringLiteral("Завод 3"));
    QCOMPARE(rows.last().at(13).toString(), QStringLiteral("Завод 'Север'"));
}

// f is matched against the start of the surname and s against the start of the first name, both in
// any case.
void TstListVisitor::listFilterIsLiteral_data()
{
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("prefix, any case") << "ив"
                                      << "" << QStringList{"Иванов", "Иванова"};
    // Both surnames start with "иванов", but only "Мария" starts with "м", so "Иванов Иван" drops
    // out.
    QTest::newRow("two inputs") << "иванов"
                                << "м" << QStringList{"Иванова"};
    // Taken literally: the surnames that start with the text as typed.
    const QStringList surnames{"%Процент", "Иванов", "Иванова", "О'Брайен", "Петров"};
    // The expected names are worked out by the same prefix rule in C++, so a value added to the
    // shared set needs no list of its own here. The surnames above must match the visitors
    // inserted in listFilterIsLiteral and stand in the order the query returns them, because found
    // keeps that order.
    for (const auto& [name, value] : testsupport::hostileFilterValues()) {
        QStringList found;
        for (const QString& s : surnames)
            if (s.startsWith(value, Qt::CaseInsensitive))
                found << s;
        QTest::newRow(name) << value << "" << found;
    }
    // Far longer than the stored surnames; it must simply find nothing and not fail in the
    // database.
    QTest::newRow("300 times a first letter") << QString(300, u'И') << "" << QStringList{};
    // Blanks count as no filter, so all five visitors come back.
    QTest::newRow("empty: every row")
        << "  "
        << "" << QStringList{"%Процент", "Иванов", "Иванова", "О'Брайен", "Петров"};
}

void TstListVisitor::listFilterIsLiteral()
{
    QFETCH(QString, f);
    QFETCH(QString, s);
    QFETCH(QStringList, names);
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"), QString());
    addVisitor(QStringLiteral("Иванова"), QStringLiteral("Мария"), QString());
    addVisitor(QStringLiteral("О'Брайен"), QStringLiteral("Шон"), QString());
    addVisitor(QStringLiteral("%Процент"), QStringLiteral("Пётр"), QString());
    addVisitor(QStringLiteral("Петров"), QStringLiteral("Пётр"), QString(), 3,
               QStringLiteral("ООО \"Рога\""));
    // The statement without any filter, used at the end to compare the opening lines.
    const Statement plain = findInL(scope(false, 3), {}, {}, {});
    const Statement st = findInL(scope(false, 3), f, s, {});
    // the statement is the same whatever the text: only the values differ
    const auto shape = [](const QString& t) {
        return t.trimmed().isEmpty() ? QString() : QStringLiteral("x");
    };
    // The same SQL for "x" as for the real text proves that the typed text reaches the database
    // through the parameters and not as part of the statement.
    QCOMPARE(st.sql, findInL(scope(false, 3), shape(f), shape(s), {}).sql);
    // The scope's enterprise comes first among the parameters, before the values of the filters,
    // matching the order of the placeholders.
    QCOMPARE(st.params.first(), QVariant(3));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QStringList got;
    for (const QVariantList& row : db::selectAll(tr, st.sql, st.params))
        got << row.at(0).toString();
    QCOMPARE(got, names);
    // section with 0 to 4 takes the first five lines. They must be the same with and without a
    // filter, so filters may only change what comes after them.
    QVERIFY(st.sql.startsWith(plain.sql.section(u'\n', 0, 4)));
}

QTEST_GUILESS_MAIN(TstListVisitor)
#include "tst_listvisitor.moc"
