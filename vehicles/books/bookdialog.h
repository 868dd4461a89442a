#pragma once
// The window every reference book of the vehicle windows stands on: a grid
// of one book (vehicles/books/book.h) edited row by row with the record
// buttons, each post and delete committed at once, "Удалить запись?" and the
// book's reference refusals before a delete, "Выбрать" (the chosen CODE in
// chosen(), 0 when none) and "Выход". Database errors go to the reporter
// (the application-wide handler's messages).

#include "core/base/bookwindow.h"
#include "vehicles/books/book.h"

#include <QDialog>
#include <QList>

#include <functional>

class ChoiceDelegate;
class IErrorReporter;
class IMessages;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace db
{
class Database;
}

class BookDialog : public QDialog
{
    Q_OBJECT
public:
    BookDialog(db::Database& database, IMessages& messages, IErrorReporter& errors, vbook::Table table,
               QWidget* parent = nullptr);
    ~BookDialog() override;

    QTableWidget* Grid;
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;
    QToolButton* NavInsert;
    QToolButton* NavDelete;
    QToolButton* NavEdit;
    QToolButton* NavPost;
    QToolButton* NavCancel;
    QToolButton* NavRefresh = nullptr; // the books that have it (addRefresh)
    QPushButton* BBSelect;             // "Выбрать"
    QPushButton* BBExit;               // "Выход"

    // The CODE "Выбрать" chose; 0 when none.
    int chosen() const { return m_chosen; }

    const QList<vbook::Row>& rows() const { return m_rows; }
    int current() const;
    void setCurrent(int row);
    // The row of a CODE; -1 when not listed.
    int rowOf(int code) const;
    bool editing() const { return m_editRow >= 0; }
    int editRow() const { return m_editRow; }
    // The row under edit is new, not yet posted.
    bool inserting() const { return m_inserting; }
    // The grid column of a field; -1 when it is not shown.
    int gridColumn(const char* field) const;
    // The value of a field in a grid row as the post would take it.
    QVariant value(int row, const char* field) const;
    // Sets a field of a grid row as the operator would (opens the edit).
    void setValue(int row, const char* field, const QVariant& v);

    void insertRow();
    bool post();
    void cancel();
    void deleteRow();
    void reload(int keepCode = -1);
    void BBSelectClick();

    // Read-only picker: no editing, only the four moving buttons.
    void setReadOnly(bool readOnly);
    // The navigator's refresh: a row under edit is posted first (kept when
    // refused), then the rows are read again and the current one stays.
    virtual void refresh();
    // Rows the filter refuses are hidden; none shows every row.
    void setRowFilter(std::function<bool(const vbook::Row&)> keep);
    // Makes the first shown row at or after `from` that `match` accepts
    // current; false when none.
    bool locate(const std::function<bool(const vbook::Row&)>& match, int from = 0);

protected:
    // A refresh button after the record buttons.
    void addRefresh();
    // The choices of a key column (its names shown, its key kept).
    void setChoices(const char* field, const QList<std::pair<int, QString>>& choices);
    // The values offered for a text column, typed text still taken.
    void setPickList(const char* field, const QStringList& values);
    // A new row's values before it is shown.
    virtual void newRow(vbook::Row&) {}
    // Before a post: may correct the row; a non-empty text refuses it.
    virtual QString checkRow(vbook::Row& row);
    // After a post was committed.
    virtual void posted(const vbook::Row&) {}
    // After the rows were shown: colours and computed columns.
    virtual void decorate(int, const vbook::Row&) {}
    // "Выбрать" with no current row: a refusal, or empty to close with 0.
    virtual QString noRowText() const { return {}; }
    // Extra grid columns after the book's own.
    void addGridColumn(const QString& title);
    // The reload after the current one keeps this CODE current.
    void reloadLater(int code);

    void reject() override;
    void report(const std::exception& e);
    // Shows the record commands the window's mode allows; a book with
    // commands of its own switches them here too.
    virtual void updateCommands();

    db::Database& m_db;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    vbook::Table m_table;
    QHBoxLayout* m_tools;
    QVBoxLayout* m_layout;
    QHBoxLayout* m_buttons;
    bool m_filling = false;

private:
    void fillRow(int r, const vbook::Row& row);
    vbook::Row rowFromGrid(int r) const;
    void applyFilter();

    QList<vbook::Row> m_rows;
    QList<int> m_gridCol; // per table column; -1 hidden
    QList<ChoiceDelegate*> m_choices;
    int m_editRow = -1;
    bool m_inserting = false;
    bool m_readOnly = false;
    int m_chosen = 0;
    std::function<bool(const vbook::Row&)> m_filter;
};
