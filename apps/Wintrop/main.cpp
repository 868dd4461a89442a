// Wintrop: sets the database's key generators past the stored keys. Started
// by hand; connects from Velcora.INI of its folder before its window.

#include "core/base/appexception.h"
#include "core/base/toolstart.h"
#include "shared/db.h"
#include "tools/wintrop/TForm1.h"

int main(int argc, char* argv[])
{
    db::Database database;
    return toolstart::run(argc, argv, QStringLiteral("Wintrop"), wintrop::connectionForms(), {&database},
                          wintrop::databaseNeeds(), [&](toolstart::Tool& tool) {
                              wintrop::TForm1 window(database, tool.messages, tool.errors);
                              return toolstart::exec(tool, window);
                          });
}
