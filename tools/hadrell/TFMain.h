#pragma once
// Hadrell's window: the day the ACS database was moved to a new template and
// "Выполнить", which runs the history repair (repair.h) as one card change
// through the card office's runner, then lists the employees concerned.

#include "core/base/toolstart.h"
#include "core/data/session.h"
#include "shared/connection.h"

#include <QList>

#include <QDialog>
#include <QStringList>

#include <functional>

class IClock;
class IMessages;
class QAction;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace db
{
class Database;
}

namespace hadrell
{

// The forms of the databases the window works on, as the tool connects them
// at start-up: the new database (LoginK) first, then the old one (LoginOld).
QList<connection::Form> connectionForms();
// What the repair needs of them, in the same order: the new database's
// employees, cards and history, written; the old one's employees and cards,
// only read.
QList<toolstart::Needs> databaseNeeds();

class TFMain : public QDialog
{
    Q_OBJECT
public:
    // newDb: the current ACS database (LoginK); oldDb: the old one (LoginOld).
    TFMain(db::Database& newDb, db::Database& oldDb, IMessages& messages, const IClock& clock,
           QWidget* parent = nullptr);

    QDateEdit* DE;
    QPushButton* BSkript;
    QLabel* Label1;
    QProgressBar* PBar;

    // Shows the list of a run modally (a TFErrList); replaced by tests.
    std::function<void(const QStringList& lines)> showList;

    void BSkriptClick();

private:
    void showErrList(const QStringList& lines);
    // The run's command: off while a run goes on.
    void updateCommands();

    db::Database& m_newDb;
    db::Database& m_oldDb;
    IMessages& m_messages;
    const IClock& m_clock;
    TOperatorSession m_session; // the tools have no login
    QAction* m_run = nullptr;
    bool m_running = false;
};

} // namespace hadrell
