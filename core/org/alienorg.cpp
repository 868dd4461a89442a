/*
 * Rows travel as Org values: read() builds them, check() judges an edited one, and insert() and
 * update() throw its message as a Refusal before any SQL runs. After an edit asksType() and
 * asksDate() tell the caller which push to offer; the question texts are built here, but asking is
 * left to the caller. The pushes take the organisation's holders, report their number to
 * ctx.progress and change the cards through CardChange. No state is kept between calls.
 */
#include "core/org/alienorg.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/maskpush.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/fieldtext.h"
#include "shared/refusal.h"

namespace alienorg
{

namespace
{

const QChar q = QLatin1Char('"');

// An empty optional becomes an invalid QVariant, so the column is written as NULL and not as 0.
QVariant opt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant date(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Tests isNull(), not isEmpty(): a zero-length array that is not null is still written as a value.
QVariant blob(const QByteArray& b)
{
    return b.isNull() ? QVariant() : QVariant(b);
}

} // namespace

QList<Org> read(db::Database& database)
{
    QList<Org> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    {
        // The inner block destroys the query before the transaction it runs in is committed.
        db::Query qr(tr, QString::fromUtf8(sql::QAlienOrg));
        qr.exec();
        while (qr.next()) {
            Org o;
            o.id = qr.value(0).toInt();
            o.name = fieldtext::shownInField(qr.value(1).toString());
            o.stored.insert(QStringLiteral("NAME"), qr.value(1));
            o.doors = qr.value(2).toByteArray();
            // NULL has to stay apart from a stored 0, so the optional is filled only when the
            // column has a value. The same holds for the level below.
            if (!qr.isNull(3))
                o.cliKind = qr.value(3).toInt();
            // A NULL date gives an invalid QDate, which date() turns back into NULL when the row
            // is written.
            o.start = qr.value(4).toDateTime().date();
            o.end = qr.value(5).toDateTime().date();
            if (!qr.isNull(6))
                o.level = qr.value(6).toInt();
            out << o;
        }
    }
    tr.commit();
    return out;
}

QList<std::pair<int, QString>> cardTypes(db::Database& database)
{
    QList<std::pair<int, QString>> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QCliTp)))
        out.append({r[0].toInt(), r[1].toString()});
    tr.commit();
    return out;
}

// The number is drawn before the row exists, so giving up the new row leaves a gap in the ids.
int newId(db::Database& database)
{
    return int(database.genId(QStringLiteral("GEN_ALIENORG")));
}

// Tests run in a fixed order and the first message found is returned: name, its text and length,
// level, then dates. A missing level passes.
QString check(const Org& org, bool use256Levels, const Org* loaded)
{
    if (org.name.trimmed().isEmpty())
        return QStringLiteral("Укажите наименование организации!");
    // The binding composes the text as the check does.
    QString name = org.name;
    if (const QString refused = fieldtext::check({{QStringLiteral("Наименование организации"), &name, 64}});
        !refused.isEmpty())
        return refused;
    if (org.level && !cardlevel::valid(*org.level, use256Levels))
        return cardlevel::rangeMessage(use256Levels);
    // A stored row whose dates are already reversed can still be posted when other fields change.
    // With a loaded lease of 10 May to 1 May left alone the test is skipped; moving the end to 2
    // May brings the refusal. Equal dates pass, and so does a lease with one date missing.
    const bool datesEdited = !loaded || loaded->start != org.start || loaded->end != org.end;
    if (datesEdited && org.start.isValid() && org.end.isValid() && org.end < org.start)
        return QStringLiteral("Дата окончания аренды раньше даты начала!");
    return {};
}

void insert(db::Database& database, const Org& org, bool use256Levels)
{
    if (const QString c = check(org, use256Levels); !c.isEmpty())
        throw Refusal(c);
    // The values must follow the column order of sql::Ins.
    database.execute(QString::fromUtf8(sql::Ins), {org.id, org.name, blob(org.doors), opt(org.cliKind),
                                                   date(org.start), date(org.end), opt(org.level)});
}

// loaded serves the date test alone. The stored name comes from org.stored, so org has to be an
// edited copy of a row from read(), not one built afresh. The id goes last, for the where clause.
void update(db::Database& database, const Org& org, bool use256Levels, const Org& loaded)
{
    if (const QString c = check(org, use256Levels, &loaded); !c.isEmpty())
        throw Refusal(c);
    database.execute(QString::fromUtf8(sql::Upd),
                     {fieldtext::keptOr(org.stored, QStringLiteral("NAME"), org.name), blob(org.doors),
                      opt(org.cliKind), date(org.start), date(org.end), opt(org.level), org.id});
}

// The test for employees and the delete share one transaction. The early return leaves it
// uncommitted, with nothing written.
bool remove(db::Database& database, int id)
{
    db::Transaction tr(database);
    if (!db::scalar(tr, QString::fromUtf8(sql::QChOrg), {id}).isNull())
        return false;
    {
        db::Query d(tr, QString::fromUtf8(sql::Del));
        d.exec({id});
    }
    tr.commit();
    return true;
}

QString deleteQuestion()
{
    return QStringLiteral("Удалить организацию?");
}

QString hasStaffText()
{
    return QStringLiteral("В организации числятся сотрудники! Удаление не возможно.");
}

QString typeQuestion(const QString& name)
{
    return QStringLiteral("Тип пользователя для организации ") + q + name + q +
           QStringLiteral(" был изменен. Изменить тип пользователя всем сотрудникам этой организации?");
}

QString dateQuestion(const QString& name)
{
    return QStringLiteral("Дата окончания аренды для организации ") + q + name + q +
           QStringLiteral(" была измененена. Изменить срок действия карт всем сотрудникам этой организации?");
}

// An empty old type differs from any set one, so giving a type for the first time asks as well:
// empty to 3 asks, 3 to 3 does not, and 3 to empty does not.
bool asksType(const std::optional<int>& oldTp, const Org& org)
{
    return org.cliKind.has_value() && org.cliKind != oldTp;
}

bool asksDate(const QDate& oldDE, const Org& org)
{
    // An emptied lease end has no date to give the cards.
    return org.end.isValid() && org.end != oldDE;
}

cardpush::Result pushTypeAndDate(cardpush::Context& ctx, const Org& org, bool type, bool date)
{
    // A flag without a value behind it is dropped, so the loop never dereferences an empty cliKind
    // or writes an invalid expiry. If both are dropped, no card is changed.
    type = type && org.cliKind.has_value();
    date = date && org.end.isValid();
    CardChange change(ctx.database, ctx.send);
    db::Transaction& tr = change.transaction();
    // The holders are locked before the first write, in the transaction that the updates below
    // also use.
    const QList<cardpush::Holder> holders =
        cardpush::lockHolders(change, cardpush::HoldersOf::Organisation, org.id);
    ctx.progress.begin(holders.size());
    db::Query pers(tr, QString::fromUtf8(sql::QUpdPers));
    db::Query cli(tr, QString::fromUtf8(sql::QUpdCli));
    cardrows::ValidityWriter validity(tr);
    // UTC has no daylight-saving jumps, so midnight exists on every date and is not shifted.
    const QDateTime expiry(org.end, QTime(0, 0), Qt::UTC);
    for (const cardpush::Holder& h : holders) {
        bool changed = false;
        if (type) {
            pers.exec({*org.cliKind, h.userId});
            cli.exec({*org.cliKind, h.cliN});
            changed = true;
        }
        if (date) {
            // The update stands on the left of || on purpose: the other way round, a card whose
            // type was just written would skip its new expiry.
            changed = validity.update(h.cliN, expiry) || changed;
        }
        // With the type pushed, each holder counts as changed, even one who already had that type.
        // With the date alone, the result of the validity writer decides.
        if (changed)
            change.touchSameHolder(h.cliN);
        cardpush::nextUnit(ctx.progress);
    }
    cardpush::Result r;
    // Counted before the commit. An exception anywhere above leaves the function without reaching
    // commit().
    r.changed = int(change.touched().size());
    r.sent = change.commit();
    return r;
}

QString levelMissingText()
{
    return QStringLiteral("Сначала задайте корректный уровень доступа для организации!");
}

QString levelQuestion(const QString& name)
{
    return QStringLiteral("Присвоить всем сотрудникам организации ") + q + name + q +
           QStringLiteral("\r  - уровень доступа\rзаданный по умолчанию?");
}

QString levelErrorText(const QString& message)
{
    return QStringLiteral("Ошибка при обновлении уровня доступа сотрудникам организации: \r") + message;
}

LevelResult pushLevel(cardpush::Context& ctx, const Org& org)
{
    if (!org.level || !cardlevel::valid(*org.level, ctx.session.Use256Levels))
        throw Refusal(levelMissingText());
    const int level = *org.level;
    LevelResult r;
    QList<cardpush::Holder> holders;
    {
        // This list is read without locks and may be out of date by the time a card's turn comes,
        // so the level is read again under the locks below.
        db::Transaction tr(ctx.database, db::Transaction::ReadOnly);
        holders = cardpush::readHolders(tr, cardpush::sql::QCliOrg, org.id);
        tr.commit();
    }
    ctx.progress.begin(holders.size());
    const QString ev =
        QStringLiteral("новый уровень доступа %1 всем сотрудникам организации ").arg(level) + org.name;
    for (const cardpush::Holder& h : holders) {
        // Skipped cards still advance the progress, whose total includes them.
        if (h.level == cardlevel::Blocked) {
            cardpush::nextUnit(ctx.progress);
            continue;
        }
        try {
            // A new change for each card limits a failure to that card; its predecessors are
            // already committed.
            CardChange change(ctx.database, ctx.send);
            change.lockPerson(h.userId);
            cardpush::lockCard(change, h.cliN);
            // Blocked meanwhile: left as it is.
            const QVariant now = db::scalar(
                change.transaction(), QStringLiteral("select LEVEL_KD from CLITAB where N=?"), {h.cliN});
            // A NULL level counts as not blocked, so such a card gets the new level.
            if (now.isNull() || now.toInt() != cardlevel::Blocked) {
                cardrows::setLevel(change.transaction(), h.cliN, level);
                change.touchSameHolder(h.cliN);
                // The journal row is written in the card's own transaction, so it is stored
                // together with the level or not at all.
                cardpush::JournalWriter(change.transaction(), ctx.session, ctx.clock)
                    .write({.CEv = histuser::heAccessLevelChanged,
                            .UID = h.userId,
                            .SHex = h.numKd,
                            .FIO = h.fio(),
                            .UIN = h.tabn,
                            .Ev = ev});
                // The counter moves only after the commit has returned, so a card that failed is
                // not counted.
                r.sent << change.commit();
                ++r.changed;
            }
        } catch (const Refusal& e) {
            r.error = levelErrorText(e.text());
            break;
        } catch (const db::Error& e) {
            // A lost connection goes to the caller as an exception, and the partial result is not
            // returned. Other database errors end the loop and come back in r.error with the
            // counts so far.
            if (e.isConnectionLost())
                throw;
            r.error = levelErrorText(e.text());
            break;
        }
        cardpush::nextUnit(ctx.progress);
    }
    return r;
}

QString maskQuestion(const QString& name)
{
    return QStringLiteral("Присвоить всем сотрудникам организации ") + q + name + q +
           QStringLiteral("\r  - маску турникетов\rзаданную по умолчанию?");
}

QString maskErrorText(const QString& message)
{
    return QStringLiteral("Ошибка при обновлении маски турникетов сотрудникам организации: \r") + message;
}

cardpush::Result pushMask(cardpush::Context& ctx, const Org& org, const cardpush::DoorSet& doors)
{
    // One change covers all holders: they are locked first, then the open change is handed to
    // maskpush::writeAll(), whose result is returned as it is. Holders are not filtered by level
    // here.
    CardChange change(ctx.database, ctx.send);
    const QList<cardpush::Holder> holders =
        cardpush::lockHolders(change, cardpush::HoldersOf::Organisation, org.id);
    return maskpush::writeAll(ctx, change, holders, doors,
                              QStringLiteral("изменение маски турникетов всем сотрудникам организации ") +
                                  org.name);
}

} // namespace alienorg
