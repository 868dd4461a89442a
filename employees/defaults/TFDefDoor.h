#pragma once
// "Турникеты для подразделений по умолчанию": the default doors and level of
// each department over a copy of the organisation tree, saved both at once
// and pushed to the cards of the department's employees (core/cardchange/cardpush.h,
// employees/deptdefaults.h); the copy to the descendants; search by name.

#include "core/cardchange/changesequence.h"

#include <QDialog>

#include <functional>

class DoorCheckList;
class IClock;
class IMessages;
class QAction;
class QSpinBox;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFFindD;
class TMainDM;

namespace cardpush
{
struct Context;
}

namespace deptree
{
struct Search;
}

class TFDefDoor : public QDialog
{
    Q_OBJECT
public:
    TFDefDoor(TMainDM& dm, const QTreeWidget* mainTree, IMessages& messages, const IClock& clock,
              NoticeSender send, QWidget* parent = nullptr);
    ~TFDefDoor() override;

    QTreeWidget* TreeDep;
    DoorCheckList* Doors;
    QSpinBox* CELevel;
    QSplitter* Splitter;
    QToolButton* SBSave;
    QToolButton* SBExpand;
    QToolButton* SBCollapse;
    QToolButton* SBFind;
    QToolButton* SBExit;
    QAction* NSave;
    QAction* NRenewD;
    QAction* NRenewL;
    QAction* NChild;
    QAction* NFind;
    QAction* NNext;

    bool FDoor = false;
    bool FLvl = false;

    // The search dialog's modal run; tests replace it.
    std::function<int(TFFindD&)> execFind;

    // The selected department's code; 0 when none.
    int selectedCode() const;
    void select(QTreeWidgetItem* item);

    void SBSaveClick();
    void NRenewDClick();
    void NRenewLClick();
    void NChildClick();
    void SBFindClick();
    void NNextClick();
    // Asks before unsaved changes are dropped; true when they may be.
    bool dropChanges();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void showDepartment(QTreeWidgetItem* item);
    void markChanged(bool doors);
    void updateSave();
    // Asks the question about the shown department, then runs the push to
    // its cards under a progress; a failure is reported in the error's words.
    using PushWork = std::function<void(cardpush::Context& ctx, int code, const QString& node)>;
    void push(QString (*question)(const QString& node), const QString& caption,
              QString (*error)(const QString& message), const PushWork& work);
    void report(const std::exception& e, const std::function<QString(const QString&)>& format);

    TMainDM& m_dm;
    IMessages& m_messages;
    const IClock& m_clock;
    NoticeSender m_send;
    std::unique_ptr<deptree::Search> m_search;
    QTreeWidgetItem* m_shown = nullptr;
    int m_treeWidth = 0; // the remembered width, applied when shown
    bool m_filling = false;
};
