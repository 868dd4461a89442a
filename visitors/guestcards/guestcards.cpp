/*
 * Lists guest cards and carries out the operations on them: search, Excel list, marking lost,
 * editing, renumbering, passages and withdrawal. The list statement is put together from a fixed
 * template, a firm condition taken from the operator's session and an order line, and rows are
 * then read by the Column positions. Operations that write check the operator's right first, then
 * their input or a question to him, and only then open a change. Inside a change the card is
 * locked before anything is checked against the database or written, and a Refusal thrown there
 * stops the remaining steps. The firm rule exists twice, as SQL for the list and as a function for
 * single cards, and the two must agree.
 */
#include "visitors/guestcards/guestcards.h"

#include "cards/passnumber.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/listsheet.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/timefield.h"
#include "visitors/blacklist/blacklist.h"
#include "visitors/desk/withdrawal.h"

namespace guestcards
{

namespace
{

// The order field of each QGCard column a click sorts by.
QString orderField(int column)
{
    // The type column sorts by its numeric CLI_KIND, not by the description the grid shows. The
    // enterprise column sorts by firm and then by card code, so the cards of one firm stay
    // together in code order. Columns without a case give an empty text, which orderBy() turns
    // into the code order.
    switch (column) {
    case cCode:
        return QStringLiteral("c.CODE");
    case cNumKd:
        return QStringLiteral("c.NUM_KD");
    case cLevel:
        return QStringLiteral("c.LEVEL_KD");
    case cFName:
        return QStringLiteral("c.F_NAME");
    case cSName:
        return QStringLiteral("c.S_NAME");
    case cMName:
        return QStringLiteral("c.M_NAME");
    case cDepar:
        return QStringLiteral("c.DEPAR");
    case cNumber:
        return QStringLiteral("c.NUMBER_");
    case cType:
        return QStringLiteral("c.CLI_KIND");
    case cPlant:
        return QStringLiteral("c.FIRM_ID, c.CODE");
    default:
        return {};
    }
}

bool mayEdit(const TOperatorSession& session)
{
    // Either letter is enough; save() asks for nothing more than this before it looks at the
    // input.
    return session.hasRight(u'D') || session.hasRight(u'W');
}

QString otherFirmText()
{
    return QStringLiteral("Карта принадлежит предприятию, с которым Вы не имеете права работать!");
}

// Under the change's lock: the card's firm still one the operator works with.
void checkFirm(CardChange& change, const TOperatorSession& session, int cliN)
{
    // The firm is read again in the change's own transaction, because the list row may be older
    // than the card. A null FIRM_ID becomes 0 through toInt() and so counts as a card without a
    // firm, as coalesce does in scope().
    const QVariant firm = db::scalar(change.transaction(), QString::fromUtf8(guestcardsql::QFirm), {cliN});
    if (!firmAllowed(session, firm.toInt()))
        throw Refusal(otherFirmText());
}

// Returns true when the operation must stop, and has then already shown the warning, so callers
// just return. Callers put it first in their condition, so a missing right is reported even when
// no card is selected.
bool refuse(CardDesk& desk, bool allowed)
{
    if (!allowed)
        desk.messages.warning(guestreturn::noRightText());
    return !allowed;
}

} // namespace

QList<int> gridColumns()
{
    // The order must match gridTitles() entry by entry: the third column shown is cNumber and its
    // title is the third text.
    return {cCode, cNumKd, cNumber, cType, cLevel, cFName, cSName, cMName, cDepar, cPlant};
}

QStringList gridTitles()
{
    // The bar splits a title into two rows; sheetTitles() turns it into a line break for the Excel
    // cell.
    return {QStringLiteral("Код карты|dec"),
            QStringLiteral("Код карты|hex"),
            QStringLiteral("Номер карты"),
            QStringLiteral("Тип пользователя"),
            QStringLiteral("Уровень доступа"),
            QStringLiteral("Фамилия"),
            QStringLiteral("Имя"),
            QStringLiteral("Отчество"),
            QStringLiteral("Откуда"),
            QStringLiteral("Предприятие - владелец карты")};
}

// The text and the values belong together: the middle case has one placeholder and returns exactly
// one value for it. An operator of firm 7 gets the cards of firms 0 and 7, one without a firm only
// those of firm 0 or null. A change here needs the same change in firmAllowed().
std::pair<QString, QVariantList> scope(const TOperatorSession& session)
{
    if (session.IsSuperAdmin)
        return {QStringLiteral("where (t.INDICATION='4')"), {}};
    if (session.OperFirmId != 0)
        return {QStringLiteral("where (t.INDICATION='4') and (coalesce(c.FIRM_ID, 0) in (0, ?))"),
                {session.OperFirmId}};
    return {QStringLiteral("where (t.INDICATION='4') and (coalesce(c.FIRM_ID, 0)=0)"), {}};
}

QString orderBy(int column)
{
    const QString field = orderField(column);
    // The field comes from the fixed names in orderField(), never from typed text, since a column
    // name cannot be bound as a parameter.
    return QStringLiteral("order by ") + (field.isEmpty() ? QStringLiteral("c.CODE") : field);
}

QString statement(const QString& whereLine, int orderColumn)
{
    QStringList lines = guestcardsql::QGCard();
    lines[1] = whereLine;
    lines.last() = orderBy(orderColumn);
    return lines.join(u'\n');
}

bool firmAllowed(const TOperatorSession& session, int firmId)
{
    // The same rule as scope() for one card: with operator firm 7, firms 0 and 7 pass and 8 does
    // not.
    return session.IsSuperAdmin || firmId == 0 || (session.OperFirmId != 0 && firmId == session.OperFirmId);
}

bool matches(const QVariantList& row, const Search& s)
{
    // The name search takes precedence over the hexadecimal one, and the decimal code is used when
    // neither is set. An empty name finds nothing; without that test startsWith() would accept
    // every row.
    if (s.byName)
        return !s.name.isEmpty() && row.value(cFName).toString().startsWith(s.name, Qt::CaseInsensitive);
    if (s.byHex) {
        const QString hex = s.hex.trimmed().toUpper();
        // The typed value is padded with zeros to eight digits before comparing, so "1a2b" looks
        // for "00001A2B". Longer input is not cut and an empty one finds nothing, instead of
        // matching a number of eight zeros.
        return !hex.isEmpty() &&
               row.value(cNumKd).toString().compare(hex.rightJustified(8, u'0'), Qt::CaseInsensitive) == 0;
    }
    // The null test keeps a card without a code from being found by a search for 0.
    return !row.value(cCode).isNull() && row.value(cCode).toInt() == s.code;
}

QString nameNotFoundText()
{
    return QStringLiteral("Посетитель с такой фамилией не найден!");
}

QString cardNotFoundText()
{
    return QStringLiteral("Карта не найдена!");
}

QStringList sheetTitles()
{
    QStringList titles = gridTitles();
    for (QString& t : titles)
        t.replace(u'|', u'\n');
    return titles;
}

std::unique_ptr<printing::Workbook> exportList(printing::Spreadsheet& excel, const QStringList& titles,
                                               const QList<QStringList>& rows)
{
    QList<QVariantList> cells;
    cells.reserve(rows.size());
    for (const QStringList& r : rows) {
        QVariantList line;
        // An empty text is passed as a null value rather than as an empty string.
        for (const QString& text : r)
            line << (text.isEmpty() ? QVariant() : blacklist::sheetText(text));
        cells << line;
    }
    return listsheet::exportList(excel, QStringLiteral("Список гостевых карт"), titles, cells);
}

std::optional<cards::PrintCardRequest> printRequest(int cliN)
{
    // Zero or a negative number means that no card is selected.
    if (cliN <= 0)
        return std::nullopt;
    return cards::PrintCardRequest{.CLI_N = cliN};
}

ListCard listCard(db::Transaction& tr, const QVariantList& row)
{
    ListCard c;
    // The snapshot is read from the database by the row's N, while the fields below come from the
    // list row itself.
    c.shown = readCardSnapshot(tr, row.value(cN).toInt());
    c.code = row.value(cCode).toInt();
    c.firmId = row.value(cFirmId).toInt();
    // A null type stays unset; toInt() would turn it into type 0.
    if (!row.value(cCliKind).isNull())
        c.cliKind = row.value(cCliKind).toInt();
    c.number = row.value(cNumber).toString();
    c.level = row.value(cLevel).toInt();
    c.fName = row.value(cFName).toString();
    c.sName = row.value(cSName).toString();
    c.mName = row.value(cMName).toString();
    c.depar = row.value(cDepar).toString();
    // The raw values are kept beside the converted texts, because toString() makes null and an
    // empty text look the same.
    c.stored = {{QStringLiteral("F_NAME"), row.value(cFName)},
                {QStringLiteral("S_NAME"), row.value(cSName)},
                {QStringLiteral("M_NAME"), row.value(cMName)},
                {QStringLiteral("DEPAR"), row.value(cDepar)},
                {QStringLiteral("NUMBER_"), row.value(cNumber)}};
    return c;
}

QString lostQuestion()
{
    return QStringLiteral("Отметить карту как утерянную (неисправную)?");
}

cards::Outcome markLost(CardDesk& desk, const CardSnapshot& shown)
{
    if (refuse(desk, desk.session.hasRight(u'F')) || shown.cliN == 0)
        return cards::Outcome::Refused;
    if (!desk.messages.question(lostQuestion()))
        return cards::Outcome::Cancelled;
    return cards::runChange(
        desk, [](const QString& text) { return QStringLiteral("Ошибка при записи карты: ") + text; },
        [&](CardChange& change) {
            // The lock comes first, so that the firm checked and the row written belong to the
            // same locked card.
            change.lock(shown);
            checkFirm(change, desk.session, shown.cliN);
            cardrows::markGuestLost(change.transaction(), shown.cliN);
            change.touch(shown.cliN);
        });
}

CardExtras readExtras(db::Transaction& tr, int cliN, const QList<Door>& doors, bool rowForm)
{
    CardExtras e;
    {
        db::Query q(tr, QString::fromUtf8(guestcardsql::QCardPhoto));
        // Must be set before the query runs, as it governs how the photo is fetched. A missing row
        // or a null photo leaves the array empty.
        q.setRawBlobs(true);
        q.exec({cliN});
        if (q.next() && !q.isNull(0))
            e.photo = q.value(0).toByteArray();
    }
    e.expires = db::scalar(tr, QString::fromUtf8(guestcardsql::QExpire), {cliN}).toDateTime();
    e.ticks = doormask::readCard(tr, doors, cliN, rowForm).ticks;
    return e;
}

QString capitalised(const QString& name)
{
    QString s = name.trimmed();
    // Indexing an empty string is not allowed, hence the test. " иванов-петров " becomes
    // "Иванов-петров": only the first letter changes.
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

QList<Plant> readPlants(db::Transaction& tr, const QString& sql, const QVariantList& params)
{
    QList<Plant> out;
    db::Query q(tr, sql);
    q.exec(params);
    // Fields are taken by name, so the statement passed in must return PLANT_ID, NAME and FIRM_ID
    // in whatever order.
    while (q.next())
        out.append({q.value(QStringLiteral("PLANT_ID")).toInt(), q.value(QStringLiteral("NAME")).toString(),
                    q.value(QStringLiteral("FIRM_ID")).toInt()});
    return out;
}

SaveResult save(CardDesk& desk, const SaveInput& in)
{
    SaveResult r;
    const TOperatorSession& session = desk.session;
    if (refuse(desk, mayEdit(session)) || in.shown.cliN == 0) {
        r.outcome = cards::Outcome::Refused;
        return r;
    }
    // Shows the text, sets the outcome and returns the result, so each failed check ends save() in
    // one statement before anything is written.
    auto refused = [&r](IMessages& m, const QString& text, bool warning) {
        if (warning)
            m.warning(text);
        else
            m.error(text);
        r.outcome = cards::Outcome::Refused;
        return r;
    };
    if (!in.cliKind)
        return refused(desk.messages, QStringLiteral("Тип пользователя не определен! Запись не возможна."),
                       false);
    // No choice means the operator's own enterprise, which passes the next check; another one is
    // accepted only from a superadmin.
    const int plantId = in.plantId.value_or(session.OperPlantId);
    if (!session.IsSuperAdmin && plantId != session.OperPlantId)
        return refused(
            desk.messages,
            QStringLiteral("Вы пытаетесь назначить владельцем карты предприятие, с которым не имеете "
                           "права работать! Обратитесь к Администратору программы."),
            true);
    if (!cardlevel::valid(in.level, session.Use256Levels))
        return refused(desk.messages, cardlevel::rangeMessage(session.Use256Levels), false);
    if (!in.expDate.isValid())
        return refused(desk.messages, QStringLiteral("Не указан срок действия карты!"), false);
    const QTime time = timefield::read(in.expTime).time;
    if (!time.isValid())
        return refused(desk.messages, QStringLiteral("Некорректно указано время в сроке действия!"), false);
    // With UTC the typed date and time are kept digit for digit; local time could shift or reject
    // an hour at a daylight saving change.
    const QDateTime expires(in.expDate, time, Qt::UTC);
    // Set before the change runs, so the list is read again even when the write fails or is
    // refused.
    r.edited = true;

    cardrows::GuestEditorRow row;
    row.cliN = in.shown.cliN;
    row.fName = capitalised(in.fName);
    row.sName = capitalised(in.sName);
    row.mName = capitalised(in.mName);
    row.number = in.number;
    row.depar = in.depar.trimmed();
    row.cliKind = *in.cliKind;
    row.level = in.level;
    row.typeName = in.typeName;
    row.kept = in.kept;
    r.outcome = cards::runChange(
        desk, [](const QString& text) { return QStringLiteral("Запись не выполнена! Ошибка:\n") + text; },
        [&](CardChange& change) {
            db::Transaction& tr = change.transaction();
            change.lock(in.shown);
            checkFirm(change, session, in.shown.cliN);
            // The card stores a firm, not the enterprise chosen, so the firm is looked up in the
            // same transaction that writes it.
            row.firmId = db::scalar(tr, QString::fromUtf8(guestcardsql::QPlantFirm), {plantId}).toInt();
            cardrows::writeGuestEditorRow(tr, row);
            cardrows::writeValidity(tr, in.shown.cliN, expires);
            // Doors, and likewise the photo below, are written only when flagged; otherwise what
            // is stored stays untouched.
            if (in.fDoor)
                doormask::writeCard(tr, in.doors, in.ticks, in.shown.cliN, session.HasUsrDoorAccess);
            if (in.fPhoto)
                cardrows::writeCardPhotos(tr, in.shown.cliN, in.photo);
            change.touch(in.shown.cliN);
        });
    if (r.outcome == cards::Outcome::Done) {
        // The snapshot handed back takes over the saved surname and level, so the caller holds the
        // card as it is now and not as it was before saving.
        r.after = in.shown;
        r.after.fName = fieldtext::composed(row.fName);
        r.after.level = row.level;
        desk.messages.information(QStringLiteral("Запись выполнена."));
    }
    return r;
}

cards::Outcome changeNumber(CardDesk& desk, const CardSnapshot& shown, int cliKind, const QString& oldNumber,
                            const QString& newNumber)
{
    if (refuse(desk, desk.session.IsSuperAdmin))
        return cards::Outcome::Refused;
    // An unchanged number ends here silently, so neither the card nor the type's counter is
    // touched.
    if (shown.cliN == 0 || newNumber == oldNumber)
        return cards::Outcome::Cancelled;
    const cards::Outcome outcome = cards::runChange(
        desk,
        [](const QString& text) { return QStringLiteral("Ошибка при изменении номера пропуска:\n") + text; },
        [&](CardChange& change) {
            db::Transaction& tr = change.transaction();
            change.lock(shown);
            // Checked again: the type's prefix may have changed since the dialog.
            const QString refusal = cards::checkPassNumber(tr, 0, cliKind, newNumber);
            if (!refusal.isEmpty())
                throw Refusal(refusal);
            cardrows::setGuestNumber(tr, shown.cliN, newNumber);
            // Runs in the same transaction as the new number, so the card and the counter change
            // together or not at all.
            cards::adjustCounter(tr, cliKind,
                                 db::scalar(tr, QString::fromUtf8(mdmsql::QPrefics), {cliKind}).toString(),
                                 oldNumber, newNumber);
            // No command row and no notice: the ACS opens no door by the pass number.
        });
    if (outcome == cards::Outcome::Done)
        desk.messages.information(QStringLiteral("Номер пропуска изменен."));
    return outcome;
}

QDateTime periodMoment(const QDate& date, const QString& time)
{
    const QTime t = timefield::read(time).time;
    // An unreadable time gives midnight for the end of a period too: an end on the 5th then stops
    // at 00:00 that day and leaves out its later passages.
    return QDateTime(date, t.isValid() ? t : QTime(0, 0), Qt::UTC);
}

QList<Passage> passages(db::Transaction& tr, int cliN, const QDateTime& from, const QDateTime& to,
                        bool permits)
{
    QList<Passage> out;
    for (const QVariantList& r :
         db::selectAll(tr, guestcardsql::QMove(permits).join(u'\n'), {cliN, from, to}))
        out.append(
            {r.value(1).toDateTime(), r.value(2).toInt(), r.value(5).toString(), r.value(4).toString()});
    return out;
}

QString eventWord(int ev)
{
    // Codes 9 and 10 reach the list only when passages() is called with permits. An unknown code
    // gives an empty text.
    switch (ev) {
    case 7:
        return QStringLiteral("вход ");
    case 8:
        return QStringLiteral("выход");
    case 9:
        return QStringLiteral("разр.вход");
    case 10:
        return QStringLiteral("разр.выход");
    case 166:
        return QStringLiteral("въезд");
    case 167:
        return QStringLiteral("выезд");
    default:
        return {};
    }
}

QString withdrawQuestion()
{
    return QStringLiteral("При изъятии гостевая карта будет заблокирована. Выполнить изъятие?");
}

cards::Outcome withdrawCard(CardDesk& desk, const CardSnapshot& shown, qint32 code, const QString& nameGuest)
{
    if (refuse(desk, guestreturn::mayWithdraw(desk.session)) || shown.cliN == 0)
        return cards::Outcome::Refused;
    if (!desk.messages.question(withdrawQuestion()))
        return cards::Outcome::Cancelled;
    guestreturn::Withdrawal w;
    QVariant firm;
    // The pass row and the card's firm are read in a short read-only transaction that ends before
    // the withdrawal starts. If reading fails, its outcome is returned and nothing is written.
    const cards::Outcome read = cards::run(
        desk, [](const QString& text) { return guestreturn::blockErrorText() + text; },
        [&] {
            db::Transaction tr(desk.database, db::Transaction::ReadOnly);
            w.pass = guestreturn::find(tr, code, guestreturn::Kind::Card).pass;
            firm = db::scalar(tr, QString::fromUtf8(guestcardsql::QFirm), {shown.cliN});
            tr.commit();
            return true;
        });
    if (read != cards::Outcome::Done)
        return read;
    if (!firmAllowed(desk.session, firm.toInt())) {
        desk.messages.warning(otherFirmText());
        return cards::Outcome::Refused;
    }
    w.card = shown;
    w.moment = desk.clock.now();
    w.nameGuest = nameGuest;
    // The card is blocked even when the row found for it is already closed.
    w.blockAnyway = true;
    return guestreturn::withdraw(desk, w);
}

} // namespace guestcards
