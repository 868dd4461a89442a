// velcora_demo_move FOLDER: the demo's move to a new database, beside the
// demo database FOLDER/velcora.fdb (made by velcora_demo_db). FOLDER/move/
// gets new.fdb, a copy as after the ACS was reloaded into a new template:
// the cards numbered in reverse order (their doors, validity, photos and
// in/out state move with them), the passage event log empty, while the
// pass-office tables still name the old numbers. Its Velcora.INI connects
// LoginK to that copy and LoginOld to the demo database.
// An existing move folder is replaced. The demo database must be closed.

#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "shared/toolconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <exception>

namespace
{

// The ACS tables that follow a card's number.
const char* const kCardTables[] = {"CLI_EXPIRE", "CLIDOORACCESS", "PHOTOS", "PHOTOS_BIG", "CLIGRPIN"};

// Card N becomes last + first - N.
void renumberCards(db::Database& d)
{
    db::Transaction tr(d);
    tr.start();
    const QVariantList range =
        db::selectAll(tr, QStringLiteral("select min(N), max(N) from CLITAB where N > 0")).value(0);
    const int sum = range.value(0).toInt() + range.value(1).toInt();
    const auto renumber = [&](const QString& table, const QString& column) {
        db::Query q(tr, QStringLiteral("update %1 set %2 = -%2 where %2 > 0").arg(table, column));
        q.exec();
        q.setSql(QStringLiteral("update %1 set %2 = ? + %2 where %2 < 0").arg(table, column));
        q.exec({sum});
    };
    renumber(QStringLiteral("CLITAB"), QStringLiteral("N"));
    for (const char* table : kCardTables)
        if (d.relationExists(QLatin1String(table)))
            renumber(QLatin1String(table), QStringLiteral("CLI_N"));
    db::Query(tr, QStringLiteral("delete from LOGTAB")).exec();
    tr.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: velcora_demo_move FOLDER\n";
        return 2;
    }
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const QString old = folder.filePath(QStringLiteral("velcora.fdb"));
    QDir move(folder.filePath(QStringLiteral("move")));
    if (!move.removeRecursively() || !move.mkpath(QStringLiteral("."))) {
        err << "cannot create " << move.path() << "\n";
        return 1;
    }
    const QString copy = move.filePath(QStringLiteral("new.fdb"));
    if (!QFile::copy(old, copy)) {
        err << "cannot copy " << old << " to " << copy << "\n";
        return 1;
    }
    try {
        db::Database d;
        db::ConnectParams p;
        p.database = copy;
        d.connect(p);
        renumberCards(d);
        d.disconnect();
        IniFile ini(move.filePath(settings::fileName()));
        settings::writeConnection(ini, {copy, settings::defaultUser(), QString()});
        settings::writeConnection(ini, {old, settings::defaultUser(), QString()},
                                  toolconnection::sectionLoginOld());
    } catch (const std::exception& e) {
        err << "demo move: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QTextStream(stdout) << "demo move " << copy << "\n";
    return 0;
}
