/*
 * Checks cards for repeated personnel numbers and card codes, and copies photos from cards to the
 * people linked to them. The check reads two sorted card lists in one read-only transaction, turns
 * them into report lines without touching the database again, and hands the lines to a callback.
 * The report relies on that sort order, because it groups equal values as it meets them. The photo
 * copy is a separate run that replaces the whole target table in one transaction. Database errors
 * in either run end in a message and a false result.
 */
#include "firstrun/diagnosis.h"

#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <optional>

namespace firstrun
{

namespace
{

// A null value becomes an empty string, so null and empty personnel numbers are treated alike
// below.
QString str(const QVariant& v)
{
    return v.toString();
}

QString names(const DiagCard& c)
{
    return str(c.F_NAME) + QLatin1Char(' ') + str(c.S_NAME) + QLatin1Char(' ') + str(c.M_NAME);
}

QString description(const DiagCard& c)
{
    return names(c) + QStringLiteral(" (") + str(c.DEPAR) + QStringLiteral("), код карты ") + str(c.CODE) +
           QStringLiteral(" (") + str(c.NUM_KD) + QStringLiteral(" hex)");
}

// Values are taken by position, so the select list must keep the field order of DiagCard.
QList<DiagCard> readCards(db::Transaction& tr, const QString& sql)
{
    db::Query q(tr, sql);
    q.exec();
    QList<DiagCard> cards;
    while (q.next())
        cards << DiagCard{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                          q.value(5), q.value(6), q.value(7), q.value(8)};
    return cards;
}

} // namespace

void NumberList::add(const QString& number, const QString& description)
{
    // Only the first position of a number is kept, taken before the append: adding "5", "7", "5"
    // leaves 5 at 0 and 7 at 1, while the lists hold three entries.
    if (!m_first.contains(number))
        m_first.insert(number, static_cast<int>(m_numbers.size()));
    m_numbers << number;
    m_descriptions << description;
}

// Expects staffCards sorted by NUMBER_ and allCards by CODE. With unsorted input, cards could be
// listed under the wrong heading or repeated codes missed.
QStringList diagnosisLines(const QList<DiagCard>& staffCards, const QList<DiagCard>& allCards)
{
    QStringList out;
    out << QStringLiteral("Результаты проверки на дублирование табельных номеров") << QString();
    NumberList list;
    bool header = false;
    bool duplicate = false;
    for (const DiagCard& c : staffCards) {
        const QString number = str(c.NUMBER_);
        if (!number.isEmpty()) {
            const int at = list.ChList(number);
            if (at < 0) {
                // A number not met before starts a new group, so its heading is still to be
                // printed.
                header = false;
            } else {
                if (!header) {
                    out << QStringLiteral("Табельный номер: ") + number;
                    // The current card is not in the list yet, so the position found belongs to an
                    // earlier card. For three cards numbered 5, the second prints the heading, the
                    // first card and itself; the third prints only itself.
                    out << QStringLiteral("    ") + list.ListF().at(at);
                    header = true;
                }
                out << QStringLiteral("    ") + description(c);
                duplicate = true;
            }
            list.add(number, description(c));
        } else if (str(c.F_NAME).trimmed() != QStringLiteral("Свободная карта")) {
            // A missing number is reported but does not count as a duplicate, so the "none found"
            // line can still follow.
            out << QStringLiteral("Пустой табельный номер: код карты ") + str(c.CODE) + QStringLiteral(" (") +
                       str(c.NUM_KD) + QStringLiteral(" hex)");
        }
    }
    if (!duplicate)
        out << QStringLiteral("Дублирующиеся номера не обнаружены");

    out << QString() << QString() << QStringLiteral("Результаты проверки на дублирование кодов карт")
        << QString();
    // The previous card is kept whole: a code of -1 is a real code.
    std::optional<DiagCard> previous;
    header = false;
    duplicate = false;
    const auto namesDep = [](const DiagCard& c) {
        return QStringLiteral("    ") + names(c) + QStringLiteral(" (") + str(c.DEPAR) + QLatin1Char(')');
    };
    for (const DiagCard& c : allCards) {
        // Cards without a code, or with code 0, are not compared, so they never show up as
        // duplicates of each other.
        if (c.CODE.isNull() || c.CODE.toLongLong() == 0)
            continue;
        if (previous && previous->CODE.toLongLong() == c.CODE.toLongLong()) {
            if (!header) {
                out << QStringLiteral("Код карты: ") + str(c.CODE) + QStringLiteral(" (dec)  ") +
                           str(c.NUM_KD) + QStringLiteral(" (hex)");
                out << namesDep(*previous);
                header = true;
            }
            out << namesDep(c);
            duplicate = true;
        } else {
            // Moves on only when the code changes, so within a group this stays the group's first
            // card, which is printed under the heading.
            previous = c;
            header = false;
        }
    }
    if (!duplicate)
        out << QStringLiteral("Дублирующиеся коды не обнаружены");
    return out;
}

bool runDiagnosis(db::Database& database, IMessages& messages,
                  const std::function<void(const QStringList&)>& showList, const Progress& progress)
{
    QList<DiagCard> staff, all;
    try {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        QStringList kinds;
        {
            db::Query q(
                tr, QStringLiteral("select CLI_KIND from CLITYPES where INDICATION = '1' order by CLI_KIND"));
            q.exec();
            while (q.next())
                kinds << q.value(0).toString();
        }
        // Without this check the list below would be empty and "in ()" is not valid SQL.
        if (kinds.isEmpty()) {
            messages.information(QStringLiteral("Не определены типы пользователей для штатных сотрудников!"));
            return false;
        }
        const QString select =
            QStringLiteral("select N, NUMBER_, CODE, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB\n");
        // Cards 1 and 2 are left out of the personnel number check only; the code check below
        // reads them too.
        staff = readCards(tr, select + QStringLiteral("from CLITAB where CLI_KIND in (") +
                                  kinds.join(QLatin1Char(',')) +
                                  QStringLiteral(") and (N <> 1) and (N <> 2)\norder by NUMBER_, N"));
        all = readCards(tr, select + QStringLiteral("from CLITAB\norder by CODE, N"));
        tr.commit();
    } catch (const db::Error& e) {
        messages.error(e.text());
        return false;
    }
    const qsizetype total = staff.size() + all.size();
    // The bar stands full while the list shows.
    progress.item(QString());
    progress.begin(total);
    if (total > 0)
        progress.at(total);
    const QStringList lines = diagnosisLines(staff, all);
    if (showList)
        showList(lines);
    progress.finish();
    return true;
}

bool transferPhotos(db::Database& database, IMessages& messages, const Progress& progress)
{
    const QString status = QStringLiteral("Идет перенос фотографий ...");
    try {
        db::Transaction tr(database);
        tr.start();
        // Emptying the table first lets the transfer be repeated without doubling rows; the delete
        // is undone with the rest if the run fails.
        db::Query(tr, QStringLiteral("delete from PERSONNEL_PHOTOS")).exec();
        const int total =
            db::Query(tr, QStringLiteral("select count(*) from PERSONNEL where CLI_N is not null"))
                .scalar()
                .toInt();
        progress.item(status);
        progress.begin(total);
        // The left joins keep people without a photo, so the rows cover everyone counted in the
        // total. Sorting by USER_ID puts a person's rows next to each other, which the comparisons
        // with the preceding row need.
        db::Query people(tr, QStringLiteral("select p.USER_ID, b.PHOTO, s.PHOTO from PERSONNEL p "
                                            "left join PHOTOS_BIG b on b.CLI_N = p.CLI_N "
                                            "left join PHOTOS s on s.CLI_N = p.CLI_N "
                                            "where p.CLI_N is not null order by p.USER_ID"));
        db::Query insert(tr, QStringLiteral("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (?, ?)"));
        people.exec();
        // A card with two photo rows gives its person two rows here: the
        // first photo found is taken.
        QVariant taken;
        QVariant previous;
        while (people.next()) {
            // One transaction: a stop request rolls the transfer back.
            stopIfRequested();
            const QVariant uid = people.value(0);
            // Progress moves once a person, on the first row, whether or not it holds a photo. If
            // a person's first row is empty and the second has a photo, the first moves the bar
            // and the second inserts.
            const bool again = uid == previous;
            previous = uid;
            if (uid == taken)
                continue;
            // The PHOTOS_BIG picture is preferred; the one from PHOTOS is used when it is null or
            // empty.
            QByteArray photo = people.value(1).toByteArray();
            if (photo.isEmpty())
                photo = people.value(2).toByteArray();
            if (!photo.isEmpty()) {
                insert.exec({uid, photo});
                taken = uid;
            }
            if (!again)
                progress.next();
        }
        tr.commit();
    } catch (const db::Error& e) {
        progress.finish();
        messages.error(QStringLiteral("Ошибка при переносе фотографий: ") + e.text());
        return false;
    }
    progress.finish();
    messages.information(QStringLiteral("Перенос фотографий выполнен."));
    return true;
}

} // namespace firstrun
