/*
 * Finds a guest pass by its number and records its return, blocking the guest card that belongs to
 * it. findPass() loads the pass and its card into a Shown, returnPass() checks the typed number,
 * day and time against it, and withdraw() makes the change. The Shown may be out of date by then,
 * so withdraw() reads the pass again inside the change's transaction before writing. Bad input is
 * reported before that transaction starts; what is found wrong within it is thrown as a Refusal.
 */
#include "visitors/desk/withdrawal.h"

#include "core/cardchange/cardrows.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "shared/timefield.h"

namespace guestreturn
{

namespace
{

std::optional<int> optInt(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

// Takes the last row, so the statement passed in must sort the newest pass last. Columns are read
// by position, 0 to 10, and each statement sqlOf() can return must keep that order. A null reason
// or blank stays empty instead of turning into 0.
std::optional<Pass> latestOf(db::Transaction& tr, const char* sql, qint32 number)
{
    const QList<QVariantList> rows = db::selectAll(tr, QString::fromUtf8(sql), {number});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rows.last();
    Pass p;
    p.n = r.value(0).toInt();
    p.dt = r.value(1).toDateTime();
    p.deptorent = r.value(2).toString();
    p.famName = r.value(3).toString();
    p.givenName = r.value(4).toString();
    p.midName = r.value(5).toString();
    p.cardNum = r.value(6).toString();
    p.cardCode = r.value(7).toInt();
    p.reason = optInt(r.value(8));
    p.blank = optInt(r.value(9));
    p.dtReturn = r.value(10).toDateTime();
    return p;
}

const char* sqlOf(Kind kind)
{
    switch (kind) {
    case Kind::Card:
        return guestreturnsql::QFCardCards;
    case Kind::Paper:
        return guestreturnsql::QFCardPaper;
    case Kind::Any:
        break;
    }
    return guestreturnsql::QFCard;
}

} // namespace

QString notIssuedText()
{
    return QStringLiteral("Пропуск с таким номером не выдавался!");
}

QString findFirstText()
{
    return QStringLiteral("Сначала найдите пропуск!");
}

QString badTimeText()
{
    return QStringLiteral("Некорректно указано время изъятия!");
}

QString badDateText()
{
    return QStringLiteral("Некорректно указана дата изъятия!");
}

QString alreadyText()
{
    return QStringLiteral("Пропуск уже изъят!");
}

QString withdrawnText()
{
    return QStringLiteral("Пропуск изъят");
}

QString beforeIssueText()
{
    return QStringLiteral("Время изъятия не может быть раньше времени выдачи!");
}

QString sharedQuestion()
{
    return QStringLiteral("С этим номером выданы гостевая карта и разовый пропуск. Изъять разовый пропуск?");
}

QString blockErrorText()
{
    return QStringLiteral("Ошибка при блокировании карты: ");
}

QString noRightText()
{
    return QStringLiteral("Недостаточно прав для выполнения операции!");
}

QString windowNameFallback()
{
    return QStringLiteral("Гостевая карта");
}

QString editorNameFallback()
{
    return QStringLiteral("Разовый пропуск");
}

bool mayWithdraw(const TOperatorSession& session)
{
    return session.hasRight(u'W') || session.hasRight(u'D');
}

std::optional<CardSnapshot> cardOfCode(db::Transaction& tr, qint32 code)
{
    const QVariant n = db::scalar(tr, QString::fromUtf8(guestreturnsql::QFindCli), {code});
    if (n.isNull())
        return std::nullopt;
    return readCardSnapshot(tr, n.toInt());
}

Found find(db::Transaction& tr, qint32 number, Kind kind)
{
    Found f;
    f.pass = latestOf(tr, sqlOf(kind), number);
    // A paper pass's number can equal a card's code, as sharedNumber() tests, so looking it up
    // here could bring in an unrelated card.
    if (f.pass && !f.pass->paper())
        f.card = cardOfCode(tr, f.pass->cardCode);
    return f;
}

bool sharedNumber(db::Transaction& tr, qint32 number)
{
    const QList<QVariantList> r = db::selectAll(tr, QString::fromUtf8(guestreturnsql::QKinds), {number});
    // Both counts must be above zero: 3 and 1 is shared, 3 and 0 is not.
    return !r.isEmpty() && r[0].value(0).toInt() > 0 && r[0].value(1).toInt() > 0;
}

QString nameGuest(db::Transaction& tr, const QString& fallback)
{
    const QString name = db::scalar(tr, QString::fromUtf8(guestreturnsql::QNameGuest)).toString().trimmed();
    return name.isEmpty() ? fallback : name;
}

QString shownMoment(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QStringList passLines(const Pass& p)
{
    QStringList lines;
    lines << (p.paper() ? QStringLiteral("РАЗОВЫЙ пропуск № ") : QStringLiteral("Карточка-пропуск № ")) +
                 QString::number(p.cardCode);
    // Another reason, or none, adds no line.
    if (p.reason == 1)
        lines << QStringLiteral("Выдан по инициативе оператора");
    else if (p.reason == 2)
        lines << QStringLiteral("Выдан по заявке");
    lines << QStringLiteral("ФИО посетителя: ") + personname::full(p.famName, p.givenName, p.midName);
    lines << QStringLiteral("Организация: ") + p.deptorent;
    lines << QStringLiteral("Дата выдачи: ") + shownMoment(p.dt);
    if (p.blank)
        lines << QStringLiteral("Номер бланка: ") + QString::number(*p.blank);
    if (!p.open())
        lines << QStringLiteral("Пропуск изъят ") + shownMoment(p.dtReturn);
    return lines;
}

std::optional<QDateTime> returnMoment(const QDate& date, const QTime& time, const QDateTime& now)
{
    // Without a valid day the given time is ignored and the moment is now, cut to whole seconds:
    // 14:05:09.730 becomes 14:05:09. The clock's figures are kept and labelled UTC, not converted.
    if (!date.isValid())
        return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()),
                         Qt::UTC);
    const QDateTime at = timefield::at(date, time);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

cards::Outcome withdraw(CardDesk& desk, const Withdrawal& w)
{
    if (!mayWithdraw(desk.session)) {
        desk.messages.warning(noRightText());
        return cards::Outcome::Refused;
    }
    // blockAnyway lets a card be blocked with no pass at all or with one already closed; the right
    // tested above is needed all the same.
    if (!w.blockAnyway) {
        if (!w.pass) {
            desk.messages.information(findFirstText());
            return cards::Outcome::Refused;
        }
        if (!w.pass->open()) {
            desk.messages.information(alreadyText());
            return cards::Outcome::Refused;
        }
    }
    const bool closing = w.pass && w.pass->open();
    // A moment equal to the issue time is allowed.
    if (closing && w.moment < w.pass->dt) {
        desk.messages.error(beforeIssueText());
        return cards::Outcome::Refused;
    }
    const bool card = w.card && w.card->cliN != 0;
    // Only picks the wording of the error; whether a card is blocked depends on w.card alone.
    const bool paper = w.pass && w.pass->paper();
    return cards::runChange(
        desk,
        [paper](const QString& text) {
            return (paper ? QStringLiteral("Ошибка при изъятии пропуска: ") : blockErrorText()) + text;
        },
        [&](CardChange& change) {
            db::Transaction& tr = change.transaction();
            if (card)
                change.lock(*w.card);
            if (w.pass) {
                // Another desk may have closed the pass since it was loaded, so its row is read
                // again here; a null in column 0 means it is still open.
                const QList<QVariantList> now =
                    db::selectAll(tr, QString::fromUtf8(guestreturnsql::QLockPass), {w.pass->n});
                if (now.isEmpty())
                    throw Refusal(notIssuedText());
                const bool open = now.first().value(0).isNull();
                if (!open && !w.blockAnyway)
                    throw Refusal(alreadyText());
                // A newer pass of the number (a desk issued the card again)
                // is not this one's to close.
                const Kind kind = w.pass->paper() ? Kind::Paper : Kind::Card;
                const std::optional<Pass> latest = latestOf(tr, sqlOf(kind), w.pass->cardCode);
                // For example, pass 40 is shown, but the card has since been issued again as pass
                // 57: latest is 57, and the withdrawal is refused even with blockAnyway.
                if (!latest || latest->n != w.pass->n)
                    throw Refusal(CardChange::changedText());
                // With blockAnyway a closed pass also gets this far; its recorded return is kept,
                // and only the card part below is carried out.
                if (open) {
                    db::Query q(tr, QString::fromUtf8(guestreturnsql::QReturn));
                    q.exec({w.moment, desk.session.OperFio.left(180), desk.session.LocalHostName.left(50),
                            w.pass->n});
                }
            }
            // Comes after the pass checks, so a refusal above is thrown before the card is blocked
            // or its photos cleared.
            if (card) {
                cardrows::blockGuestCard(tr, w.card->cliN, w.nameGuest);
                cardrows::clearCardPhotos(tr, w.card->cliN);
                change.touch(w.card->cliN);
            }
        });
}

Shown findPass(CardDesk& desk, qint32 number, bool read)
{
    Shown s;
    Kind kind = Kind::Card;
    {
        db::Transaction tr(desk.database, db::Transaction::ReadOnly);
        // With read set, only card passes are searched and nothing is asked. Otherwise a number
        // shared by both kinds makes the operator choose, and an unshared one is searched as
        // Kind::Any.
        const bool both = !read && sharedNumber(tr, number);
        // Committed before the question, so this transaction does not stay open while the operator
        // decides.
        tr.commit();
        if (!read)
            kind = both ? (desk.messages.question(sharedQuestion()) ? Kind::Paper : Kind::Card) : Kind::Any;
    }
    db::Transaction tr(desk.database, db::Transaction::ReadOnly);
    s.found = find(tr, number, kind);
    tr.commit();
    if (!s.found.pass) {
        // found stays without a pass, which returnPass() refuses later.
        s.lines << notIssuedText();
        return s;
    }
    s.lines = passLines(*s.found.pass);
    if (!s.found.pass->open()) {
        s.date = s.found.pass->dtReturn.date();
        s.time = s.found.pass->dtReturn.time();
    }
    return s;
}

Returned returnPass(CardDesk& desk, const Shown& shown, std::optional<qint32> typed, const QString& date,
                    const QTime& time, const QString& nameGuest)
{
    Returned r;
    const std::optional<Pass>& pass = shown.found.pass;
    // The number box may have been edited since the search. It must still hold the shown pass's
    // code, or the pass closed would not be the one typed.
    if (!pass || !typed || *typed != pass->cardCode) {
        desk.messages.information(findFirstText());
        r.outcome = cards::Outcome::Refused;
        return r;
    }
    const datefield::Reading day = datefield::read(date);
    if (!day.acceptable()) {
        desk.messages.error(badDateText());
        r.outcome = cards::Outcome::Refused;
        return r;
    }
    // A day that is acceptable() yet not a valid date stands for the current moment in
    // returnMoment().
    const std::optional<QDateTime> moment = returnMoment(day.date, time, desk.clock.now());
    if (!moment) {
        desk.messages.error(badTimeText());
        r.outcome = cards::Outcome::Refused;
        return r;
    }
    // Set before withdraw(), so the moment is returned even when the outcome is a refusal.
    r.moment = *moment;
    r.outcome =
        withdraw(desk, {.pass = pass, .card = shown.found.card, .moment = *moment, .nameGuest = nameGuest});
    return r;
}

} // namespace guestreturn
