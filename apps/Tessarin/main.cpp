// Tessarin: moves the employee register from a spreadsheet into the pass
// office and loads the employees' photos. Started by hand; connects from
// Velcora.INI of its folder before its window.

#include "core/base/toolstart.h"
#include "printing/libreoffice.h"
#include "shared/db.h"
#include "tools/sheetimport/importwidgets.h"
#include "tools/tessarin/TFMain.h"

int main(int argc, char* argv[])
{
    db::Database database;
    return toolstart::run(argc, argv, QStringLiteral("Tessarin"), sheetimport::connectionForms(), {&database},
                          tessarin::databaseNeeds(), [&](toolstart::Tool& tool) {
                              printing::LibreOfficeStarter office;
                              tessarin::TFMain window(database, tool.ini, tool.messages, office);
                              return toolstart::exec(tool, window);
                          });
}
