/*
 * Runs the black-list check, writes, edits and removes rows of BP_Black_List, and prepares the
 * list for a workbook. The writes settle their texts first and only then open a transaction, with
 * the journal row, where there is one, inside it. Removal of a row tied to a person is handed to
 * addblack, because the flag in PERSONNEL has to change along with it. For the export,
 * readExportRows fixes the order of the values and exportList relies on that order for its
 * headings and its date column.
 */
#include "visitors/blacklist/blacklist.h"

#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/office/listsheet.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/personname.h"
#include "visitors/blacklist/addblack.h"
#include "visitors/whom.h"

#include <iterator>

namespace blacklist
{

namespace
{

namespace len = blacklistlen;

QString fio(const QString& f, const QString& s, const QString& m)
{
    return personname::full(f, s, m);
}

// The entry's texts under the text rule, composed; refused (Refusal) naming
// the field as the entry dialog labels it.
Entry checked(Entry e)
{
    using fieldtext::Lines;
    // The pointers lead into the by-value copy, so whatever the rule does to a text shows in the
    // returned entry and never in the caller's.
    fieldtext::require(
        {{QStringLiteral("Фамилия"), &e.F_NAME, len::Name},
         {QStringLiteral("Имя"), &e.S_NAME, len::Name},
         {QStringLiteral("Отчество"), &e.M_NAME, len::Name},
         {QStringLiteral("Организация"), &e.N_ORG, len::Org},
         {QStringLiteral("Должность"), &e.JOB, len::Job},
         {QStringLiteral("Паспортные данные"), &e.PASSPORT, len::Passport},
         {QStringLiteral("Причина занесения в черный список"), &e.COMMENT, len::Comment, Lines::Multi}});
    return e;
}

} // namespace

QList<QVariantList> sheetRows(const QList<QVariantList>& rows)
{
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const QVariantList& r : rows) {
        QVariantList line;
        for (const QVariant& v : r)
            line << sheetText(v);
        out << line;
    }
    return out;
}

// Doubles a leading apostrophe so that one survives in the cell: 'abc becomes ''abc. NULL stays an
// empty value, and anything else comes back as a string, which is why a date that must remain a
// date may not pass through here.
QVariant sheetText(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QString text = v.toString();
    return text.startsWith(u'\'') ? QStringLiteral("'") + text : text;
}

// The field is put into the SQL text only after it has matched a name of the fixed list, so no
// other string reaches the statement. FIO is calculated and has no column to sort by, hence the
// names. JOB, for example, gives "order by JOB, F_NAME, S_NAME", the names settling ties.
QString orderBy(const QString& field)
{
    if (field == u"FIO")
        return QStringLiteral("order by F_NAME, S_NAME");
    for (const char* sortable : {"N_ORG", "JOB", "PASSPORT", "DT", "NICKNAME", "COMMENT"})
        if (field == QLatin1String(sortable))
            return QStringLiteral("order by ") + field + QStringLiteral(", F_NAME, S_NAME");
    return {};
}

bool check(db::Database& database, const QString& f, const QString& s, const QString& m,
           const HitWindow& window)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<TDMBuro::BlackListHit> hits = TDMBuro::blackListHits(tr, f, s, m);
    // Ended before the window opens, so no transaction stays open while the operator decides. With
    // no hits the window is not called at all.
    tr.commit();
    return hits.isEmpty() || window(hits);
}

Entry normalised(const Entry& e, bool namesLocked)
{
    // Locked names pass through untouched, blanks and case included; the other fields are trimmed
    // either way.
    const auto name = [namesLocked](const QString& n) {
        return namesLocked ? n : fieldtext::capitalised(n, fieldtext::Rest::Lowered);
    };
    return {.F_NAME = name(e.F_NAME),
            .S_NAME = name(e.S_NAME),
            .M_NAME = name(e.M_NAME),
            .N_ORG = e.N_ORG.trimmed(),
            .JOB = e.JOB.trimmed(),
            .PASSPORT = e.PASSPORT.trimmed(),
            .COMMENT = e.COMMENT.trimmed()};
}

QString entryError(const Entry& entry)
{
    return entry.F_NAME.trimmed().isEmpty() ? QStringLiteral("Укажите фамилию посетителя!") : QString();
}

void enterVisitor(db::Database& database, const TOperatorSession& session, const IClock& clock,
                  const Entry& entry)
{
    // Checked ahead of the transaction, so a refused text costs no database work. The row is
    // stored without a person, and that later sends its removal down the branch that deletes by N.
    const Entry e = checked(entry);
    db::Transaction tr(database);
    insertBlackList(tr, {.DT = clock.now(),
                         .N_ORG = e.N_ORG,
                         .F_NAME = e.F_NAME,
                         .S_NAME = e.S_NAME,
                         .M_NAME = e.M_NAME,
                         .JOB = e.JOB,
                         .NickName = session.OperNick,
                         .COMMENT = e.COMMENT,
                         .PASSPORT = e.PASSPORT,
                         .UID = QVariant(),
                         .VID = QVariant()});
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heBlackListed,
                           .FIO = fio(e.F_NAME, e.S_NAME, e.M_NAME),
                           .Ev = QStringLiteral("внесение пользователя в черный список")});
    tr.commit();
}

void updateEntry(db::Database& database, int n, const Entry& entry)
{
    const Entry e = checked(entry);
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(sql::QUpdBL));
    q.exec({e.N_ORG, e.F_NAME, e.S_NAME, e.M_NAME, e.JOB, e.COMMENT, e.PASSPORT, n});
    tr.commit();
}

// Whether a text was edited is judged on the raw typed and shown values, before normalising. A
// stored "ИВАНОВ" left alone therefore stays "ИВАНОВ", although normalising would make it
// "Иванов", while a newly typed "петров" is written as "Петров".
Entry updateEdited(db::Database& database, int n, const Entry& typed, const Entry& shown, bool namesLocked)
{
    using fieldtext::Lines;
    // The member pointer lets one table drive the comparison, the check and the choice of value; a
    // row's position in it is also the column's position in QRowTexts, so the two must change
    // together.
    struct Text {
        QString Entry::*field;
        QString caption;
        int length;
        Lines lines;
    };
    // In the order of QRowTexts.
    const Text texts[] = {
        {&Entry::F_NAME, QStringLiteral("Фамилия"), len::Name, Lines::Single},
        {&Entry::S_NAME, QStringLiteral("Имя"), len::Name, Lines::Single},
        {&Entry::M_NAME, QStringLiteral("Отчество"), len::Name, Lines::Single},
        {&Entry::N_ORG, QStringLiteral("Организация"), len::Org, Lines::Single},
        {&Entry::JOB, QStringLiteral("Должность"), len::Job, Lines::Single},
        {&Entry::PASSPORT, QStringLiteral("Паспортные данные"), len::Passport, Lines::Single},
        {&Entry::COMMENT, QStringLiteral("Причина занесения в черный список"), len::Comment, Lines::Multi}};
    Entry e = normalised(typed, namesLocked);
    // Only edited texts are checked, so an old value that breaks the rule does not block a change
    // to another field.
    for (const Text& t : texts)
        if (typed.*t.field != shown.*t.field)
            fieldtext::require({{t.caption, &(e.*t.field), t.length, t.lines}});
    db::Transaction tr(database);
    // Read in the transaction that also writes, and not taken from shown, because the dialog's
    // strings cannot tell NULL from an empty text.
    const QList<QVariantList> stored = db::selectAll(tr, QString::fromUtf8(sql::QRowTexts), {n});
    QVariantList values;
    Entry out;
    for (int i = 0; i < int(std::size(texts)); ++i) {
        const Text& t = texts[i];
        // If row n is gone there is nothing to keep; the normalised text is used and the update
        // below matches no row.
        const bool kept = typed.*t.field == shown.*t.field && !stored.isEmpty();
        const QVariant v = kept ? stored.first().value(i) : QVariant(e.*t.field);
        values << v;
        // The returned entry shows NULL as an empty string, while values still carries the NULL
        // into the update.
        out.*t.field = v.toString();
    }
    // pOrg, pF, pS, pM, pJob, pComm, pPass, pN
    db::Query q(tr, QString::fromUtf8(sql::QUpdBL));
    // The statement's parameters run in another order than the table: N_ORG is values[3] yet comes
    // first, and COMMENT (6) goes before PASSPORT (5).
    q.exec({values[3], values[0], values[1], values[2], values[4], values[6], values[5], n});
    tr.commit();
    return out;
}

QString writeErrorText(const QString& reason)
{
    return QStringLiteral("Ошибка записи: ") + reason;
}

QString removeQuestion(const QString& fio)
{
    return QStringLiteral("Удалить посетителя ") + fio + QStringLiteral(" из черного списка?");
}

void remove(db::Database& database, const TOperatorSession& session, const IClock& clock, const ListRow& row)
{
    // A set USER_ID means the person's flag and all the person's rows must go, not just row N. The
    // journal gets an empty UIN, as the list row carries none.
    if (!row.USER_ID.isNull()) {
        addblack::removeFromBlackList(database, session, clock, row.USER_ID.toInt(), row.FIO, {});
        return;
    }
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(sql::QDelBL));
    q.exec({row.N});
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heBlackListRemoved,
                           .FIO = row.FIO,
                           .Ev = QStringLiteral("исключение пользователя из черного списка")});
    tr.commit();
}

QString removeErrorText(const QString& reason)
{
    return QStringLiteral("Ошибка при удалении из черного списка: ") + reason;
}

// The three names are joined into the first value, leaving seven per row. DT has to stay at index
// 5, where exportList looks for it.
QList<ExportRow> readExportRows(db::Database& database, const QString& sql)
{
    return whom::readLines(database, sql, {}, [](const whom::Row& r) {
        return ExportRow{fio(r.str("F_NAME"), r.str("S_NAME"), r.str("M_NAME")),
                         r("N_ORG"),
                         r("JOB"),
                         r("PASSPORT"),
                         r("COMMENT"),
                         r("DT"),
                         r("NICKNAME")};
    });
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QList<ExportRow>& rows,
                                               const QDateTime& now)
{
    QList<QVariantList> block;
    block.reserve(rows.size());
    for (const ExportRow& r : rows) {
        QVariantList line;
        for (int j = 0; j < 7; ++j) {
            // A row with fewer than seven values is filled up with empty cells, keeping the block
            // rectangular.
            const QVariant v = j < r.size() ? r.at(j) : QVariant();
            // Index 5 is the entry date and goes out as a date and time, or empty for NULL; the
            // other cells are texts and pass through sheetText.
            line << (j == 5 ? (v.isNull() ? QVariant() : QVariant(v.toDateTime())) : sheetText(v));
        }
        block << line;
    }
    // The wrapped column E is the fifth heading, the reason, which can be long and hold several
    // lines; adding or moving a column means changing the letter too.
    return listsheet::exportList(
        excel, QStringLiteral("Черный список посетителей"),
        {QStringLiteral("ФИО"), QStringLiteral("Организация"), QStringLiteral("Должность"),
         QStringLiteral("Паспортные данные"), QStringLiteral("Причина занесения в черный список"),
         QStringLiteral("Дата занесения"), QStringLiteral("Выполнил оператор")},
        block,
        listsheet::Dated{.now = now, .wrapFirst = QStringLiteral("E"), .wrapLast = QStringLiteral("E")});
}

} // namespace blacklist
