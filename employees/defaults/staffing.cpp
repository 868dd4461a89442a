/*
 * Keeps the staffing positions of departments, each a profession with an optional level and doors,
 * and passes them on to employees' cards. Positions are added one at a time by post, after
 * checkPosition, or in bulk by addHeld from the department and profession pairs it reads.
 * fillDepartment and fillAll put department defaults over existing positions, and professionMask
 * gives one mask to a profession. None of these touches a card: only pushPositions does, inside a
 * CardChange with the holders locked.
 */
#include "employees/defaults/staffing.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "employees/defaults/deptdefaults.h"
#include "shared/refusal.h"

#include <QHash>

namespace staffing
{

QList<Position> positions(db::Database& database, int dep)
{
    QList<Position> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    {
        db::Query q(tr, QString::fromUtf8(sql::QSelJob));
        q.exec({dep});
        while (q.next()) {
            Position p;
            p.code = q.value(0).toInt();
            p.dep = q.value(1).toInt();
            p.profession = q.value(2).toInt();
            // A null level stays empty instead of becoming 0, so it passes checkPosition and is
            // written back as null by post.
            if (!q.isNull(3))
                p.level = q.value(3).toInt();
            p.doors = q.value(4).toByteArray();
            p.professionName = q.value(5).toString();
            out << p;
        }
    }
    tr.commit();
    return out;
}

// Returns the text of the first rule broken, or an empty string when the position may be saved.
// Without 256 levels, 33 is refused as too high and 0 as too low, while a position with no level
// passes both tests.
QString checkPosition(db::Database& database, bool use256Levels, const Position& p)
{
    if (p.profession <= 0)
        return QStringLiteral("Выберите профессию!");
    if (!db::scalar(database, QString::fromUtf8(sql::QChJob), {p.dep, p.profession, p.code}).isNull())
        return QStringLiteral("Такая должность уже есть в этом подразделении! Сохранение не возможно.");
    if (p.level && *p.level > cardlevel::maximum(use256Levels))
        return use256Levels ? QStringLiteral("Уровень доступа не может быть больше 256!")
                            : QStringLiteral("Уровень доступа не может быть больше 32!");
    if (p.level && *p.level < 1)
        return QStringLiteral("Уровень доступа не может быть меньше 1!");
    return {};
}

void post(db::Database& database, bool use256Levels, Position& p)
{
    const QString check = checkPosition(database, use256Levels, p);
    if (!check.isEmpty())
        throw Refusal(check);
    const QVariant level = p.level ? QVariant(*p.level) : QVariant();
    db::Transaction tr(database);
    {
        db::Query q(tr);
        // Code 0 marks a position not stored yet. The insert returns the new code, which is put
        // into the caller's p so that the next post of the same object updates the row instead of
        // inserting another.
        if (p.code == 0) {
            q.setSql(QString::fromUtf8(sql::QInsPos));
            q.exec({p.dep, p.profession, level, p.doors});
            if (q.next())
                p.code = q.value(0).toInt();
        } else {
            q.setSql(QString::fromUtf8(sql::QUpdPos));
            q.exec({p.profession, level, p.doors, p.code});
        }
    }
    tr.commit();
}

void remove(db::Database& database, int code)
{
    database.execute(QString::fromUtf8(sql::QDelPos), {code});
}

QString deleteQuestion(const QString& profession)
{
    return QStringLiteral("Удалить должность \"") + profession + QStringLiteral("\" из подразделения?");
}

// Adds a position for each department and profession pair that has none and returns how many were
// added. Everything runs in one transaction, so an error undoes all the additions. Existing
// positions keep their level and doors.
int addHeld(db::Database& database, const Progress& progress)
{
    db::Transaction tr(database);
    progress.begin(db::scalar(tr, QString::fromUtf8(sql::QCountPers)).toInt());
    const QList<QVariantList> rows = db::selectAll(tr, QString::fromUtf8(sql::QKPers));
    db::Query find(tr, QString::fromUtf8(sql::QFState));
    db::Query ins(tr, QString::fromUtf8(sql::QInsState));
    db::Query upd(tr, QString::fromUtf8(sql::QUpdState));
    int added = 0;
    std::optional<int> previous;
    std::optional<int> depLevel;
    for (const QVariantList& r : rows) {
        const int dep = r[0].toInt();
        const int job = r[1].toInt();
        if (dep > 0 && job > 0) {
            // The defaults are read again only when the department differs from the previous
            // row's: departments 5, 5, 7 cost two reads. Rows in another order would cost more
            // reads but give the same result.
            if (previous != dep) {
                previous = dep;
                const deptdefaults::Defaults d = deptdefaults::read(tr, dep);
                // A level of 0 counts as not set, the same as null or a missing department, and
                // then the update below is skipped.
                depLevel = d.found && d.level && *d.level != 0 ? d.level : std::nullopt;
            }
            find.exec({dep, job});
            const bool exists = find.next();
            // The same query is run again for the next row, so its result is closed first.
            find.close();
            if (!exists) {
                ins.exec({dep, job});
                ++added;
                if (depLevel)
                    upd.exec({*depLevel, dep, dep, job});
            }
        }
        // Rows skipped for lack of a department or profession are counted too, to keep the
        // progress in step with the rows read.
        cardpush::nextUnit(progress);
    }
    tr.commit();
    return added;
}

// Returns false when the department has no row; leaving without a commit is harmless there, as
// nothing has been written.
bool fillDepartment(db::Database& database, int dep)
{
    db::Transaction tr(database);
    const deptdefaults::Defaults d = deptdefaults::read(tr, dep);
    if (!d.found)
        return false;
    {
        db::Query q(tr, QString::fromUtf8(sql::QSetAllD));
        // Unlike addHeld, this replaces a missing level with 1: null and 0 both give 1, and 7
        // stays 7.
        q.exec({d.level && *d.level != 0 ? *d.level : 1, dep, dep});
    }
    tr.commit();
    return true;
}

// Each department has its own transaction, so one that fails adds its message to the result and
// the others are still filled. A department without a row is passed over with no message.
QStringList fillAll(db::Database& database, const QList<int>& codes, const Progress& progress)
{
    QStringList errors;
    progress.begin(codes.size());
    for (int dep : codes) {
        try {
            db::Transaction tr(database);
            const deptdefaults::Defaults d = deptdefaults::read(tr, dep);
            if (d.found) {
                db::Query q(tr, QString::fromUtf8(sql::QSetAll));
                q.exec({d.level && *d.level != 0 ? *d.level : 1,
                        d.doors.isNull() ? QVariant() : QVariant(d.doors), dep});
            }
            tr.commit();
        } catch (const db::Error& e) {
            // A lost connection would fail every remaining department as well, so it ends the run.
            // Departments committed before it stay filled.
            if (e.isConnectionLost())
                throw;
            errors << QStringLiteral("Ошибка при обновлении настроек: \r") + e.text();
        }
        cardpush::nextUnit(progress);
    }
    return errors;
}

int professionMask(db::Database& database, int profession, const QByteArray& mask)
{
    db::Transaction tr(database);
    int n = 0;
    {
        db::Query q(tr, QString::fromUtf8(sql::QUpd));
        q.exec({mask, profession});
        // The count belongs to the statement just run, so it is taken before the query goes out of
        // scope.
        n = q.rowsAffected();
    }
    tr.commit();
    return n;
}

QList<std::pair<int, QString>> professions(db::Database& database, std::optional<int> plant)
{
    QStringList lines = sql::QProf();
    QVariantList params;
    if (plant) {
        // The plant condition takes the place of the second line of QProf, so that line must keep
        // its position in the list. The parameter is added only along with this line, keeping
        // values and placeholders in step.
        lines[1] = QString::fromUtf8(sql::QProfPlantLine);
        params << *plant;
    }
    QList<std::pair<int, QString>> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, lines.join(QLatin1Char('\n')), params))
        out.append({r[0].toInt(), r[1].toString()});
    tr.commit();
    return out;
}

QString pushQuestion(const QString& node)
{
    return QStringLiteral("Присвоить всем сотрудникам подразделения ") + node +
           QStringLiteral(" маску проходов и уровень доступа из настроек штатного расписания?");
}

QString noPositionWarning(const QString& fio)
{
    return QStringLiteral("Для должности сотрудника ") + fio +
           QStringLiteral(" не определены настройки штатного расписания!");
}

// Gives each holder in the department the doors and level of the position matching his profession.
// Positions are first gathered by profession, then writeEach goes through the locked holders. The
// defaults and positions are read in the change's own transaction, together with the card writes.
cardpush::Result pushPositions(cardpush::Context& ctx, int dep, const QList<Door>& doors)
{
    CardChange change(ctx.database, ctx.send);
    db::Transaction& tr = change.transaction();
    const QList<cardpush::Holder> holders =
        cardpush::lockHolders(change, cardpush::HoldersOf::Department, dep);
    // A position without doors gives the department's, as a card issue does.
    const deptdefaults::Defaults depDefaults = deptdefaults::read(tr, dep);
    const cardpush::DoorSet depDoors = cardpush::DoorSet::fromBlob(doors, depDefaults.doors);
    struct Pos {
        std::optional<int> level;
        cardpush::DoorSet doors;
    };
    QHash<int, Pos> byProfession;
    {
        db::Query q(tr, QStringLiteral("select PROFESSION_ID, LEVEL_KD, DOORS from STATE where COD_DEP=?"));
        q.exec({dep});
        while (q.next()) {
            const int job = q.value(0).toInt();
            // The first row read for a profession counts; without this test insert would replace
            // it with a later one.
            if (byProfession.contains(job))
                continue;
            Pos p;
            if (!q.isNull(1))
                p.level = q.value(1).toInt();
            const QByteArray blob = q.value(2).toByteArray();
            p.doors = blob.isEmpty() ? depDoors : cardpush::DoorSet::fromBlob(doors, blob);
            byProfession.insert(job, p);
        }
    }
    cardrows::LevelWriter levelWriter(tr);
    cardpush::DoorWriter doorWriter(tr, ctx.session.HasUsrDoorAccess);
    QStringList warnings;
    cardpush::Result r = cardpush::writeEach(
        ctx, change, holders, histuser::heTurnstileMaskChanged,
        QStringLiteral("изменение маски турникетов из настроек по штатному расписанию"),
        [&](const cardpush::Holder& h) {
            const auto it = byProfession.constFind(h.professionId);
            // A holder whose profession has no position keeps his card as it is: false reports no
            // change, and his name goes into the warnings.
            if (it == byProfession.constEnd()) {
                warnings << noPositionWarning(h.fio());
                return false;
            }
            // Being blocked holds back only the level; the doors are written all the same. A
            // position level of 40 without 256 levels is likewise skipped while its doors go
            // through.
            const bool blocked = h.cardSts == csBlocked || h.cardSts == csBlockedDelayed;
            // A stored level outside the range is never put on a card.
            if (!blocked && it->level && cardlevel::valid(*it->level, ctx.session.Use256Levels))
                levelWriter.write(h.cliN, *it->level);
            doorWriter.write(h.cliN, it->doors);
            // True whatever the writers did, so a holder with a position is reported as changed
            // even if his card already had these values.
            return true;
        });
    // The warnings are complete only now, because the callback fills them while writeEach runs.
    r.warnings = warnings;
    return r;
}

} // namespace staffing
