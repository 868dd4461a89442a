/*
 * Checks a pass number entered for a person and keeps the number counter of its card type in step
 * when a number is replaced. checkPassNumber only reads and returns the refusal text, empty when
 * the number is accepted; adjustCounter writes, in the caller's transaction.
 */
#include "cards/passnumber.h"

#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/personname.h"

namespace passnumber::sql
{
// pNum, pID
inline const char* const QFindNumPers =
    "select F_NAME, S_NAME, M_NAME, TABN from PERSONNEL where CELLPOSITION=? and USER_ID<>?";
// pValue, pTp, pWas
inline const char* const QCounterBack = "update GEN_NUMCARD set LASTNUM=? where CLI_KIND=? and LASTNUM=?";
// pValue, pTp, pValue
inline const char* const QCounterUp = "update GEN_NUMCARD set LASTNUM=? where CLI_KIND=? and LASTNUM<?";
} // namespace passnumber::sql

namespace cards
{

QString passNumberCaption()
{
    return QStringLiteral("Номер пропуска");
}

QString checkPassNumber(db::Transaction& tr, int uid, int tp, const QString& number)
{
    if (number.trimmed().isEmpty())
        return QStringLiteral("Вы не указали номер пропуска!");
    // The number goes to the person, the card and its period: never cut.
    QString text = number;
    if (const QString refusal = fieldtext::check({{passNumberCaption(), &text, cardrows::len::CellPosition}});
        !refusal.isEmpty())
        return refusal;
    const QString prefix = db::scalar(tr, QString::fromUtf8(mdmsql::QPrefics), {tp}).toString();
    if (!number.startsWith(prefix))
        return QStringLiteral("Для данного типа пользователей в номере пропуска нужно использовать префикс "
                              "\"%1\" !")
            .arg(prefix);
    // Without a saved person the search for another holder is skipped. With one, the query leaves
    // out that person, so keeping one's own number is no clash.
    if (uid <= 0)
        return {};
    db::Query q(tr, QString::fromUtf8(passnumber::sql::QFindNumPers));
    q.exec({number, uid});
    if (!q.next())
        return {};
    QString held = QStringLiteral("Пропуск с таким номером уже выдан пользователю ") +
                   personname::full(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    if (!q.value(3).toString().isEmpty())
        held += QStringLiteral(" (таб.№ %1)").arg(q.value(3).toString());
    return held + QStringLiteral(" !");
}

void adjustCounter(db::Transaction& tr, int tp, const QString& prefix, const QString& oldNumber,
                   const QString& newNumber)
{
    // The counter of a number is its tail after the type's own prefix.
    auto tail = [&](const QString& number, bool& ok) {
        ok = false;
        if (!number.startsWith(prefix) || number.size() == prefix.size())
            return 0;
        // Letters in the tail or a value too big for int clear ok, and the number counts as
        // hand-made.
        return number.mid(prefix.size()).toInt(&ok);
    };
    bool oldOk = false;
    const int g = tail(oldNumber, oldOk);
    if (!oldOk)
        return; // a hand-made number was never drawn from the counter
    bool newOk = false;
    int h = tail(newNumber, newOk);
    if (!newOk)
        h = 0;
    // With prefix "A", old "A12" and new "A15", a counter at 12 goes back to 11, then up to 15. A
    // counter already at 14 is not set back, as later numbers were drawn. With new "A7" or a
    // hand-made number it stays at 11. The order matters for equal tails such as "A12" and "A012":
    // going up last restores 12.
    db::Query q(tr, QString::fromUtf8(passnumber::sql::QCounterBack));
    q.exec({g - 1, tp, g});
    q.setSql(QString::fromUtf8(passnumber::sql::QCounterUp));
    q.exec({h, tp, h});
}

} // namespace cards
