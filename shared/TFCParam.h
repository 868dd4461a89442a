#pragma once
// Connection dialog: asks for the database path, user and password and
// writes them to the settings file. It does not test the connection.

#include "shared/settings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class IniFile;
class IMessages;

class TFCParam : public QDialog
{
    Q_OBJECT
public:
    TFCParam(IniFile& ini, IMessages& messages, QWidget* parent = nullptr);

    QString Sect = QStringLiteral("LoginK"); // the section written on OK
    QLineEdit* EBase;
    QLineEdit* EUser;
    QLineEdit* EPass;
    QLabel* LError;
    QPushButton* BBOK;
    QPushButton* BBClose;

    // Fills the fields from the section (password decoded); defaultDatabase
    // when the section has no `Database`.
    void loadFromIni(const QString& defaultDatabase = settings::defaultDatabase());

private:
    void BBOKClick();
    IniFile& m_ini;
    IMessages& m_messages;
};
