#pragma once
// The password change "Смена пароля" of the logged-in operator. The dialog
// closes after "Сохранить" whatever came of it.

#include <QDialog>

class IMessages;
class QLineEdit;
class QPushButton;
class TMainDM;
struct TOperatorSession;

class TFPassw : public QDialog
{
    Q_OBJECT
public:
    TFPassw(TMainDM& dm, const TOperatorSession& session, IMessages& messages, QWidget* parent = nullptr);

    QLineEdit* EPass;
    QLineEdit* EPass2;
    QPushButton* BBSave;
    QPushButton* BBClose;

    void BBSaveClick();

private:
    TMainDM& m_dm;
    const TOperatorSession& m_session;
    IMessages& m_messages;
};
