#pragma once
// "Добавление новой двери в маску турникетов": one door granted to the
// cardholders of a type, a department, an outside organisation or a
// hand-picked list (employees/adddoor.h does the work).

#include "core/cardchange/changesequence.h"
#include "core/cardchange/doormask.h"
#include "employees/group/TFListSotr.h"

#include <QDialog>

#include <functional>

class IClock;
class IMessages;
class QAction;
class QButtonGroup;
class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TDMFirm;
class TMainDM;
struct TOperatorSession;

namespace adddoor
{
struct Selection;
}

class TFAddDoor : public QDialog
{
    Q_OBJECT
public:
    TFAddDoor(TMainDM& dm, TDMFirm& firm, const QTreeWidget* tree, const TOperatorSession& session,
              IMessages& messages, const IClock& clock, NoticeSender send, QWidget* parent = nullptr);

    QComboBox* ComboD;
    QRadioButton* RBType;
    QRadioButton* RBDep;
    QRadioButton* RBOrg;
    QRadioButton* RBList;
    QComboBox* ComboT;
    QComboBox* ComboDep;
    QPushButton* SBFindDep;
    QComboBox* ComboOrg;
    QListWidget* LBName; // USER_ID in Qt::UserRole
    QPushButton* BBEditList;
    QPushButton* BBClearList;
    QProgressBar* PBar;
    QPushButton* BBRun;
    QPushButton* BBExit;

    // "Выполнить".
    void BBRunClick();
    // The choice as the controls stand.
    adddoor::Selection selection() const;
    // Replaces the chosen list (as accepting the list editor does).
    void setChosen(const QList<ChosenPerson>& people);

    // Modal runs; tests replace them.
    std::function<int()> findDepartment;           // 0: none chosen
    std::function<bool(TFListSotr&)> execListSotr; // true on "Сохранить"

private:
    void choose(QRadioButton* button, QComboBox* keep);
    void updateCommands();

    TMainDM& m_dm;
    TDMFirm& m_firm;
    const QTreeWidget* m_tree;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    const IClock& m_clock;
    NoticeSender m_send;
    QButtonGroup* m_choice;
    QList<Door> m_doors;
    QAction* m_run;
    QAction* m_exit;
    bool m_running = false; // the doors are being granted
};
