/*
 * Fills the services bundle by position from the main window's accessors, so the order must follow
 * the declaration of Services.
 */
#include "core/mainwindow/reportservices.h"

#include "core/base/appexception.h"
#include "core/mainwindow/TFMain.h"

ReportWindow::Services reportServices(TFMain& window, printing::SpreadsheetStarter& starter)
{
    return {window.mainDM(),       window.session(), window.messages(),
            window.appException(), window.clock(),   starter};
}
