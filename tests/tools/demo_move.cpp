// velcora_demo_move FOLDER: the demo of a move to a new database, in
// FOLDER/move/, after velcora_demo_db made FOLDER/velcora.fdb.
// The demo database gets a few thousand passages of its cards (entries and
// exits over 60 days, with door alarms between them) and becomes the old
// database; FOLDER/move/velcora_new.fdb is its copy as after a reload into a
// new template: the cards renumbered (in reverse order; the pass office's
// pointers to them left as they were) and the passage log empty.
// FOLDER/move/Velcora.INI names the new database in [LoginK] and the old one
// in [LoginOld]. An existing move folder is replaced.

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

// Two passages a card a working day, in at the first door and out at the
// first whose name says exit (the first door when none does), a door alarm
// (kind 5) each day.
const QString kPassages = QStringLiteral(
    "execute block as "
    "declare d integer = 0; declare c integer; declare k varchar(8); declare num varchar(6); "
    "declare fio varchar(64); declare door integer; declare doorText varchar(32); declare t date; "
    "declare exitDoor integer; declare exitText varchar(32); "
    "begin "
    "  select first 1 coalesce(SNSN, N), OPIS from DOORSTAB order by N into :door, :doorText; "
    "  exitDoor = door; exitText = doorText; "
    "  select first 1 coalesce(SNSN, N), OPIS from DOORSTAB where OPIS containing 'выход' order by N "
    "    into :exitDoor, :exitText; "
    "  while (d < 60) do begin "
    "    t = cast('today' as date) - 60 + d; "
    "    if (extract(weekday from t) between 1 and 5) then begin "
    "      for select N, NUM_KD, NUMBER_, trim(coalesce(F_NAME, '') || ' ' || coalesce(S_NAME, '')) "
    "          from CLITAB order by N into :c, :k, :num, :fio do begin "
    "        insert into LOGTAB (N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, OBJ_TEXT, "
    "          POBJ_TEXT, CLI_TEXT, NUM_KD, NUMBER_, DTNOW) values (0, "
    "          dateadd(480 + mod(:c * 7, 50) minute to :t), 'P', 7, 1, 2, :door, :c, 'вход', 'Проходная', "
    "          :doorText, :fio, :k, :num, dateadd(480 + mod(:c * 7, 50) minute to :t)); "
    "        insert into LOGTAB (N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, OBJ_TEXT, "
    "          POBJ_TEXT, CLI_TEXT, NUM_KD, NUMBER_, DTNOW) values (0, "
    "          dateadd(1020 + mod(:c * 11, 40) minute to :t), 'P', 8, 1, 2, :exitDoor, :c, 'выход', "
    "          'Проходная', :exitText, :fio, :k, :num, dateadd(1020 + mod(:c * 11, 40) minute to :t)); "
    "      end "
    "    end "
    "    insert into LOGTAB (N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, EV_TEXT, OBJ_TEXT, POBJ_TEXT) "
    "      values (0, dateadd(780 minute to :t), 'A', 5, 1, 2, :door, 'дверь взломана', 'Проходная', "
    ":doorText); "
    "    d = d + 1; "
    "  end "
    "end");

// Card numbers reversed in every ACS table keyed by them.
void renumberCards(db::Database& database)
{
    const qint64 lo = db::scalar(database, QStringLiteral("select min(N) from CLITAB")).toLongLong();
    const qint64 hi = db::scalar(database, QStringLiteral("select max(N) from CLITAB")).toLongLong();
    db::Transaction tr(database);
    const QList<QPair<QString, QString>> keyed{{QStringLiteral("CLITAB"), QStringLiteral("N")},
                                               {QStringLiteral("CLI_EXPIRE"), QStringLiteral("CLI_N")},
                                               {QStringLiteral("CLIDOORACCESS"), QStringLiteral("CLI_N")},
                                               {QStringLiteral("PHOTOS"), QStringLiteral("CLI_N")},
                                               {QStringLiteral("PHOTOS_BIG"), QStringLiteral("CLI_N")},
                                               {QStringLiteral("CLIGRPIN"), QStringLiteral("CLI_N")}};
    for (const auto& [table, column] : keyed) {
        const QString t = db::identifier(table);
        const QString c = db::identifier(column);
        db::Query(tr, QStringLiteral("update %1 set %2 = -%2").arg(t, c)).exec();
        db::Query(tr, QStringLiteral("update %1 set %2 = ? + %2").arg(t, c)).exec({lo + hi});
    }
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
    const QString oldPath = folder.filePath(QStringLiteral("velcora.fdb"));
    QDir move(folder.filePath(QStringLiteral("move")));
    const QString newPath = move.filePath(QStringLiteral("velcora_new.fdb"));
    try {
        if (move.exists() && !move.removeRecursively())
            throw std::runtime_error("cannot clear the move folder");
        if (!move.mkpath(QStringLiteral(".")))
            throw std::runtime_error("cannot create the move folder");
        db::ConnectParams oldParams;
        oldParams.database = oldPath;
        {
            db::Database old;
            old.connect(oldParams);
            old.execute(kPassages);
        }
        if (!QFile::copy(oldPath, newPath))
            throw std::runtime_error("cannot copy the demo database");
        db::ConnectParams newParams;
        newParams.database = newPath;
        {
            db::Database fresh;
            fresh.connect(newParams);
            fresh.execute(QStringLiteral("delete from LOGTAB"));
            fresh.execute(QStringLiteral("set generator G_LOGTAB_N to 0"));
            fresh.execute(QStringLiteral("delete from DBCMDS"));
            renumberCards(fresh);
        }
        IniFile ini(move.filePath(settings::fileName()));
        settings::writeConnection(ini, {newPath, settings::defaultUser(), QString()});
        settings::writeConnection(ini, {oldPath, settings::defaultUser(), QString()},
                                  toolconnection::sectionLoginOld());
    } catch (const std::exception& e) {
        err << "demo move: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QTextStream(stdout) << "demo move " << move.path() << "\n";
    return 0;
}
