// The employee list's group commands: dialog, progress window, the run, the
// spreadsheet application released with the processed workbooks shown.

#include "employees/group/TFStOrg.h"
#include "employees/group/groupload.h"
#include "employees/wiring.h"

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "printing/spreadsheet.h"
#include "shared/TFProgress.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"

#include <QLineEdit>

namespace
{

// Runs one command over the folder with the progress window and the
// application, then re-reads the list. A lost connection ends the command:
// reported once through the program's reporter, which ends the program.
template <typename Run>
void runOverFolder(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner,
                   const std::function<void()>& reread, Run run)
{
    TFProgress progress(owner);
    printing::ExcelTemplateReport excel(starter);
    excel.setShownCallback([&window] {
        window.raise();
        window.activateWindow();
    });
    const groupload::Progress hooks = progress.progress();
    excel.ensureStarted();
    try {
        // When IXLS() is false the command gets a null spreadsheet pointer and still runs, so the
        // callable has to cope with having no application.
        run(excel.IXLS() ? &excel.Excel() : nullptr, hooks);
    } catch (const db::Error& e) {
        // Only db::Error is handled here; other exceptions pass on to the caller. The application
        // is released and the progress window closed before the report, because reporting ends the
        // program, and the return skips the re-read.
        excel.ReleaseExcel();
        progress.close();
        window.appException().report(e);
        return;
    }
    excel.ReleaseExcel();
    progress.close();
    // An empty reread is allowed; calling an empty std::function would throw.
    if (reread)
        reread();
}

} // namespace

// The folder and type are copied out of the accepted dialog, and the lambda captures them by
// reference, which holds because runOverFolder runs it before returning. A cancelled dialog
// returns early, with no progress window, no spreadsheet application and no re-read.
void openStOrg(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner,
               const std::function<void()>& reread)
{
    const QString exeDir = window.session().ExeDir;
    IniFile ini(settings::filePath(exeDir));
    TFStOrg dialog(window.mainDM().database(), ini, exeDir, window.messages(), owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString folder = dialog.DirL->text().trimmed();
    const int type = dialog.type();
    runOverFolder(
        window, starter, owner, reread, [&](printing::Spreadsheet* excel, const groupload::Progress& hooks) {
            groupload::load(window.mainDM().database(), excel, folder, type, window.messages(), hooks);
        });
}

void openPropOrg(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner,
                 const std::function<void()>& reread)
{
    const QString exeDir = window.session().ExeDir;
    IniFile ini(settings::filePath(exeDir));
    TFPropOrg dialog(ini, exeDir, window.messages(), owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString folder = dialog.DirL->text().trimmed();
    const QDate date = dialog.date();
    // Here the command also gets the window's ipnsend as a callback. It captures the window by
    // reference, so it must not be kept beyond the window's life.
    runOverFolder(window, starter, owner, reread,
                  [&](printing::Spreadsheet* excel, const groupload::Progress& hooks) {
                      groupload::extend(
                          window.mainDM().database(), excel, folder, date,
                          [&window](int cliN) { return window.ipnsend(cliN); }, window.messages(), hooks);
                  });
}
