// Yselde: copies the passage log from the old database (LoginOld) into the
// current one (LoginK). Started by hand; connects both from Velcora.INI of
// its folder before its window, the current database first.

#include "core/toolstart.h"
#include "shared/db.h"
#include "tools/yselde/TFMain.h"

int main(int argc, char* argv[])
{
    db::Database target;
    db::Database source;
    return toolstart::run(argc, argv, QStringLiteral("Yselde"), yselde::connectionForms(), {&target, &source},
                          [&](toolstart::Tool& tool) {
                              yselde::TFMain window(target, source, tool.messages);
                              return toolstart::exec(tool, window, [&] { return window.connectionLost(); });
                          });
}
