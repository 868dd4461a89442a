// Pomarel: runs an SQL script file against a database and lists the
// statements that failed. Started by hand; connects when asked, from its
// window's edits.

#include "core/base/appexception.h"
#include "core/base/toolstart.h"
#include "shared/db.h"
#include "tools/pomarel/TForm1.h"

int main(int argc, char* argv[])
{
    db::Database database;
    return toolstart::run(argc, argv, QStringLiteral("Pomarel"), {}, {}, {}, [&](toolstart::Tool& tool) {
        pomarel::TForm1 window(database, tool.ini, tool.messages, tool.errors);
        return toolstart::exec(tool, window);
    });
}
