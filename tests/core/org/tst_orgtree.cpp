// The organisation tree over rows: building, a department's branch codes,
// and the data module's reads on a real database.

#include "coresupport.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace orgtree;

namespace
{

// Departments "code:plant" (plant "-" for none): NAME "Dcode", FULL_NAME
// "Full Dcode".
QHash<int, Department> departments(const QString& layout, QList<int>& codes)
{
    // "6:2" gives department 6 of enterprise 2. The hash has no order of its own, so the codes are
    // also collected in the caller's list, which should arrive empty and leaves sorted ascending.
    QHash<int, Department> out;
    for (const QString& item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = item.split(QLatin1Char(':'));
        Department d;
        d.code = f[0].toInt();
        d.name = QStringLiteral("D") + f[0];
        d.fullName = QStringLiteral("Full D") + f[0];
        // With "-" plantId stays unset, which is different from enterprise 0.
        if (f.value(1) != QLatin1String("-"))
            d.plantId = f.value(1).toInt();
        out.insert(d.code, d);
        codes.append(d.code);
    }
    std::sort(codes.begin(), codes.end());
    return out;
}

// STRUCTURE rows "child:parent:pos:plant" (parent "-" for null).
QList<StructRow> structure(const QString& layout)
{
    // Child and parent are required in each item. A missing pos reads as 0 and a missing plant as
    // 1, so "2:1:1" is child 2 of parent 1 at position 1 in enterprise 1.
    QList<StructRow> out;
    for (const QString& item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = item.split(QLatin1Char(':'));
        StructRow r;
        r.child = f[0].toInt();
        // "-" leaves the parent null while "0" stores 0. The two stay distinct here, because both
        // forms have to be recognised as roots.
        if (f[1] != QLatin1String("-"))
            r.parent = f[1].toInt();
        r.pos = f.value(2).toInt();
        r.plantId = f.value(3, QStringLiteral("1")).toInt();
        out.append(r);
    }
    return out;
}

// "text#code(children ...)", "+" after an expanded node.
QString show(const std::vector<Node>& nodes)
{
    // A node with a non-zero state also gets "!", before the "+". Children are written by
    // recursion, so D1 expanded over a marked D2 reads "D1#1+(D2#2!)".
    QStringList parts;
    for (const Node& n : nodes) {
        QString s = n.text + QLatin1Char('#') + QString::number(n.code);
        if (n.state != 0)
            s += QStringLiteral("!");
        if (n.expanded)
            s += QLatin1Char('+');
        if (!n.children.empty())
            s += QLatin1Char('(') + show(n.children) + QLatin1Char(')');
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

QString chain(int levels)
{
    // Each code hangs under the one before it, with its own number as position. chain(3) is
    // "1:0:1:1 2:1:2:1 3:2:3:1"; the first has parent 0 and is the root.
    QStringList rows;
    for (int i = 1; i <= levels; ++i)
        rows << QStringLiteral("%1:%2:%3:1").arg(i).arg(i - 1).arg(i);
    return rows.join(QLatin1Char(' '));
}

QString chainDeps(int levels)
{
    // Departments for chain(), all of enterprise 1: chainDeps(3) is "1:1 2:1 3:1".
    QStringList deps;
    for (int i = 1; i <= levels; ++i)
        deps << QStringLiteral("%1:1").arg(i);
    return deps.join(QLatin1Char(' '));
}

QString chainShown(int from, int levels)
{
    // Built from the deepest level outwards, each step wrapping the text so far in brackets. From
    // the root the first three levels are expanded: chainShown(1, 4) is
    // "D1#1+(D2#2+(D3#3+(D4#4)))".
    QString s;
    for (int i = levels; i >= from; --i) {
        QString n = QStringLiteral("D%1#%1").arg(i);
        if (i <= 3 && from == 1)
            n += QLatin1Char('+');
        s = s.isEmpty() ? n : n + QLatin1Char('(') + s + QLatin1Char(')');
    }
    return s;
}

} // namespace

class TstOrgTree : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void depChildren_data();
    void depChildren();
    void widgetRoundTrip();
    void fullDepOnDatabase_data();
    void fullDepOnDatabase();
    void enterpriseOperatorOnDatabase();
    void findNDepOnDatabase();
    void orderOnDatabase();
    void buildTreeOnDatabase_data();
    void buildTreeOnDatabase();
    void cleanupTestCase();

private:
    // Only declared here, since it holds a Fixture that is defined further down. The unique_ptr
    // needs the full type where it creates or destroys the object, and both happen after that
    // definition.
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

void TstOrgTree::build_data()
{
    QTest::addColumn<QString>("deps");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("fullDep");
    QTest::addColumn<int>("cdep");
    QTest::addColumn<int>("plant"); // -1: every enterprise
    QTest::addColumn<QString>("expected");

    // Department 6 is the one of enterprise 2 and 7 has no enterprise. Neither stands in the tree
    // below, so they appear in the flat lists and are absent from the tree views.
    const QString deps = QStringLiteral("1:1 2:1 3:1 4:1 5:1 6:2 7:- 8:1");
    const QString tree = QStringLiteral("1:0:0 2:1:1 3:2:2 4:3:3 5:1:4 8:-:5");

    // With no structure rows at all the departments themselves become top nodes, unexpanded and in
    // code order. Department 7, without an enterprise, is included as long as every enterprise is
    // shown.
    QTest::newRow("empty view: departments by code")
        << deps << QString() << false << 0 << -1 << "D1#1 D2#2 D3#3 D4#4 D5#5 D6#6 D7#7 D8#8";
    QTest::newRow("empty view of enterprise 2") << deps << QString() << false << 0 << 2 << "D6#6";
    // There are structure rows, but none whose root belongs to enterprise 2. The view falls back
    // to the flat list instead of staying empty.
    QTest::newRow("roots of another enterprise only: flat list of his")
        << deps << QStringLiteral("1:0:0:1 2:1:1:1") << false << 0 << 2 << "D6#6";
    // Expansion follows the first branch for three levels: D1, D2 and D3 are open, while D4 on the
    // fourth level, the second child D5 and the second root D8 stay closed.
    QTest::newRow("whole tree by NAME, null parent a root")
        << deps << tree << false << 0 << -1 << "D1#1+(D2#2+(D3#3+(D4#4)) D5#5) D8#8";
    QTest::newRow("FULL_NAME") << deps << QStringLiteral("1:0:0 2:1:1") << true << 0 << -1
                               << "Full D1#1+(Full D2#2+)";
    // The chosen department becomes the top node and levels are counted from it. D4 is then on the
    // third level and opens, which it does not in the whole tree above.
    QTest::newRow("one department with its branch")
        << deps << tree << false << 2 << -1 << "D2#2+(D3#3+(D4#4+))";
    // Code 9 has a structure row but no department. When it is the one asked for, no node is made
    // for it and its children move to the top; as a root of the whole tree such a code keeps a
    // node with empty text.
    QTest::newRow("a department without its row: children on top")
        << deps << QStringLiteral("9:0:0 2:9:1 3:9:2 4:2:3") << false << 9 << -1 << "D2#2+(D4#4+) D3#3";
    QTest::newRow("root without department")
        << deps << QStringLiteral("99:0:0 2:99:1 3:2:2") << false << 0 << -1 << "#99+(D2#2+(D3#3+))";
    QTest::newRow("second level without department")
        << deps << QStringLiteral("1:0:0 99:1:1 3:99:2") << false << 0 << -1 << "D1#1+(#99+(D3#3+))";
    QTest::newRow("third level without department keeps its branch")
        << deps << QStringLiteral("1:0:0 2:1:1 99:2:2 4:99:3") << false << 0 << -1
        << "D1#1+(D2#2+(#99+(D4#4)))";
    // The missing department has no enterprise to compare, yet the node stays when the view is
    // limited to enterprise 1, and so does its branch.
    QTest::newRow("third level without department, one enterprise")
        << deps << QStringLiteral("1:0:0 2:1:1 99:2:2 4:99:3") << false << 0 << 1
        << "D1#1+(D2#2+(#99+(D4#4)))";
    // The node without a name is kept on the fourth level too. It carries no "+", as opening stops
    // after the third.
    QTest::newRow("fourth level without department")
        << deps << QStringLiteral("1:0:0 2:1:1 3:2:2 99:3:3 5:99:4") << false << 0 << -1
        << "D1#1+(D2#2+(D3#3+(#99(D5#5))))";
    // Only the row with code 0 is dropped; its sibling 2 is still reached and opened.
    QTest::newRow("second level of department 0 skipped")
        << deps << QStringLiteral("1:0:0 0:1:1 2:1:2") << false << 0 << -1 << "D1#1+(D2#2+)";
    // Root 1 is left out because its row says enterprise 1. Department 2 belongs to enterprise 1
    // as well, but it is on the second level and is shown.
    QTest::newRow("roots by the row's enterprise")
        << deps << QStringLiteral("1:0:0:1 6:0:1:2 2:6:2:2") << false << 0 << 2 << "D6#6+(D2#2+)";
    // Departments 2 and 3 are of enterprise 1, so on the third level they are dropped even though
    // their rows say 2. The row below 2 goes with them, although it names department 6 of
    // enterprise 2.
    QTest::newRow("third level by the department's enterprise")
        << deps << QStringLiteral("6:0:0:2 1:6:1:2 2:1:2:2 6:2:3:2 3:1:3:2") << false << 0 << 2
        << "D6#6+(D1#1+)";
    // The rows come as 3 and then 2; position 2 sorts before position 5, so D2 is first and is the
    // sibling that opens.
    QTest::newRow("siblings by POS") << deps << QStringLiteral("1:0:0 3:1:5 2:1:2") << false << 0 << -1
                                     << "D1#1+(D2#2+ D3#3)";
    // D1 is opened but has nothing below it, so the opening passes on to D2 and down its branch to
    // the third level. Where the first root has children, as with D1 and D8 above, the second
    // stays closed.
    QTest::newRow("next top node opens when the first has no children")
        << deps << QStringLiteral("1:0:0 2:0:1 3:2:2 4:3:3 5:4:4") << false << 0 << -1
        << "D1#1+ D2#2+(D3#3+(D4#4(D5#5)))";
    QTest::newRow("twelve levels, every one taken")
        << chainDeps(12) << chain(12) << false << 0 << -1 << chainShown(1, 12);
    // Under 3 the rows lead back to 2 and to 1, both already on the path. They are not added
    // again, so the walk ends.
    QTest::newRow("a cycle is walked once") << deps << QStringLiteral("1:0:0 2:1:1 3:2:2 2:3:3 1:3:4")
                                            << false << 0 << -1 << "D1#1+(D2#2+(D3#3+))";
    // No row here is a root. The branch starts at the chosen department 2 and stops when 3 would
    // lead back to it.
    QTest::newRow("a cycle below a department")
        << deps << QStringLiteral("2:3:1 3:2:2") << false << 2 << -1 << "D2#2+(D3#3+)";
}

namespace
{

// The current row of build_data.
struct BuildCase {
    // One data row turned into input for the tree. build() and buildTreeOnDatabase() both take
    // their case from here, so the pure function and the database path are held to the same
    // expected text.
    OrgRows rows;
    int cdep = 0;
    int plant = -1; // every enterprise
    QString expected;
};

// QFETCH reads the data row of the test function now running, so this may be called only from a
// test whose data function declares these six columns.
BuildCase buildCase()
{
    QFETCH(QString, deps);
    QFETCH(QString, rows);
    QFETCH(bool, fullDep);
    QFETCH(int, cdep);
    QFETCH(int, plant);
    QFETCH(QString, expected);
    BuildCase c{{}, cdep, plant, expected};
    c.rows.fullDep = fullDep;
    // departments() also fills rows.codes, the sorted order that the flat lists depend on.
    c.rows.departments = departments(deps, c.rows.codes);
    c.rows.structure = structure(rows);
    return c;
}

} // namespace

void TstOrgTree::build()
{
    const BuildCase c = buildCase();
    // A negative plant means every enterprise; 0 and above limit the view to that one.
    const Scope scope = c.plant < 0 ? Scope::all() : Scope::of(c.plant);
    // The slot build() hides the free function inside the class, so the call names its namespace.
    QCOMPARE(show(orgtree::build(c.rows, c.cdep, scope)), c.expected);
}

void TstOrgTree::depChildren_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("cdep");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leaf") << QStringLiteral("12:0:0") << 12 << "12";
    // The code asked for is in the answer even when the structure knows nothing about it.
    QTest::newRow("no row at all") << QString() << 12 << "12";
    QTest::newRow("12 with 14 and 15, 15 with 20")
        << QStringLiteral("12:0:0 14:12:1 15:12:2 20:15:3") << 12 << "12,14,15,20";
    // Asked for 15, the list takes what lies below it: neither its parent 12 and sibling 14 nor
    // the separate tree of 30.
    QTest::newRow("another department's branch is not mixed in")
        << QStringLiteral("12:0:0 14:12:1 15:12:2 20:15:3 30:0:4 31:30:5") << 15 << "15,20";
    QTest::newRow("twelve levels") << chain(12) << 1 << "1,2,3,4,5,6,7,8,9,10,11,12";
    // 12 and 14 are each other's parent. Every code is listed once, so the walk ends, and 15 below
    // 14 is still found.
    QTest::newRow("a cycle is walked once") << QStringLiteral("12:14:0 14:12:1 15:14:2") << 12 << "12,14,15";
}

void TstOrgTree::depChildren()
{
    QFETCH(QString, rows);
    QFETCH(int, cdep);
    QFETCH(QString, expected);
    QCOMPARE(orgtree::depChildren(structure(rows), cdep), expected);
}

void TstOrgTree::widgetRoundTrip()
{
    OrgRows r;
    r.departments = departments(QStringLiteral("1:1 2:1 3:1"), r.codes);
    r.structure = structure(QStringLiteral("1:0:0 2:1:1 3:2:2"));
    Forest forest = orgtree::build(r, 0, Scope::all());
    // The second node is marked before filling so that its state can be followed through the
    // widget, the clone and the copy.
    forest.front().children.front().state = 1;
    QTreeWidget a;
    QTreeWidget b;
    fill(&a, forest);
    QCOMPARE(a.topLevelItem(0)->text(0), QStringLiteral("D1"));
    QCOMPARE(codeOf(a.topLevelItem(0)->child(0)), 2);
    QCOMPARE(stateOf(a.topLevelItem(0)->child(0)), 1);
    QVERIFY(a.topLevelItem(0)->isExpanded());
    // An item keeps its code and state through a change and a clone; the
    // tree hears of every change.
    QTreeWidgetItem* second = a.topLevelItem(0)->child(0);
    QSignalSpy changed(&a, &QTreeWidget::itemChanged);
    setState(second, 0);
    QCOMPARE(stateOf(second), 0);
    // Checked before last() is called, which needs a non-empty list.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).value<QTreeWidgetItem*>(), second);
    // How many signals setState() sends is left open, so the count is taken here. The text change
    // after it must add exactly one.
    const qsizetype afterState = changed.count();
    second->setText(0, QStringLiteral("Цех"));
    QCOMPARE(second->text(0), QStringLiteral("Цех"));
    QCOMPARE(changed.count(), afterState + 1);
    // The text and the state go back to what they were, because the clone and the final line
    // expect "D2" with state 1.
    second->setText(0, QStringLiteral("D2"));
    setState(second, 1);
    // A clone belongs to no tree, so the unique_ptr owns it and frees its children along with it.
    const std::unique_ptr<QTreeWidgetItem> cloned(a.topLevelItem(0)->clone());
    QCOMPARE(cloned->child(0)->text(0), QStringLiteral("D2"));
    QCOMPARE(codeOf(cloned->child(0)), 2);
    QCOMPARE(stateOf(cloned->child(0)), 1);
    QCOMPARE(codeOf(cloned->child(0)->child(0)), 3);
    copy(&a, &b);
    // The copy keeps texts, codes, states and nesting. D1 was expanded in the first tree but has
    // no "+" here: copy() does not carry the expansion over.
    QCOMPARE(show(take(&b)), QStringLiteral("D1#1(D2#2!(D3#3))"));
}

namespace
{

// A connected data module over a schema database. dm refers to the session, messages, launcher and
// clock, and firm refers to dm, so they must be declared in this order to be built before and
// destroyed after their users.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm{session, messages, launcher, clock};
    TDMFirm firm{dm};
    Fixture()
    {
        dm.connect(t->params());
        // Tests start with the view of every enterprise; those about a single one switch this off
        // and set OperPlantId.
        session.IsSuperAdmin = true;
    }
    void exec(const QString& sql, const QVariantList& params = {}) { dm.database().execute(sql, params); }
    void dep(int code, const QString& name, const QVariant& plant)
    {
        // FULL_NAME gets a prefix so that a node's text shows which of the two columns it was read
        // from.
        exec(QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, ?, ?, ?)"),
             {code, name, QStringLiteral("Полное ") + name, plant});
    }
    // parent and pos are variants so that a test can store NULL in them, which differs in the
    // table from parent 0 or position 0.
    void row(int child, const QVariant& parent, const QVariant& pos, int plant)
    {
        exec(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (?, ?, ?, ?)"),
             {child, parent, pos, plant});
    }
};

} // namespace

void TstOrgTree::fullDepOnDatabase_data()
{
    // A variant column, because three things must be kept apart: a stored value, a stored NULL
    // and, written as "none", no row at all. Of these "1" alone selects the full name.
    QTest::addColumn<QVariant>("fullDep");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << "Полное Цех";
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << "Цех";
    QTest::newRow("2") << QVariant(QStringLiteral("2")) << "Цех";
    QTest::newRow("null") << QVariant() << "Цех";
    QTest::newRow("no row") << QVariant(QStringLiteral("none")) << "Цех";
}

void TstOrgTree::fullDepOnDatabase()
{
    QFETCH(QVariant, fullDep);
    QFETCH(QString, text);
    Fixture f;
    // A null variant reads as an empty string, not as "none", so the NULL case does insert its
    // row.
    if (fullDep.toString() != QLatin1String("none"))
        f.exec(QStringLiteral("insert into OperFactors (FullDep) values (?)"), {fullDep});
    f.dep(5, QStringLiteral("Цех"), 1);
    QTreeWidget tree;
    // There are no STRUCTURE rows, so the tree is the flat list and holds the one department.
    f.firm.BuildTree(&tree, 0);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->text(0), text);
    QCOMPARE(stateOf(tree.topLevelItem(0)), 0);
    // read again at every call
    f.exec(QStringLiteral("delete from OperFactors"));
    // In the case "1" the text changes here from "Полное Цех" to "Цех", which shows that the
    // setting is not kept from the first call.
    f.firm.BuildTree(&tree, 0);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("Цех"));
}

void TstOrgTree::enterpriseOperatorOnDatabase()
{
    Fixture f;
    f.dep(1, QStringLiteral("Завод 1"), 1);
    f.dep(2, QStringLiteral("Цех 1"), 1);
    f.dep(3, QStringLiteral("Завод 3"), 3);
    f.dep(4, QStringLiteral("Цех 3"), 3);
    f.dep(5, QStringLiteral("Участок 3"), 3);
    // Two separate trees: 1 over 2 in enterprise 1, and 3 over 4 over 5 in enterprise 3. One root
    // has parent 0 and the other NULL, so both forms are read from the table.
    f.row(1, 0, 0, 1);
    f.row(2, 1, 1, 1);
    f.row(3, QVariant(), 2, 3);
    f.row(4, 3, 3, 3);
    f.row(5, 4, 4, 3);
    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 3;
    QTreeWidget tree;
    f.firm.BuildTree(&tree, 0);
    QCOMPARE(show(take(&tree)), QStringLiteral("Завод 3#3+(Цех 3#4+(Участок 3#5+))"));
    QCOMPARE(f.firm.FindDepChild(3), QStringLiteral("3,4,5"));

    f.session.IsSuperAdmin = true;
    f.firm.BuildTree(&tree, 0);
    // The same data as before, but without the limit both roots are there.
    QCOMPARE(tree.topLevelItemCount(), 2);

    // An operator of an enterprise without structure rows sees his departments flat.
    f.session.IsSuperAdmin = false;
    // Enterprise 0 is a limit like any other number and does not mean "every enterprise". The list
    // holds department 9, stored with PLANT_ID 0, and none of the five above.
    f.session.OperPlantId = 0;
    f.dep(9, QStringLiteral("Без предприятия"), 0);
    f.firm.BuildTree(&tree, 0);
    QCOMPARE(show(take(&tree)), QStringLiteral("Без предприятия#9"));
}

void TstOrgTree::findNDepOnDatabase()
{
    Fixture f;
    f.dep(7, QStringLiteral("Склад"), 1);
    // Code 7 exists in both tables on purpose: the second argument of FindNDep() decides which one
    // is read, false for DEPARTMENT and true for AlienOrg.
    f.exec(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (7, 'ООО Ромашка')"));
    QCOMPARE(f.firm.FindNDep(7, false), QStringLiteral("Склад"));
    QCOMPARE(f.firm.FindNDep(7, true), QStringLiteral("ООО Ромашка"));
    // An unknown code gives an empty name in either table, not an error.
    QCOMPARE(f.firm.FindNDep(8, false), QString());
    QCOMPARE(f.firm.FindNDep(8, true), QString());
    QCOMPARE(f.firm.QParentsCalcFields(7),
             std::make_pair(QStringLiteral("Склад"), QStringLiteral("Полное Склад")));
    QCOMPARE(f.firm.QParentsCalcFields(8), std::make_pair(QString(), QString()));
}

// Rows stored out of order: the tree follows POS (a row without one first),
// a flat list follows CODE.
void TstOrgTree::orderOnDatabase()
{
    // The departments are inserted out of code order and the structure rows out of position order,
    // so neither expected text can come about from the order of storage.
    Fixture f;
    for (int code : {30, 10, 20, 22, 21})
        f.dep(code, QStringLiteral("Ц%1").arg(code), 1);
    for (int code : {8, 6})
        f.dep(code, QStringLiteral("Ц%1").arg(code), 7);
    f.row(30, QVariant(), 5, 1);
    f.row(21, 20, 9, 1);
    f.row(20, 0, 0, 1);
    // No parent and no position: the row is a root and sorts before position 0 of department 20.
    f.row(10, QVariant(), QVariant(), 1);
    f.row(22, 20, 1, 1);
    QTreeWidget tree;
    f.firm.BuildTree(&tree, 0);
    QCOMPARE(show(take(&tree)), QStringLiteral("Ц10#10+ Ц20#20+(Ц22#22+ Ц21#21) Ц30#30"));
    // The branch list follows POS as the tree does: 22 at position 1 comes before 21 at position
    // 9.
    QCOMPARE(f.firm.FindDepChild(20), QStringLiteral("20,22,21"));

    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 7;
    f.firm.BuildTree(&tree, 0);
    // Enterprise 7 has no structure rows, so its departments come flat by code, 6 before 8, though
    // 8 was stored first.
    QCOMPARE(show(take(&tree)), QStringLiteral("Ц6#6 Ц8#8"));
}

// The database and the widget that the cases of buildTreeOnDatabase() share. The tree stays filled
// from one case to the next, so each call also has to replace old content.
struct TstOrgTree::Shared {
    Fixture f;
    QTreeWidget tree;
};

void TstOrgTree::buildTreeOnDatabase_data()
{
    build_data();
}

// The cases of build() stored in one database, each read by BuildTree into
// the tree the case before filled.
void TstOrgTree::buildTreeOnDatabase()
{
    const BuildCase c = buildCase();
    // Created by the first case that runs and kept for the rest, so the schema is not built again
    // for each data row.
    if (!m_shared)
        m_shared = std::make_unique<Shared>();
    Fixture& f = m_shared->f;
    // The previous case left its rows behind. OperFactors is emptied too, or a FullDep of '1'
    // would carry over into cases that expect short names.
    for (const char* table : {"DEPARTMENT", "STRUCTURE", "OperFactors"})
        f.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    if (c.rows.fullDep)
        f.exec(QStringLiteral("insert into OperFactors (FullDep) values ('1')"));
    // The hash yields the departments in no particular order, so a flat list by code has to get
    // its order when it is read.
    for (const Department& d : c.rows.departments)
        f.exec(QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, ?, ?, ?)"),
               {d.code, d.name, d.fullName, d.plantId ? QVariant(*d.plantId) : QVariant()});
    // A null parent and parent 0 are stored as they are, so the roots of the table cases reach
    // BuildTree in both forms.
    for (const StructRow& r : c.rows.structure)
        f.row(r.child, r.parent ? QVariant(*r.parent) : QVariant(), r.pos, r.plantId.value_or(1));
    // Plant -1 becomes an operator who sees everything. For the others the number goes to the
    // session, and max() keeps -1 out of OperPlantId.
    f.session.IsSuperAdmin = c.plant < 0;
    f.session.OperPlantId = std::max(c.plant, 0);
    f.firm.BuildTree(&m_shared->tree, c.cdep);
    QCOMPARE(show(take(&m_shared->tree)), c.expected);
}

// Qt Test calls this slot once after the last test. The shared tree and database are released here
// and not left to the destruction of the test object.
void TstOrgTree::cleanupTestCase()
{
    m_shared.reset();
}

// The trees are widgets and need a QApplication, which this main creates before the tests start.
QTEST_MAIN(TstOrgTree)
#include "tst_orgtree.moc"
