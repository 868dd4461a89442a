#include "updater/program.h"

#include "shared/termination.h"
#include "updater/TFNewVersion.h"

namespace updater
{

int runProgram(const Build& build, IMessages& messages, const QString& exeDir,
               const std::function<void(TFNewVersion&)>& made)
{
    TFNewVersion window(build, messages, exeDir);
    if (made)
        made(window);
    // Without the folder or the database nothing can be done.
    if (!window.FormCreate())
        return kExitRefused;
    if (terminationRequested())
        return 0;
    window.exec();
    return 0;
}

} // namespace updater
