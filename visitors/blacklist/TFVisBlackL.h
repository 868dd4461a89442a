#pragma once
// "Черный список": every row of the black list, visitors' and employees',
// with find by surname, sort by column title, entry of a visitor or an
// employee, edit, removal, refresh and the export to a workbook. The entry
// and edit dialogs are members a test replaces.

#include "visitors/blacklist/blacklist.h"
#include "visitors/listframe.h"

#include <functional>
#include <optional>

class IClock;
class IniFile;
class QAction;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;
struct TOperatorSession;

// The list's grid: the rows of the list's statement in eight columns, the
// names joined (FIO) and the employee mark (ST) calculated.
class BlackListModel : public QueryListModel
{
    Q_OBJECT
public:
    explicit BlackListModel(QueryModel* source, QObject* parent = nullptr);
    // FIO, PASSPORT, N_ORG, JOB, ST, COMMENT, DT, NICKNAME.
    static QString fieldOf(int column);
    blacklist::ListRow listRow(int row) const;
    blacklist::Entry entryOf(int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString text(int row, const char* field) const;
};

class TFVisBlackL : public ListFrame
{
    Q_OBJECT
public:
    TFVisBlackL(db::Database& database, const TOperatorSession& session, IMessages& messages,
                IErrorReporter& errors, const IClock& clock, printing::SpreadsheetStarter& starter,
                IniFile* ini, QWidget* parent = nullptr);
    ~TFVisBlackL() override;

    // The dialogs. chooseKind: TFChTipBL, true on OK with visitor = TP.
    std::function<bool(bool& visitor)> chooseKind;
    // TFAddVisBlack for a new visitor: FN on OK.
    std::function<std::optional<QString>()> addVisitor;
    // TFAddBlack: the USER_ID entered on OK; unset, there is no employee entry.
    std::function<std::optional<int>()> addEmployee;
    // TFAddVisBlack over row N (names locked for an employee's row): true on OK.
    std::function<bool(int n, const blacklist::Entry& entry, bool employee)> editRow;

    QToolButton* SBAdd;
    QToolButton* SBEdit;
    QToolButton* SBDel;
    QToolButton* SBRefr;
    QToolButton* SBPrint;
    QToolButton* SBExit;
    QLineEdit* EFind;
    QTableView* DBGridEh1;
    QMenu* PopupMenu1;
    QAction* NAddVis;
    QAction* NAddEmp;
    QAction* NEdit;
    QAction* NDel;
    QAction* NRefr;
    QAction* NPrint;

    // Opens the list (reporting a failure); false when it could not.
    bool openList();
    BlackListModel& grid() const { return *m_model; }
    QString statement() const;

    void SBAddClick();
    void addVisitorClick();
    void addEmployeeClick();
    void SBEditClick();
    void SBDelClick();
    void SBRefrClick();
    void SBPrintClick();
    void EFindChange(const QString& text);
    void titleClick(int column) override;

private:
    // Reopens the list on the first row that passes test (else the first).
    void reopenAt(const std::function<bool(const QVariantList& values)>& test);
    // The same at the row of key n.
    void reopenAtRow(int n);
    void updateActions() override;

    const TOperatorSession& m_session;
    const IClock& m_clock;
    IniFile* m_ini;
    QStringList m_lines;
    BlackListModel* m_model;
};
