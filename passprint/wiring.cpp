/*
 * Opens the pass printing window for one request and returns when its modal run ends, using the
 * session's settings file or, when the session has none, one opened just for this call.
 */
#include "passprint/wiring.h"

#include "core/base/appexception.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "passprint/TFPrintCard.h"
#include "passprint/printer.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/settings.h"

#include <memory>

namespace passprint
{

void openPrintCard(TFMain& main, const cards::PrintCardRequest& request, QWidget* parent, int helpContext,
                   const std::function<void(TFPrintCard&)>& exec)
{
    const TOperatorSession& s = main.session();
    // Declared before the window, as the printer is: locals are destroyed in reverse order, so
    // both outlive the window that is given references to them.
    std::unique_ptr<IniFile> own;
    IniFile* ini = s.Ini;
    if (!ini) {
        own = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
        ini = own.get();
    }
    QtPassPrinter printer;
    TFPrintCard window({main.mainDM().database(), main.messages(), *ini, printer, &main.appException()},
                       parent);
    help::setHelpContext(&window, helpContext);
    window.setRequest(request);
    window.QSchOpen();
    window.FormShow();
    if (exec)
        exec(window);
    else
        window.exec();
}

} // namespace passprint
