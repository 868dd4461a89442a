// Hadrell: repairs the card-issue history after the ACS was reloaded into a
// new database. Started by hand; connects the new database (LoginK) and then
// the old one (LoginOld) from Velcora.INI of its folder before its window.

#include "core/base/toolstart.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "tools/hadrell/TFMain.h"

int main(int argc, char* argv[])
{
    db::Database newDb;
    db::Database oldDb;
    return toolstart::run(argc, argv, QStringLiteral("Hadrell"), hadrell::connectionForms(), {&newDb, &oldDb},
                          hadrell::databaseNeeds(), [&](toolstart::Tool& tool) {
                              SystemClock clock;
                              hadrell::TFMain window(newDb, oldDb, tool.messages, clock);
                              return toolstart::exec(tool, window);
                          });
}
