#pragma once
// The first-run tool's window: connects to the ACS database, creates the
// pass-office tables and sets up the user types.

#include "shared/atscript.h"

#include <QDialog>

#include <functional>
#include <memory>

class IMessages;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TFCParam;
class TFErrList;
namespace db
{
class Error;
}

namespace firstrun
{

class TFHelp;
class TMData;

class TFMain : public QDialog
{
    Q_OBJECT
public:
    TFMain(TMData& data, IMessages& messages, const QString& exeDir, QWidget* parent = nullptr);
    ~TFMain() override;

    QString NameIniFile;
    int TFire = 4;
    QString NGuest;
    // The ACS keeps a card's doors as USRDOORACCESS rows.
    bool PerDoorRows = false;

    QLabel* Label2;
    QComboBox* ComboTip;
    QCheckBox* ChFire;
    QPushButton* BSkript;
    QPushButton* BBTp;
    QPushButton* Button1;
    QLabel* Label1;
    QProgressBar* PBar;
    TFHelp* FHelp;

    // Reads the settings, connects (asking for the connection when it
    // fails), reads the user types and the door model. False: the program ends.
    bool startUp();

    void BSkriptClick();
    void BBTpClick();
    void Button1Click();
    // Drops and re-creates the pass-office tables and reports the result.
    void Skript();

    // The chosen type of dismissed employees (CLI_KIND), or -1.
    int dismissedType() const;
    // Set when the window ended the program.
    bool programEnded() const { return m_ended; }

    // Shows the connection dialog; true on OK. Modal unless replaced.
    std::function<bool(TFCParam&)> runConnectionDialog;
    // Shows the list of failed statements. Modal unless replaced.
    std::function<void(TFErrList&)> showErrorList;
    // Opens the user-types editor. Modal unless replaced.
    std::function<void(QDialog&)> runUserTypes;

    static QString titleText();

private:
    bool connectFromIni();
    void endProgram();
    // A database error of one operator action: a lost connection tells so
    // and ends the program; any other error shows its text.
    void reportError(const db::Error& e);

    TMData& m_data;
    IMessages& m_messages;
    QString m_exeDir;
    bool m_ended = false;
};

} // namespace firstrun
