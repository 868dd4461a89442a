/*
 * Reads one person's card-issue periods and journal rows, and writes single period changes back,
 * each in its own transaction. The caller keeps the row as readPeriods gave it and hands it to
 * post beside the edited one; post compares the two to choose the columns to write and to notice a
 * change made elsewhere. Rights are tested inside post and remove before a transaction opens, so
 * they hold whatever the caller checked first. No state is kept here between calls.
 */
#include "employees/cardeditor/cardhist.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/messages.h"
#include "shared/walltime.h"

namespace cardhist
{

namespace
{

const QString format = QStringLiteral("dd.MM.yyyy hh:mm");

// Null text columns are read into empty strings. Turning them back into null here lets an
// untouched empty field match its stored null in post.
QVariant orNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// An open period has an invalid dateEnd, which must reach the database as null.
QVariant orNull(const QDateTime& dt)
{
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// The values of the columns of QUpdHistColumns, in that order.
QVariantList columnValues(const Period& p)
{
    // The order is a contract with QUpdHistColumns, because post pairs value i with column i:
    // entry 3, for example, is dateEnd and DATE_END. A new column needs the same position in both
    // lists.
    return {p.cliN,           orNull(p.dateStart), p.cardSts,           orNull(p.dateEnd),
            orNull(p.reason), orNull(p.fioOper),   orNull(p.fioOperEnd)};
}

} // namespace

QString dateText(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(format) : QString();
}

QDateTime readDate(const QString& text)
{
    const QString t = text.trimmed();
    // The full form is tried first, so "25.12.2024 08:30" keeps its time, and "25.12.2024" is read
    // by the second, date-only attempt.
    QDateTime dt = wallTimeFromString(t, format);
    if (!dt.isValid())
        dt = wallTimeFromString(t, QStringLiteral("dd.MM.yyyy"));
    return dt.date().isValid() ? dt : QDateTime();
}

QString checkDates(const QString& start, const QString& end)
{
    // An empty text passes because both dates may be absent. A text such as "31.02.2024" is
    // refused and quoted in the message; the first bad one of the two ends the check.
    for (const QString& t : {start, end})
        if (!t.trimmed().isEmpty() && !readDate(t).isValid())
            return QStringLiteral("Неверная дата \"%1\"! Укажите дату в виде ДД.ММ.ГГГГ чч:мм.")
                .arg(t.trimmed());
    return {};
}

QString changedElsewhereText()
{
    return QStringLiteral(
        "Запись изменена на другом рабочем месте! Изменения не сохранены, запись перечитана.");
}

QStringList statusNames()
{
    // A name's position in the list is its status number counted from csNotIssued, so the loop
    // must run upwards without gaps.
    QStringList out;
    for (int s = csNotIssued; s <= csBlockedDelayed; ++s)
        out << cardStatusHistoryText(s);
    return out;
}

QStringList reasonNames()
{
    return reasonTexts();
}

QList<Period> readPeriods(db::Database& database, int uid)
{
    QList<Period> out;
    // The query sorts by DATE_START, so the last element is the period that began latest. A person
    // without periods gives an empty list.
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QString::fromUtf8(QViewHist));
    q.exec({uid});
    while (q.next()) {
        Period p;
        p.histId = q.value(0).toInt();
        p.userId = q.value(1).toInt();
        p.cliN = q.value(2);
        p.dateStart = q.value(3).toDateTime();
        p.cardSts = q.value(4).toInt();
        p.dateEnd = q.value(5).toDateTime();
        // Trimmed so that a padded column still compares equal to the bare "0".."3".
        p.reason = q.value(6).toString().trimmed();
        p.cellPosition = q.value(7).toString();
        p.fioOper = q.value(8).toString();
        p.fioOperEnd = q.value(9).toString();
        p.code = q.value(10);
        p.numKd = q.value(11).toString();
        out << p;
    }
    q.close();
    tr.commit();
    return out;
}

QList<QStringList> readWork(db::Database& database, int uid)
{
    QList<QStringList> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    // The fields are taken by position, so this list, the columns of QWork and workTitles must
    // keep one order. Only the first two are converted: the moment to text and the event number to
    // its name.
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(QWork), {uid}))
        out << QStringList{dateText(r.value(0).toDateTime()),
                           histuser::HistUserEventName(r.value(1).toInt()),
                           r.value(2).toString(),
                           r.value(3).toString(),
                           r.value(4).toString(),
                           r.value(5).toString(),
                           r.value(6).toString(),
                           r.value(7).toString()};
    tr.commit();
    return out;
}

QStringList workTitles()
{
    return {QStringLiteral("Дата"),
            QStringLiteral("Тип события"),
            QStringLiteral("Описание события"),
            QStringLiteral("Выполнил оператор"),
            QStringLiteral("Hex-код карты"),
            QStringLiteral("ФИО пользователя"),
            QStringLiteral("№ личной карты"),
            QStringLiteral("Комментарий")};
}

QStringList periodTitles()
{
    return {QStringLiteral("ID карты"),
            QStringLiteral("Код карты|dec"),
            QStringLiteral("Код карты|hex"),
            QStringLiteral("Номер пропуска"),
            QStringLiteral("Состояние"),
            QStringLiteral("с"),
            QStringLiteral("по"),
            QStringLiteral("Причина замены"),
            QStringLiteral("Выполнил оператор"),
            QStringLiteral("Завершил оператор")};
}

bool mayEdit(const TOperatorSession& session)
{
    return session.OperId == 1;
}

QString insertRefusal()
{
    return QStringLiteral("Добавлять записи в историю выдачи карт может только Администратор программы!");
}

QString deleteRefusal()
{
    return QStringLiteral("Удалять записи из истории выдачи карт может только Администратор программы!");
}

QString editRefusal()
{
    return QStringLiteral("Изменять историю выдачи карт может только Администратор программы!");
}

Period newPeriod(const TOperatorSession& session, int uid)
{
    // histId stays 0, and that is what makes post insert the row instead of updating it.
    Period p;
    p.userId = uid;
    p.fioOper = session.OperNick;
    return p;
}

bool post(db::Database& database, const TOperatorSession& session, IMessages& messages, Period& row,
          const Period& loaded)
{
    if (!mayEdit(session)) {
        messages.warning(editRefusal());
        return false;
    }
    // Changing a stored row needs only mayEdit; a row with histId 0 needs the superadmin flag as
    // well.
    if (row.histId == 0 && !session.IsSuperAdmin) {
        messages.warning(insertRefusal());
        return false;
    }
    // All work is done on a copy, so a refusal or a database exception leaves the caller's row as
    // it was typed.
    Period r = row;
    // A closing operator already present is kept; the nickname fills only an empty one, and an
    // open period gets none.
    if (r.dateEnd.isValid() && r.fioOperEnd.isEmpty())
        r.fioOperEnd = session.OperNick;
    // The operators' names as typed into the grid, under the text rule.
    if (const QString refused =
            fieldtext::check({{QStringLiteral("Выполнил оператор"), &r.fioOper, cardrows::len::OperFio},
                              {QStringLiteral("Завершил оператор"), &r.fioOperEnd, cardrows::len::OperFio}});
        !refused.isEmpty()) {
        messages.error(refused);
        return false;
    }
    db::Transaction tr(database);
    if (r.histId == 0) {
        r.histId = cardrows::insertPeriod(tr, {.userId = r.userId,
                                               .cliN = r.cliN.isNull() ? 0 : r.cliN.toInt(),
                                               .start = r.dateStart,
                                               .status = r.cardSts,
                                               .operFio = r.fioOper,
                                               .cellPosition = r.cellPosition,
                                               .end = r.dateEnd,
                                               .reason = r.reason,
                                               .operFioEnd = r.fioOperEnd});
    } else {
        // If only dateEnd and fioOperEnd differ, the statement sets 2 columns, names the id and
        // compares all 7 loaded values, which makes 2 + 1 + 7 = 10 parameters.
        const QVariantList now = columnValues(r);
        const QVariantList was = columnValues(loaded);
        QStringList set;
        QStringList held;
        QVariantList params;
        QVariantList heldParams;
        for (qsizetype i = 0; i < now.size(); ++i) {
            const QString column = QString::fromLatin1(QUpdHistColumns[i]);
            if (now[i] != was[i]) {
                set << column + QStringLiteral("=?");
                params << now[i];
            }
            // Unlike "=", this comparison holds between two nulls; with "=" a row with any null
            // column would never be found.
            held << column + QStringLiteral(" is not distinct from ?");
            heldParams << was[i];
        }
        // Nothing differs from the loaded row, so there is no update to run and the post counts as
        // done.
        if (set.isEmpty()) {
            tr.rollback();
            return true;
        }
        db::Query q(tr, QStringLiteral("update HIST_PCARD set ") + set.join(QStringLiteral(", ")) +
                            QStringLiteral(" where HIST_ID=? and ") + held.join(QStringLiteral(" and ")));
        // The placeholders are positional: new values first, then the id, then the loaded values,
        // just as the statement text is joined.
        q.exec(params + QVariantList{r.histId} + heldParams);
        // No row matched the id together with the loaded values, so it was changed or deleted
        // since it was read.
        if (q.rowsAffected() == 0) {
            tr.rollback();
            messages.warning(changedElsewhereText());
            return false;
        }
    }
    tr.commit();
    // Copied back only after the commit, so the caller gets the new histId and the filled-in
    // closing operator only for a stored row.
    row = r;
    return true;
}

bool remove(db::Database& database, const TOperatorSession& session, IMessages& messages, int histId)
{
    if (!mayEdit(session)) {
        messages.warning(editRefusal());
        return false;
    }
    if (!messages.question(QStringLiteral("Удалить запись")))
        return false;
    if (!session.IsSuperAdmin) {
        messages.warning(deleteRefusal());
        return false;
    }
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(QDelHist));
    // The delete goes by id alone, without comparing loaded values, and the result is true even
    // when no row had that id.
    q.exec({histId});
    tr.commit();
    return true;
}

} // namespace cardhist
