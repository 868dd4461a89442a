/*
 * Flattens the tree built for the code and scope into code and name pairs.
 */
#include "reports/departmentbranch.h"

namespace
{

void preorder(const orgtree::Forest& forest, QList<std::pair<int, QString>>& out)
{
    for (const orgtree::Node& n : forest) {
        // Appending before the recursion puts each department ahead of its children.
        out.append({n.code, n.text});
        preorder(n.children, out);
    }
}

} // namespace

QList<std::pair<int, QString>> departmentBranch(db::Transaction& tr, int code, const orgtree::Scope& scope)
{
    QList<std::pair<int, QString>> out;
    preorder(orgtree::build(orgtree::read(tr), code, scope), out);
    return out;
}
