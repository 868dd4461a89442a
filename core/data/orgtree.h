#pragma once
// The organisation tree built from STRUCTURE and DEPARTMENT rows, without
// windows: the nodes a department tree shows, the codes of a department's
// branch, and the copy between a node list and a tree widget.
//
// A node carries its department's code and its state (0 plain, 1 chosen);
// a tree widget item keeps them in CodeRole and StateRole. Roots are the
// rows whose PARENT_ID is 0 or null. Every level is taken; a row whose
// department is already on the path above it is not walked again.

#include "shared/db.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace orgtree
{

constexpr int CodeRole = 0x0100;      // Qt::UserRole: the department's code
constexpr int StateRole = 0x0100 + 1; // 0 plain, 1 chosen
constexpr int IdRole = 0x0100 + 2;    // the editor's node id

struct Department {
    int code = 0;
    QString name;
    QString fullName;
    std::optional<int> plantId;
};

// One STRUCTURE row; parent 0 stands for null too (a root).
struct StructRow {
    int child = 0;
    std::optional<int> parent;
    int pos = 0;
    std::optional<int> plantId;
    int parentCode() const { return parent.value_or(0); }
};

struct Node {
    int code = 0;
    QString text;
    int state = 0;
    bool expanded = false;
    int id = 0; // the editor's own numbering; 0 elsewhere
    std::vector<Node> children;
};
using Forest = std::vector<Node>;

// The enterprise a view is limited to; none for every enterprise.
struct Scope {
    std::optional<int> plant;
    static Scope all() { return {}; }
    static Scope of(int plantId) { return {plantId}; }
    // A superadmin sees every enterprise, another operator his own (0 when none).
    static Scope forOperator(bool superAdmin, int plantId) { return superAdmin ? all() : of(plantId); }
};

// What the builders read: OperFactors.FULLDEP, every department and every
// STRUCTURE row (in POS order).
struct OrgRows {
    bool fullDep = false;
    QHash<int, Department> departments;
    QList<int> codes; // department codes ascending
    QList<StructRow> structure;
};

// The tree of the whole structure (cdep 0) or of department cdep with its
// branch, as the department pickers show it. Texts are FULL_NAME when
// fullDep, else NAME; a row without its department shows an empty node.
// With no root in the view the departments of the view are listed flat in
// CODE order. The first nodes are marked expanded as the pickers open them.
Forest build(const OrgRows& rows, int cdep, const Scope& scope);

// cdep and the codes of its whole branch, depth first, joined by ",".
QString depChildren(const QList<StructRow>& structure, int cdep);

// The rows the builders need, read in three statements; a department
// carries only the text the trees show (fullName when fullDep, else name).
OrgRows read(db::Transaction& tr);
// STRUCTURE rows only.
QList<StructRow> readStructure(db::Transaction& tr);
// "1" in OperFactors.FULLDEP.
bool readFullDep(db::Transaction& tr);

// Node lists and tree widgets.
void fill(QTreeWidget* tree, const Forest& forest);
// The whole structure read and put into tree: what
// fill(tree, build(read(tr), 0, scope)) gives, the tree's shape and items
// made on another thread while the departments are read.
void readInto(db::Transaction& tr, QTreeWidget* tree, const Scope& scope);
Forest take(const QTreeWidget* tree);
// Copies every item (text, code, state) of from into to, which is cleared.
void copy(const QTreeWidget* from, QTreeWidget* to);
// The item's code and state.
int codeOf(const QTreeWidgetItem* item);
int stateOf(const QTreeWidgetItem* item);
void setState(QTreeWidgetItem* item, int state);
// Expands every item; collapses every item and opens the top item one level.
void expandAll(QTreeWidget* tree);
void collapseAll(QTreeWidget* tree);

// Counts the nodes of a forest.
int count(const Forest& forest);

} // namespace orgtree
