#pragma once
// Wintrop's window: one button that sets the key generators past the stored
// keys (generators.h) and tells how it went.

#include "core/base/toolstart.h"
#include "shared/connection.h"

#include <QDialog>
#include <QList>

class IErrorReporter;
class IMessages;
class QPushButton;

namespace db
{
class Database;
}

namespace wintrop
{

// The form of the database the window works on (LoginK), as the tool
// connects it at start-up.
QList<connection::Form> connectionForms();
// What the reset needs of that database: the tables of the first generator
// and the ACS's card table (the others may be missing in an older schema);
// it writes.
QList<toolstart::Needs> databaseNeeds();

class TForm1 : public QDialog
{
    Q_OBJECT
public:
    TForm1(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent = nullptr);

    QPushButton* Button1;

    // The whole reset; "Выполнено." or the generators not set. A failure
    // that stops it goes to the error reporter.
    void Button1Click();

private:
    db::Database& m_db;
    IMessages& m_messages;
    IErrorReporter& m_errors;
};

} // namespace wintrop
