/*
 * Edits a department tree held in memory and carries it to and from STRUCTURE rows. Nodes get
 * their ids from a running counter; the editing methods look them up by id, check the request, and
 * touch the vectors only once nothing speaks against it. markStored ties nodes to the rows they
 * were read from, rows() lists the tree depth first with those enterprises, and save puts the new
 * rows in place of the old ones. An insertion or removal may invalidate pointers into the tree, so
 * places are looked up again after one.
 */
#include "core/org/structmodel.h"

#include <QSet>

namespace structmodel
{

using orgtree::Forest;
using orgtree::Node;

namespace
{

const QChar q = QLatin1Char('"');

QString quoted(const QString& s)
{
    return q + s + q;
}

Outcome refused(IMessages::Kind kind, const QString& message)
{
    Outcome o;
    o.result = Outcome::Refused;
    o.kind = kind;
    o.message = message;
    return o;
}

Outcome changed(int id)
{
    Outcome o;
    o.result = Outcome::Changed;
    o.id = id;
    return o;
}

// Searches list and everything below it, a node before its children. The pointer leads into the
// tree's own vectors and holds only until the tree changes.
const Node* findIn(const std::vector<Node>& list, int id)
{
    for (const Node& n : list) {
        if (n.id == id)
            return &n;
        if (const Node* f = findIn(n.children, id))
            return f;
    }
    return nullptr;
}

const Node* firstCode(const std::vector<Node>& list, int code)
{
    for (const Node& n : list) {
        if (n.code == code)
            return &n;
        if (const Node* f = firstCode(n.children, code))
            return f;
    }
    return nullptr;
}

// parent is the id of the node that owns list, 0 for the roots. As 0 is a real answer, "not found"
// is -1, and only p >= 0 ends the search.
int parentIn(const std::vector<Node>& list, int id, int parent)
{
    for (const Node& n : list) {
        if (n.id == id)
            return parent;
        if (const int p = parentIn(n.children, id, n.id); p >= 0)
            return p;
    }
    return -1;
}

void rowsOf(const std::vector<Node>& list, std::optional<int> parent, const PlantOf& plantOf,
            const QHash<int, std::optional<int>>& stored, QList<orgtree::StructRow>& out)
{
    for (const Node& n : list) {
        orgtree::StructRow r;
        r.child = n.code;
        r.parent = parent;
        // The number of rows already written, so a node comes before its children: root A with
        // child B, then root C, get 0, 1 and 2.
        r.pos = int(out.size());
        const auto it = stored.constFind(n.id);
        // A stored null enterprise stays null. plantOf is asked only for nodes without a stored
        // row; with no function given they get 0.
        r.plantId = it != stored.constEnd() ? *it : plantOf ? plantOf(n.code) : 0;
        out.append(r);
        rowsOf(n.children, n.code, plantOf, stored, out);
    }
}

// A STRUCTURE row's place: its department under its parent.
qint64 placeOf(int child, int parent)
{
    // The child fills the upper 32 bits, the parent the lower. The quint32 cast keeps the sign
    // bits of a negative parent out of the child's half. Child 5 under parent 3 gives 5 * 2^32 + 3
    // = 21474836483.
    return (qint64(child) << 32) | quint32(parent);
}

void matchStored(const std::vector<Node>& list, int parent, QHash<qint64, orgtree::StructRow>& stored,
                 QHash<int, std::optional<int>>& plants, QList<orgtree::StructRow>& read)
{
    for (const Node& n : list) {
        const auto it = stored.constFind(placeOf(n.code, parent));
        if (it != stored.constEnd()) {
            plants.insert(n.id, it->plantId);
            read.append(*it);
            // Each stored row serves one node: a second node with the same code and parent finds
            // nothing, and read never holds a row twice.
            stored.erase(it);
        }
        matchStored(n.children, n.code, stored, plants, read);
    }
}

} // namespace

StructModel::StructModel(Forest forest) : m_forest(std::move(forest))
{
    for (Node& n : m_forest)
        number(n);
}

void StructModel::number(Node& n)
{
    // m_next only grows, so the id of a removed node is not given out again and cannot pick up
    // that node's entry in m_storedPlant.
    n.id = m_next++;
    for (Node& c : n.children)
        number(c);
}

const Node* StructModel::node(int id) const
{
    return id ? findIn(m_forest, id) : nullptr;
}

int StructModel::parentOf(int id) const
{
    // Turns the -1 of an unknown node into the 0 that roots also give.
    return std::max(0, parentIn(m_forest, id, 0));
}

int StructModel::firstWithCode(int code) const
{
    const Node* n = firstCode(m_forest, code);
    return n ? n->id : 0;
}

bool StructModel::isAncestor(int a, int b) const
{
    const Node* n = node(a);
    return n && a != b && findIn(n->children, b);
}

// Walks the tree with its own stack; the visiting order does not matter because ids are unique. An
// unknown id gives a Place with a null list, which up and down test for. The pointers hold until
// the tree changes.
StructModel::Place StructModel::locate(int id)
{
    std::vector<std::pair<std::vector<Node>*, Node*>> stack{{&m_forest, nullptr}};
    while (!stack.empty()) {
        auto [list, parent] = stack.back();
        stack.pop_back();
        for (size_t i = 0; i < list->size(); ++i) {
            Node& n = (*list)[i];
            if (n.id == id)
                return {list, i, parent};
            stack.push_back({&n.children, &n});
        }
    }
    return {};
}

// The id must be in the tree, as the list is not tested for null. Later siblings move up by one,
// so indexes found before the call no longer hold.
Node StructModel::take(int id)
{
    Place p = locate(id);
    Node n = std::move((*p.list)[p.index]);
    p.list->erase(p.list->begin() + long(p.index));
    return n;
}

Outcome StructModel::addBeside(int ref, int code, const QString& text)
{
    if (ref == 0)
        ref = top();
    Node fresh;
    fresh.code = code;
    fresh.text = text;
    fresh.id = m_next++;
    if (ref == 0) {
        m_forest.push_back(fresh);
        m_edited = true;
        return changed(fresh.id);
    }
    const Node* r = node(ref);
    // This also guarantees that old, found below, is never ref itself.
    if (!r || r->code == code)
        return {};
    if (const int old = firstWithCode(code)) {
        // Taking out an ancestor would take ref away with it.
        if (isAncestor(old, ref))
            return refused(IMessages::Kind::Error,
                           QStringLiteral("Подразделение ") + quoted(node(old)->text) +
                               QStringLiteral(" является родителем подразделения ") + quoted(r->text) +
                               QStringLiteral(". Невозможно добавить его на этот уровень!"));
        take(old);
    }
    // Located only now, since take may have shifted ref or the list it stands in.
    Place p = locate(ref);
    p.list->push_back(fresh);
    m_edited = true;
    return changed(fresh.id);
}

Outcome StructModel::addUnder(int parent, int code, const QString& text)
{
    const Node* par = node(parent);
    if (!par)
        return refused(IMessages::Kind::Error, QStringLiteral("Родительское подразделение не выбрано!"));
    if (par->code == code)
        return refused(IMessages::Kind::Error, QStringLiteral("Подразделение уже есть в дереве!"));
    if (const int old = firstWithCode(code)) {
        const Node* o = node(old);
        // Tested before the check for children: an ancestor always has children and would
        // otherwise get the less exact message.
        if (isAncestor(old, parent))
            return refused(IMessages::Kind::Error,
                           QStringLiteral("Подразделение ") + quoted(o->text) +
                               QStringLiteral(" является родителем подразделения ") + quoted(par->text) +
                               QStringLiteral(". Невозможно добавить его как подуровень!"));
        if (parentOf(old) == parent)
            return refused(IMessages::Kind::Error,
                           QStringLiteral("Подразделение ") + quoted(par->text) +
                               QStringLiteral(" уже является родителем подразделения ") + quoted(o->text) +
                               QStringLiteral("!"));
        if (!o->children.empty())
            return refused(
                IMessages::Kind::Warning,
                QStringLiteral("Подразделение ") + quoted(text) +
                    QStringLiteral(" имеет дочерние подразделения. При добавлении его подуровнем в ") +
                    quoted(par->text) +
                    QStringLiteral(" эти связи пропадут. Установите на него курсор и воспользуйтесь "
                                   "опцией ") +
                    quoted(QStringLiteral("Переподчинить подразделение со всеми вложенными")) +
                    QStringLiteral("."));
        // Here old is a leaf and not above parent, so no branch is lost and parent is still there
        // to be located. addBeside, in contrast, drops the old node with its branch.
        take(old);
    }
    Node fresh;
    fresh.code = code;
    fresh.text = text;
    fresh.id = m_next++;
    Place p = locate(parent);
    (*p.list)[p.index].children.push_back(fresh);
    m_edited = true;
    return changed(fresh.id);
}

Outcome StructModel::remove(int id)
{
    if (!node(id))
        return {};
    take(id);
    m_edited = true;
    return changed(0);
}

Outcome StructModel::move(int id, int newParent, const PlantOf& plantOf)
{
    const Node* n = node(id);
    if (!n)
        return refused(IMessages::Kind::Error, QStringLiteral("Подразделение не выбрано!"));
    const int target = firstWithCode(newParent);
    // The last test prevents a cycle: after take(id) a target inside the branch could no longer be
    // located.
    if (!target || target == id || isAncestor(id, target))
        return {};
    // Without plantOf both sides are 0 and the enterprises count as equal.
    const int plant = plantOf ? plantOf(n->code) : 0;
    const int targetPlant = plantOf ? plantOf(newParent) : 0;
    if (plant != targetPlant)
        return refused(IMessages::Kind::Warning, QStringLiteral("Подразделение ") + quoted(n->text) +
                                                     QStringLiteral(" принадлежит другому предприятию! "
                                                                    "Переподчинение не возможно."));
    // The branch keeps its ids, so the enterprises noted by markStored still apply to it. The
    // target is located after the removal because that may shift it.
    Node moved = take(id);
    Place p = locate(target);
    (*p.list)[p.index].children.push_back(std::move(moved));
    m_edited = true;
    return changed(id);
}

Outcome StructModel::up(int id)
{
    Place p = locate(id);
    if (!p.list)
        return refused(IMessages::Kind::Error, QStringLiteral("Подразделение не выбрано!"));
    if (p.index == 0)
        return {};
    // Whole nodes change places, so each takes its children along.
    std::swap((*p.list)[p.index], (*p.list)[p.index - 1]);
    m_edited = true;
    return changed(id);
}

Outcome StructModel::down(int id)
{
    Place p = locate(id);
    if (!p.list)
        return refused(IMessages::Kind::Error, QStringLiteral("Подразделение не выбрано!"));
    if (p.index + 1 >= p.list->size())
        return {};
    std::swap((*p.list)[p.index], (*p.list)[p.index + 1]);
    m_edited = true;
    return changed(id);
}

void StructModel::markStored(const QList<orgtree::StructRow>& stored)
{
    // If two stored rows share a place, the later one replaces the earlier.
    QHash<qint64, orgtree::StructRow> byPlace;
    for (const orgtree::StructRow& r : stored)
        byPlace.insert(placeOf(r.child, r.parentCode()), r);
    m_storedPlant.clear();
    m_read.clear();
    // Roots are looked up under parent 0, so a root row has to give 0 as its parentCode().
    matchStored(m_forest, 0, byPlace, m_storedPlant, m_read);
}

QList<orgtree::StructRow> StructModel::rows(const PlantOf& plantOf) const
{
    QList<orgtree::StructRow> out;
    out.reserve(orgtree::count(m_forest));
    rowsOf(m_forest, std::nullopt, plantOf, m_storedPlant, out);
    return out;
}

QHash<int, int> readPlants(db::Transaction& tr)
{
    QHash<int, int> plants;
    db::Query q(tr, QStringLiteral("select CODE, PLANT_ID from DEPARTMENT"));
    q.exec();
    while (q.next())
        plants.insert(q.value(0).toInt(), q.value(1).toInt());
    return plants;
}

PlantOf plantLookup(QHash<int, int> plants)
{
    // The map moves into the lambda, so the function does not depend on the caller's copy. An
    // unknown code gives 0.
    return [plants = std::move(plants)](int code) { return plants.value(code, 0); };
}

void save(db::Transaction& tr, const QList<orgtree::StructRow>& rows, const QList<orgtree::StructRow>& read)
{
    QSet<int> departments;
    {
        db::Query q(tr, QStringLiteral("select CODE from DEPARTMENT"));
        q.exec();
        while (q.next())
            departments.insert(q.value(0).toInt());
    }
    // The read rows go; the other rows of their enterprises are written
    // back as they were.
    QSet<qint64> replaced;
    // The enterprises to be cleared, null counted as 0 just as in the delete statement.
    QSet<int> plants;
    for (const orgtree::StructRow& r : read)
        if (departments.contains(r.child)) {
            replaced.insert(placeOf(r.child, r.parentCode()));
            plants.insert(r.plantId.value_or(0));
        }
    // Must be collected before the delete, which clears whole enterprises. If read holds only
    // child 5 under parent 3 of enterprise 2, all other rows of enterprise 2 land here and are
    // written back.
    QList<orgtree::StructRow> kept;
    for (const orgtree::StructRow& r : orgtree::readStructure(tr))
        if (plants.contains(r.plantId.value_or(0)) && !replaced.contains(placeOf(r.child, r.parentCode())))
            kept.append(r);
    // QDel
    db::Query del(tr, QStringLiteral("delete from STRUCTURE where coalesce(PLANT_ID, 0)=?"));
    for (int plant : std::as_const(plants))
        del.exec({plant});
    // QIns
    db::Query ins(
        tr, QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (?, ?, ?, ?)"));
    const auto insert = [&ins](const orgtree::StructRow& r) {
        ins.exec({r.child, r.parent ? QVariant(*r.parent) : QVariant(), r.pos,
                  r.plantId ? QVariant(*r.plantId) : QVariant()});
    };
    for (const orgtree::StructRow& r : kept)
        insert(r);
    // A code without a department is skipped here; its stored row was not put in replaced, so it
    // either stayed untouched or came back through kept.
    for (const orgtree::StructRow& r : rows)
        if (departments.contains(r.child))
            insert(r);
}

} // namespace structmodel
