#pragma once
// The frame of the visitor lists (TFListGuest, TFPRequest, TFVisBlackL): a
// maximised window over one lazily read statement, its grid with a context
// menu and sortable titles, the moves and finds on its rows, and the export
// to a workbook. The window builds its bar and menus and decides what a row
// means; the frame reports what fails through the window's reporters.

#include "printing/spreadsheet.h"
#include "visitors/blacklist/blacklist.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QKeySequence>

#include <functional>
#include <span>

class IClock;
class IErrorReporter;
class IMessages;
class IniFile;
class QAction;
class QMenu;
class QTableView;
class QToolButton;
class QueryModel;
struct TOperatorSession;

namespace db
{
class Database;
}

// A list's grid over the statement's rows: one column a field, shown as it
// is read unless the list's model says otherwise.
class QueryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Names = std::span<const char* const>;
    QueryListModel(QueryModel* source, Names fields, Names titles, QObject* parent = nullptr);
    // The field of a column of the table; empty outside it.
    static QString fieldAt(Names fields, int column);
    QueryModel* source() const { return m_source; }
    QVariant value(int row, const char* field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

protected:
    QueryModel* m_source;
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
    // An action of the window; a key works anywhere in it.
    QAction* action(const QString& text, const QKeySequence& key = {});
    // A bar button of the action, with its own text when one is given.
    QToolButton* barButton(QAction* action, const QString& text = {});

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
