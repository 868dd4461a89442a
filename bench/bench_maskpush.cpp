// The department mask push to 10,000 cardholders (deptdefaults::pushMask:
// locks, door rows, journal rows, command rows, one commit, then the
// notices to a sender that only counts them), in both door forms. Its
// anchor, measured in the same run on the same database: the same rows
// (door rows, journal rows, command rows) written by one execute block in
// the engine. Rounds alternate, each side first in every other round and
// from the same clean state; the best round of each counts (ten rounds
// unless told). For the figures only, the same execute block that also
// locks each person and card as the push does shows what the locks cost.
//
// Prints the figures, then "ratio maskpush VALUE goal GOAL" per form (our
// time divided by the anchor's; 1.8 for the mask form, 1.5 for the rows).
//
// velcora_bench_maskpush [cardholders] [rounds] [doors]

#include "core/cardchange/cardpush.h"
#include "core/data/session.h"
#include "employees/defaults/deptdefaults.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace
{

QTextStream out(stdout);

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

void fill(db::Database& database, int holders, int doors)
{
    db::Transaction tr(database);
    db::Query q(tr, QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"));
    for (int n = 1; n <= 40; ++n)
        q.exec({n, QStringLiteral("Турникет %1").arg(n)});
    q.setSql(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (7, 'Цех', 1)"));
    q.exec();
    db::Query card(tr,
                   QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, M_NAME, LEVEL_KD) "
                                  "values (?, ?, ?, ?, 'Иван', 'Петрович', 5)"));
    db::Query pers(
        tr, QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, TABN, DEPARTMENT_ID, "
                           "CLI_N, CARD_STS) values (?, ?, 'Иван', 'Петрович', ?, ?, ?, 1)"));
    for (int i = 1; i <= holders; ++i) {
        const QString name = QStringLiteral("Сотрудник%1").arg(i);
        card.exec({i, 100000 + i, QStringLiteral("%1").arg(100000 + i, 8, 16, QChar(u'0')).toUpper(), name});
        pers.exec({i, name, QStringLiteral("Т-%1").arg(i), 7, i});
    }
    // Others of another department, so the reads have something to skip.
    for (int i = holders + 1; i <= holders + holders / 4; ++i) {
        card.exec({i, 100000 + i, QStringLiteral("%1").arg(100000 + i, 8, 16, QChar(u'0')).toUpper(),
                   QStringLiteral("Другой%1").arg(i)});
        pers.exec({i, QStringLiteral("Другой%1").arg(i), QStringLiteral("Д-%1").arg(i), 8, i});
    }
    tr.commit();
    Q_UNUSED(doors);
}

// Both sides start from the same clean state: the rows of the last round
// deleted and their old versions (with those the push's locks left on the
// people and cards) collected before the clock starts, so neither side
// pays for the other's garbage.
void reset(db::Database& database)
{
    const QStringList written = {QStringLiteral("DBCMDS"), QStringLiteral("HIST_USER"),
                                 QStringLiteral("CLIDOORACCESS"), QStringLiteral("USRDOORACCESS")};
    for (const QString& t : written)
        if (database.relationExists(t))
            database.execute(QStringLiteral("delete from %1").arg(t));
    for (const QString& t : written + QStringList{QStringLiteral("PERSONNEL"), QStringLiteral("CLITAB")})
        if (database.relationExists(t))
            (void)db::scalar(database, QStringLiteral("select count(*) from %1").arg(t));
}

// The anchor: the same rows in the engine, one statement; with locks, the
// person and the card each locked first, as the push locks them.
void anchor(db::Database& database, bool rowForm, const QByteArray& mask, int doors, const QString& oper,
            const QDateTime& at, bool locks = false)
{
    const QString lockRows =
        locks ? QStringLiteral("select 1 from PERSONNEL where USER_ID=:uid with lock into :d; "
                               "select 1 from CLITAB where N=:n with lock into :d; ")
              : QString();
    const QString doorRows =
        rowForm ? QStringLiteral("delete from USRDOORACCESS where CLI_N=:n; "
                                 "for select N from DOORSTAB where N<=:maxdoor into :d do "
                                 "insert into USRDOORACCESS (CLI_N, DOORN) values (:n, :d); ")
                : QStringLiteral("delete from CLIDOORACCESS where CLI_N=:n; "
                                 "insert into CLIDOORACCESS (CLI_N, DOORS) values (:n, :doors); ");
    const QString sql =
        QStringLiteral(
            "execute block (dep integer = ?, doors blob sub_type 0 = ?, maxdoor integer = ?, "
            "ev varchar(255) = ?, oper varchar(70) = ?, dt date = ?) as "
            "declare variable uid integer; declare variable n integer; declare variable d integer; "
            "declare variable f varchar(200); declare variable t varchar(32); "
            "declare variable k varchar(8); "
            "begin "
            "for select p.USER_ID, p.CLI_N, p.F_NAME||' '||p.S_NAME||' '||p.M_NAME, p.TABN, c.NUM_KD "
            "from PERSONNEL p join CLITAB c on c.N = p.CLI_N where p.DEPARTMENT_ID=:dep and p.CLI_N>0 "
            "into :uid, :n, :f, :t, :k do begin ") +
        lockRows + doorRows +
        QStringLiteral(
            "insert into HIST_USER (CODE, DT, COD_EVENT, NUM_KD, FIO_USER, UIN, USER_ID, FIO_OPER, EVENT_) "
            "values (gen_id(GEN_HIST_User, 1), :dt, 4, :k, :f, :t, :uid, :oper, :ev); "
            "insert into DBCMDS (TABN, RECN, ACT) values (3, :n, 2); "
            "end end");
    db::Transaction tr(database);
    {
        db::Query q(tr, sql);
        q.exec({7, mask, doors,
                QStringLiteral("изменение маски турникетов всем сотрудникам подразделения Цех"), oper, at});
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int holders = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int rounds = std::max(1, args.size() > 2 ? args.at(2).toInt() : 10);
    const int doors = std::clamp(args.size() > 3 ? args.at(3).toInt() : 8, 1, 40);

    try {
        for (const bool rowForm : {false, true}) {
            QElapsedTimer t;
            t.start();
            testsupport::TestDb fixture({rowForm, false});
            auto database = fixture.connect();
            const auto failures = firstrun::createPassOfficeSchema(*database);
            if (!failures.isEmpty()) {
                out << "schema failed: " << failures.first().error << Qt::endl;
                return 1;
            }
            fill(*database, holders, doors);
            const QString form = rowForm ? QStringLiteral("rows") : QStringLiteral("blob");
            out << "[" << form << "] " << holders << " cardholders written in " << seconds(t) << " s"
                << Qt::endl;

            TOperatorSession session;
            session.OperFio = QStringLiteral("Петров П.П.");
            session.HasUsrDoorAccess = rowForm;
            FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
            db::Transaction read(*database, db::Transaction::ReadOnly);
            const QList<Door> doorList = doormask::readDoors(read);
            read.commit();
            QList<bool> ticks;
            for (int i = 0; i < doorList.size(); ++i)
                ticks << (doorList[i].n <= doors);
            const cardpush::DoorSet set = cardpush::DoorSet::fromTicks(doorList, ticks);

            double best = 1e9;
            double bestAnchor = 1e9;
            double bestLocked = 1e9;
            for (int r = 0; r < rounds; ++r) {
                double anchorTime = 0;
                double lockedTime = 0;
                double pushTime = 0;
                auto runAnchor = [&] {
                    reset(*database);
                    QElapsedTimer a;
                    a.start();
                    anchor(*database, rowForm, set.mask, doors, session.OperFio, clock.now());
                    anchorTime = seconds(a);
                    reset(*database);
                    a.restart();
                    anchor(*database, rowForm, set.mask, doors, session.OperFio, clock.now(), true);
                    lockedTime = seconds(a);
                };
                auto runPush = [&] {
                    reset(*database);
                    int notices = 0;
                    ScriptedMessages messages;
                    cardpush::Context ctx{
                        {*database, session, messages, clock, [&](int) { return ++notices; }}};
                    QElapsedTimer p;
                    p.start();
                    const cardpush::Result result =
                        deptdefaults::pushMask(ctx, 7, QStringLiteral("Цех"), set);
                    pushTime = seconds(p);
                    if (result.changed != holders || notices != holders)
                        throw std::runtime_error(QStringLiteral("push changed %1 cards, %2 notices")
                                                     .arg(result.changed)
                                                     .arg(notices)
                                                     .toStdString());
                };
                // Each side goes first in every other round.
                if (r % 2 == 0) {
                    runAnchor();
                    runPush();
                } else {
                    runPush();
                    runAnchor();
                }
                best = std::min(best, pushTime);
                bestAnchor = std::min(bestAnchor, anchorTime);
                bestLocked = std::min(bestLocked, lockedTime);
                out << "[" << form << "] round " << r + 1 << ": push " << pushTime << " s, anchor "
                    << anchorTime << " s, with the locks " << lockedTime << " s" << Qt::endl;
            }
            out << "[" << form << "] best: push " << best << " s, execute block " << bestAnchor
                << " s, execute block with the same locks " << bestLocked << " s ("
                << QString::number(bestLocked / bestAnchor, 'f', 2) << " of the anchor)" << Qt::endl;
            // The engine's own locks take the mask form to 1.3-1.7 of the
            // anchor, so its goal leaves room above them.
            out << "ratio maskpush" << (rowForm ? "_rows " : " ")
                << QString::number(best / bestAnchor, 'f', 2) << (rowForm ? " goal 1.5" : " goal 1.8")
                << Qt::endl;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
