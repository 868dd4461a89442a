// Pomarel as its own start makes it, with "Выполнить скрипт" clicked once the
// window runs: the stop test copies it into a folder of its own beside a
// Velcora.INI that names the database and the script. Prints "start" before
// the click and "ran" after it.

#include "core/base/appexception.h"
#include "core/base/toolstart.h"
#include "shared/db.h"
#include "tools/pomarel/TForm1.h"

#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    db::Database database;
    return toolstart::run(argc, argv, QStringLiteral("Pomarel"), {}, {}, {}, [&](toolstart::Tool& tool) {
        pomarel::TForm1 window(database, tool.ini, tool.messages, tool.errors);
        QTimer::singleShot(0, &window, [&window] {
            std::puts("start");
            std::fflush(stdout);
            window.BBSkript->click();
            std::puts("ran");
            std::fflush(stdout);
        });
        return toolstart::exec(tool, window);
    });
}
