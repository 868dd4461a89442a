/*
 * Builds the department tree as a Forest of plain nodes and carries such forests into and out of a
 * QTreeWidget. read collects the departments and the sorted structure rows; build links those rows
 * by parent code, walks them down under the Scope's enterprise and marks which nodes start open.
 * fill makes items from nodes and take makes nodes from items, and copy is the two joined with a
 * reset between them. The items answer for code, state and id from their own members, so the
 * helpers reach these through the ordinary data and setData calls.
 */
#include "core/org/orgtree.h"

#include <QTreeWidget>

#include <algorithm>
#include <numeric>

namespace orgtree
{

namespace
{

// How deep the walk is, which decides the filter that admits puts on a row.
enum class Level {
    Root,   // parent 0 or null, limited by STRUCTURE.PLANT_ID
    Second, // children of a root; rows of department 0 are skipped
    Third,  // limited by the department's PLANT_ID (a row without one is kept)
    Deeper, // everything below
};

// Walks the structure rows from the roots or from one department. It keeps references to the rows
// and the scope, so both must outlive it. m_path holds the codes from the starting node down to
// the current one; roots and branch set it before descending and clear it afterwards.
class Builder
{
public:
    Builder(const OrgRows& rows, const Scope& scope) : m_rows(rows), m_scope(scope)
    {
        QList<int> order(rows.structure.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        // Indices are sorted because the rows are const. The sort is stable, so rows with equal
        // pos stay in the order they came: a row without POS has pos 0 and remains ahead of a real
        // 0 when readStructure put it there.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return rows.structure[a].pos < rows.structure[b].pos; });
        // Appending in sorted order leaves each parent's list sorted as well, so the walk needs no
        // further sorting.
        for (int i : order)
            m_byParent[rows.structure[i].parentCode()].append(i);
    }

    QString text(int code) const
    {
        const auto it = m_rows.departments.constFind(code);
        // A structure row may name a code that has no department; its node then gets an empty
        // text.
        if (it == m_rows.departments.constEnd())
            return {};
        return m_rows.fullDep ? it->fullName : it->name;
    }

    bool admits(const StructRow& row, Level level) const
    {
        switch (level) {
        case Level::Root:
            // Without an enterprise in the scope every root passes. With one, a root whose own
            // PLANT_ID is null does not match and is left out.
            return !m_scope.plant || row.plantId == m_scope.plant;
        case Level::Second:
            return row.child != 0;
        case Level::Third: {
            if (!m_scope.plant)
                return true;
            const auto it = m_rows.departments.constFind(row.child);
            // Only a code missing from the departments is let through unchecked. With enterprise 5
            // in the scope, a department of enterprise 7 or of none is dropped, and its whole
            // branch with it.
            return it == m_rows.departments.constEnd() || it->plantId == m_scope.plant;
        }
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
        const auto it = m_byParent.constFind(code);
        if (it == m_byParent.constEnd())
            return;
        for (int i : *it) {
            const StructRow& row = m_rows.structure[i];
            // A code already on the path would make the walk endless, as when 5 lies under 7 and 7
            // under 5. Only the path counts, so the same code may still appear in two separate
            // branches.
            if (!admits(row, level) || m_path.contains(row.child))
                continue;
            into.push_back(node(row.child));
            m_path.append(row.child);
            // The reference to the new node's children stays valid during the call, because the
            // recursion adds to that vector and its descendants, not to into.
            addChildren(row.child, below(level), into.back().children);
            m_path.removeLast();
        }
    }

    Node node(int code) const
    {
        Node n;
        n.code = code;
        n.text = text(code);
        return n;
    }

    Forest roots()
    {
        Forest forest;
        // Rows with parent 0 hang under key 0, so the roots are simply the children of 0.
        const auto it = m_byParent.constFind(0);
        if (it != m_byParent.constEnd())
            for (int i : *it) {
                const StructRow& row = m_rows.structure[i];
                if (!admits(row, Level::Root))
                    continue;
                forest.push_back(node(row.child));
                // Each root starts a fresh path, so codes met under one root do not block them
                // under the next.
                m_path = {row.child};
                addChildren(row.child, Level::Second, forest.back().children);
            }
        m_path.clear();
        return forest;
    }

    Forest branch(int cdep)
    {
        Forest forest;
        // The start itself is not filtered by enterprise; its children are, since they enter at
        // Level::Third.
        m_path = {cdep};
        if (m_rows.departments.contains(cdep)) {
            forest.push_back(node(cdep));
            addChildren(cdep, Level::Third, forest.back().children);
        } else {
            // When cdep is not a known department there is no node to stand for it, so its
            // children become the top nodes.
            addChildren(cdep, Level::Third, forest);
        }
        m_path.clear();
        return forest;
    }

    // A single level without any structure, in the order of codes, which read sorts ascending.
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
    QHash<int, QList<int>> m_byParent;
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
    // With a root 1 over 10 and 11, this picks 10, and 10's first child opens too. If the first
    // root has no children, the second root takes that place; a lone childless root leaves nothing
    // more to open.
    Node* next = !top.children.empty() ? &top.children.front() : forest.size() > 1 ? &forest[1] : nullptr;
    if (!next)
        return;
    next->expanded = true;
    if (!next->children.empty())
        next->children.front().expanded = true;
}

// Appends the descendants depth first, each with a leading comma, so out must already hold a first
// code. A code on the current path is skipped to end a cycle, but one reached through two branches
// is written twice.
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

// An item that keeps its code, state and id in members: no role list and no
// variants to allocate for each of the thousands of nodes.
class OrgItem : public QTreeWidgetItem
{
public:
    explicit OrgItem(const Node& n) : m_code(n.code), m_state(n.state), m_id(n.id) { setText(0, n.text); }

    QVariant data(int column, int role) const override
    {
        if (column == 0)
            switch (role) {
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
        // Points at the member that backs the role, or at nothing when the base class is to store
        // the value.
        int* own = column != 0         ? nullptr
                   : role == CodeRole  ? &m_code
                   : role == StateRole ? &m_state
                   : role == IdRole    ? &m_id
                                       : nullptr;
        if (!own) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        *own = value.toInt();
        // The base class never sees this change, so the notice it would normally send has to be
        // sent here, or views and listeners would miss it.
        emitDataChanged();
    }

    // Needed because the inherited clone makes a plain QTreeWidgetItem without the three members.
    // The copy constructor leaves the children out, so they are cloned one by one.
    QTreeWidgetItem* clone() const override
    {
        auto* copy = new OrgItem(*this);
        for (int i = 0; i < childCount(); ++i)
            copy->addChild(child(i)->clone());
        return copy;
    }

private:
    OrgItem(const OrgItem& other) = default;

    int m_code;
    int m_state;
    int m_id;
};

// The whole subtree is put together before it belongs to a widget, so n.expanded can't be applied
// yet; applyExpanded does that later.
QTreeWidgetItem* makeItem(const Node& n)
{
    auto* item = new OrgItem(n);
    if (n.children.empty())
        return item;
    QList<QTreeWidgetItem*> children;
    children.reserve(int(n.children.size()));
    for (const Node& c : n.children)
        children.append(makeItem(c));
    item->addChildren(children);
    return item;
}

// setExpanded works only on items already in a tree widget, so this must run after they are added.
// Items and nodes are paired by index and must have the same shape.
void applyExpanded(QTreeWidgetItem* item, const Node& n)
{
    if (n.expanded)
        item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        applyExpanded(item->child(i), n.children[size_t(i)]);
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

// Keeps NULL apart from 0, which toInt alone would merge; the enterprise filters depend on it.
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
        // The flat list is returned before markOpening, so none of its nodes is marked as open.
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
    // cdep leads the list, so the result is never empty. With 2 and 3 under 1 and 4 under 2,
    // depChildren of 1 gives "1,2,4,3".
    QString out = QString::number(cdep);
    QList<int> path{cdep};
    depChildrenOf(byParent, cdep, path, out);
    return out;
}

bool readFullDep(db::Transaction& tr)
{
    db::Query q(tr, QStringLiteral("select FULLDEP from OperFactors"));
    q.exec();
    // No row at all counts as false, and blanks around the value are ignored.
    const bool full = q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
    q.close();
    return full;
}

QList<StructRow> readStructure(db::Transaction& tr)
{
    // Read in storage order and sorted here: cheaper than the engine's sort.
    QList<StructRow> rows;
    // Remembers which rows had a NULL POS, because toInt turns that into 0 in the row.
    QList<bool> noPos;
    db::Query q(tr, QStringLiteral("select CHILD_ID, PARENT_ID, POS, PLANT_ID from STRUCTURE"));
    q.exec();
    while (q.next()) {
        rows.append(
            {q.value(0).toInt(), optionalInt(q.value(1)), q.value(2).toInt(), optionalInt(q.value(3))});
        noPos.append(q.value(2).isNull());
    }
    // POS ascending, a row without one first, as "order by POS" gives them.
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // When just one of the two lacks POS, it goes first, even before a negative one: POS 2,
        // NULL, -1 come out as NULL, -1, 2.
        if (noPos[a] != noPos[b])
            return noPos[a];
        return rows[a].pos < rows[b].pos;
    });
    QList<StructRow> out;
    out.reserve(rows.size());
    for (int i : order)
        out.append(rows[i]);
    return out;
}

OrgRows read(db::Transaction& tr)
{
    OrgRows rows;
    // Must come first, since the flag picks both the column to select and the field that receives
    // it; the other name field stays empty.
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
        rows.departments.insert(d.code, d);
    }
    std::sort(rows.codes.begin(), rows.codes.end());
    rows.structure = readStructure(tr);
    return rows;
}

void fill(QTreeWidget* tree, const Forest& forest)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    QList<QTreeWidgetItem*> top;
    top.reserve(int(forest.size()));
    for (const Node& n : forest)
        top.append(makeItem(n));
    tree->addTopLevelItems(top);
    // Runs only now because the items have just become part of the tree.
    for (int i = 0; i < top.size(); ++i)
        applyExpanded(top[i], forest[size_t(i)]);
    tree->setUpdatesEnabled(true);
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
    // An explicit stack reaches every node. The pointers stay valid because no vector of nodes
    // changes size meanwhile.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // The copy starts collapsed and with ids of 0; texts, codes and states are carried over.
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
    // The first top item is opened again, so that its children remain in view.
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
