// Yselde: copies the passage log from the old database (LoginOld) into the
// current one (LoginK). Started by hand; connects both from Velcora.INI of
// its folder before its window, the current database first. Once the window
// runs it tells a numbering trigger left off by an unfinished move.

#include "core/base/toolstart.h"
#include "shared/db.h"
#include "tools/yselde/TFMain.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    db::Database target;
    db::Database source;
    return toolstart::run(argc, argv, QStringLiteral("Yselde"), yselde::connectionForms(), {&target, &source},
                          yselde::databaseNeeds(), [&](toolstart::Tool& tool) {
                              yselde::TFMain window(target, source, tool.messages);
                              QTimer::singleShot(0, &window, [&window] { window.checkTriggerAtStart(); });
                              return toolstart::exec(tool, window, [&] { return window.connectionLost(); });
                          });
}
