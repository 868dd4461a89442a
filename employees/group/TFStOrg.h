#pragma once
// The dialogs of the group load and extension for outside organisations:
// the folder of the file-forms and, for the load, the card type of the new
// people (TFStOrg); for the extension the date (TFPropOrg). Accepting writes
// the choices to the settings file section "Групповая загрузка".

#include "shared/datefield.h"

#include <QDate>
#include <QDialog>

#include <functional>

class IMessages;
class IniFile;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace db
{
class Database;
}

class TFStOrg : public QDialog
{
    Q_OBJECT
public:
    // The card types offered: CLITYPES rows with INDICATION "0".
    TFStOrg(db::Database& database, IniFile& ini, const QString& exeDir, IMessages& messages,
            QWidget* parent = nullptr);

    QLineEdit* DirL;
    QToolButton* SBDir;
    QComboBox* ComboTip;
    QPushButton* BBOk;
    QPushButton* BBCancel;

    // The folder chooser; tests replace it.
    std::function<QString(const QString& start)> chooseFolder;
    // "Обработать".
    void BBOkClick();
    int type() const;

private:
    IniFile& m_ini;
    IMessages& m_messages;
};

class TFPropOrg : public QDialog
{
    Q_OBJECT
public:
    TFPropOrg(IniFile& ini, const QString& exeDir, IMessages& messages, QWidget* parent = nullptr);

    QLineEdit* DirL;
    QToolButton* SBDir;
    DateField* DE;
    QPushButton* BBOk;
    QPushButton* BBCancel;

    std::function<QString(const QString& start)> chooseFolder;
    // "Выполнить": a date that does not read is told before anything else.
    void BBOkClick();
    // The date; null when left empty.
    QDate date() const;
    void setDate(const QDate& date);

private:
    IniFile& m_ini;
    IMessages& m_messages;
};

// "Укажите путь к файлам-формам!"
QString noFolderText();
