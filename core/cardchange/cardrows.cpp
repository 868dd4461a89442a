/*
 * Writes the rows that belong to a card: the card itself, its issue period, its validity and its
 * photos. Each function turns a plain record into the parameters of a fixed statement, in the
 * statement's order, and runs it in the caller's transaction without committing. Operator texts
 * either are cut to the column width or go through the fieldtext rule, which can refuse them; in
 * the functions using that rule, it runs before the first statement. The writer classes keep
 * prepared statements for many cards, and several free functions are one-row uses of them.
 * ValidityWriter can hold rows back, so it needs a flush before the commit.
 */
#include "core/cardchange/cardrows.h"

#include "core/data/TMainDM.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/rowbatch.h"

#include <array>
#include <utility>

namespace cardrows
{

namespace
{

// Tests only whether the optional holds a text; an empty text it holds is passed on and not turned
// into NULL, which is what textOrNull and textOrNone are for.
QVariant cut(const std::optional<QString>& text, int width)
{
    return text ? QVariant(text->left(width)) : QVariant();
}

QVariant trimmedCut(const std::optional<QString>& text, int width)
{
    // Trimming before the cut keeps leading blanks from using up the width: "  Anna" cut to 3
    // gives "Ann". The cut itself can still leave a blank at the end.
    return text ? QVariant(text->trimmed().left(width)) : QVariant();
}

QVariant textOrNull(const QString& text, int width)
{
    return text.isEmpty() ? QVariant() : QVariant(text.left(width));
}

QVariant dateOrNull(const QDate& d)
{
    // Midnight is set in UTC, so the value does not depend on the time zone of the workstation.
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0), Qt::UTC)) : QVariant();
}

QVariant momentOrNull(const QDateTime& moment)
{
    return moment.isValid() ? QVariant(moment) : QVariant();
}

} // namespace

// For filling optional fields: it makes an empty text none, and so NULL in the row, where cut()
// alone would pass it on.
std::optional<QString> textOrNone(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void writeCard(db::Transaction& tr, const CardRow& r)
{
    db::Query q(tr, QString::fromUtf8(sql::QGetCard));
    // The values are matched to QGetCard by position alone, so a column added to the statement
    // needs its value at the same place here. It is an update: a card number without a row changes
    // nothing and is not reported.
    q.exec({trimmedCut(r.fName, len::Name),
            trimmedCut(r.sName, len::Name),
            trimmedCut(r.mName, len::Name),
            cut(r.number, len::Number),
            cut(r.depar, len::Name),
            cut(r.job, len::Name),
            r.cliKind ? QVariant(*r.cliKind) : QVariant(),
            dateOrNull(r.birth),
            r.level,
            r.lost.left(len::Lost),
            dateOrNull(r.issueDate),
            trimmedCut(r.serNo, len::Passport),
            trimmedCut(r.issued, len::Passport),
            dateOrNull(r.issueDay),
            cut(r.hAddr, len::Name),
            trimmedCut(r.hPhone, len::Phone),
            trimmedCut(r.wPhone, len::Phone),
            cut(r.registration, len::Registration),
            cut(r.typeName, len::Name),
            cut(r.cellPosition, len::CellPosition),
            r.firmId,
            r.cliN});
}

namespace
{

// The operator's texts of a vehicle card row under the text rule; the pass
// number comes from its own rule. A scheme longer than the card's column is
// refused, never cut: a cut name matches no scheme of the book.
struct VehicleTexts {
    QVariant plate, owner, driver, org, mark, scheme, reason, comm, passport;
    // The captions name the field to the operator when a text is refused. The scheme is held to
    // len::Phone, 10 characters, because it is stored in H_PHONE. Owner, reason, comment and
    // passport look in r.kept under their CLITAB column name; comment and passport are also the
    // two that take several lines.
    explicit VehicleTexts(const VehicleCardRow& r)
        : plate(fieldtext::column(QStringLiteral("Гос.номер"), r.plate, len::Name)),
          owner(fieldtext::keptOr(r.kept, QStringLiteral("S_NAME"),
                                  fieldtext::column(QStringLiteral("Владелец"), r.owner, len::Name))),
          driver(fieldtext::column(QStringLiteral("Водитель"), r.driver, len::Name)),
          org(fieldtext::column(QStringLiteral("Организация"), r.org, len::Name)),
          mark(fieldtext::column(QStringLiteral("Марка"), r.mark, len::Name)),
          scheme(fieldtext::column(QStringLiteral("Схема проезда"), r.scheme, len::Phone)),
          reason(
              fieldtext::keptOr(r.kept, QStringLiteral("H_ADDR"),
                                fieldtext::column(QStringLiteral("Основание выдачи"), r.reason, len::Name))),
          comm(fieldtext::keptOr(r.kept, QStringLiteral("REGISTRATION"),
                                 fieldtext::column(QStringLiteral("Примечание"), r.comm, len::Registration,
                                                   fieldtext::Lines::Multi))),
          passport(fieldtext::keptOr(r.kept, QStringLiteral("ISSUED"),
                                     fieldtext::column(QStringLiteral("Паспорт"), r.passport, len::Passport,
                                                       fieldtext::Lines::Multi)))
    {
    }
};

} // namespace

void writeVehicleCard(db::Transaction& tr, const VehicleCardRow& r)
{
    // Built before the query, so a refused text ends the call with nothing written.
    const VehicleTexts t(r);
    db::Query q(tr, QString::fromUtf8(sql::QEdCard));
    // The pass number fills two columns of different width: a number of 20 characters is whole in
    // NUMBER_ (32) and cut to its first 15 in CELLPOSITION. An empty one makes both NULL.
    q.exec({textOrNull(r.number, len::Number), t.plate, t.owner, t.driver, t.org, t.mark, t.scheme, t.reason,
            t.comm, t.passport, r.cliKind ? QVariant(*r.cliKind) : QVariant(), r.level,
            momentOrNull(r.issued), textOrNull(r.number, len::CellPosition), r.firmId, r.cliN});
}

void updateVehicleCard(db::Transaction& tr, const VehicleCardRow& r)
{
    const VehicleTexts t(r);
    db::Query q(tr, QString::fromUtf8(sql::QUpdCli));
    // One value list per statement: QUpdCli has no F_NAME and no DATE_KD, so the owner follows the
    // number directly and the level is followed by the pass number.
    q.exec({textOrNull(r.number, len::Number), t.owner, t.driver, t.org, t.mark, t.scheme, t.reason, t.comm,
            t.passport, r.cliKind ? QVariant(*r.cliKind) : QVariant(), r.level,
            textOrNull(r.number, len::CellPosition), r.firmId, r.cliN});
}

namespace
{

// The names put into the update text come from this switch alone, so no outside text gets into the
// SQL. A new CardColumn needs its case here; without one the empty name would make the statement
// invalid.
const char* columnName(CardColumn c)
{
    switch (c) {
    case CardColumn::Number:
        return "NUMBER_";
    case CardColumn::Level:
        return "LEVEL_KD";
    case CardColumn::CliKind:
        return "CLI_KIND";
    case CardColumn::TypeName:
        return "OFF_KD";
    case CardColumn::Depar:
        return "DEPAR";
    case CardColumn::Job:
        return "JOB";
    case CardColumn::FName:
        return "F_NAME";
    case CardColumn::SName:
        return "S_NAME";
    case CardColumn::MName:
        return "M_NAME";
    case CardColumn::Birth:
        return "DATE_BRS";
    case CardColumn::SerNo:
        return "SERNO";
    case CardColumn::Issued:
        return "ISSUED";
    case CardColumn::IssueDay:
        return "ISSUEDAY";
    case CardColumn::WPhone:
        return "W_PHON";
    case CardColumn::HPhone:
        return "H_PHONE";
    case CardColumn::HAddr:
        return "H_ADDR";
    }
    return "";
}

} // namespace

// Prepares nothing yet; each statement is made when its set of columns first comes up. The
// transaction is kept by reference and must outlive the writer.
ColumnWriter::ColumnWriter(db::Transaction& tr) : m_tr(tr) {}

// Defined here because db::Query is only forward-declared in the header.
ColumnWriter::~ColumnWriter() = default;

void ColumnWriter::write(int cliN, const QList<ColumnValue>& values)
{
    if (values.isEmpty())
        return;
    // In the columns' order, so that one set of columns is one statement.
    constexpr int Columns = static_cast<int>(CardColumn::HAddr) + 1;
    std::array<QVariant, Columns> byColumn;
    // One bit per column, with the enumerator's value as its position, so the set of columns
    // becomes a map key. HAddr has to stay the last enumerator, as Columns is derived from it, and
    // 32 bits leave room beyond the present 16. Level (1) and Job (5) give 2 + 32 = 34 whichever
    // comes first in values, and the statement "update CLITAB set LEVEL_KD=?, JOB=? where N=?".
    quint32 bits = 0;
    for (const ColumnValue& v : values) {
        bits |= 1U << static_cast<int>(v.column);
        // When a column is given twice, the later value wins and the column still appears once in
        // the statement.
        byColumn[static_cast<size_t>(v.column)] = v.value;
    }
    QVariantList params;
    for (int c = 0; c < Columns; ++c)
        if (bits & (1U << c))
            params << byColumn[static_cast<size_t>(c)];
    // The card number goes last, to match the where clause.
    params << cliN;
    // A new set of columns gets an empty pointer here. If preparing its statement throws, the
    // pointer stays empty and the next call with that set tries again.
    auto& q = m_queries[bits];
    if (!q) {
        // Must walk the columns in the same order as the parameter loop above, or values would
        // land in the wrong columns.
        QStringList set;
        for (int c = 0; c < Columns; ++c)
            if (bits & (1U << c))
                set << QString::fromLatin1(columnName(static_cast<CardColumn>(c))) + QStringLiteral("=?");
        q = std::make_unique<db::Query>(m_tr, QStringLiteral("update CLITAB set ") +
                                                  set.join(QStringLiteral(", ")) +
                                                  QStringLiteral(" where N=?"));
    }
    q->exec(params);
}

void annulVehicleCard(db::Transaction& tr, int cliN, std::optional<int> cliKind)
{
    // One fixed day for all three date columns of the row: DATE_BRS, DATE_KD and ISSUEDAY.
    const QDateTime day(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    db::Query q(tr, QString::fromUtf8(sql::QAnnul));
    // F_NAME carries the name of the free state. The first four nulls are S_NAME, M_NAME, DEPAR
    // and JOB, the pair between the dates SERNO and ISSUED, the last five H_ADDR, H_PHONE, W_PHON,
    // REGISTRATION and OFF_KD. PURPOSE and BLOCK are reset by the statement itself.
    q.exec({CardStateName(CardState::Free), QVariant(), QVariant(), QVariant(), QVariant(),
            cliKind ? QVariant(*cliKind) : QVariant(), day, cardlevel::Blocked, QStringLiteral("0"), day,
            QVariant(), QVariant(), day, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), cliN});
}

void writeGuestCard(db::Transaction& tr, const GuestCardRow& r)
{
    // Without r.names the rule is not run at all, so names that will not be written cannot cause a
    // refusal.
    const auto name = [&](const QString& caption, const QString& text) {
        return r.names ? fieldtext::column(caption, text.trimmed(), len::Name) : QVariant();
    };
    const QVariant fName = name(QStringLiteral("Фамилия"), r.fName);
    const QVariant sName = name(QStringLiteral("Имя"), r.sName);
    const QVariant mName = name(QStringLiteral("Отчество"), r.mName);
    const QVariant depar =
        r.depar ? fieldtext::column(QStringLiteral("Откуда"), r.depar->trimmed(), len::Name) : QVariant();
    // All texts have passed the rule by now, so a refused name or organisation leaves none of the
    // up to three updates done.
    db::Query q(tr, QString::fromUtf8(sql::QGuestCard));
    q.exec({r.level, momentOrNull(r.issued), textOrNull(r.purpose, len::Purpose), r.cliN});
    if (r.names) {
        q.setSql(QString::fromUtf8(sql::QGuestNames));
        // An empty text, not a NULL QVariant, so S_NAME and M_NAME are stored as '' for a card
        // that has only a holder.
        const QVariant blank = QVariant(QStringLiteral(""));
        q.exec({fName, r.holderOnly ? blank : sName, r.holderOnly ? blank : mName, r.cliN});
    }
    // An absent depar leaves the column as it is; one that is given but empty still runs the
    // update and clears it.
    if (r.depar) {
        q.setSql(QString::fromUtf8(sql::QGuestDepar));
        q.exec({depar, r.cliN});
    }
}

LevelWriter::LevelWriter(db::Transaction& tr)
    : m_q(std::make_unique<db::Query>(tr, QString::fromUtf8(sql::QLevel)))
{
}

LevelWriter::~LevelWriter() = default;

bool LevelWriter::write(int cliN, int level)
{
    m_q->exec({level, cliN});
    // The update itself tells whether the card exists, so no select is needed before it.
    return m_q->rowsAffected() > 0;
}

void setLevel(db::Transaction& tr, int cliN, int level)
{
    // A writer for a single use; its result is dropped, so a missing card goes unnoticed here. Use
    // LevelWriter where that matters.
    LevelWriter(tr).write(cliN, level);
}

// The values are pasted into the statement as they stand, so they must be placeholders or variable
// names, never data. Nine are needed; HIST_ID comes from the generator in front of them.
QString sql::periodInsert(const QString& values)
{
    return QStringLiteral(
               "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, DATE_END, "
               "REASON, CELLPOSITION, FIO_OPER, FIO_OPER_END) values (gen_id(GEN_HIST_PCARD, 1), ") +
           values + QLatin1Char(')');
}

int insertPeriod(db::Transaction& tr, const CardIssuePeriod& p)
{
    // Nine placeholders for the nine values below. A Firebird generator does not roll back with
    // the transaction, so an insert that is undone leaves a gap in HIST_ID.
    db::Query q(tr, sql::periodInsert(QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?")) +
                        QStringLiteral(" returning HIST_ID"));
    q.exec({p.userId, p.cliN != 0 ? QVariant(p.cliN) : QVariant(), momentOrNull(p.start), p.status,
            momentOrNull(p.end), textOrNull(p.reason, len::Reason),
            textOrNull(p.cellPosition, len::CellPosition), textOrNull(p.operFio, len::OperFio),
            textOrNull(p.operFioEnd, len::OperFio)});
    // Gives 0 when the insert returned no row.
    return q.next() ? q.value(0).toInt() : 0;
}

ValidityWriter::ValidityWriter(db::Transaction& tr, int rows) : m_tr(tr), m_rows(rows) {}

ValidityWriter::~ValidityWriter() = default;

void ValidityWriter::write(int cliN, const QDateTime& until)
{
    // Made on the first write, so a writer used only for update() never prepares the replacing
    // batch.
    if (!m_write) {
        const QString card = QStringLiteral("type of column CLI_EXPIRE.CLI_N");
        m_write = std::make_unique<db::RowBatch>(
            m_tr, QString::fromUtf8(sql::QExp),
            QStringList{card, card, QStringLiteral("type of column CLI_EXPIRE.EXPDATETIME")}, m_rows);
    }
    // The card number is given twice, for the delete and for the insert.
    m_write->add({cliN, cliN, momentOrNull(until)});
}

void ValidityWriter::flush()
{
    // Nothing was written if the batch was never made, so flushing an unused writer does nothing.
    if (m_write)
        m_write->flush();
}

// Runs at once, unlike write(), which may hold its row back. A row still waiting there is not in
// the table yet, so flush() first when both are used for the same card.
bool ValidityWriter::update(int cliN, const QDateTime& until)
{
    if (!m_upd)
        m_upd = std::make_unique<db::Query>(m_tr, QString::fromUtf8(sql::QUpdExp));
    m_upd->exec({momentOrNull(until), cliN});
    return m_upd->rowsAffected() > 0;
}

void writeValidity(db::Transaction& tr, int cliN, const QDateTime& until)
{
    // The writer's default of one row at a time means nothing is left waiting when this temporary
    // is gone.
    ValidityWriter(tr).write(cliN, until);
}

bool updateValidity(db::Transaction& tr, int cliN, const QDateTime& until)
{
    return ValidityWriter(tr).update(cliN, until);
}

void writePhotoRow(db::Transaction& tr, const char* update, const char* insert, const QVariantList& key,
                   const QByteArray& jpeg)
{
    db::Query q(tr, QString::fromUtf8(update));
    // The two statements take their parameters in opposite order: the JPEG before the key in the
    // update, after it in the insert below.
    q.exec(QVariantList{jpeg} + key);
    if (q.rowsAffected() != 0)
        return;
    // An add that meets a repeated key meets a row another workstation has
    // added and not committed (or committed since the change looked): the
    // row is held elsewhere, and the error says so as a lock conflict.
    q.setSql(QString::fromUtf8(insert));
    try {
        q.exec(key + QVariantList{jpeg});
    } catch (const db::Error& e) {
        // Only a repeated key is reinterpreted; other errors of the insert leave unchanged.
        if (!e.isUnique())
            throw;
        // The lock conflict code is put in front and the engine's own codes are kept behind it,
        // along with its text, numbers and system error, so the original cause can still be read.
        std::vector<long> codes = e.codes();
        codes.insert(codes.begin(), db::code::LockConflict);
        throw db::Error(e.text(), std::move(codes), e.numbers(), e.osError());
    }
}

void savePersonPhoto(db::Transaction& tr, int userId, const QByteArray& jpeg)
{
    writePhotoRow(tr, sql::QUpdPersonPhoto, sql::QInsPersonPhoto, {userId}, jpeg);
}

// Deleting from a table with no row for the card is no error, so this can be called whether or not
// the card has photos.
void clearCardPhotos(db::Transaction& tr, int cliN)
{
    db::Query q(tr, QString::fromUtf8(sql::QDelCliPhoto));
    q.exec({cliN});
    q.setSql(QString::fromUtf8(sql::QDelBigPhoto));
    q.exec({cliN});
}

void writeCardPhotos(db::Transaction& tr, int cliN, const QByteArray& jpeg)
{
    // Each pair holds the update and the insert of one table, first the small photo, then the
    // large. They are separate statements, so a failure on the second leaves the first to the
    // caller's rollback.
    for (const auto& [upd, ins] :
         {std::pair{sql::QUpdCliPhoto, sql::QInsCliPhoto}, std::pair{sql::QUpdBigPhoto, sql::QInsBigPhoto}})
        writePhotoRow(tr, upd, ins, {cliN}, jpeg);
}

void copyPhotoToCard(db::Transaction& tr, int userId, int cliN)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QPPhoto));
    q.setRawBlobs(true);
    q.exec({userId});
    // No row, a NULL and an empty photo all come out as an empty array, and each of them leads to
    // the card's photos being deleted.
    const QByteArray photo = q.next() && !q.isNull(0) ? q.value(0).toByteArray() : QByteArray();
    q.close();
    // The photos are deleted only when the person has none; otherwise writePhotoRow changes
    // existing rows in place or adds them.
    if (photo.isEmpty())
        clearCardPhotos(tr, cliN);
    else
        writeCardPhotos(tr, cliN, photo);
}

void blockGuestCard(db::Transaction& tr, int cliN, const QString& nameGuest)
{
    db::Query q(tr, QString::fromUtf8(sql::QUpdLevel));
    // The name is the second parameter, after the level. NUMBER_ and CELLPOSITION are not in the
    // statement, so the card keeps its pass number.
    q.exec({cardlevel::Blocked, nameGuest.left(len::Name), cliN});
}

void markGuestLost(db::Transaction& tr, int cliN)
{
    db::Query q(tr, QString::fromUtf8(sql::QGuestLost));
    // F_NAME takes the name of the lost state. In contrast to blockGuestCard the cleared columns
    // become NULL, not empty, and DEPAR, JOB, PURPOSE and CELLPOSITION are left alone.
    q.exec({CardStateName(CardState::Lost), cardlevel::Blocked, cliN});
}

void writeGuestEditorRow(db::Transaction& tr, const GuestEditorRow& r)
{
    // The operator's texts under the text rule; an empty one stays empty.
    // A text left as loaded goes back as read.
    const auto text = [&](const QString& caption, const char* name, const QString& value) {
        // A text that comes out of the rule as NULL is changed to '' here, because this editor
        // stores empty texts empty. The kept value is looked up last, so this change does not
        // touch it.
        QVariant v = fieldtext::column(caption, value, len::Name);
        if (v.isNull())
            v = QStringLiteral("");
        return fieldtext::keptOr(r.kept, QLatin1String(name), v);
    };
    const QVariant fName = text(QStringLiteral("Фамилия"), "F_NAME", r.fName);
    const QVariant sName = text(QStringLiteral("Имя"), "S_NAME", r.sName);
    const QVariant mName = text(QStringLiteral("Отчество"), "M_NAME", r.mName);
    const QVariant depar = text(QStringLiteral("Откуда"), "DEPAR", r.depar);
    // The number is cut to 32 characters without the text rule, so a long one is shortened and not
    // refused.
    const QVariant number = fieldtext::keptOr(r.kept, QStringLiteral("NUMBER_"), r.number.left(len::Number));
    db::Query q(tr, QString::fromUtf8(sql::QGuestEditorRow));
    q.exec({fName, sName, mName, number, depar, r.cliKind, r.level, r.typeName.left(len::Name), r.firmId,
            r.cliN});
}

void setPassNumber(db::Transaction& tr, int cliN, const QString& passNumber, bool asNumber)
{
    db::Query q(tr, QString::fromUtf8(sql::QPassNumber));
    // Without asNumber the second value is NULL, and coalesce in the statement then keeps the
    // stored NUMBER_. With it, each column gets its own cut: a number of 16 characters is whole in
    // NUMBER_ and loses its last character in CELLPOSITION.
    q.exec({passNumber.left(len::CellPosition),
            asNumber ? QVariant(passNumber.left(len::Number)) : QVariant(), cliN});
}

void setGuestNumber(db::Transaction& tr, int cliN, const QString& number)
{
    setPassNumber(tr, cliN, number, true);
}

} // namespace cardrows
