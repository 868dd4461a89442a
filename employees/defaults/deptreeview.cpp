/*
 * Flattens the department tree into a depth-first list and searches it by the start of a node's
 * text. The searches build the list anew each time, so they follow changes in the tree, and keep
 * only FindS between calls. Since the texts are taken in the same order as the items, an index
 * from findNode leads straight back to its node.
 */
#include "employees/defaults/deptreeview.h"

#include "core/data/orgtree.h"
#include "employees/defaults/deptdefaults.h"

#include <QTreeWidget>

namespace deptree
{

namespace
{

void walk(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out)
{
    out << item;
    for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i), out);
}

QStringList texts(const QList<QTreeWidgetItem*>& items)
{
    QStringList t;
    for (const QTreeWidgetItem* i : items)
        t << i->text(0);
    return t;
}

} // namespace

QList<QTreeWidgetItem*> flat(const QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), out);
    return out;
}

QList<int> descendantCodes(const QTreeWidgetItem* item)
{
    QList<QTreeWidgetItem*> items;
    // Starting from the children leaves out the item's own code, so a copy to the descendants does
    // not include the source.
    for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i), items);
    QList<int> codes;
    for (const QTreeWidgetItem* i : items)
        codes << orgtree::codeOf(i);
    return codes;
}

QList<int> allCodes(const QTreeWidget* tree)
{
    QList<int> codes;
    for (const QTreeWidgetItem* i : flat(tree))
        codes << orgtree::codeOf(i);
    return codes;
}

QTreeWidgetItem* Search::first(const QTreeWidget* tree, const QString& text)
{
    // Stored in upper case because findNode changes only the node's text and compares it with
    // FindS as it stands.
    FindS = text.toUpper();
    const QList<QTreeWidgetItem*> items = flat(tree);
    const int i = deptdefaults::findNode(texts(items), FindS, 0);
    return i < 0 ? nullptr : items[i];
}

QTreeWidgetItem* Search::next(const QTreeWidget* tree, const QString& text)
{
    FindS = text.toUpper();
    return next(tree);
}

QTreeWidgetItem* Search::next(const QTreeWidget* tree)
{
    const QList<QTreeWidgetItem*> items = flat(tree);
    // With the current node at index 4 the search starts at 5; with no current node it starts at
    // 0. It does not wrap: from the last node the start equals the list size and the result is
    // null.
    const int from = tree->currentItem() ? int(items.indexOf(tree->currentItem())) + 1 : 0;
    const int i = deptdefaults::findNode(texts(items), FindS, from);
    return i < 0 ? nullptr : items[i];
}

QString searchEndText()
{
    return QStringLiteral("Поиск закончен!");
}

} // namespace deptree
