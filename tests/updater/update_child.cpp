// The updater's unpack as a process of its own, for the kill test.
//   velcora_update_child FOLDER unpack STOP: unpacks FOLDER/Velcora.zip into
//     FOLDER; after the STOP-th file is in place it says so and waits to be
//     killed (0: never stops).
//   velcora_update_child FOLDER start: what the updater does first at start.
#include "shared/messages.h"
#include "updater/build.h"
#include "updater/failure.h"
#include "updater/install.h"
#include "updater/updater.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString folder = args.at(1);
    if (args.at(2) == QLatin1String("start")) {
        try {
            updater::recover(folder);
        } catch (const updater::Failure& e) {
            std::printf("%s\n", e.detail.toUtf8().constData());
            return 1;
        }
        return 0;
    }
    const int stopAt = args.value(3).toInt();
    ScriptedMessages messages;
    updater::Updater u(updater::brisgow(), folder, messages);
    u.hooks().install.placed = [stopAt](int n, int total) {
        if (n != stopAt)
            return;
        std::printf("placed %d of %d\n", n, total);
        std::fflush(stdout);
        // Waits for the kill; the parent never writes.
        std::getchar();
    };
    const bool done = u.unpack();
    std::printf("%s\n", messages.texts().join(QLatin1Char('|')).toUtf8().constData());
    return done ? 0 : 1;
}
