#pragma once
// The login dialog "Подключение к базе данных": the operator chooses his
// nickname, types his password and connects. OK: the login context holds
// the operator and afterLogin (the rights, the spreadsheet program) has run;
// Cancel: nothing changed. Three wrong passwords close it with Cancel.

#include "core/operators/login.h"

#include <QDialog>

#include <functional>

class IMessages;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
struct TOperatorSession;

namespace db
{
class Database;
}

class TFInitCli : public QDialog
{
    Q_OBJECT
public:
    TFInitCli(db::Database& database, TOperatorSession& session, IMessages& messages,
              QWidget* parent = nullptr);

    QComboBox* ComboSt; // nicknames of QOperator; item data OPER_ID
    QLineEdit* EPass;
    QPushButton* BBConnect;
    QPushButton* BBCancel;

    // Runs after a successful login, before the dialog closes with OK.
    std::function<void()> afterLogin;

    // Preselects the operator of [Login] Operator, or the first one when
    // none was remembered.
    void FormShow();
    void BBConnectClick();
    int failures() const { return m_failures; }
    const QList<login::OperatorRow>& operators() const { return m_rows; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<login::OperatorRow> chosen() const;

    db::Database& m_db;
    TOperatorSession& m_session;
    IMessages& m_messages;
    QAction* m_connect; // "Подключиться", also run by Enter outside the chooser
    QList<login::OperatorRow> m_rows;
    int m_failures = 0;
};
