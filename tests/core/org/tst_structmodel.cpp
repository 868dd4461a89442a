// The structure editor's tree operations and the save of STRUCTURE rows.

#include "coresupport.h"

#include "core/org/structmodel.h"

#include <QSet>
#include <QTest>

using namespace orgtree;
using structmodel::Outcome;
using structmodel::StructModel;

namespace
{

// "code(children) code" with texts "Dcode".
Forest parse(const QString& layout, int& i)
{
    Forest out;
    while (i < layout.size()) {
        const QChar c = layout.at(i);
        if (c == QLatin1Char(' ')) {
            ++i;
        } else if (c == QLatin1Char(')')) {
            ++i;
            return out;
        } else {
            int j = i;
            while (j < layout.size() && layout.at(j).isDigit())
                ++j;
            Node n;
            n.code = layout.mid(i, j - i).toInt();
            n.text = QStringLiteral("D") + QString::number(n.code);
            i = j;
            if (i < layout.size() && layout.at(i) == QLatin1Char('(')) {
                ++i;
                n.children = parse(layout, i);
            }
            out.push_back(n);
        }
    }
    return out;
}

Forest parse(const QString& layout)
{
    int i = 0;
    return parse(layout, i);
}

QString show(const std::vector<Node>& nodes)
{
    QStringList parts;
    for (const Node& n : nodes)
        parts << QString::number(n.code) + (n.children.empty()
                                                ? QString()
                                                : QLatin1Char('(') + show(n.children) + QLatin1Char(')'));
    return parts.join(QLatin1Char(' '));
}

// Departments 1-9 of enterprise 1, 10 and up of enterprise 2; 99 missing.
int plantOf(int code)
{
    return code == 99 ? 0 : code < 10 ? 1 : 2;
}

} // namespace

class TstStructModel : public QObject
{
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void rows();
    void save_data();
    void save();
    void saveKeepsEveryRow_data();
    void saveKeepsEveryRow();
};

void TstStructModel::operations_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("node"); // code of the node operated on (0: none)
    QTest::addColumn<int>("code"); // the chosen department
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    const QString t = QStringLiteral("1(2(3) 4)");
    const int ch = Outcome::Changed, un = Outcome::Unchanged, re = Outcome::Refused;
    QTest::newRow("beside: a new department") << t << "beside" << 2 << 5 << "1(2(3) 4 5)" << ch << "";
    QTest::newRow("beside nothing chosen: the top node")
        << t << "beside" << 0 << 5 << "1(2(3) 4) 5" << ch << "";
    QTest::newRow("beside in an empty tree") << QString() << "beside" << 0 << 5 << "5" << ch << "";
    QTest::newRow("beside itself") << t << "beside" << 2 << 2 << t << un << "";
    QTest::newRow("beside: moves a leaf") << t << "beside" << 4 << 3 << "1(2 4 3)" << ch << "";
    QTest::newRow("beside: old branch goes") << t << "beside" << 4 << 2 << "1(4 2)" << ch << "";
    QTest::newRow("beside an own descendant's place")
        << t << "beside" << 3 << 1 << t << re
        << "Подразделение \"D1\" является родителем подразделения "
           "\"D3\". Невозможно добавить его на этот уровень!";
    QTest::newRow("under: a new department") << t << "under" << 3 << 5 << "1(2(3(5)) 4)" << ch << "";
    QTest::newRow("under: a leaf from elsewhere") << t << "under" << 4 << 3 << "1(2 4(3))" << ch << "";
    QTest::newRow("under: nothing chosen")
        << t << "under" << 0 << 5 << t << re << "Родительское подразделение не выбрано!";
    QTest::newRow("under: an ancestor") << t << "under" << 3 << 1 << t << re
                                        << "Подразделение \"D1\" является родителем подразделения \"D3\". "
                                           "Невозможно добавить его как подуровень!";
    QTest::newRow("under: already its child")
        << t << "under" << 1 << 4 << t << re
        << "Подразделение \"D1\" уже является родителем подразделения \"D4\"!";
    QTest::newRow("under: has children")
        << QStringLiteral("1(2(3) 4)") << "under" << 4 << 2 << QStringLiteral("1(2(3) 4)") << re
        << "Подразделение \"D2\" имеет дочерние подразделения. При добавлении его подуровнем в \"D4\" эти "
           "связи пропадут. Установите на него курсор и воспользуйтесь опцией \"Переподчинить подразделение "
           "со всеми вложенными\".";
    QTest::newRow("remove a branch") << t << "remove" << 2 << 0 << "1(4)" << ch << "";
    QTest::newRow("move a branch") << t << "move" << 2 << 4 << "1(4(2(3)))" << ch << "";
    QTest::newRow("move to a root") << QStringLiteral("1(2) 5") << "move" << 2 << 5 << "1 5(2)" << ch << "";
    QTest::newRow("move to another enterprise")
        << QStringLiteral("1(2) 10") << "move" << 2 << 10 << QStringLiteral("1(2) 10") << re
        << "Подразделение \"D2\" принадлежит другому предприятию! Переподчинение не возможно.";
    QTest::newRow("move under its own descendant") << t << "move" << 2 << 3 << t << un << "";
    QTest::newRow("move under itself") << t << "move" << 2 << 2 << t << un << "";
    QTest::newRow("move to a department not in the tree") << t << "move" << 2 << 7 << t << un << "";
    QTest::newRow("move: nothing chosen") << t << "move" << 0 << 4 << t << re << "Подразделение не выбрано!";
    QTest::newRow("up") << QStringLiteral("1 2 3") << "up" << 3 << 0 << "1 3 2" << ch << "";
    QTest::newRow("up the first") << QStringLiteral("1 2 3") << "up" << 1 << 0 << "1 2 3" << un << "";
    QTest::newRow("down the second-to-last")
        << QStringLiteral("1 2 3") << "down" << 2 << 0 << "1 3 2" << ch << "";
    QTest::newRow("down the last") << QStringLiteral("1 2 3") << "down" << 3 << 0 << "1 2 3" << un << "";
    QTest::newRow("down a child") << QStringLiteral("1(2(5) 3 4)") << "down" << 2 << 0 << "1(3 2(5) 4)" << ch
                                  << "";
    QTest::newRow("up: nothing chosen")
        << QStringLiteral("1 2") << "up" << 0 << 0 << "1 2" << re << "Подразделение не выбрано!";
}

void TstStructModel::operations()
{
    QFETCH(QString, tree);
    QFETCH(QString, op);
    QFETCH(int, node);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QFETCH(int, result);
    QFETCH(QString, message);
    StructModel m(parse(tree));
    const int id = node ? m.firstWithCode(node) : 0;
    const QString text = QStringLiteral("D") + QString::number(code);
    Outcome o;
    if (op == QLatin1String("beside"))
        o = m.addBeside(id, code, text);
    else if (op == QLatin1String("under"))
        o = m.addUnder(id, code, text);
    else if (op == QLatin1String("remove"))
        o = m.remove(id);
    else if (op == QLatin1String("move"))
        o = m.move(id, code, plantOf);
    else if (op == QLatin1String("up"))
        o = m.up(id);
    else
        o = m.down(id);
    QCOMPARE(show(m.forest()), expected);
    QCOMPARE(int(o.result), result);
    QCOMPARE(o.message, message);
    QCOMPARE(m.edited(), result == Outcome::Changed);
    if (o.changed() && op != QLatin1String("remove"))
        QCOMPARE(m.node(o.id)->code,
                 op == QLatin1String("beside") || op == QLatin1String("under") ? code : node);
}

void TstStructModel::rows()
{
    StructModel m(parse(QStringLiteral("1(2(3) 99) 10(11)")));
    const QList<StructRow> r = m.rows(plantOf);
    QCOMPARE(r.size(), 6);
    const int expected[][4] = {{1, -1, 0, 1}, {2, 1, 1, 1},   {3, 2, 2, 1},
                               {99, 1, 3, 0}, {10, -1, 4, 2}, {11, 10, 5, 2}};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(r[i].child, expected[i][0]);
        QCOMPARE(r[i].parent.has_value(), expected[i][1] >= 0);
        QCOMPARE(r[i].parent.value_or(-1), expected[i][1]);
        QCOMPARE(r[i].pos, expected[i][2]);
        QCOMPARE(r[i].plantId.value_or(-1), expected[i][3]);
    }
}

namespace
{

// "child:parent:pos:plant ..." ("-" for null) into STRUCTURE, "code:plant ..."
// into DEPARTMENT.
void store(db::Database& d, const QString& structure, const QString& departments)
{
    const auto value = [](const QString& v) {
        return v == QLatin1String("-") ? QVariant() : QVariant(v.toInt());
    };
    for (const QString& r : structure.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = r.split(QLatin1Char(':'));
        d.execute(
            QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (?, ?, ?, ?)"),
            {f[0].toInt(), value(f[1]), f[2].toInt(), value(f[3])});
    }
    for (const QString& r : departments.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = r.split(QLatin1Char(':'));
        d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (?, ?, ?)"),
                  {f[0].toInt(), QStringLiteral("D") + f[0], value(f[1])});
    }
}

QList<QVariantList> structure(db::Database& d)
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    return db::selectAll(tr,
                         QStringLiteral("select CHILD_ID, PARENT_ID, POS, PLANT_ID from STRUCTURE order by "
                                        "PLANT_ID, POS, CHILD_ID"));
}

// The tree as the operator's pickers show it (plant -1: a superadmin),
// edited by "remove:code" and "under:parent:code", saved.
void openEditSave(db::Database& d, int plant, const QString& edits)
{
    db::Transaction tr(d);
    const OrgRows rows = orgtree::read(tr);
    StructModel m(orgtree::build(rows, 0, plant < 0 ? Scope::all() : Scope::of(plant)));
    m.markStored(rows.structure);
    const structmodel::PlantOf plantOf = structmodel::plantLookup(structmodel::readPlants(tr));
    for (const QString& e : edits.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = e.split(QLatin1Char(':'));
        if (f[0] == QLatin1String("remove"))
            QVERIFY(m.remove(m.firstWithCode(f[1].toInt())).changed());
        else
            QVERIFY(m.addUnder(m.firstWithCode(f[1].toInt()), f[2].toInt(), QStringLiteral("D") + f[2])
                        .changed());
    }
    structmodel::save(tr, m.rows(plantOf), m.readRows());
    tr.commit();
}

} // namespace

void TstStructModel::save_data()
{
    QTest::addColumn<int>("plant"); // -1 superadmin
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("expected");
    // Stored: rows of enterprises 1 and 2 and one of enterprise 3; the
    // edits leave 1(2) 10(11).
    QTest::newRow("superadmin replaces every row") << -1 << "remove:5 remove:12 remove:30 under:10:11"
                                                   << "1:-:0:1 2:1:1:1 10:-:2:2 11:10:3:2";
    QTest::newRow("enterprise 2 leaves the others' rows")
        << 2 << "remove:12 under:10:11"
        << "1:-:0:1 2:1:1:1 5:1:2:1 10:-:0:2 11:10:1:2 30:-:7:3";
}

void TstStructModel::save()
{
    QFETCH(int, plant);
    QFETCH(QString, edits);
    QFETCH(QString, expected);
    auto t = coretest::schemaDb();
    auto d = t->connect();
    store(*d, QStringLiteral("1:-:0:1 2:1:1:1 5:1:2:1 10:-:3:2 12:10:4:2 30:-:7:3"),
          QStringLiteral("1:1 2:1 5:1 10:2 11:2 12:2 30:3"));
    openEditSave(*d, plant, edits);
    QStringList got;
    for (const QVariantList& r : structure(*d))
        got << QStringLiteral("%1:%2:%3:%4")
                   .arg(r[0].toInt())
                   .arg(r[1].isNull() ? QStringLiteral("-") : r[1].toString())
                   .arg(r[2].toInt())
                   .arg(r[3].toInt());
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

void TstStructModel::saveKeepsEveryRow_data()
{
    QTest::addColumn<int>("plant"); // -1 superadmin
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("departments");
    QTest::newRow("a department moved to another enterprise")
        << 2 << "1:-:0:2 2:1:1:2 3:2:2:2 4:3:3:2 9:-:4:3"
        << "1:2 2:3 3:2 4:2 9:3";
    QTest::newRow("a row hidden at the third level") << 2 << "1:-:0:2 2:1:1:2 5:2:2:2 6:5:3:2 7:2:4:2"
                                                     << "1:2 2:2 5:3 6:2 7:2";
    QTest::newRow("a department-less row of the enterprise") << 2 << "1:-:0:2 7:1:1:2 8:7:2:2"
                                                             << "1:2 8:2";
    QTest::newRow("a superadmin over mixed enterprises") << -1 << "1:-:0:2 2:1:1:3 3:2:2:2 7:3:3:- 4:-:4:-"
                                                         << "1:2 2:3 3:2 4:-";
    QTest::newRow("a row of another enterprise under his root") << 2 << "1:-:0:2 2:1:1:3 3:2:2:3"
                                                                << "1:2 2:3 3:3";
}

// A save without an edit keeps every stored row reachable from a root.
void TstStructModel::saveKeepsEveryRow()
{
    QFETCH(int, plant);
    QFETCH(QString, stored);
    QFETCH(QString, departments);
    auto t = coretest::schemaDb();
    auto d = t->connect();
    store(*d, stored, departments);
    const auto place = [](const QVariantList& r) {
        return QStringLiteral("%1:%2:%3")
            .arg(r[0].toString(), r[1].isNull() ? QStringLiteral("-") : r[1].toString(),
                 r[3].isNull() ? QStringLiteral("-") : r[3].toString());
    };
    QSet<QString> before;
    for (const QVariantList& r : structure(*d))
        before.insert(place(r));
    openEditSave(*d, plant, QString());
    const QList<QVariantList> after = structure(*d);
    QSet<QString> now;
    QHash<int, QList<int>> children;
    for (const QVariantList& r : after) {
        now.insert(place(r));
        children[r[1].toInt()].append(r[0].toInt());
    }
    QCOMPARE(now, before);
    QSet<int> reached;
    QList<int> walk = children.value(0);
    while (!walk.isEmpty()) {
        const int c = walk.takeLast();
        if (!reached.contains(c)) {
            reached.insert(c);
            walk += children.value(c);
        }
    }
    for (const QVariantList& r : after)
        QVERIFY2(reached.contains(r[0].toInt()), qPrintable(place(r)));
}

QTEST_GUILESS_MAIN(TstStructModel)
#include "tst_structmodel.moc"
