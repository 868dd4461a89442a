// Ostrand: the first-run tool. Creates the pass-office tables in the ACS
// database and sets up the user types.

#include "firstrun/TFMain.h"
#include "firstrun/TMData.h"
#include "shared/application.h"
#include "shared/dbstop.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(QStringLiteral("Ostrand"));
    firstrun::TMData data;
    QtMessages messages;
    firstrun::TFMain window(data, messages, QCoreApplication::applicationDirPath());
    messages.setParent(&window);
    if (!window.startUp() || terminationRequested())
        return 0;
    // A stop cancels the statement in flight (the conversion's long inserts)
    // and ends the tool within db::kEndAfterStop.
    const db::ProgramStopWatch stops({&data.pFIBDatabase1});
    return window.exec();
}
