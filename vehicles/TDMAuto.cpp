/*
 * Binds vehicle, pass and goods records to the autosql statements, reads rows back into plain
 * structs, and asks the operator about passes not returned. Methods that take a transaction work
 * inside the caller's and leave the commit to it; the overloads without one open and commit their
 * own. Typed text goes through typed(), which refuses what does not fit, while other text goes
 * through text(), which cuts it. Values are bound by position, so each list must keep the order of
 * its statement. Card rows, photos and doors are passed on to cardrows and doormask.
 */
#include "vehicles/TDMAuto.h"

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/doormask.h"
#include "core/data/TMainDM.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/keygenerators.h"
#include "vehicles/TFMess.h"

#include <QDeadlineTimer>
#include <QPushButton>
#include <QThread>

namespace
{

// An empty string is bound as NULL, and a longer one is cut without notice: "abc" with width 2
// gives "ab".
QVariant text(const QString& s, int width)
{
    return s.isEmpty() ? QVariant() : QVariant(s.left(width));
}

// The operator's text for a column under the text rule: refused naming the
// field (Refusal), never cut.
QVariant typed(const char* caption, const QString& s, int width,
               fieldtext::Lines lines = fieldtext::Lines::Single)
{
    return fieldtext::column(QString::fromUtf8(caption), s, width, lines);
}

QVariant moment(const QDateTime& m)
{
    return m.isValid() ? QVariant(m) : QVariant();
}

// Only a missing value becomes NULL; a zero is bound as zero.
template <class T> QVariant opt(const std::optional<T>& v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

void run(db::Transaction& tr, const char* sql, const QVariantList& params)
{
    db::Query q(tr, QString::fromUtf8(sql));
    q.exec(params);
}

qint64 generator(db::Transaction& tr, const char* sql)
{
    return db::scalar(tr, QString::fromUtf8(sql)).toLongLong();
}

QString shortMoment(const QDateTime& m)
{
    return m.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

} // namespace

TDMAuto::TDMAuto(TMainDM& mainDM) : execMess([](TFMess& m) { return m.exec(); }), m_mainDM(mainDM) {}

void TDMAuto::QReturn(db::Transaction& tr, const Return& r)
{
    run(tr, autosql::QReturn,
        {moment(r.dt), text(r.oper, autolen::Person), text(r.comp, autolen::Comp), text(r.kpp, autolen::Comp),
         typed("Комментарий к изъятию", r.comm, autolen::Comm), r.code});
}

int TDMAuto::QGenIE(db::Transaction& tr)
{
    // The generator's value is narrowed from 64 bits, so the codes must stay within the range of
    // int.
    return static_cast<int>(generator(tr, autosql::QGenIE));
}

namespace
{

// The document's columns from DT to DEPARTMENT_ID, and from BRUTTO to KPP, as
// QInsI and QEdI bind them.
QVariantList docHead(const TDMAuto::GoodsDoc& d)
{
    // Eleven values shared by the insert and the edit: a column added or moved here has to change
    // in both statements.
    return {moment(d.dt),
            typed("Гос.номер", d.numAuto, autolen::Num),
            opt(d.codMod),
            text(d.numCard, autolen::Num),
            opt(d.cliN),
            typed("Водитель", d.driver, autolen::Person),
            typed("Предъявитель сего", d.forwarder, autolen::Person),
            opt(d.codType),
            typed("№ документа", d.numDoc, autolen::Reason),
            opt(d.partner),
            opt(d.departmentId)};
}

QVariantList docTail(const TDMAuto::GoodsDoc& d)
{
    // Seven values, shared in the same way. The note is the one text here that may have several
    // lines.
    return {opt(d.brutto),
            opt(d.netto),
            opt(d.pack),
            typed("Примечание", d.comm, autolen::Comm, fieldtext::Lines::Multi),
            text(d.oper, autolen::Person),
            text(d.comp, autolen::Comp),
            text(d.kpp, autolen::Comp)};
}

} // namespace

void TDMAuto::QInsI(db::Transaction& tr, const GoodsDoc& d)
{
    // 22 values: code and type, the eleven of the head, plant and organisation, the seven of the
    // tail.
    run(tr, autosql::QInsI,
        QVariantList{d.code, text(d.tp, 1)} + docHead(d) + QVariantList{opt(d.plantId), opt(d.orgId)} +
            docTail(d));
}

void TDMAuto::QEdI(db::Transaction& tr, const GoodsDoc& d)
{
    // 21 values, in another order than the insert: the organisation stands between head and tail,
    // while plant and code close the list. All are plain numbers, so a swap would bind without an
    // error.
    run(tr, autosql::QEdI,
        docHead(d) + QVariantList{opt(d.orgId)} + docTail(d) + QVariantList{opt(d.plantId), d.code});
}

void TDMAuto::QRatify(db::Transaction& tr, int code)
{
    run(tr, autosql::QRatify, {code});
}

void TDMAuto::QDelIE(db::Transaction& tr, int code)
{
    run(tr, autosql::QDelIE, {code});
}

void TDMAuto::QUpdMark(db::Transaction& tr, int code, std::optional<int> mark)
{
    // A missing mark is bound as NULL, not skipped.
    run(tr, autosql::QUpdMark, {opt(mark), code});
}

void TDMAuto::QUpdAuto(db::Transaction& tr, int code, const Car& c)
{
    // Binds the names, passport and owner only; the plate number, mark and type that InsCar() also
    // binds are not passed here.
    run(tr, autosql::QUpdAuto,
        {typed("Фамилия", c.fName, autolen::Name), typed("Имя", c.sName, autolen::Name),
         typed("Отчество", c.mName, autolen::Name),
         typed("Паспорт", c.passport, autolen::Reason, fieldtext::Lines::Multi),
         typed("Владелец", c.owner, autolen::Person), code});
}

int TDMAuto::QLogAuto(db::Transaction& tr, const LogAuto& r)
{
    db::Query q(tr, QString::fromUtf8(autosql::QLogAuto));
    // 26 values in the statement's order. Several neighbours share a type, such as the three
    // weights or the two dates, so a misplaced one would go unnoticed.
    q.exec({moment(r.dt),
            text(r.tp, 1),
            typed("Гос.номер", r.num, autolen::Num),
            typed("Марка", r.mark, autolen::Name),
            typed("Водитель", r.driver, autolen::Person),
            opt(r.cardCode),
            opt(r.plantId),
            typed("Владелец", r.owner, autolen::Person),
            opt(r.brutto),
            opt(r.netto),
            opt(r.pack),
            opt(r.partner),
            typed("№ прицепа", r.trailer, autolen::Num),
            text(r.purpose, autolen::Name),
            moment(r.dStart),
            moment(r.dEnd),
            text(r.oper, autolen::Person),
            text(r.comp, autolen::Comp),
            text(r.kpp, autolen::Comp),
            opt(r.cliN),
            typed("Основание выдачи", r.reason, autolen::Reason),
            text(r.scheme, autolen::Comp),
            opt(r.blank),
            typed("Примечание", r.comm, autolen::Comm, fieldtext::Lines::Multi),
            text(r.number, autolen::Number),
            opt(r.orgId)});
    // The statement hands back a row with a number; 0 means that no row came.
    return q.next() ? q.value(0).toInt() : 0;
}

qint64 TDMAuto::QGenBPCar(db::Transaction& tr)
{
    return keygen::drawPastKeys(tr, QString::fromUtf8(autosql::QGenBPCar));
}

void TDMAuto::QAutoCli(db::Transaction& tr, int code, std::optional<int> cliN)
{
    // Without a client NULL is bound, so the same call also serves to clear the link.
    run(tr, autosql::QAutoCli, {opt(cliN), code});
}

void TDMAuto::QEdCard(db::Transaction& tr, const cardrows::VehicleCardRow& row)
{
    cardrows::writeVehicleCard(tr, row);
}

void TDMAuto::QUpdCli(db::Transaction& tr, const cardrows::VehicleCardRow& row)
{
    cardrows::updateVehicleCard(tr, row);
}

void TDMAuto::QUpdLevel(db::Transaction& tr, int cliN, int level)
{
    cardrows::setLevel(tr, cliN, level);
}

std::optional<TDMAuto::Mask> TDMAuto::QMask(db::Transaction& tr, int scheme)
{
    db::Query q(tr, QString::fromUtf8(autosql::QMask));
    // The door mask is wanted as bytes, so raw reading is switched on before the statement runs.
    q.setRawBlobs(true);
    q.exec({scheme});
    // No row gives nullopt, while a row with a NULL mask gives a Mask with empty doors, so a
    // caller can tell the two apart.
    if (!q.next())
        return std::nullopt;
    Mask m;
    m.doors = q.isNull(0) ? QByteArray() : q.value(0).toByteArray();
    if (!q.isNull(1))
        m.level = q.value(1).toInt();
    return m;
}

QList<TDMAuto::NoReturn> TDMAuto::QFNoReturn(db::Transaction& tr, const QString& num, const QString& mark)
{
    QList<NoReturn> out;
    db::Query q(tr, QString::fromUtf8(autosql::QFNoReturn));
    q.exec({num, mark});
    // The braces fill NoReturn by position. The two dates and the two strings could change places
    // without a compile error, so the query's columns and the struct's fields must be changed
    // together.
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toDateTime(), q.value(2).toDateTime(),
                    q.value(3).toString(), q.value(4).toString()});
    return out;
}

QList<TDMAuto::Vehicle> TDMAuto::autoByCli(db::Transaction& tr, int cli)
{
    QList<Vehicle> out;
    db::Query q(tr, QString::fromUtf8(autosql::QFAutoByCli));
    q.exec({cli});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return out;
}

QList<TDMAuto::Vehicle> TDMAuto::autoByCli(int cli)
{
    // The rows are copied into the list before the commit, so the result does not depend on the
    // transaction.
    db::Transaction tr(m_mainDM.database(), db::Transaction::ReadOnly);
    QList<Vehicle> out = autoByCli(tr, cli);
    tr.commit();
    return out;
}

QList<TDMAuto::OpenPass> TDMAuto::logCli(db::Transaction& tr, int cli)
{
    QList<OpenPass> out;
    db::Query q(tr, QString::fromUtf8(autosql::QFLogCli));
    q.exec({cli});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString()});
    return out;
}

QList<TDMAuto::OpenPass> TDMAuto::logCli(int cli)
{
    db::Transaction tr(m_mainDM.database(), db::Transaction::ReadOnly);
    QList<OpenPass> out = logCli(tr, cli);
    tr.commit();
    return out;
}

void TDMAuto::ClearF(db::Transaction& tr, int cliN)
{
    cardrows::clearCardPhotos(tr, cliN);
}

void TDMAuto::UpdExpData(db::Transaction& tr, int cliN, const QDateTime& dEnd)
{
    cardrows::writeValidity(tr, cliN, dEnd);
}

void TDMAuto::SetDoors(db::Transaction& tr, int cliN, const QByteArray& mask, bool rowForm)
{
    // The door list is read once, in the caller's transaction, and serves both to decode the mask
    // and to write the card, so the two cannot disagree about the doors.
    const QList<Door> doors = doormask::readDoors(tr);
    doormask::writeCard(tr, doors, doormask::ticksFromBlob(doors, mask), cliN, rowForm);
}

QStringList TDMAuto::noReturnLines(const QList<NoReturn>& rows)
{
    // The heading is always there, so the list is never empty; the caller has to test the rows
    // themselves. Type "0" reads as a paper pass and any other value as a card.
    QStringList lines{QStringLiteral("Для данного транспортного средства найдены неизъятые пропуска:")};
    for (const NoReturn& r : rows)
        lines << (r.tp == QLatin1String("0") ? QStringLiteral("Бумажный пропуск № ")
                                             : QStringLiteral("Пропуск-карточка № ")) +
                     r.number + QStringLiteral("  Дата выдачи: ") + shortMoment(r.dt) +
                     QStringLiteral("  Действителен до: ") + shortMoment(r.dtEnd);
    return lines;
}

bool TDMAuto::CheckNoReturn(const QString& num, const QString& mark, QWidget* parent)
{
    QList<NoReturn> rows;
    {
        // The inner block ends the transaction before the window opens, so none stays open while
        // the operator thinks.
        db::Transaction tr(m_mainDM.database(), db::Transaction::ReadOnly);
        rows = QFNoReturn(tr, num, mark);
        tr.commit();
    }
    if (rows.isEmpty())
        return true;
    TFMess mess(parent);
    for (const QString& line : noReturnLines(rows))
        mess.addLine(line);
    // The window is reused as a plain question: one button is hidden and the other renamed to go
    // on.
    mess.BBAdd->hide();
    mess.BBUpd->setText(QStringLiteral("Продолжить операцию"));
    // Any result but Cancel lets the operation continue. The call goes through execMess, so the
    // answer can be supplied without showing the window.
    return execMess(mess) != TFMess::Cancel;
}

int TDMAuto::InsCar(db::Transaction& tr, const Car& c)
{
    // The key is drawn before the insert, so it can be returned without reading the row back.
    const int code = static_cast<int>(generator(tr, autosql::QGenAuto));
    run(tr, autosql::QInsCar,
        {code, typed("Гос.номер", c.num, autolen::Num), typed("Фамилия", c.fName, autolen::Name),
         typed("Имя", c.sName, autolen::Name), typed("Отчество", c.mName, autolen::Name),
         typed("Паспорт", c.passport, autolen::Reason, fieldtext::Lines::Multi),
         typed("Владелец", c.owner, autolen::Person), opt(c.mark), text(c.tp, 1)});
    return code;
}

void TDMAuto::lockBook(db::Transaction& tr)
{
    // The lock belongs to the caller's transaction, so the change it guards has to be made in that
    // same one.
    waitLock(tr, QString::fromUtf8(autosql::QLockBook));
}

void TDMAuto::waitLock(db::Transaction& tr, const QString& sql, const QVariantList& params)
{
    // Transactions do not wait for locks: another desk holds these only for
    // one short change, so a few seconds of retries see them released.
    QDeadlineTimer deadline(10000);
    for (;;) {
        try {
            db::selectAll(tr, sql, params);
            return;
        } catch (const db::Error& e) {
            // The deadline is looked at only after a conflict, so the statement is tried at least
            // once. Errors of another kind leave at once, and after 10000 ms the last conflict is
            // thrown on as it came.
            if (!e.isLockConflict() || deadline.hasExpired())
                throw;
        }
        // A short pause keeps the retries from spinning; the calling thread is blocked until the
        // lock is had or the time is up.
        QThread::msleep(5);
    }
}

int TDMAuto::InsCar(const Car& car)
{
    db::Transaction tr(m_mainDM.database());
    const int code = InsCar(tr, car);
    // Reached only when the insert succeeded; a refused field throws before it.
    tr.commit();
    return code;
}
