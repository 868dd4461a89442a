#pragma once
// Hadrell's window: the day the ACS database was moved to a new template and
// "Выполнить", which runs the history repair (repair.h) as one card change
// through the card office's runner, then lists the employees concerned.

#include "core/session.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class IClock;
class IMessages;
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

    db::Database& m_newDb;
    db::Database& m_oldDb;
    IMessages& m_messages;
    const IClock& m_clock;
    TOperatorSession m_session; // the tools have no login
};

} // namespace hadrell
