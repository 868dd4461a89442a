#pragma once
// The first-run tool's window: connects to the ACS database, creates the
// pass-office tables and sets up the user types. The work itself is
// TFirstRun's; the window fills its hooks.

#include "firstrun/convert.h"
#include "firstrun/sequence.h"
#include "shared/clock.h"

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

    QLabel* Label2;
    QComboBox* ComboTip;
    QCheckBox* ChFire;
    QPushButton* BSkript;
    QPushButton* BBTp;
    QPushButton* BDiagnoz;
    QPushButton* BBCard;
    QPushButton* BBFoto;
    QPushButton* Button1;
    QLabel* Label1;
    QProgressBar* PBar;
    TFHelp* FHelp;

    // The start-up of TFirstRun with the user-type choice filled. False:
    // the program ends.
    bool startUp();

    void BSkriptClick();
    void BBTpClick();
    // "Диагностика БД": the report goes to the error list.
    void BDiagnozClick();
    // "Перенос карточек сотрудников".
    void BBCardClick();
    // "Перенос фотографий".
    void BBFotoClick();
    // Runs one statement in its own transaction; failures are ignored.
    void ExecQ1(const QString& sql);
    void Button1Click();
    // Drops and re-creates the pass-office tables and reports the result.
    void Skript();

    // The chosen type of dismissed employees (CLI_KIND), or -1.
    int dismissedType() const;
    // Set when the window ended the program.
    bool programEnded() const { return m_run.programEnded(); }
    // The tool's work behind the window.
    TFirstRun& run() { return m_run; }

    // Shows the connection dialog; true on OK. Modal unless replaced.
    std::function<bool(TFCParam&)> runConnectionDialog;
    // Shows the list of failed statements. Modal unless replaced.
    std::function<void(TFErrList&)> showErrorList;
    // Opens the user-types editor. Modal unless replaced.
    std::function<void(QDialog&)> runUserTypes;

    // The clock of the card history; the system's unless replaced.
    const IClock* clock;

    static QString titleText();

private:
    // The bar full after a run that finished, at rest after one that did not.
    void settle(bool finished);

    TMData& m_data;
    IMessages& m_messages;
    QString m_exeDir;
    TFirstRun m_run;
    SystemClock m_systemClock;
    Progress m_progress;
};

} // namespace firstrun
