#pragma once
// "Работа со списком пользователей": the people who hold or may hold an
// employee pass, over the view ListUsers limited by the operator's rights
// and a filter; find, the card editor to add, edit or view, deletion, the
// spreadsheet list and the black list.

#include "core/cardchange/changesequence.h"
#include "employees/cardeditor/usercardrequest.h"
#include "employees/list/TFFiltr.h"
#include "employees/list/listusers.h"
#include "printing/spreadsheet.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>

#include <functional>

class CardReader;
class IClock;
class IErrorReporter;
class IMessages;
class IniFile;
class QAction;
class QMenu;
class QMenuBar;
class QTableView;
class QToolButton;
class QueryModel;
class TFFind;
struct TOperatorSession;

namespace db
{
class Database;
}

// The grid's columns over the rows of ListUsers: the computed ones (FIO,
// TN, DEP, NJob, Status, Plant) beside the view's own, black-listed people
// in red.
class ListUsersModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ListUsersModel(QueryModel& source, QHash<int, QString> plants, QObject* parent = nullptr);

    // The field each grid column shows, in order.
    static QStringList fields();
    static QString title(const QString& field);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // Every column of the view for row r, by name.
    listusers::Row row(int r) const;

private:
    QueryModel& m_source;
    QHash<int, QString> m_plants;
};

// What the list works with, passed in by the main window.
struct ListUsersContext {
    db::Database& database;
    TOperatorSession& session;
    IMessages& messages;
    IErrorReporter& errors;
    IClock& clock;
    printing::SpreadsheetStarter& starter;
    NoticeSender send;
    IniFile* ini = nullptr;       // settings: the card editor's presets, the search's field and reader
    CardReader* reader = nullptr; // the desktop card reader, for the search
    FiltrLookups lookups;         // the filter's look-ups
    QHash<int, QString> plants;   // enterprise names by PLANT_ID
    listusers::DepChildren depChildren;
};

class TFListUsers : public QDialog
{
    Q_OBJECT
public:
    explicit TFListUsers(ListUsersContext context, QWidget* parent = nullptr);
    ~TFListUsers() override;

    QMenuBar* MainMenu;
    QTableView* DBGrid1;
    QToolButton* SBAdd;
    QToolButton* SBEdit;
    QToolButton* SBView;
    QToolButton* SBRefresh;
    QToolButton* SBFiltr;
    QToolButton* SBNoFiltr;
    QToolButton* SBFind;
    QToolButton* SBExcel;
    QToolButton* SBStOrg;
    QToolButton* SBPropOrg;
    QToolButton* SBExit;
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;
    QAction* NAdd;
    QAction* NEdit;
    QAction* NView;
    QAction* NDel;
    QAction* NAddBlack;
    QAction* NDelBlack;
    QAction* NStOrg;
    QAction* NPropOrg;
    QAction* NFiltr;
    QAction* NNoFiltr;
    QAction* NFind;
    QAction* NNext;
    QAction* NRefresh;
    QAction* NExcel;
    QAction* NExit;
    QMenu* PopupMenu1;

    TFFiltr* filter() const { return m_filtr; }
    TFFind* find() const { return m_find; }
    QueryModel& work() const { return *m_work; }
    ListUsersModel& grid() const { return *m_model; }

    // The card editor; tests replace it. Returns the UID of a new person.
    std::function<int(const UserCardRequest&)> openCard;
    // Group load and extension of outside organisations' staff.
    std::function<void()> groupLoad;
    std::function<void()> groupExtend;
    // The black-list entry dialog for the person (0: nobody chosen).
    std::function<void(int userId)> openAddBlack;
    // Modal runs of the filter and the search; tests replace them.
    std::function<int(QDialog&)> execDialog;

    // The statement as built at creation, and as the list reads now.
    QStringList baseStatement() const { return m_base; }
    listusers::Statement statement() const { return m_statement; }
    bool isOpen() const { return m_open; }
    // NF: the field of the last search, 255 none.
    int NF = 0;

    void SBFiltrClick();
    void SBNoFiltrClick();
    void titleClick(const QString& field);
    void SBFindClick();
    void SBNextClick();
    void SBRefreshClick();
    // After a group load or extension: re-reads the list, empty or not,
    // and returns to the person shown.
    void reread();
    void SBAddClick();
    void SBEditClick();
    void SBViewClick();
    void NDelClick();
    void NAddBlackClick();
    void NDelBlackClick();
    void SBExcelClick();

    // Opens the list with the statement it holds now.
    void open();
    int currentRow() const;
    // The current person's USER_ID; 0 when there is no current row.
    int currentUserId() const;
    void moveTo(int row);
    // Moves to the person; false when the list does not hold him.
    bool moveToUser(int userId);

protected:
    void done(int result) override;

private:
    void reopen();
    void search(int from, bool first);
    void refreshTo(int userId);
    UserCardRequest cardRequest(UserCardMode mode) const;
    void applyRights();

    ListUsersContext m_ctx;
    printing::ExcelTemplateReport m_excel;
    QueryModel* m_work;
    ListUsersModel* m_model;
    TFFiltr* m_filtr;
    TFFind* m_find;
    QStringList m_base;
    listusers::Statement m_statement;
    bool m_open = false;
};

class TFMain;

// The main menu's "Работа со списком пользователей": the list created, its
// filter asked first (Cancel opens it unfiltered), shown modally.
void runListUsers(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner);
