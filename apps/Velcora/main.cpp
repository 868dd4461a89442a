// Velcora: the pass-office workstation.

#include "cards/wiring.h"
#include "core/base/appexception.h"
#include "core/cardchange/serverlink.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/workstation.h"
#include "core/reader/cardreader.h"
#include "employees/wiring.h"
#include "photo/acquisition/qtvideosource.h"
#include "photo/acquisition/sanesource.h"
#include "photo/acquisition/windows.h"
#include "printing/libreoffice.h"
#include "reports/wiring.h"
#include "shared/application.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/wiring.h"
#include "visitors/TDMBuro.h"
#include "visitors/wiring.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Velcora"));

    QtMessages messages(nullptr, QStringLiteral("Арвелит"));
    ProcessLauncher launcher;
    SystemClock clock;
    TOperatorSession session;

    TMainDM mainDM(session, messages, launcher, clock);
    mainDM.terminateApplication = [] { QCoreApplication::exit(1); };
    TDMFirm firm(mainDM);
    TDMOper oper(mainDM);
    TAppException appException(messages, &mainDM);
    app.setExceptionHandler(&appException);

    const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    TcpServerLink serverLink(serverlink::readServerPort(IniFile(settings::filePath(exeDir))));
    SerialCardReader cardReader;

    TFMain mainWindow(mainDM, firm, oper, session, messages, launcher, clock, &appException);
    messages.setParent(&mainWindow);
    mainWindow.setServerLink(serverLink);
    mainWindow.setCardReader(cardReader);
    // Scanners and cameras are looked for when a photo window first asks.
    photo::SaneStillSource stills;
    photo::QtVideoSource video;
    photo::Acquisition acquisition(stills, video, messages, [&session] {
        return photo::Acquisition::Session{session.Ini, session.ExeDir, session.PhotoDevice,
                                           session.IsWinAdmin};
    });
    mainWindow.setAcquisitionWindows(acquisition.windows());
    printing::LibreOfficeOptions officeOptions;
    officeOptions.headless = false; // the operator sees the workbooks
    printing::LibreOfficeStarter office(officeOptions);
    // A report that leaves its workbooks with the operator brings the
    // workstation (and the window the operator works in) back to the front.
    office.setShownCallback([&mainWindow] {
        mainWindow.raise();
        QWidget* front = QApplication::activeModalWidget();
        if (!front)
            front = &mainWindow;
        front->raise();
        front->activateWindow();
    });
    wireWorkstation(mainWindow, office);
    wireCards(mainWindow, office);
    // The pass-bureau module only holds statements: made before the start-up
    // so that its openers can be wired with the others.
    TDMBuro buro(mainDM);
    wireEmployees(mainWindow, office);
    wireVisitors(mainWindow, office, buro);
    // The vehicle module, like the pass bureau's, touches the database only
    // when a window asks it, after the start-up.
    TDMAuto autoDM(mainDM);
    wireVehicles(mainWindow, office, buro, autoDM);
    wireReports(mainWindow, office);
    if (!mainWindow.FormCreate(exeDir) || terminationRequested())
        return 0;

    mainWindow.showMaximized();
    return app.exec();
}
