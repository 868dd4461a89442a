#pragma once
// "Поиск": the search dialog of the department defaults windows. The caller
// fills Edit1 with the last search text and reads the result: FindFirst
// ("Найти", Enter), FindNext ("Найти далее - F3") or Rejected ("Закрыть").
// findInTree and findNextInTree are the two searches of such a window.

#include <QDialog>

#include <functional>

class IMessages;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace deptree
{
struct Search;
}

class TFFindD : public QDialog
{
    Q_OBJECT
public:
    enum Result { FindFirst = 10, FindNext = 11 };
    explicit TFFindD(QWidget* parent = nullptr);
    QLineEdit* Edit1;
    QPushButton* BBFind;
    QPushButton* BBNext;
    QPushButton* BBClose;
};

// "Найти": runs the dialog through exec with the last search text; the node
// to select, or null. A "Найти далее" there that finds nothing says so.
QTreeWidgetItem* findInTree(deptree::Search& search, const QTreeWidget* tree, QWidget* parent,
                            const std::function<int(TFFindD&)>& exec, IMessages& messages);
// "Найти далее" with the last search text; null (and said so) when nothing more.
QTreeWidgetItem* findNextInTree(deptree::Search& search, const QTreeWidget* tree, IMessages& messages);
