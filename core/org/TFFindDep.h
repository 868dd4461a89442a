#pragma once
// The department pickers "Поиск подразделения в структуре предприятия":
// TFFindDep shows a copy of the main window's tree, TFFindDepAll builds its
// own tree of every enterprise. On OK the caller reads CdDep and NDep.

#include "core/data/orgtree.h"

#include <QDialog>

class IMessages;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMainDM;

class TFFindDep : public QDialog
{
    Q_OBJECT
public:
    // Copies every node of mainTree and opens the top node one level.
    TFFindDep(const QTreeWidget* mainTree, IMessages& messages, QWidget* parent = nullptr);

    int CdDep = 0;
    QString NDep;

    QTreeWidget* TreeDep;
    QToolButton* SBExpand;
    QToolButton* SBCollapse;
    QPushButton* BBCheck;
    QPushButton* BBStop;

    void SBExpandClick();
    void SBCollapseClick();
    // Chooses the selected node; with none selected tells so and stays open.
    void BBCheckClick();

protected:
    TFFindDep(IMessages& messages, QWidget* parent);
    void setNodes(const orgtree::Forest& forest);

private:
    void build();
    void selectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    IMessages& m_messages;
};

class TFFindDepAll : public TFFindDep
{
    Q_OBJECT
public:
    // The whole structure of every enterprise, read at creation.
    TFFindDepAll(TMainDM& dm, IMessages& messages, QWidget* parent = nullptr);
};
