#pragma once
// The hand-picked list of people for a door grant: from the alphabetical
// list of everybody (find by name or personnel number) or from a
// department; nobody twice. "Сохранить" hands the list back.

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>

class IMessages;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class TDMFirm;
class TMainDM;
struct TOperatorSession;

// A chosen person: USER_ID and the shown name.
using ChosenPerson = QPair<int, QString>;

class TFListSotr : public QDialog
{
    Q_OBJECT
public:
    TFListSotr(TMainDM& dm, TDMFirm& firm, const QTreeWidget* tree, const TOperatorSession& session,
               IMessages& messages, QWidget* parent = nullptr);

    QRadioButton* RBAll;
    QRadioButton* RBDep;
    QTableWidget* GridAll; // everybody, by name
    QLineEdit* EFio;
    QLineEdit* ETab;
    QToolButton* SBAddAll;
    QComboBox* ComboDep;
    QPushButton* SBFindDep;
    QTableWidget* GridDep; // the department's people, multi-select
    QToolButton* SBAddDep;
    QListWidget* LBName; // the chosen list; USER_ID in Qt::UserRole
    QToolButton* SBDel;
    QPushButton* BBSave;
    QPushButton* BBCancel;

    void setChosen(const QList<ChosenPerson>& people);
    QList<ChosenPerson> chosen() const;

    // Moves the alphabetical list to the first person whose name (or
    // personnel number) begins with text, any case.
    void findByName(const QString& text);
    void findByTabN(const QString& text);
    // Reads the department's people into GridDep.
    void showDepartment(int code);
    void addCurrentFromAll();
    // The selected people of the department, or its current one.
    void addFromDepartment();
    void removeSelected();

    // The department picker; returns the code, 0 when none was chosen.
    std::function<int()> findDepartment;

private:
    void add(int userId, const QString& name);
    void findIn(int column, const QString& text);

    TMainDM& m_dm;
    TDMFirm& m_firm;
    IMessages& m_messages;
};
