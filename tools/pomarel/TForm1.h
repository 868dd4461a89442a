#pragma once
// Pomarel's window: the connection edits filled from [LoginK], a connection
// test, and the run of a script file with the list of statements that
// failed. The run itself is script.h's; the connection, once made, is kept
// for later runs while the edits name its database and user.

#include "shared/db.h"

#include <QDialog>

#include <functional>

class IErrorReporter;
class IMessages;
class IniFile;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFErrList;

namespace pomarel
{

class TForm1 : public QDialog
{
    Q_OBJECT
public:
    TForm1(db::Database& database, IniFile& ini, IMessages& messages, IErrorReporter& errors,
           QWidget* parent = nullptr);

    QLineEdit* EServ;
    QLineEdit* EBase;
    QLineEdit* EUser;
    QLineEdit* EPass;
    QPushButton* bbConnect;
    QLineEdit* FESkr;
    QToolButton* FESkrBrowse;
    QPushButton* BBSkript;
    QPushButton* BBClose;

    // Fills the connection edits from [LoginK] and FESkr from [Pomarel].
    void FormCreate();
    // Connects from the edits; a failure is not told here.
    bool ConnectDB();
    // "Подключение выполнено" or "Нет соединения с БД!".
    void bbConnectClick();
    // Runs the script of FESkr, connecting first when not connected to the
    // database and user of the edits. A run stopped by a termination request
    // writes its list to the error output and shows nothing.
    void BBSkriptClick();
    // Offers a file for FESkr.
    void FESkrBrowseClick();

    // Shows the list of failed statements. Modal unless replaced.
    std::function<void(TFErrList&)> showErrorList;
    // Asks for the script file (empty: cancelled). A file dialog unless replaced.
    std::function<QString(const QString& current)> chooseScriptFile;

    // Keeps FESkr in the settings file as the window closes.
    void done(int r) override;

private:
    db::ConnectParams typedParams() const;

    db::Database& m_db;
    IniFile& m_ini;
    IMessages& m_messages;
    IErrorReporter& m_errors;
};

} // namespace pomarel
