#include "core/data/orgtree.h"

#include <QTreeWidget>

#include <algorithm>
#include <future>
#include <numeric>

namespace orgtree
{

namespace
{

enum class Level {
    Root,   // parent 0 or null, limited by STRUCTURE.PLANT_ID
    Second, // children of a root; rows of department 0 are skipped
    Third,  // limited by the department's PLANT_ID (a row without one is kept)
    Deeper, // everything below
};

QString textOf(const OrgRows& rows, int code)
{
    const auto it = rows.departments.constFind(code);
    if (it == rows.departments.constEnd())
        return {};
    return rows.fullDep ? it->fullName : it->name;
}

// A third-level node is kept when its department is of the scope's
// enterprise or has no row.
bool thirdAdmitted(const OrgRows& rows, const Scope& scope, int code)
{
    if (!scope.plant)
        return true;
    const auto it = rows.departments.constFind(code);
    return it == rows.departments.constEnd() || it->plantId == scope.plant;
}

class Builder
{
public:
    Builder(const OrgRows& rows, const Scope& scope)
        : m_rows(rows), m_scope(scope), m_next(size_t(rows.structure.size()), -1)
    {
        const QList<StructRow>& structure = rows.structure;
        const auto byPos = [&](int a, int b) { return structure[a].pos < structure[b].pos; };
        std::vector<int> order(size_t(structure.size()));
        std::iota(order.begin(), order.end(), 0);
        if (!std::is_sorted(order.begin(), order.end(), byPos))
            std::stable_sort(order.begin(), order.end(), byPos);
        // Each parent's children chained in POS order.
        for (int i : order) {
            Children& c = m_children[structure[i].parentCode()];
            (c.last < 0 ? c.first : m_next[size_t(c.last)]) = i;
            c.last = i;
            ++c.count;
        }
    }

    bool admits(const StructRow& row, Level level) const
    {
        switch (level) {
        case Level::Root:
            return !m_scope.plant || row.plantId == m_scope.plant;
        case Level::Second:
            return row.child != 0;
        case Level::Third:
            return thirdAdmitted(m_rows, m_scope, row.child);
        case Level::Deeper:
            return true;
        }
        return true;
    }

    static Level below(Level level)
    {
        switch (level) {
        case Level::Root:
            return Level::Second;
        case Level::Second:
            return Level::Third;
        default:
            return Level::Deeper;
        }
    }

    // The children of code at level, each with its own branch.
    void addChildren(int code, Level level, std::vector<Node>& into)
    {
        const auto it = m_children.constFind(code);
        if (it == m_children.constEnd())
            return;
        into.reserve(size_t(it->count));
        for (int i = it->first; i >= 0; i = m_next[size_t(i)]) {
            const StructRow& row = m_rows.structure[i];
            if (!admits(row, level) || m_path.contains(row.child))
                continue;
            into.push_back(node(row.child));
            m_path.append(row.child);
            addChildren(row.child, below(level), into.back().children);
            m_path.removeLast();
        }
    }

    Node node(int code) const
    {
        Node n;
        n.code = code;
        n.text = textOf(m_rows, code);
        return n;
    }

    Forest roots()
    {
        Forest forest;
        const auto it = m_children.constFind(0);
        if (it != m_children.constEnd())
            for (int i = it->first; i >= 0; i = m_next[size_t(i)]) {
                const StructRow& row = m_rows.structure[i];
                if (!admits(row, Level::Root))
                    continue;
                forest.push_back(node(row.child));
                m_path = {row.child};
                addChildren(row.child, Level::Second, forest.back().children);
            }
        m_path.clear();
        return forest;
    }

    Forest branch(int cdep)
    {
        Forest forest;
        m_path = {cdep};
        if (m_rows.departments.contains(cdep)) {
            forest.push_back(node(cdep));
            addChildren(cdep, Level::Third, forest.back().children);
        } else {
            addChildren(cdep, Level::Third, forest);
        }
        m_path.clear();
        return forest;
    }

    Forest flat() const
    {
        Forest forest;
        for (int code : m_rows.codes) {
            const Department& d = m_rows.departments[code];
            if (!m_scope.plant || d.plantId == m_scope.plant)
                forest.push_back(node(code));
        }
        return forest;
    }

private:
    const OrgRows& m_rows;
    const Scope& m_scope;
    struct Children {
        int first = -1;
        int last = -1;
        int count = 0;
    };
    QHash<int, Children> m_children; // by parent code
    std::vector<int> m_next;         // the next row of the same parent
    QList<int> m_path;
};

// The top node opens one level, then the node after it in tree order, then
// that node's first child.
void markOpening(Forest& forest)
{
    if (forest.empty())
        return;
    Node& top = forest.front();
    top.expanded = true;
    Node* next = !top.children.empty() ? &top.children.front() : forest.size() > 1 ? &forest[1] : nullptr;
    if (!next)
        return;
    next->expanded = true;
    if (!next->children.empty())
        next->children.front().expanded = true;
}

void depChildrenOf(const QHash<int, QList<int>>& byParent, int code, QList<int>& path, QString& out)
{
    const auto it = byParent.constFind(code);
    if (it == byParent.constEnd())
        return;
    for (int child : *it) {
        if (path.contains(child))
            continue;
        out += QLatin1Char(',') + QString::number(child);
        path.append(child);
        depChildrenOf(byParent, child, path, out);
        path.removeLast();
    }
}

// An item that keeps its text, code, state and id in members: no role list
// and no variants to allocate for each of the thousands of nodes. A change
// through setData gives it its column first, so that a view hears of it.
class OrgItem : public QTreeWidgetItem
{
public:
    explicit OrgItem(const Node& n) : m_text(n.text), m_code(n.code), m_state(n.state), m_id(n.id) {}

    QVariant data(int column, int role) const override
    {
        if (column == 0)
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return m_text;
            case CodeRole:
                return m_code;
            case StateRole:
                return m_state;
            case IdRole:
                return m_id;
            }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column != 0) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            m_text = value.toString();
            break;
        case CodeRole:
            m_code = value.toInt();
            break;
        case StateRole:
            m_state = value.toInt();
            break;
        case IdRole:
            m_id = value.toInt();
            break;
        default:
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        if (columnCount() == 0)
            QTreeWidgetItem::setData(0, Qt::DisplayRole, QVariant());
        emitDataChanged();
    }

    // Names an item that is in no tree yet.
    void name(const QString& text) { m_text = text; }

    QTreeWidgetItem* clone() const override
    {
        auto* copy = new OrgItem(*this);
        for (int i = 0; i < childCount(); ++i)
            copy->addChild(child(i)->clone());
        return copy;
    }

private:
    OrgItem(const OrgItem& other) = default;

    QString m_text;
    int m_code;
    int m_state;
    int m_id;
};

// The item of n with its branch, made top-down: a child joins its parent
// before it has children of its own.
QTreeWidgetItem* makeItem(const Node& n)
{
    auto* item = new OrgItem(n);
    for (const Node& c : n.children)
        item->addChild(makeItem(c));
    return item;
}

QList<QTreeWidgetItem*> makeItems(const Forest& forest)
{
    QList<QTreeWidgetItem*> top;
    top.reserve(int(forest.size()));
    for (const Node& n : forest)
        top.append(makeItem(n));
    return top;
}

// The items of expanded nodes; walked before the items are in a tree, where
// reaching a child costs no model lookup.
void noteExpanded(QTreeWidgetItem* item, const Node& n, QList<QTreeWidgetItem*>& out)
{
    if (n.expanded)
        out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        noteExpanded(item->child(i), n.children[size_t(i)], out);
}

// Replaces the tree's items with those made of forest and opens them as the
// forest says.
void placeItems(QTreeWidget* tree, const QList<QTreeWidgetItem*>& top, const Forest& forest)
{
    QList<QTreeWidgetItem*> expanded;
    for (int i = 0; i < top.size(); ++i)
        noteExpanded(top[i], forest[size_t(i)], expanded);
    tree->setUpdatesEnabled(false);
    tree->clear();
    tree->addTopLevelItems(top);
    for (QTreeWidgetItem* item : expanded)
        item->setExpanded(true);
    tree->setUpdatesEnabled(true);
}

// Drops the third-level nodes build() leaves out for the scope, with their
// items.
void pruneThird(Forest& forest, const QList<QTreeWidgetItem*>& top, const OrgRows& rows, const Scope& scope)
{
    if (!scope.plant)
        return;
    for (size_t r = 0; r < forest.size(); ++r)
        for (size_t s = 0; s < forest[r].children.size(); ++s) {
            std::vector<Node>& third = forest[r].children[s].children;
            QTreeWidgetItem* parent = top[int(r)]->child(int(s));
            for (size_t t = third.size(); t-- > 0;)
                if (!thirdAdmitted(rows, scope, third[t].code)) {
                    third.erase(third.begin() + std::ptrdiff_t(t));
                    delete parent->takeChild(int(t));
                }
        }
}

void nameItems(QTreeWidgetItem* item, const OrgRows& rows)
{
    static_cast<OrgItem*>(item)->name(textOf(rows, codeOf(item)));
    for (int i = 0; i < item->childCount(); ++i)
        nameItems(item->child(i), rows);
}

Node takeItem(const QTreeWidgetItem* item)
{
    Node n;
    n.text = item->text(0);
    n.code = codeOf(item);
    n.state = stateOf(item);
    n.expanded = item->isExpanded();
    n.id = item->data(0, IdRole).toInt();
    n.children.reserve(size_t(item->childCount()));
    for (int i = 0; i < item->childCount(); ++i)
        n.children.push_back(takeItem(item->child(i)));
    return n;
}

std::optional<int> optionalInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

} // namespace

Forest build(const OrgRows& rows, int cdep, const Scope& scope)
{
    Builder b(rows, scope);
    Forest forest;
    if (cdep == 0) {
        forest = b.roots();
        if (forest.empty())
            return b.flat();
    } else {
        forest = b.branch(cdep);
    }
    markOpening(forest);
    return forest;
}

QString depChildren(const QList<StructRow>& structure, int cdep)
{
    QHash<int, QList<int>> byParent;
    for (const StructRow& r : structure)
        byParent[r.parentCode()].append(r.child);
    QString out = QString::number(cdep);
    QList<int> path{cdep};
    depChildrenOf(byParent, cdep, path, out);
    return out;
}

bool readFullDep(db::Transaction& tr)
{
    db::Query q(tr, QStringLiteral("select FULLDEP from OperFactors"));
    q.exec();
    const bool full = q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
    q.close();
    return full;
}

QList<StructRow> readStructure(db::Transaction& tr)
{
    // Read in storage order and sorted here: cheaper than the engine's sort.
    QList<StructRow> rows;
    QList<bool> noPos;
    db::Query q(tr, QStringLiteral("select CHILD_ID, PARENT_ID, POS, PLANT_ID from STRUCTURE"));
    q.exec();
    while (q.next()) {
        rows.append(
            {q.value(0).toInt(), optionalInt(q.value(1)), q.value(2).toInt(), optionalInt(q.value(3))});
        noPos.append(q.value(2).isNull());
    }
    // POS ascending, a row without one first, as "order by POS" gives them;
    // rows stored in that order already are kept as they are.
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    const auto byPos = [&](int a, int b) {
        if (noPos[a] != noPos[b])
            return noPos[a];
        return rows[a].pos < rows[b].pos;
    };
    if (std::is_sorted(order.begin(), order.end(), byPos))
        return rows;
    std::stable_sort(order.begin(), order.end(), byPos);
    QList<StructRow> out;
    out.reserve(rows.size());
    for (int i : order)
        out.append(rows[i]);
    return out;
}

namespace
{

// OperFactors.FULLDEP and the departments, without the structure.
OrgRows readDepartments(db::Transaction& tr)
{
    OrgRows rows;
    rows.fullDep = readFullDep(tr);
    // Only the text the tree shows; the rows in storage order, sorted here
    // (cheaper than the engine's index walk and sort).
    db::Query q(tr, rows.fullDep ? QStringLiteral("select CODE, FULL_NAME, PLANT_ID from DEPARTMENT")
                                 : QStringLiteral("select CODE, NAME, PLANT_ID from DEPARTMENT"));
    q.exec();
    while (q.next()) {
        Department d;
        d.code = q.value(0).toInt();
        (rows.fullDep ? d.fullName : d.name) = q.value(1).toString();
        d.plantId = optionalInt(q.value(2));
        rows.codes.append(d.code);
        rows.departments.insert(d.code, std::move(d));
    }
    std::sort(rows.codes.begin(), rows.codes.end());
    return rows;
}

// A tree's shape with its items, not named yet.
struct Shape {
    Forest forest;
    QList<QTreeWidgetItem*> top;
};

} // namespace

OrgRows read(db::Transaction& tr)
{
    OrgRows rows = readDepartments(tr);
    rows.structure = readStructure(tr);
    return rows;
}

void readInto(db::Transaction& tr, QTreeWidget* tree, const Scope& scope)
{
    // The shape comes from STRUCTURE alone: another thread builds it and
    // makes its items while the departments are read here; they name the
    // items and drop those of another enterprise.
    OrgRows structure;
    structure.structure = readStructure(tr);
    std::future<Shape> shaping = std::async(std::launch::async, [&structure, &scope] {
        Shape shape;
        shape.forest = Builder(structure, scope).roots();
        shape.top = makeItems(shape.forest);
        return shape;
    });
    OrgRows rows;
    try {
        rows = readDepartments(tr);
    } catch (...) {
        qDeleteAll(shaping.get().top);
        throw;
    }
    Shape shape = shaping.get();
    if (shape.forest.empty()) {
        rows.structure = std::move(structure.structure);
        fill(tree, build(rows, 0, scope));
        return;
    }
    pruneThird(shape.forest, shape.top, rows, scope);
    for (QTreeWidgetItem* item : shape.top)
        nameItems(item, rows);
    markOpening(shape.forest);
    placeItems(tree, shape.top, shape.forest);
}

void fill(QTreeWidget* tree, const Forest& forest)
{
    placeItems(tree, makeItems(forest), forest);
}

Forest take(const QTreeWidget* tree)
{
    Forest forest;
    forest.reserve(size_t(tree->topLevelItemCount()));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        forest.push_back(takeItem(tree->topLevelItem(i)));
    return forest;
}

void copy(const QTreeWidget* from, QTreeWidget* to)
{
    Forest forest = take(from);
    std::vector<Node*> stack;
    for (Node& n : forest)
        stack.push_back(&n);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->expanded = false;
        n->id = 0;
        for (Node& c : n->children)
            stack.push_back(&c);
    }
    fill(to, forest);
}

int codeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, CodeRole).toInt() : 0;
}

int stateOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, StateRole).toInt() : 0;
}

void setState(QTreeWidgetItem* item, int state)
{
    if (item)
        item->setData(0, StateRole, state);
}

void expandAll(QTreeWidget* tree)
{
    tree->expandAll();
}

void collapseAll(QTreeWidget* tree)
{
    tree->collapseAll();
    if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
}

int count(const Forest& forest)
{
    int n = 0;
    for (const Node& node : forest)
        n += 1 + count(node.children);
    return n;
}

} // namespace orgtree
