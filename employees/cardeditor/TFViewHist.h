#pragma once
// The window "История карт сотрудника": the person's card-issue periods and
// operator-action journal on two pages. The built-in administrator edits
// periods in the grid (Insert adds a row, Ctrl+Del deletes one); everybody
// else reads. Each posted change is committed at once; leaving an edited
// row posts it, closing asks; a change the database refuses shows its text
// and the row returns as stored.

#include "employees/cardeditor/cardhist.h"

#include <QDialog>

class IMessages;
class QAction;
class QTabWidget;
class QTableWidget;
class QToolButton;
struct TOperatorSession;

namespace db
{
class Database;
}

class TFViewHist : public QDialog
{
    Q_OBJECT
public:
    TFViewHist(db::Database& database, const TOperatorSession& session, IMessages& messages,
               QWidget* parent = nullptr);

    int UID = 0;

    // Reads both lists for UID and moves each to its last row.
    void openLists();

    QTabWidget* PageControl1;
    QTableWidget* GridHist;
    QTableWidget* GridWork;
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;
    QToolButton* NavPost;
    QToolButton* NavCancel;
    QToolButton* NavWorkFirst;
    QToolButton* NavWorkPrior;
    QToolButton* NavWorkNext;
    QToolButton* NavWorkLast;
    QToolButton* SBExit;

    // The grid's own actions, as the keys give them.
    void insertRow();
    void deleteRow();
    void postRow();
    void cancelRow();

    const QList<cardhist::Period>& periods() const { return m_rows; }

    // "Выход", Escape and closing with an edited row ask to post it first;
    // false when the window stays.
    bool leaveEdit();
    void reject() override;

private:
    // The commands' enabled state from the operator's rights.
    void updateCommands();
    // Posts row; false when refused (its message shown).
    bool postRowAt(int row);
    void fillHist();
    void fillRow(int row, const cardhist::Period& p);
    cardhist::Period rowOf(int row) const;
    void move(QTableWidget* grid, int to);

    db::Database& m_db;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    QList<cardhist::Period> m_rows;
    bool m_filling = false;
    int m_editRow = -1; // the row typed into and not posted
    QAction* m_post;
    QAction* m_cancel;
    QAction* m_insert; // Insert in the grid
    QAction* m_delete; // Ctrl+Del in the grid
};

// BBHistClick: nothing for uid 0; otherwise the viewer for the person,
// shown modally (run replaces the modal run in tests).
void showCardHistory(
    QWidget* owner, db::Database& database, const TOperatorSession& session, IMessages& messages, int uid,
    const std::function<void(TFViewHist&)>& run = [](TFViewHist& w) { w.exec(); });
