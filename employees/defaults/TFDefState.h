#pragma once
// "Настройки для штатного расписания": the staffing positions of each
// department over a copy of the organisation tree, with their level and
// doors; the positions the employees hold added, the fill from the
// department's defaults, the mask by profession, and the push to the cards
// of the department's employees (employees/staffing.h).

#include "core/cardchange/changesequence.h"
#include "employees/defaults/staffing.h"

#include <QDialog>

#include <functional>
#include <memory>

class ChoiceDelegate;
class DoorCheckList;
class IClock;
class IMessages;
class QAction;
class QLabel;
class QSplitter;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFFindD;
class TFProfMask;
class TMainDM;

namespace deptree
{
struct Search;
}

class TFDefState : public QDialog
{
    Q_OBJECT
public:
    TFDefState(TMainDM& dm, const QTreeWidget* mainTree, IMessages& messages, const IClock& clock,
               NoticeSender send, QWidget* parent = nullptr);
    ~TFDefState() override;

    enum Column { ColProf, ColLevel };

    QTreeWidget* TreeDep;
    QTableWidget* Grid;
    DoorCheckList* Doors;
    QLabel* Panel5;
    QSplitter* Splitter;
    QToolButton* SBState;
    QToolButton* SBFillDef;
    QToolButton* SBExpand;
    QToolButton* SBCollapse;
    QToolButton* SBFind;
    QToolButton* SBExit;
    QToolButton* NavInsert;
    QToolButton* NavDelete;
    QToolButton* NavPost;
    QToolButton* NavCancel;
    QAction* NState;
    QAction* NDel;
    QAction* NSave;
    QAction* NRenew;
    QAction* NAll;
    QAction* N7;
    QAction* NProf;
    QAction* NFind;
    QAction* NNext;

    bool InsMod = false;

    // Modal runs; tests replace them.
    std::function<int(TFFindD&)> execFind;
    std::function<int(TFProfMask&)> execProfMask;

    int selectedCode() const;
    void select(QTreeWidgetItem* item);
    const QList<staffing::Position>& positions() const { return m_positions; }
    int current() const;
    void setCurrent(int row);
    bool editing() const { return m_editRow >= 0; }

    void insertRow();
    // Sets the profession and level of the row in editing.
    void setRow(int row, int profession, std::optional<int> level);
    bool post();
    void cancel();
    void deleteRow();
    void SBStateClick();
    void SBFillDefClick();
    void NAllClick();
    void NRenewClick();
    void NProfClick();
    void SBFindClick();
    void NNextClick();

protected:
    void reject() override;

private:
    void showDepartment(QTreeWidgetItem* item);
    void reload(int code = 0);
    void showPosition();
    void fillRow(int r, const staffing::Position& p);
    void report(const std::exception& e, const QString& prefix = {});
    bool dropEdit();

    TMainDM& m_dm;
    IMessages& m_messages;
    const IClock& m_clock;
    NoticeSender m_send;
    std::unique_ptr<deptree::Search> m_search;
    ChoiceDelegate* m_profDelegate;
    QList<staffing::Position> m_positions;
    QTreeWidgetItem* m_shown = nullptr;
    int m_editRow = -1;
    bool m_filling = false;
};
