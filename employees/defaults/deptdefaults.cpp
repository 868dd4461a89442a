/*
 * Reads and writes the default doors and level of departments and carries them to the cards of
 * their employees. Saving and copying change only the DEPARTMENT rows; cards follow only when
 * pushMask or pushLevel is called with the values to give. Both pushes open a CardChange, lock the
 * department's holders through it and then write, so what is decided about a card rests on locked
 * rows. Levels are checked before any transaction starts, and a bad one leaves as a Refusal.
 */
#include "employees/defaults/deptdefaults.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/maskpush.h"
#include "core/data/TDMFirm.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/refusal.h"

namespace deptdefaults
{

// A missing department comes back with found false, no doors and no level. A row whose level is
// null has found true and an empty level, so callers can tell the two apart. This overload reads
// inside the caller's transaction and leaves the commit to it.
Defaults read(db::Transaction& tr, int code)
{
    Defaults d;
    db::Query q(tr, QString::fromUtf8(orgsql::QFindDepDoor));
    q.setRawBlobs(true);
    q.exec({code});
    if (q.next()) {
        d.found = true;
        d.doors = q.value(0).toByteArray();
        if (!q.isNull(1))
            d.level = q.value(1).toInt();
    }
    return d;
}

Defaults read(db::Database& database, int code)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    Defaults d = read(tr, code);
    tr.commit();
    return d;
}

namespace
{

void checkLevel(bool use256Levels, int level)
{
    if (!cardlevel::valid(level, use256Levels))
        throw Refusal(cardlevel::rangeMessage(use256Levels));
}

} // namespace

void copyTo(db::Database& database, bool use256Levels, const QList<int>& codes, const QByteArray& mask,
            int level)
{
    // The level is checked before the list, so a bad level is refused even when there are no codes
    // to write.
    checkLevel(use256Levels, level);
    if (codes.isEmpty())
        return;
    // One transaction covers the whole list: if the third of five departments fails, the first two
    // are not kept either.
    db::Transaction tr(database);
    {
        db::Query q(tr, QString::fromUtf8(sql::QUpdDoors));
        for (int code : codes)
            q.exec({mask, level, code});
    }
    tr.commit();
}

void save(db::Database& database, bool use256Levels, int code, const QByteArray& mask, int level)
{
    copyTo(database, use256Levels, {code}, mask, level);
}

QString maskQuestion(const QString& node)
{
    return QStringLiteral("Присвоить всем сотрудникам подразделения '") + node +
           QStringLiteral("'\r  - маску проходов\rиз настроек подразделения по умолчанию?");
}

QString levelQuestion(const QString& node)
{
    return QStringLiteral("Присвоить всем сотрудникам подразделения '") + node +
           QStringLiteral("'\r  - уровень доступа\rиз настроек подразделения по умолчанию?");
}

QString maskError(const QString& message)
{
    return QStringLiteral("Ошибка при обновлении маски турникетов сотрудникам: ") + message;
}

QString levelError(const QString& message)
{
    return QStringLiteral("Ошибка при обновлении уровня доступа сотрудникам: ") + message;
}

cardpush::Result pushMask(cardpush::Context& ctx, int dep, const QString& node,
                          const cardpush::DoorSet& doors)
{
    CardChange change(ctx.database, ctx.send);
    const QList<cardpush::Holder> holders =
        cardpush::lockHolders(change, cardpush::HoldersOf::Department, dep);
    return maskpush::writeAll(ctx, change, holders, doors,
                              QStringLiteral("изменение маски турникетов всем сотрудникам подразделения ") +
                                  node);
}

cardpush::Result pushLevel(cardpush::Context& ctx, int dep, const QString& node, int level)
{
    // Refusing here comes before CardChange is created, so a bad level locks no rows.
    checkLevel(ctx.session.Use256Levels, level);
    CardChange change(ctx.database, ctx.send);
    const QList<cardpush::Holder> holders =
        cardpush::lockHolders(change, cardpush::HoldersOf::Department, dep);
    cardrows::LevelWriter levelWriter(change.transaction());
    // The callback's result tells writeEach whether the card changed. A holder without a stored
    // level is skipped just like a blocked one.
    return cardpush::writeEach(
        ctx, change, holders, histuser::heAccessLevelChanged,
        QStringLiteral("новый уровень доступа %1 всем сотрудникам подразделения ").arg(level) + node,
        [&](const cardpush::Holder& h) {
            // A blocked card keeps its level (the card rows are locked, so
            // the level read is the one stored).
            if (!h.level || *h.level == cardlevel::Blocked)
                return false;
            return levelWriter.write(h.cliN, level);
        });
}

// Only the start of a text is compared: "ОТД" finds "Отдел кадров", whose first three letters
// become "ОТД", but not "Новый отдел". An empty findS matches the first text at or after from, a
// negative from counts as 0, and one past the end gives -1.
int findNode(const QStringList& texts, const QString& findS, int from)
{
    for (int i = std::max(0, from); i < texts.size(); ++i)
        if (texts[i].left(findS.size()).toUpper() == findS)
            return i;
    return -1;
}

} // namespace deptdefaults
