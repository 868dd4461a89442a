#pragma once
// The structure editor's tree in memory, without windows: adding a
// department beside or under another, removing and moving branches, moving
// among siblings, and the STRUCTURE rows of the tree with their save.
//
// Nodes are known by the id the model gives them (Node::id, 1 and up);
// the same department code may stand at one place only after an add, as
// an add removes the code's first node elsewhere.

#include "core/data/orgtree.h"
#include "shared/messages.h"

#include <QHash>

#include <functional>

namespace structmodel
{

// The result of one editing operation.
struct Outcome {
    enum Result { Changed, Unchanged, Refused };
    Result result = Unchanged;
    IMessages::Kind kind = IMessages::Kind::Error; // of the message when refused
    QString message;
    int id = 0; // the node added or moved
    bool changed() const { return result == Changed; }
};

// The enterprise of a department (0 when it has none or does not exist).
using PlantOf = std::function<int(int code)>;

class StructModel
{
public:
    StructModel() = default;
    explicit StructModel(orgtree::Forest forest);

    const orgtree::Forest& forest() const { return m_forest; }
    orgtree::Forest& forest() { return m_forest; }
    // FEdit: changed since opening or the last save.
    bool edited() const { return m_edited; }
    void setEdited(bool e) { m_edited = e; }

    const orgtree::Node* node(int id) const;
    // The id of the node's parent; 0 for a root or an unknown node.
    int parentOf(int id) const;
    // The first node in tree order that carries code; 0 when none.
    int firstWithCode(int code) const;
    // The top node's id; 0 for an empty tree.
    int top() const { return m_forest.empty() ? 0 : m_forest.front().id; }
    // True when a lies above b.
    bool isAncestor(int a, int b) const;

    // Adds department code as the last sibling of node ref (the top node
    // when ref is 0; a root of an empty tree). The code's first node
    // elsewhere goes with its branch. Refused when that node is above ref.
    Outcome addBeside(int ref, int code, const QString& text);
    // Adds department code as the last child of node parent.
    Outcome addUnder(int parent, int code, const QString& text);
    // Removes the node with its branch.
    Outcome remove(int id);
    // Moves node id with its branch to the end of the children of the first
    // node of department newParent; refused when the two departments belong
    // to different enterprises; a move under the node's own branch changes
    // nothing.
    Outcome move(int id, int newParent, const PlantOf& plantOf);
    // Before the previous sibling; after the next sibling.
    Outcome up(int id);
    Outcome down(int id);

    // Notes the stored STRUCTURE rows the tree stands for: a node whose code
    // and parent match a stored row keeps that row's enterprise, and a save
    // replaces only such rows. Called again with the rows a save wrote.
    void markStored(const QList<orgtree::StructRow>& stored);
    // The stored rows matched by markStored.
    const QList<orgtree::StructRow>& readRows() const { return m_read; }

    // The STRUCTURE rows of the tree: depth first, POS 0..n-1 over the
    // whole tree, PARENT_ID null at roots, PLANT_ID of the stored row the
    // node was read from, else of the department.
    QList<orgtree::StructRow> rows(const PlantOf& plantOf) const;

private:
    struct Place {
        std::vector<orgtree::Node>* list = nullptr;
        size_t index = 0;
        orgtree::Node* parent = nullptr;
    };
    Place locate(int id);
    void number(orgtree::Node& n);
    orgtree::Node take(int id);

    orgtree::Forest m_forest;
    QHash<int, std::optional<int>> m_storedPlant; // by node id
    QList<orgtree::StructRow> m_read;
    int m_next = 1;
    bool m_edited = false;
};

// PLANT_ID of every department (null as 0).
QHash<int, int> readPlants(db::Transaction& tr);
// A PlantOf over such a map.
PlantOf plantLookup(QHash<int, int> plants);

// Replaces the STRUCTURE rows the tree was read from (read) by the tree's
// rows in the caller's transaction. A row that was not read stays as it
// is; neither a read row nor a tree row of a code without a DEPARTMENT row
// is touched.
void save(db::Transaction& tr, const QList<orgtree::StructRow>& rows, const QList<orgtree::StructRow>& read);

} // namespace structmodel
