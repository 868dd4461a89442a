#pragma once
// Yselde's window "Перенос LOGTAB FB-FB": "Выполнить" copies the passage log
// from the old database into the new one (logmove.h), "Восстановить триггер"
// runs its end step alone.
//
// The copy runs on a thread of its own, which has both connections to itself
// meanwhile; it reports by queued calls, so the window keeps painting and
// L, PBar1 and RE follow it. Both buttons are off until it ends. Closing the
// window during a copy stops it (the window in hand rolled back, the end
// step run) and closes the window when it has ended; destroying the window
// (the program ending on a signal) waits for the same.

#include "core/base/toolstart.h"
#include "shared/connection.h"

#include <QDialog>
#include <QList>

#include <atomic>
#include <memory>

class IMessages;
class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QThread;
class QWidget;

namespace db
{
class Database;
}

namespace yselde
{

// The forms of the databases the window works on, as the tool connects them
// at start-up: the current database (LoginK) first, then the old one
// (LoginOld).
QList<connection::Form> connectionForms();
// What the move needs of them, in the same order: the passage log of both,
// the current one written, the old one only read.
QList<toolstart::Needs> databaseNeeds();

class TFMain : public QDialog
{
    Q_OBJECT
public:
    // target: the current ACS database (LoginK); source: the old one (LoginOld).
    TFMain(db::Database& target, db::Database& source, IMessages& messages, QWidget* parent = nullptr);
    ~TFMain() override;

    QPushButton* Button1;
    QPushButton* Button2;
    QTextEdit* RE;
    QWidget* Panel2;
    QLabel* L;
    QProgressBar* PBar1;

    // Clears RE and starts the copy.
    void Button1Click();
    // The end step alone.
    void Button2Click();
    // At start: when the trigger was left off by an unfinished move, says so
    // and offers to finish the copy, else (or when it is copied whole) the
    // end step.
    void checkTriggerAtStart();
    bool copying() const { return m_thread != nullptr; }
    // A run or an end step lost a connection: the program ends with 1.
    bool connectionLost() const { return m_lost.load(); }

public slots:
    void done(int result) override;

signals:
    // The copy has ended, its messages shown.
    void copyFinished();

private:
    void copyEnded(bool done);
    void updateCommands();

    db::Database& m_target;
    db::Database& m_source;
    IMessages& m_messages;
    QAction* m_copy = nullptr;
    QAction* m_restore = nullptr;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_lost{false};
    bool m_closeAfterCopy = false;
    int m_closeResult = 0;
};

} // namespace yselde
