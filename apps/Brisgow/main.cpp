// Brisgow and Quellin: the updater, one code for both; UPDATER_BUILD names
// the build description (updater/build.h) the program is built with.

#include "shared/application.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "updater/TFNewVersion.h"
#include "updater/build.h"
#include "updater/program.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    const updater::Build build = updater::UPDATER_BUILD();
    setUpApplication(build.program);
    // Downloads go through the system's proxy settings.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QtMessages messages;
    return updater::runProgram(build, messages, QCoreApplication::applicationDirPath(),
                               [&](updater::TFNewVersion& window) { messages.setParent(&window); });
}
