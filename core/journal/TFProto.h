#pragma once
// The journal viewer "Протокол действий операторов": the rows of HIST_USER
// with a filter, sorting by some columns, comment editing and the export to
// a spreadsheet.

#include "core/journal/histuser.h"
#include "printing/spreadsheet.h"

#include <QDialog>
#include <QHash>
#include <QIdentityProxyModel>

class IClock;
class IErrorReporter;
class IMessages;
class QMenu;
class QTableView;
class QToolButton;
class QueryModel;
class TFFltrProto;

namespace db
{
class Database;
}

// The grid's view of QWork: names for event codes, the date as
// "dd.mm.yyyy hh:nn", and the comment as the one editable column.
class ProtoModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    // A refused comment is told through `messages`, database errors go to
    // `errors`.
    ProtoModel(db::Database& database, IMessages& messages, IErrorReporter& errors,
               QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Forgets comments written since the list was read.
    void resetEdits();

    QString fieldOf(int column) const;
    int columnOf(const QString& field) const;

private:
    QueryModel* query() const;

    db::Database& m_db;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    QHash<int, QString> m_comments; // by row, written since the list was read
};

class TFProto : public QDialog
{
    Q_OBJECT
public:
    // Database errors go to `errors`, the program's one reporter.
    TFProto(db::Database& database, IMessages& messages, IErrorReporter& errors, const IClock& clock,
            printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);
    ~TFProto() override;

    QTableView* DBGridEh1;
    QToolButton* SBPrint;
    QToolButton* SBFiltr;
    QToolButton* SBNoFiltr;
    QToolButton* SBExit;
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;
    QToolButton* NavEdit;
    QToolButton* NavPost;
    QToolButton* NavCancel;
    QMenu* PopupMenu1;

    TFFltrProto* filterDialog() const { return m_fltr; }

    // Shows the filter dialog; on OK applies it.
    void SBFiltrClick();
    // Applies what the filter dialog holds now.
    void applyFilter();
    void SBNoFiltrClick();
    // A click on the title of the grid column of that field.
    void titleClick(const QString& field);
    void SBPrintClick();

    // "Выход", Escape and closing store a comment still open in its cell first.
    void reject() override;

    bool isOpen() const { return m_open; }
    QString title() const { return m_title; }
    // QWork's statement and its values.
    QString sql() const { return m_lines.join(u'\n'); }
    QStringList statementLines() const { return m_lines; }
    QVariantList params() const { return m_params; }
    QueryModel& work() const { return *m_work; }
    ProtoModel& grid() const { return *m_model; }

private:
    void reopen();
    // reopen() at the end of an operator action: a failure closes the list
    // and is reported.
    void reopenReporting();
    void updateCaption();
    void moveTo(int row);
    void editComment();
    void postComment();
    void cancelComment();

    db::Database& m_db;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    printing::ExcelTemplateReport m_excel;
    QueryModel* m_work;
    ProtoModel* m_model;
    TFFltrProto* m_fltr;
    QStringList m_lines;
    QVariantList m_params;
    QString m_title;
    bool m_open = false;
    class CommentDelegate;
    CommentDelegate* m_delegate;
};
