// Lumbrik: moves cards already handed out from a spreadsheet into the ACS
// card table and loads the card photos. Started by hand; connects from
// Velcora.INI of its folder before its window.

#include "core/base/toolstart.h"
#include "core/cardchange/carddesk.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "tools/lumbrik/TFMain.h"
#include "tools/sheetimport/importwidgets.h"

int main(int argc, char* argv[])
{
    db::Database database;
    return toolstart::run(argc, argv, QStringLiteral("Lumbrik"), sheetimport::connectionForms(), {&database},
                          lumbrik::databaseNeeds(), [&](toolstart::Tool& tool) {
                              // No operator: every door may be ticked.
                              TOperatorSession session;
                              session.IsSuperAdmin = true;
                              SystemClock clock;
                              CardDesk desk{database, session, tool.messages, clock, {}};
                              printing::LibreOfficeStarter office;
                              lumbrik::TFMain window(desk, tool.ini, office);
                              tool.messages.setParent(&window);
                              try {
                                  session.HasUsrDoorAccess = lumbrik::newDoorMask(database);
                                  window.FormCreate();
                              } catch (const db::Error& e) {
                                  tool.messages.error(e.text());
                                  return 1;
                              }
                              return toolstart::exec(tool, window);
                          });
}
