#pragma once
// The department tree of the defaults windows: its nodes in flat order
// (depth first, collapsed ones too), a node's descendants, and the search
// by the start of a name.

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace deptree
{

QList<QTreeWidgetItem*> flat(const QTreeWidget* tree);
// The codes of every node under item, at any depth, in tree order.
QList<int> descendantCodes(const QTreeWidgetItem* item);
// The codes of every node of the tree in order.
QList<int> allCodes(const QTreeWidget* tree);

// The search state of a tree window (FindS) and its two searches.
struct Search {
    QString FindS;
    // "Найти": from the first node; the match or null.
    QTreeWidgetItem* first(const QTreeWidget* tree, const QString& text);
    // "Найти далее": from the node after the selected one; the match or null.
    QTreeWidgetItem* next(const QTreeWidget* tree, const QString& text);
    QTreeWidgetItem* next(const QTreeWidget* tree);
};

QString searchEndText();

} // namespace deptree
