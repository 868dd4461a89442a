/*
 * Carries a card change through a single transaction, which the constructor starts. Callers lock
 * the cards, write through transaction() and record each changed card with touch(); commit() then
 * checks for double holders and hands the cards on in touch order. Lock conflicts become a Refusal
 * with a text for the operator, while other database errors pass on. m_cards keeps the order and
 * m_touched answers the look-up.
 */
#include "core/cardchange/cardchange.h"

#include "shared/refusal.h"

#include <optional>

namespace
{

// A row another workstation holds is told as such; other errors pass.
[[noreturn]] void rethrowLock(const db::Error& e)
{
    if (e.isLockConflict())
        throw Refusal(CardChange::busyText());
    throw e;
}

// The card row read by cardSql (N, F_NAME, LEVEL_KD of card ?), then its
// holder; none when the card is missing.
std::optional<CardSnapshot> snapshot(db::Transaction& tr, const char* cardSql, int cliN)
{
    CardSnapshot s;
    db::Query q(tr, QString::fromUtf8(cardSql));
    q.exec({cliN});
    if (!q.next())
        return std::nullopt;
    s.cliN = q.value(0).toInt();
    s.fName = q.value(1).toString();
    s.level = q.value(2).toInt();
    q.close();
    q.setSql(QString::fromUtf8(cardsql::QHolders));
    q.exec({cliN});
    // One row is read, in USER_ID order: if persons 12 and 40 both hold the card, the snapshot
    // names 12. With no holder both fields stay 0.
    if (q.next()) {
        s.holderId = q.value(0).toInt();
        s.status = q.value(1).toInt();
    }
    return s;
}

} // namespace

CardSnapshot readCardSnapshot(db::Transaction& tr, int cliN)
{
    return snapshot(tr, cardsql::QCard, cliN).value_or(CardSnapshot{});
}

CardChange::CardChange(db::Database& database, NoticeSender send) : m_tr(database), m_send(std::move(send))
{
    m_tr.start();
}

CardChange::~CardChange() = default;

QString CardChange::busyText()
{
    return QStringLiteral("Карта сейчас изменяется на другом рабочем месте! Повторите операцию.");
}

QString CardChange::changedText()
{
    return QStringLiteral("Карта изменена на другом рабочем месте! Откройте её заново и повторите операцию.");
}

QString CardChange::missingText()
{
    return QStringLiteral("Карта не найдена в базе данных!");
}

QString CardChange::twoHoldersText(int cliN)
{
    return QStringLiteral("Карта №%1 уже числится за другим владельцем! Изменение не сохранено.").arg(cliN);
}

CardSnapshot CardChange::lock(int cliN)
{
    CardSnapshot s;
    try {
        const std::optional<CardSnapshot> found = snapshot(m_tr, cardsql::QLockCard, cliN);
        if (!found)
            throw Refusal(missingText());
        s = *found;
    } catch (const db::Error& e) {
        rethrowLock(e);
    }
    if (s.holderId > 0)
        lockPerson(s.holderId);
    return s;
}

CardSnapshot CardChange::lock(const CardSnapshot& shown)
{
    const CardSnapshot now = lock(shown.cliN);
    // All five fields are compared, so a changed name or level refuses the operation just as a
    // changed holder does.
    if (!(now == shown))
        throw Refusal(changedText());
    return now;
}

void CardChange::lockPerson(int userId)
{
    try {
        db::Query q(m_tr, QString::fromUtf8(cardsql::QLockPerson));
        q.exec({userId});
        // Rows are locked as they are fetched, so the loop must read them although it uses no
        // value.
        while (q.next()) {
        }
    } catch (const db::Error& e) {
        rethrowLock(e);
    }
}

void CardChange::rollbackQuietly()
{
    if (!m_tr.active())
        return;
    try {
        m_tr.rollback();
    } catch (const db::Error&) {
        // The first error is the one to report; the engine drops the
        // transaction with the attachment anyway.
    }
}

void CardChange::touch(int cliN)
{
    if (!m_touched.contains(cliN)) {
        m_touched.insert(cliN);
        m_cards.append(cliN);
    }
}

void CardChange::touchSameHolder(int cliN)
{
    // A card already named by touch() keeps its two-holder check.
    if (!m_touched.contains(cliN))
        m_sameHolder.insert(cliN);
    touch(cliN);
}

void CardChange::writeCommands()
{
    // With 5 cards touched and 3 already written, mid(3) yields the last two.
    changesequence::writeAcsCommands(m_tr, m_cards.mid(m_commandsWritten));
    m_commandsWritten = m_cards.size();
}

QList<int> CardChange::commit()
{
    try {
        // m_sameHolder is a subset of m_cards, so equal sizes mean no card needs the check and the
        // query over PERSONNEL is skipped.
        if (m_cards.size() > m_sameHolder.size()) {
            QSet<int> twice;
            for (const QVariantList& r : db::selectAll(m_tr, QString::fromUtf8(cardsql::QTwoHolders)))
                twice.insert(r.value(0).toInt());
            // Double holders of untouched cards do not block the commit; the refusal names the
            // first offending card in touch order.
            for (int n : m_cards)
                if (!m_sameHolder.contains(n) && twice.contains(n))
                    throw Refusal(twoHoldersText(n));
        }
        return changesequence::commitAndNotify(m_tr, m_cards, m_send, m_commandsWritten);
    } catch (const db::Error& e) {
        // The rollback must come first, because rethrowLock() does not return.
        rollbackQuietly();
        rethrowLock(e);
    } catch (const Refusal&) {
        rollbackQuietly();
        throw;
    }
}
