// One table of hostile texts (tests/support/textcases.h: tab, line feed,
// ESC, BEL, DEL, "Müller", a text one longer than its column) through every
// writer of operator text of the vehicle and guest desks, field by field:
// the vehicle book, the vehicle pass journal and its return, the goods
// document, the vehicle card row (issued and edited), the guest card row, the
// guest journal, the regular visitor, a request completed at the desk, the
// black lists of visitors, employees and vehicles, and the reference books.
// Each text is stored exactly as typed, or refused with a message naming the
// field and nothing written; nothing is cut without a word.

#include "vehiclesupport.h"

#include "core/cardchange/cardrows.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/refusal.h"
#include "support/textcases.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/blacklist/autoblack.h"
#include "vehicles/books/book.h"
#include "vehicles/books/refbooks.h"
#include "vehicles/goods/freight.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/addblack.h"
#include "visitors/blacklist/blacklist.h"
#include "visitors/desk/guestdesk.h"
#include "visitors/desk/listvisitor.h"

#include <functional>

namespace
{

using vehicletest::exec;

// One field of one writer: write puts the text into the field (every other
// field plain) in the test's transaction and returns the row's key; an
// operation with transactions of its own is run instead. read selects the
// field back.
struct Field {
    // The writer goes into the name of the test row. The caption does too, and it is also handed
    // to the hostile table as the name that a refusal has to give.
    QString writer, caption;
    // The longest text the field takes, from which the hostile table makes its text one longer.
    int length = 0;
    bool multiLine = false;
    // Receives the transaction opened by stored(), which commits or rolls it back. The function
    // itself must do neither.
    std::function<QVariant(db::Transaction&, const QString&)> write;
    QString read; // select of the field, the key as its parameter
    // Takes the database instead of a transaction, because the operation opens its own. When it is
    // set, stored() calls it and leaves write alone.
    std::function<QVariant(db::Database&, const QString&)> run = {};
};

// One fixed moment for all writers, so no stored row depends on when the test runs.
const QDateTime now(QDate(2026, 3, 10), QTime(9, 30));

// The operator handed to the black list operations for visitors and employees.
TOperatorSession session()
{
    TOperatorSession s;
    s.OperFio = QStringLiteral("Петров П.П.");
    s.OperNick = QStringLiteral("petrov");
    s.IsSuperAdmin = true;
    return s;
}

// For operations that do not return the key of the row they wrote. It is right only while nothing
// else writes to the table and keys grow. The table name goes straight into the query text, so it
// has to be a literal from this code.
QVariant lastKey(db::Database& d, const char* table)
{
    return vehicletest::value(d, QStringLiteral("select max(N) from %1").arg(QLatin1String(table)));
}

// Holds just a plate. With nothing else filled in, a refusal can come only from the field under
// test.
TDMAuto::Car car()
{
    TDMAuto::Car c;
    c.num = QStringLiteral("А001АА");
    return c;
}

// A committed vehicle of the vehicle book, its code.
int committedCar(db::Database& d)
{
    // The vehicle has to be committed, since the black list operation is given the database and
    // not this transaction, and would otherwise not see the row.
    db::Transaction tr(d);
    TDMAuto::Car c = car();
    // The number of rows in the book makes a fresh plate for each call: with 12 vehicles present
    // the next one is В12.
    c.num = QStringLiteral("В%1").arg(
        vehicletest::value(d, QStringLiteral("select count(*) from AUTO_BOOK")).toInt());
    const int code = TDMAuto::InsCar(tr, c);
    tr.commit();
    return code;
}

// The smallest pass the journal writer is given: moment, kind and plate. The caller then replaces
// one text.
TDMAuto::LogAuto logRow()
{
    TDMAuto::LogAuto r;
    r.dt = now;
    r.tp = QStringLiteral("0");
    r.num = QStringLiteral("А001АА");
    return r;
}

TDMAuto::GoodsDoc goodsDoc(db::Transaction& tr)
{
    TDMAuto::GoodsDoc d;
    // The key is drawn before the insert and kept in the document, so the same value serves the
    // insert, the edit and the final read.
    d.code = TDMAuto::QGenIE(tr);
    d.tp = QStringLiteral("0");
    d.dt = now;
    d.numAuto = QStringLiteral("А001АА");
    return d;
}

// A card row to write the vehicle's or the guest's columns into.
int freeCard(db::Transaction& tr)
{
    // The key is one above the highest, or 1 in an empty table, and the card code is 5000 more:
    // key 1 gets code 5001. The row is seen by the writer because both use the same transaction.
    const int n = db::scalar(tr, QStringLiteral("select coalesce(max(N), 0) + 1 from CLITAB")).toInt();
    db::Query(tr,
              QStringLiteral("insert into CLITAB (N, CODE, F_NAME, LEVEL_KD) values (?, ?, 'Свободная', 32)"))
        .exec({n, 5000 + n});
    return n;
}

// Bound to the card made by freeCard. The caller reads the key back from cliN once the writer has
// run.
cardrows::VehicleCardRow vehicleCard(int cliN)
{
    cardrows::VehicleCardRow r;
    r.cliN = cliN;
    r.plate = QStringLiteral("А001АА");
    r.issued = now;
    return r;
}

// Builds the whole table anew on each call. The functions stored in it outlive this call, so they
// capture their setters by value. Test rows refer to an entry by its position, so the order must
// be the same on every call.
QList<Field> fields()
{
    QList<Field> out;
    using Setter = std::function<void(TDMAuto::Car&, const QString&)>;
    // One call adds the field for a new vehicle and, except for the plate, for an edited one. The
    // column name is placed into the query text, so it must be a literal.
    const auto carField = [&](const char* caption, int length, bool multi, const char* column, Setter set) {
        const QString c = QString::fromUtf8(caption);
        const QString read =
            QStringLiteral("select %1 from AUTO_BOOK where CODE=?").arg(QLatin1String(column));
        out << Field{QStringLiteral("vehicle book, new"),
                     c,
                     length,
                     multi,
                     [set](db::Transaction& tr, const QString& t) {
                         // Plain vehicle first, then the hostile text over one member, then the
                         // writer: the same three steps recur in the other groups.
                         TDMAuto::Car x = car();
                         set(x, t);
                         return QVariant(TDMAuto::InsCar(tr, x));
                     },
                     read};
        // The plate is tried on a new vehicle only; the five other columns go through the edit as
        // well.
        if (QLatin1String(column) != QLatin1String("NUM"))
            out << Field{QStringLiteral("vehicle book, edited"),
                         c,
                         length,
                         multi,
                         [set](db::Transaction& tr, const QString& t) {
                             TDMAuto::Car x = car();
                             // The row is inserted with plain values first, so the hostile text
                             // can reach the table only through the update.
                             const int code = TDMAuto::InsCar(tr, x);
                             set(x, t);
                             TDMAuto::QUpdAuto(tr, code, x);
                             return QVariant(code);
                         },
                         read};
    };
    carField("Гос.номер", 20, false, "NUM", [](TDMAuto::Car& c, const QString& t) { c.num = t; });
    carField("Фамилия", 64, false, "F_NAME", [](TDMAuto::Car& c, const QString& t) { c.fName = t; });
    carField("Имя", 64, false, "S_NAME", [](TDMAuto::Car& c, const QString& t) { c.sName = t; });
    carField("Отчество", 64, false, "M_NAME", [](TDMAuto::Car& c, const QString& t) { c.mName = t; });
    // The only field of the vehicle book marked as having several lines, so a line feed is judged
    // differently here than in the names.
    carField("Паспорт", 100, true, "PASSPORT", [](TDMAuto::Car& c, const QString& t) { c.passport = t; });
    carField("Владелец", 180, false, "FIO_OWN", [](TDMAuto::Car& c, const QString& t) { c.owner = t; });

    using LogSetter = std::function<void(TDMAuto::LogAuto&, const QString&)>;
    // The journal writer is tried on new rows only; its return has an entry of its own below.
    const auto logField = [&](const char* caption, int length, bool multi, const char* column,
                              LogSetter set) {
        out << Field{QStringLiteral("vehicle pass journal"),
                     QString::fromUtf8(caption),
                     length,
                     multi,
                     [set](db::Transaction& tr, const QString& t) {
                         TDMAuto::LogAuto r = logRow();
                         set(r, t);
                         // The writer returns the key of the new pass, so no query is needed to
                         // find it.
                         return QVariant(TDMAuto::QLogAuto(tr, r));
                     },
                     QStringLiteral("select %1 from CARDLOG_AUTO where CODE=?").arg(QLatin1String(column))};
    };
    logField("Гос.номер", 20, false, "NUM", [](TDMAuto::LogAuto& r, const QString& t) { r.num = t; });
    logField("Марка", 64, false, "MARK", [](TDMAuto::LogAuto& r, const QString& t) { r.mark = t; });
    logField("Водитель", 180, false, "FIO_DR", [](TDMAuto::LogAuto& r, const QString& t) { r.driver = t; });
    logField("Владелец", 180, false, "FIO_OWN", [](TDMAuto::LogAuto& r, const QString& t) { r.owner = t; });
    logField("№ прицепа", 20, false, "TRAILER", [](TDMAuto::LogAuto& r, const QString& t) { r.trailer = t; });
    logField("Основание выдачи", 100, false, "REASON",
             [](TDMAuto::LogAuto& r, const QString& t) { r.reason = t; });
    logField("Примечание", 255, true, "COMM", [](TDMAuto::LogAuto& r, const QString& t) { r.comm = t; });
    out << Field{QStringLiteral("vehicle pass return"),
                 QStringLiteral("Комментарий к изъятию"),
                 255,
                 false,
                 [](db::Transaction& tr, const QString& t) {
                     // A return needs an existing pass, so a plain one is written first in the
                     // same transaction. Only the return's comment carries the hostile text.
                     const int code = TDMAuto::QLogAuto(tr, logRow());
                     TDMAuto::QReturn(
                         tr, {.code = code, .dt = now, .oper = QStringLiteral("Петров П.П."), .comm = t});
                     return QVariant(code);
                 },
                 QStringLiteral("select COMM_RETURN from CARDLOG_AUTO where CODE=?")};

    using DocSetter = std::function<void(TDMAuto::GoodsDoc&, const QString&)>;
    // Each call adds two entries, one for a new document and one for an edited one. No column is
    // left out of the edit here, unlike with the vehicle book and the card.
    const auto docField = [&](const char* caption, int length, bool multi, const char* column,
                              DocSetter set) {
        const QString c = QString::fromUtf8(caption);
        const QString read =
            QStringLiteral("select %1 from IMP_EXP_FREIGHT where CODE=?").arg(QLatin1String(column));
        out << Field{QStringLiteral("goods document, new"),
                     c,
                     length,
                     multi,
                     [set](db::Transaction& tr, const QString& t) {
                         TDMAuto::GoodsDoc d = goodsDoc(tr);
                         set(d, t);
                         TDMAuto::QInsI(tr, d);
                         return QVariant(d.code);
                     },
                     read};
        out << Field{QStringLiteral("goods document, edited"),
                     c,
                     length,
                     multi,
                     [set](db::Transaction& tr, const QString& t) {
                         TDMAuto::GoodsDoc d = goodsDoc(tr);
                         // The plain document is inserted before the text is set. The edit then
                         // finds the row by the code both calls share.
                         TDMAuto::QInsI(tr, d);
                         set(d, t);
                         // A text lost by the edit would leave the plain value of the insert
                         // behind, and the final comparison would show it.
                         TDMAuto::QEdI(tr, d);
                         return QVariant(d.code);
                     },
                     read};
    };
    docField("Гос.номер", 20, false, "NUM_AUTO",
             [](TDMAuto::GoodsDoc& d, const QString& t) { d.numAuto = t; });
    docField("Водитель", 180, false, "FIO_DR", [](TDMAuto::GoodsDoc& d, const QString& t) { d.driver = t; });
    docField("Предъявитель сего", 180, false, "FIO_FORW",
             [](TDMAuto::GoodsDoc& d, const QString& t) { d.forwarder = t; });
    docField("№ документа", 100, false, "NUM_DOC",
             [](TDMAuto::GoodsDoc& d, const QString& t) { d.numDoc = t; });
    docField("Примечание", 255, true, "COMM", [](TDMAuto::GoodsDoc& d, const QString& t) { d.comm = t; });

    using CardSetter = std::function<void(cardrows::VehicleCardRow&, const QString&)>;
    // Writes into a CLITAB row prepared by freeCard. "Issued" goes through QEdCard, "edited"
    // through QUpdCli on a card already issued plainly.
    const auto cardField = [&](const char* caption, int length, bool multi, const char* column,
                               CardSetter set) {
        const QString c = QString::fromUtf8(caption);
        const QString read = QStringLiteral("select %1 from CLITAB where N=?").arg(QLatin1String(column));
        out << Field{QStringLiteral("vehicle card, issued"),
                     c,
                     length,
                     multi,
                     [set](db::Transaction& tr, const QString& t) {
                         // The free card is made first, since the writer fills a row that must
                         // already exist.
                         cardrows::VehicleCardRow r = vehicleCard(freeCard(tr));
                         set(r, t);
                         TDMAuto::QEdCard(tr, r);
                         return QVariant(r.cliN);
                     },
                     read};
        // The plate is left out of the edited entries; the other eight columns are tried both
        // ways.
        if (QLatin1String(column) != QLatin1String("F_NAME"))
            out << Field{QStringLiteral("vehicle card, edited"),
                         c,
                         length,
                         multi,
                         [set](db::Transaction& tr, const QString& t) {
                             cardrows::VehicleCardRow r = vehicleCard(freeCard(tr));
                             // Issues the card with plain values, so that only the following
                             // update can have stored the text.
                             TDMAuto::QEdCard(tr, r);
                             set(r, t);
                             TDMAuto::QUpdCli(tr, r);
                             return QVariant(r.cliN);
                         },
                         read};
    };
    cardField("Гос.номер", 64, false, "F_NAME",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.plate = t; });
    cardField("Владелец", 64, false, "S_NAME",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.owner = t; });
    cardField("Водитель", 64, false, "M_NAME",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.driver = t; });
    // The vehicle's data sit in columns named for a person: the organization goes to DEPAR, the
    // mark to JOB, the reason to H_ADDR. The captions are the ones the operator sees, and a
    // refusal must use them.
    cardField("Организация", 64, false, "DEPAR",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.org = t; });
    cardField("Марка", 64, false, "JOB", [](cardrows::VehicleCardRow& r, const QString& t) { r.mark = t; });
    cardField("Основание выдачи", 64, false, "H_ADDR",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.reason = t; });
    cardField("Примечание", 100, true, "REGISTRATION",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.comm = t; });
    // Half the room of the vehicle book, where the passport takes 100 characters: a text of 60
    // fits the book but not the card.
    cardField("Паспорт", 50, true, "ISSUED",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.passport = t; });
    // The scheme's name from its book: the card keeps 10 characters of it.
    cardField("Схема проезда", 10, false, "H_PHONE",
              [](cardrows::VehicleCardRow& r, const QString& t) { r.scheme = t; });

    using GuestSetter = std::function<void(cardrows::GuestCardRow&, const QString&)>;
    // All four guest columns hold 64 characters on a single line, so the helper takes neither
    // length nor line mode.
    const auto guestField = [&](const char* caption, const char* column, GuestSetter set) {
        out << Field{QStringLiteral("guest card"),
                     QString::fromUtf8(caption),
                     64,
                     false,
                     [set](db::Transaction& tr, const QString& t) {
                         cardrows::GuestCardRow r;
                         r.cliN = freeCard(tr);
                         r.level = 3;
                         r.issued = now;
                         r.names = true;
                         // Surname and organization are filled in beforehand, so a row testing the
                         // first name or patronymic is still a complete guest. When one of the two
                         // is tested, the setter overwrites it.
                         r.fName = QStringLiteral("Гость");
                         r.depar = QStringLiteral("ООО Ромашка");
                         set(r, t);
                         cardrows::writeGuestCard(tr, r);
                         return QVariant(r.cliN);
                     },
                     QStringLiteral("select %1 from CLITAB where N=?").arg(QLatin1String(column))};
    };
    guestField("Фамилия", "F_NAME", [](cardrows::GuestCardRow& r, const QString& t) { r.fName = t; });
    guestField("Имя", "S_NAME", [](cardrows::GuestCardRow& r, const QString& t) { r.sName = t; });
    guestField("Отчество", "M_NAME", [](cardrows::GuestCardRow& r, const QString& t) { r.mName = t; });
    guestField("Откуда", "DEPAR", [](cardrows::GuestCardRow& r, const QString& t) { r.depar = t; });

    using JournalSetter = std::function<void(guestdesk::Journal&, const QString&)>;
    const auto journalField = [&](const char* caption, int length, const char* column, JournalSetter set) {
        out << Field{QStringLiteral("guest journal"),
                     QString::fromUtf8(caption),
                     length,
                     false,
                     [set](db::Transaction& tr, const QString& t) {
                         // A complete plain journal row; the setter then changes one text of its
                         // journal part.
                         guestdesk::LogRow r;
                         r.dt = now;
                         r.cardNum = QStringLiteral("12");
                         r.cardCode = 77;
                         r.journal.fam = QStringLiteral("Гость");
                         r.journal.plantId = 1;
                         set(r.journal, t);
                         guestdesk::insertLog(tr, r);
                         // The key is read through the same transaction, because the row is not
                         // yet committed and could not be seen from another one.
                         return db::scalar(tr, QStringLiteral("select max(N) from CARDLOG"));
                     },
                     QStringLiteral("select %1 from CARDLOG where N=?").arg(QLatin1String(column))};
    };
    // The journal has half the room of the guest card, where names take 64. A surname of 40
    // characters fits the card and is too long here.
    journalField("Фамилия", 32, "FAMNAME", [](guestdesk::Journal& j, const QString& t) { j.fam = t; });
    journalField("Имя", 32, "GIVENNAME", [](guestdesk::Journal& j, const QString& t) { j.given = t; });
    journalField("Отчество", 32, "MIDNAME", [](guestdesk::Journal& j, const QString& t) { j.mid = t; });
    journalField("Откуда", 100, "DEPTORENT",
                 [](guestdesk::Journal& j, const QString& t) { j.deptOrEnt = t; });
    journalField("Примечание", 255, "COMM", [](guestdesk::Journal& j, const QString& t) { j.comm = t; });

    using EntrySetter = std::function<void(blacklist::Entry&, const QString&)>;
    // The surname is plain unless the setter replaces it, so tests of the other fields do not send
    // an entry without a name.
    const auto entry = [](const EntrySetter& set, const QString& t) {
        blacklist::Entry e{.F_NAME = QStringLiteral("Гость")};
        set(e, t);
        return e;
    };
    // Both entries leave write empty and use run, because the black list operations are given the
    // database.
    const auto blackField = [&](const char* caption, int length, bool multi, const char* column,
                                EntrySetter set) {
        const QString read =
            QStringLiteral("select %1 from BP_Black_List where N=?").arg(QLatin1String(column));
        out << Field{QStringLiteral("visitor black list, new"),
                     QString::fromUtf8(caption),
                     length,
                     multi,
                     {},
                     read,
                     [set, entry](db::Database& d, const QString& t) {
                         const FixedClock clock(now);
                         // The operation has committed by the time it returns, so the key can be
                         // read through the database afterwards.
                         blacklist::enterVisitor(d, session(), clock, entry(set, t));
                         return lastKey(d, "BP_Black_List");
                     }};
        out << Field{QStringLiteral("visitor black list, edited"),
                     QString::fromUtf8(caption),
                     length,
                     multi,
                     {},
                     read,
                     [set, entry](db::Database& d, const QString& t) {
                         const FixedClock clock(now);
                         // The setter given here does nothing, so the visitor is first entered
                         // with the plain surname alone.
                         blacklist::enterVisitor(d, session(), clock, entry([](auto&, auto&) {}, {}));
                         const QVariant n = lastKey(d, "BP_Black_List");
                         // The update receives a whole entry, plain surname included, with one
                         // text replaced by the hostile one.
                         blacklist::updateEntry(d, n.toInt(), entry(set, t));
                         return n;
                     }};
    };
    blackField("Фамилия", 64, false, "F_NAME", [](blacklist::Entry& e, const QString& t) { e.F_NAME = t; });
    blackField("Имя", 64, false, "S_NAME", [](blacklist::Entry& e, const QString& t) { e.S_NAME = t; });
    blackField("Отчество", 64, false, "M_NAME", [](blacklist::Entry& e, const QString& t) { e.M_NAME = t; });
    blackField("Организация", 100, false, "N_ORG",
               [](blacklist::Entry& e, const QString& t) { e.N_ORG = t; });
    blackField("Должность", 100, false, "JOB", [](blacklist::Entry& e, const QString& t) { e.JOB = t; });
    blackField("Паспортные данные", 128, false, "PASSPORT",
               [](blacklist::Entry& e, const QString& t) { e.PASSPORT = t; });
    blackField("Причина занесения в черный список", 255, true, "COMMENT",
               [](blacklist::Entry& e, const QString& t) { e.COMMENT = t; });

    // Only the reason is typed for an employee, so this writer needs a single entry and no helper.
    out << Field{
        QStringLiteral("employee black list"),
        QStringLiteral("Причина занесения в черный список"),
        addblack::ReasonLength,
        true,
        {},
        QStringLiteral("select COMMENT from BP_Black_List where N=?"),
        [](db::Database& d, const QString& t) {
            // A new employee is made for each run. One who is already on the list could be treated
            // differently, and the entry could no longer be found by USER_ID alone.
            const int id =
                vehicletest::value(d, QStringLiteral("select coalesce(max(USER_ID), 0) + 1 from PERSONNEL"))
                    .toInt();
            exec(d,
                 QStringLiteral(
                     "insert into PERSONNEL (USER_ID, INDICATION, F_NAME) values (?, 1, 'Сидоров')"),
                 {id});
            const FixedClock clock(now);
            addblack::enter(d, session(), clock, id, t);
            // The entry is found through its employee, not as the highest key. The key it returns
            // is the one the read query expects.
            return vehicletest::value(d, QStringLiteral("select N from BP_Black_List where USER_ID=?"), {id});
        }};

    using VisitorSetter = std::function<void(listvisitor::Typed&, const QString&)>;
    // Regular visitors are tried on a new row only. The writer returns the key of the visitor it
    // stored.
    const auto visitorField = [&](const char* caption, int length, const char* column, VisitorSetter set) {
        out << Field{QStringLiteral("regular visitor"),
                     QString::fromUtf8(caption),
                     length,
                     false,
                     [set](db::Transaction& tr, const QString& t) {
                         listvisitor::Typed v;
                         v.f = QStringLiteral("Гость");
                         set(v, t);
                         // The writer wants both the database and the transaction. Taking the
                         // database from the transaction makes sure that the two belong together.
                         db::Database& d = tr.database();
                         return QVariant(
                             listvisitor::write(d, tr, listvisitor::fApplier(listvisitor::scope(true, 0)),
                                                {.use = 0, .write = true}, v));
                     },
                     QStringLiteral("select %1 from VISITORS where N=?").arg(QLatin1String(column))};
    };
    visitorField("Фамилия", 64, "FAMNAME", [](listvisitor::Typed& v, const QString& t) { v.f = t; });
    visitorField("Имя", 64, "GIVENNAME", [](listvisitor::Typed& v, const QString& t) { v.s = t; });
    visitorField("Отчество", 64, "MIDNAME", [](listvisitor::Typed& v, const QString& t) { v.m = t; });
    visitorField("Откуда", 100, "DEPTORENT", [](listvisitor::Typed& v, const QString& t) { v.org = t; });
    visitorField("Паспортные данные", 128, "PASSPORT",
                 [](listvisitor::Typed& v, const QString& t) { v.passport = t; });
    visitorField("Примечание", 255, "COMM", [](listvisitor::Typed& v, const QString& t) { v.comm = t; });

    using UseSetter = std::function<void(guestdesk::RequestUse&, const QString&)>;
    // The request is first inserted plainly and then completed at the desk. Only the fields filled
    // in by the completion are under test.
    const auto requestField = [&](const char* caption, int length, const char* column, UseSetter set) {
        out << Field{QStringLiteral("request completed at the desk"),
                     QString::fromUtf8(caption),
                     length,
                     false,
                     [set](db::Transaction& tr, const QString& t) {
                         // The key is drawn before the insert because the same value is used for
                         // the insert, the completion and the read.
                         const int n = TDMBuro::nextRequestKey(tr);
                         TDMBuro::insertRequest(tr, {.N = n,
                                                     .Give_DT = now,
                                                     .DATE_START = now,
                                                     .DATE_END = now.addDays(1),
                                                     .F_NAME = QStringLiteral("Гость"),
                                                     .N_ORG = QStringLiteral("ООО Ромашка"),
                                                     .INDICATION = QStringLiteral("0")});
                         // Surname and organization repeat those of the request, so the completion
                         // brings only the tested field as a change.
                         guestdesk::RequestUse use{.n = n,
                                                   .surname = QStringLiteral("Гость"),
                                                   .org = QStringLiteral("ООО Ромашка")};
                         set(use, t);
                         guestdesk::useRequest(tr, use);
                         return QVariant(n);
                     },
                     QStringLiteral("select %1 from BP_REQUEST where N=?").arg(QLatin1String(column))};
    };
    requestField("Паспорт.данные", 128, "PASSPORT",
                 [](guestdesk::RequestUse& u, const QString& t) { u.passport = t; });
    requestField("Имя", 64, "S_NAME", [](guestdesk::RequestUse& u, const QString& t) { u.sName = t; });
    requestField("Отчество", 64, "M_NAME", [](guestdesk::RequestUse& u, const QString& t) { u.mName = t; });

    // The caption and the read query are shared by the two entries below. The query goes by the
    // vehicle's code, not by the key of the black list entry.
    const QString reason = QStringLiteral("Причина занесения в черный список");
    const QString reasonRead = QStringLiteral("select COMM from AUTO_BLACK_LIST where COD_AUTO=?");
    // A new vehicle entered into the black list with the reason; its code.
    const auto blackListed = [](db::Database& d, const QString& comm) {
        // A new vehicle for each call means that its code has a single black list entry, so the
        // read query returns one row.
        const int code = committedCar(d);
        autoblack::enter(d, {code, QStringLiteral("А001АА"), {}, {}}, QStringLiteral("Петров П.П."), now,
                         comm);
        return code;
    };
    out << Field{QStringLiteral("vehicle black list, new"),
                 reason,
                 255,
                 true,
                 {},
                 reasonRead,
                 [blackListed](db::Database& d, const QString& t) { return QVariant(blackListed(d, t)); }};
    out << Field{QStringLiteral("vehicle black list, edited"),
                 reason,
                 255,
                 true,
                 {},
                 reasonRead,
                 [blackListed](db::Database& d, const QString& t) {
                     // Entered with a plain reason first, so the hostile one can come only from
                     // the edit.
                     const int code = blackListed(d, QStringLiteral("Причина"));
                     const QVariant entry = vehicletest::value(
                         d, QStringLiteral("select CODE from AUTO_BLACK_LIST where COD_AUTO=?"), {code});
                     // The edit goes by the key of the black list entry, which differs from the
                     // vehicle's code. The code is what is returned, as the read query needs it.
                     autoblack::editReason(d, entry.toInt(), t);
                     return QVariant(code);
                 }};

    // Every text column of every reference book, the others filled plainly.
    for (const vbook::Table* table :
         {&refbooks::modelBook(), &refbooks::autoBook(), &refbooks::tpDocBook(), &refbooks::partnersBook(),
          &refbooks::kppBook(), &freight::freightBook()}) {
        for (int i = 0; i < table->columns.size(); ++i) {
            const vbook::Column& c = table->columns[i];
            // A column that is not text cannot hold the hostile strings, so it gets no test row.
            if (c.kind != vbook::Kind::Text)
                continue;
            out << Field{QStringLiteral("%1 book").arg(QLatin1String(table->name)),
                         QString(c.title).replace(u'\n', u' '),
                         c.width,
                         false,
                         {},
                         QStringLiteral("select %1 from %2 where CODE=?")
                             .arg(QLatin1String(c.field), QLatin1String(table->name)),
                         [table, i](db::Database& d, const QString& t) {
                             // The table is captured by pointer, which is sound because the books
                             // are returned by reference and outlast the list.
                             vbook::Row row;
                             row.code = vbook::newKey(d, *table);
                             for (int k = 0; k < table->columns.size(); ++k) {
                                 // The column under test gets the hostile text. Other text columns
                                 // get a value made from the key, so key 12 gives "К12" and no two
                                 // rows of a book repeat it. The remaining columns stay null.
                                 const bool text = table->columns[k].kind == vbook::Kind::Text;
                                 row.values << (k == i ? QVariant(t)
                                                : text ? QVariant(QStringLiteral("К%1").arg(row.code))
                                                       : QVariant());
                             }
                             // The values must stand in the order of the table's columns, which is
                             // why the loop above adds one for each column, null or not.
                             vbook::insert(d, *table, row);
                             return QVariant(row.code);
                         }};
        }
    }
    return out;
}

} // namespace

class TstHostileText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stored_data();
    void stored();

private:
    // One database for all test rows. Stored texts are committed and stay, so the writers must get
    // fresh keys instead of counting on empty tables.
    vehicletest::VehicleDb m_db;
};

void TstHostileText::initTestCase()
{
    m_db.clear();
}

void TstHostileText::stored_data()
{
    QTest::addColumn<int>("field");
    // Adds the text to type and the expected refusal, which stored() fetches as "typed" and
    // "refused".
    testsupport::addHostileColumns();
    const QList<Field> all = fields();
    for (int i = 0; i < all.size(); ++i) {
        const Field& f = all[i];
        // The row carries only the position of its field, since the functions inside a Field
        // cannot easily be passed as test data. The prefix of writer and caption keeps the row
        // names apart.
        testsupport::addHostileRows(f.writer + QStringLiteral(", ") + f.caption + QStringLiteral(": "),
                                    f.caption, f.length, f.multiLine, i);
    }
}

void TstHostileText::stored()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    // The list is built again and the field taken by position, which works because fields() gives
    // the same order each time.
    const Field f = fields().at(field);
    db::Database& d = *m_db.d;
    // Opened even for an operation with transactions of its own. In that case nothing is written
    // through it and the commit below has nothing to store.
    db::Transaction tr(d);
    QVariant key;
    try {
        key = f.run ? f.run(d, typed) : f.write(tr, typed);
    } catch (const Refusal& r) {
        // Plain rows written on the way to the refusal, such as a free card or an unedited
        // vehicle, are dropped with it.
        tr.rollback();
        // An empty expectation means that the text had to be stored. The failure then shows the
        // words of the refusal.
        QVERIFY2(!refused.isEmpty(), qPrintable(QStringLiteral("refused: ") + r.text()));
        // Only the beginning is compared, so the message must name the right field first but may
        // go on with details.
        QVERIFY2(r.text().startsWith(refused), qPrintable(r.text()));
        return;
    }
    // The value is read through the database and not through this transaction, so it has to be
    // committed first.
    tr.commit();
    // Reached when nothing was refused. If a refusal was expected, the text went in without a word
    // and the test fails.
    QVERIFY2(refused.isEmpty(), qPrintable(QStringLiteral("stored, not refused")));
    // The whole text is compared, so a cut end, a dropped control character or a letter changed by
    // the character set makes the test fail.
    QCOMPARE(vehicletest::value(d, f.read, {key}).toString(), typed);
}

QTEST_MAIN(TstHostileText)
#include "tst_hostiletext.moc"
