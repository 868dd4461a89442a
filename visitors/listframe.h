#pragma once
// The frame of the visitor lists (TFListGuest, TFPRequest, TFVisBlackL): a
// maximised window over one lazily read statement, its grid with a context
// menu and sortable titles, the moves and finds on its rows, and the export
// to a workbook. The window builds its bar and menus and decides what a row
// means; the frame reports what fails through the window's reporters.
// VisitorListFrame adds what the two visitor registers share.

#include "photo/acquisition.h"
#include "printing/spreadsheet.h"
#include "shared/querymodel.h"
#include "visitors/blacklist/blacklist.h"

#include <QDialog>
#include <QKeySequence>

#include <functional>
#include <optional>
#include <span>

class IClock;
class IErrorReporter;
class IMessages;
class IniFile;
class QAction;
class QMenu;
class QMenuBar;
class QTableView;
class QToolButton;
class QTreeWidget;
class TDMFirm;
class TDMOper;
struct TOperatorSession;

namespace db
{
class Database;
}

// A list's grid over the statement's rows: one column a field, shown as it
// is read unless the list's model says otherwise.
class QueryListModel : public QueryGridModel
{
    Q_OBJECT
public:
    using Names = std::span<const char* const>;
    QueryListModel(QueryModel* source, Names fields, Names titles, QObject* parent = nullptr);
    // The field of a column of the table; empty outside it.
    static QString fieldAt(Names fields, int column);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    Names m_fields;
    Names m_titles;
};

class ListFrame : public QDialog
{
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    int currentRow() const;
    // A click on the title of a column.
    virtual void titleClick(int column) = 0;

protected:
    ListFrame(db::Database& database, IMessages& messages, IErrorReporter& errors,
              printing::SpreadsheetStarter& starter, const QString& title, int helpContext, QWidget* parent);
    // The grid over model, made from the statement the frame reads; the
    // column stretch takes what is left.
    QTableView* makeGrid(QueryListModel* model, int stretch);
    // The grid's context menu.
    void popupOn(QMenu* menu);
    // A command of the window; a key works anywhere in it.
    QAction* command(const QString& text, const QKeySequence& key, const std::function<void()>& run);
    // A bar button named `name` that stands for the action, with a shorter
    // text of its own when one is given.
    QToolButton* barButton(const QString& name, QAction* action, const QString& text = {});

    // The statement read anew: false (reported, the list closed) when it
    // could not be.
    bool setList(const QString& sql, const QVariantList& params = {});
    // The first row from `from` whose column passes test; -1 when none.
    int rowWhere(const QString& column, const std::function<bool(const QVariant& value)>& test, int from = 0);
    // The row whose N is n; -1 when none.
    int rowOfKey(int n);
    void moveTo(int row);
    // TFAddVisBlack prefilled with a row's visitor: true on OK.
    bool enterInBlackList(const blacklist::Entry& entry, const TOperatorSession& session, const IClock& clock,
                          IniFile* ini);
    // Runs fill on the started spreadsheet and shows it; the spreadsheet's
    // and the database's failures reported.
    void toExcel(const std::function<void(printing::Spreadsheet& excel)>& fill);

    // The spreadsheet released and the list's reading ended.
    void done(int result) override;
    // The list's reading could not end (the list only read: nothing lost).
    virtual void closeFailed() {}
    virtual void updateActions() = 0;

    db::Database& m_database;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    printing::ExcelTemplateReport m_excel;
    QueryModel* m_work;
    QTableView* m_grid = nullptr;
    bool m_open = false;
};

// The frame of the two visitor registers (TFListGuest, TFPRequest): their
// services, the filter pair (F9, F10), the export to a workbook (right J)
// and the entry of a row's visitor into the black list (right X) with
// their menu items, pop-up item and bar button, the sort by a column title
// and the window's layout. The register adds its commands and its boxes.
class VisitorListFrame : public ListFrame
{
    Q_OBJECT
public:
    struct Services {
        db::Database& database;
        TDMFirm& firm;
        TDMOper& oper;
        const TOperatorSession& session;
        const IClock& clock;
        IMessages& messages;
        IErrorReporter& errors;
        printing::SpreadsheetStarter& starter;
        IniFile* ini;
        const QTreeWidget* tree;
        photo::AcquisitionWindows devices = {};
    };

    // TFAddVisBlack prefilled: true on OK.
    std::function<bool(const blacklist::Entry& entry)> addToBlackList;

    QTableView* DBGrid1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction* NFiltr;
    QAction* NNoFiltr;
    QAction* NExcel;
    QAction* NBlack;
    QToolButton* SBExcel = nullptr;

    virtual void NEditClick() = 0;
    virtual void NFiltrClick() = 0;
    virtual void NNoFiltrClick() = 0;
    virtual void NBlackClick() = 0;
    void NExcelClick();
    void titleClick(int column) override;

protected:
    // order: the statement's order until a title is clicked.
    VisitorListFrame(const Services& services, const QString& title, int helpContext, QString order,
                     QWidget* parent);
    // The grid over model (makeGrid); a double click runs edit, its pop-up
    // enters the row's visitor into the black list.
    void listGrid(QueryListModel* model, int stretch, QAction* edit);
    // The menu bar: the register's menu (its commands, a separator, `more`,
    // the export and the black-list entry), then "Фильтр".
    QMenuBar* listMenu(const QString& title, const QList<QAction*>& commands,
                       const QList<QAction*>& more = {});
    // A command on the bar, under its own text when one is given.
    struct BarCommand {
        QString name;
        QAction* action;
        QString text = {};
    };
    // The window laid out: the menu bar; the bar of the commands, the
    // export's button (right J) and, after a gap, the register's boxes; the
    // grid.
    void layOut(const QList<BarCommand>& commands, const QList<QWidget*>& boxes);
    // The export and the black-list entry follow the list; true when a row
    // is current.
    bool updateListActions();
    // The current row when its visitor may go to the black list (right X);
    // -1 otherwise.
    int blackListRow() const;
    // The current row once the operator agreed to remove its record (the
    // question made from its FIO); -1 otherwise.
    int rowToRemove(const std::function<QString(const QString& fio)>& question);
    // A dialog's run; what it throws is reported and counts as a cancel.
    template <class T> std::optional<T> asked(const std::function<std::optional<T>()>& run)
    {
        std::optional<T> answer;
        reporting([&] { answer = run(); });
        return answer;
    }
    // Runs work; what it throws is reported.
    void reporting(const std::function<void()>& work);

    // The register's order of a column's field; empty where it does not sort.
    virtual QString orderOf(int column) const = 0;
    // The list read again on the row of key n (none: the register's own row).
    virtual void reopenAt(int n) = 0;
    // The list as the statement reads it, in a new workbook.
    virtual void exportTo(printing::Spreadsheet& excel) = 0;

    Services m_s;
    QString m_order;
};
