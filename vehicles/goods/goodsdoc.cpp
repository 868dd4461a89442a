/*
 * Holds the rules of a goods document apart from its window: which pass the vehicle came on, what
 * a save demands, the goods lines, and how the document is confirmed or dropped. couple() settles
 * the pass boxes after each change, find() turns them into the data to fill in, and save() reads
 * the card again before it writes. Code 0 means a document not saved yet; save() returns the real
 * one, which confirm() and closeDocument() then need. Refusals go to ctx.messages, while database
 * errors pass to the caller as exceptions.
 */
#include "vehicles/goods/goodsdoc.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/messages.h"
#include "vehicles/TDMAuto.h"
#include "visitors/TDMBuro.h"

namespace goodsdoc
{

namespace
{

std::optional<int> optInt(const QVariant& v)
{
    // Keeps a database null apart from a real 0, which toInt() alone would not.
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

std::optional<double> optDouble(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

QString expiredText(const QDateTime& end)
{
    return QStringLiteral("Внимание! Срок действия этого пропуска истек ") +
           end.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(" в ") +
           end.toString(QStringLiteral("hh:mm")) + QStringLiteral(" !");
}

QString noCardText()
{
    return QStringLiteral("Карта с таким кодом не найдена!");
}

// Exact, case-sensitive name look-ups of what the journal row keeps as text.
std::optional<int> codeByName(db::Transaction& tr, const QString& sql, const QString& name)
{
    // The statement must give the code first and the name second. If a name occurs twice, the
    // first row read wins.
    for (const QVariantList& r : db::selectAll(tr, sql))
        if (r.value(1).toString() == name)
            return r.value(0).toInt();
    return std::nullopt;
}

std::optional<int> modelByName(db::Transaction& tr, const QString& name)
{
    return codeByName(tr, QStringLiteral("select CODE, NAME from MODEL_BOOK"), name);
}

// A CLITAB row of the card look-ups.
struct Card {
    // The key for the expiry look-up in findCard(), and the cliN that save() stores with the
    // document.
    int n = 0;
    qint32 code = 0;
    QString hex, number, plate, owner, driver, make;
    // Empty when the card has no kind; nothing is then looked up, and the card is refused as not
    // being a vehicle card.
    std::optional<int> kind;
    int level = 0;
};

std::optional<Card> readCard(db::Transaction& tr, const char* sql, const QVariant& key)
{
    // Columns are taken by position, so every statement passed in must select these ten in this
    // order. Of several matching rows only the first is used.
    const QList<QVariantList> rows = db::selectAll(tr, QString::fromUtf8(sql), {key});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rows.first();
    return Card{.n = r.value(0).toInt(),
                .code = r.value(1).toInt(),
                .hex = r.value(2).toString(),
                .number = r.value(3).toString(),
                .plate = r.value(4).toString(),
                .owner = r.value(5).toString(),
                .driver = r.value(6).toString(),
                .make = r.value(7).toString(),
                .kind = optInt(r.value(8)),
                .level = r.value(9).toInt()};
}

// The refusals of a vehicle card; empty when it may be taken.
QString cardRefusal(db::Transaction& tr, const Card& card)
{
    // A missing kind or an unknown one leaves ind empty, which fails the test below like any value
    // but "3". The kind is tested before the level, so a blocked card of another kind is refused
    // for its kind.
    const QVariant ind =
        card.kind ? db::scalar(tr, QString::fromUtf8(mdmsql::QInd), {*card.kind}) : QVariant();
    if (ind.toString().trimmed() != QLatin1String("3"))
        return QStringLiteral("Это не транспортная карта!");
    if (card.level == 32)
        return QStringLiteral("Внимание! Этот пропуск заблокирован!");
    return {};
}

std::optional<Taken> findPaper(Context& ctx, db::Transaction& tr, Direction dir, int number)
{
    const QList<QVariantList> rows = db::selectAll(tr, QString::fromUtf8(goodsdocsql::QFAutoCard),
                                                   {QStringLiteral("0"), QString::number(number)});
    if (rows.isEmpty()) {
        ctx.messages.error(QStringLiteral("Пропуск с таким номером не выдавался!"));
        return std::nullopt;
    }
    const QVariantList& r = rows.first();
    // A value in column 11 marks a pass already handed back, which ends the search.
    if (!r.value(11).isNull()) {
        ctx.messages.error(QStringLiteral("Внимание! Этот пропуск уже изъят!"));
        return std::nullopt;
    }
    const QDateTime end = r.value(10).toDateTime();
    // An expired pass only brings a message: the data is still taken. A pass without an end date
    // doesn't expire.
    if (end.isValid() && ctx.clock.now() > end)
        ctx.messages.error(expiredText(end));
    Taken t;
    t.plate = r.value(0).toString();
    // The pass row keeps the make as text. A name that isn't in the book leaves the model empty
    // and does not refuse the pass.
    t.model = modelByName(tr, r.value(1).toString());
    t.owner = r.value(2).toString();
    t.driver = r.value(3).toString();
    t.brutto = optDouble(r.value(4));
    t.netto = optDouble(r.value(5));
    t.pack = optDouble(r.value(6));
    t.comm = r.value(8).toString();
    // The partner and the purpose are carried over for goods in only; for goods out these fields
    // of Taken stay unset.
    if (dir == Direction::In) {
        t.partner = optInt(r.value(7));
        const QString purpose = r.value(9).toString();
        if (!purpose.isEmpty()) {
            // The purpose is one text that may name a department or an organisation. The
            // department is tried first, so at most one of dep and org is set; if neither book has
            // the name, both stay empty.
            t.dep = codeByName(tr, QStringLiteral("select CODE, NAME from DEPARTMENT"), purpose);
            if (!t.dep)
                t.org = codeByName(tr, QStringLiteral("select ORG_ID, NAME from AlienOrg"), purpose);
        }
    }
    return t;
}

std::optional<Taken> findCard(Context& ctx, db::Transaction& tr, const PassBoxes& pass)
{
    std::optional<Card> card;
    // The decimal code goes before the hexadecimal one and both before the card's number, so a
    // number is used only when there is no code.
    if (pass.dec != 0)
        card = readCard(tr, goodsdocsql::QCardByCode, pass.dec);
    else if (!pass.hex.isEmpty())
        card = readCard(tr, goodsdocsql::QCardByHex, pass.hex);
    else
        card = readCard(tr, goodsdocsql::QCardByNumber, pass.cardNumber);
    if (!card) {
        ctx.messages.error(noCardText());
        return std::nullopt;
    }
    // The same two refusals as in cardRefusal(), but with the expiry message between them, so an
    // expired and blocked card gives both messages. A change to the conditions has to be made in
    // both places.
    const QVariant ind =
        card->kind ? db::scalar(tr, QString::fromUtf8(mdmsql::QInd), {*card->kind}) : QVariant();
    if (ind.toString().trimmed() != QLatin1String("3")) {
        ctx.messages.error(QStringLiteral("Это не транспортная карта!"));
        return std::nullopt;
    }
    const QVariant expire = db::scalar(tr, QString::fromUtf8(mdmsql::QExpire), {card->n});
    if (!expire.isNull() && ctx.clock.now() > expire.toDateTime())
        ctx.messages.error(expiredText(expire.toDateTime()));
    if (card->level == 32) {
        ctx.messages.error(QStringLiteral("Внимание! Этот пропуск заблокирован!"));
        return std::nullopt;
    }
    Taken t;
    // The boxes go back completed from the card. This matters when only the number was typed:
    // save() takes a pass for a card only if it has a code.
    PassBoxes boxes = pass;
    boxes.cardNumber = card->number;
    boxes.dec = card->code;
    boxes.hex = card->hex;
    t.pass = boxes;
    t.plate = card->plate;
    t.model = modelByName(tr, card->make);
    t.owner = card->owner;
    t.driver = card->driver;
    return t;
}

} // namespace

// Takes the boxes by value and returns them as they should stand after the event, which names the
// box just changed. The kind of pass typed last wins, and the ticks and values of the other kind
// give way.
PassBoxes couple(PassBoxes b, PassEvent event)
{
    switch (event) {
    case PassEvent::PaperNumber:
        // A number below 1 counts as nothing typed and leaves the card boxes alone.
        if (b.paperNumber >= 1) {
            b.paper = true;
            b.card = false;
            b.cardNumber.clear();
            b.dec = 0;
            b.hex.clear();
        }
        break;
    case PassEvent::Dec:
        // Clearing the decimal code clears its hexadecimal twin but keeps the ticks, since no
        // other pass has been named yet.
        if (b.dec == 0) {
            b.hex.clear();
        } else {
            b.hex = cardcode::toHex(b.dec);
            b.card = true;
            b.paper = false;
            b.paperNumber = 0;
        }
        break;
    case PassEvent::HexLeft: {
        // The code taken counts as a change of the decimal code.
        const QString text = b.hex.trimmed();
        // The text was copied beforehand because the Dec step rewrites b.hex: a code of 0 empties
        // it. The test on the copy still chooses the card then, as something was typed.
        b.dec = cardcode::fromHex(text);
        b = couple(b, PassEvent::Dec);
        if (!text.isEmpty()) {
            b.card = true;
            b.paper = false;
        }
        break;
    }
    case PassEvent::CardNumber:
        // Both codes are dropped because they may belong to another card; find() then goes by the
        // number alone.
        if (!b.cardNumber.isEmpty()) {
            b.card = true;
            b.paper = false;
            b.dec = 0;
            b.hex.clear();
            b.paperNumber = 0;
        }
        break;
    }
    return b;
}

Driver splitDriver(const QString& text)
{
    const QString t = text.trimmed();
    Driver d;
    // Splits at the first two spaces and leaves the rest whole: "A B C D" gives f "A", i "B" and o
    // "C D". A single word fills f only.
    const qsizetype first = t.indexOf(QLatin1Char(' '));
    if (first < 0) {
        d.f = t;
        return d;
    }
    d.f = t.left(first);
    const QString rest = t.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(' '));
    if (second < 0) {
        d.i = rest;
        return d;
    }
    d.i = rest.left(second);
    d.o = rest.mid(second + 1);
    return d;
}

std::optional<Taken> find(Context& ctx, Direction dir, const PassBoxes& pass)
{
    db::Transaction tr(ctx.database, db::Transaction::ReadOnly);
    std::optional<Taken> taken;
    // A tick alone isn't enough: paper needs a number from 1 up, and a card needs a code or a
    // number. Otherwise the result is empty and no message is shown.
    if (pass.paper && pass.paperNumber >= 1)
        taken = findPaper(ctx, tr, dir, pass.paperNumber);
    else if (pass.card && (pass.dec != 0 || !pass.hex.isEmpty() || !pass.cardNumber.isEmpty()))
        taken = findCard(ctx, tr, pass);
    // Reached after a refusal too, since refusals come back as an empty result and not as an
    // exception.
    tr.commit();
    return taken;
}

Saved save(Context& ctx, Direction dir, const Header& h, int code)
{
    // The checks run first and each refusal returns with done not set; the writing follows in one
    // transaction at the end. The boxes in saved.pass go back to the caller even after a refusal.
    IMessages& messages = ctx.messages;
    Saved saved;
    saved.code = code;
    saved.pass = h.pass;
    // A reference, so the coupling below also reaches the caller's copy in saved.
    PassBoxes& pass = saved.pass;
    // A typed hexadecimal code not yet turned into the decimal one.
    if (pass.card && pass.dec == 0 && !pass.hex.trimmed().isEmpty())
        pass = couple(pass, PassEvent::HexLeft);

    // A card number without a code doesn't count as a card pass; find() is what supplies the
    // codes.
    const bool cardPass = pass.card && (pass.dec != 0 || !pass.hex.isEmpty());
    // Goods in travel on a pass: never on paper pass "0".
    if (dir == Direction::In && !cardPass && pass.paperNumber < 1) {
        messages.error(QStringLiteral("Укажите номер или код пропуска!"));
        return saved;
    }
    // The texts by their boxes, before anything is looked up by them.
    QString plate = h.plate, owner = h.owner, driver = h.driver, forwarder = h.forwarder, numDoc = h.numDoc,
            comm = h.comm;
    QString refusal =
        fieldtext::check({{QStringLiteral("Гос.номер"), &plate, autolen::Num},
                          {QStringLiteral("Водитель"), &driver, autolen::Person},
                          {QStringLiteral("Предъявитель сего"), &forwarder, autolen::Person},
                          {QStringLiteral("№ документа"), &numDoc, autolen::Reason},
                          {QStringLiteral("Примечание"), &comm, autolen::Comm, fieldtext::Lines::Multi}});
    // The owner goes to the vehicle book a goods-out save may add to.
    if (refusal.isEmpty() && dir == Direction::Out)
        refusal = fieldtext::check({{QStringLiteral("Владелец"), &owner, autolen::Person}});
    if (!refusal.isEmpty()) {
        messages.error(refusal);
        return saved;
    }
    QString numCard;
    int cliN = 0;
    bool addCar = false;
    {
        // This block ends the read-only transaction before the question further down, so none
        // stays open while the operator thinks.
        db::Transaction tr(ctx.database, db::Transaction::ReadOnly);
        if (cardPass) {
            // Read afresh, because the card may have been blocked or given to another vehicle
            // after find() took it. The expiry date isn't tested here.
            const std::optional<Card> card = readCard(tr, goodsdocsql::QCardByCode, pass.dec);
            if (!card) {
                messages.error(noCardText());
                return saved;
            }
            const QString refusal = cardRefusal(tr, *card);
            if (!refusal.isEmpty()) {
                messages.error(refusal);
                return saved;
            }
            // Case doesn't matter, so "ab1" matches "AB1", but spaces do count.
            if (card->plate.toUpper() != h.plate.toUpper()) {
                messages.error(QStringLiteral("Карта с таким кодом выдана автомобилю с № ") + card->plate +
                               QStringLiteral(" !"));
                return saved;
            }
            numCard = card->number;
            cliN = card->n;
        } else if (dir == Direction::In || pass.paperNumber >= 1) {
            numCard = QString::number(pass.paperNumber);
        }
        if (h.plate.trimmed().isEmpty()) {
            messages.error(QStringLiteral("Укажите номер транспортного средства!"));
            return saved;
        }
        // A vehicle missing from the book is added with a goods-out save, and its row needs a
        // driver and a make. Only the wish is noted here, because this transaction can't write.
        if (dir == Direction::Out && TDMBuro::findCar(tr, h.plate).isEmpty()) {
            if (h.driver.trimmed().isEmpty()) {
                messages.error(QStringLiteral("Укажите ФИО водителя!"));
                return saved;
            }
            if (!h.model) {
                messages.error(QStringLiteral("Вы не указали марку транспортного средства!"));
                return saved;
            }
            addCar = true;
        }
        tr.commit();
    }
    // A missing document type is no refusal: the operator may go on. With a type set, the question
    // isn't asked at all.
    if (!h.docType && !messages.question(noTypeQuestion(dir)))
        return saved;

    TDMAuto::GoodsDoc doc;
    doc.tp = dir == Direction::In ? QStringLiteral("0") : QStringLiteral("1");
    doc.dt = ctx.clock.now();
    doc.numAuto = h.plate;
    doc.codMod = h.model;
    doc.numCard = numCard;
    doc.cliN = cliN;
    doc.driver = h.driver;
    doc.forwarder = h.forwarder;
    doc.codType = h.docType;
    doc.numDoc = h.numDoc;
    doc.partner = h.partner;
    doc.departmentId = h.dep;
    // The department wins: if both are set, only the department is stored.
    doc.orgId = h.dep ? std::nullopt : h.org;
    doc.plantId = h.plant.value_or(0);
    doc.brutto = h.brutto;
    doc.netto = h.netto;
    doc.pack = h.pack;
    doc.comm = h.comm.trimmed();
    doc.oper = ctx.session.OperFio;
    doc.comp = ctx.session.LocalHostName;
    doc.kpp = ctx.kpp;

    // The vehicle and the document share one transaction, so they are committed together.
    db::Transaction tr(ctx.database);
    // Another desk may have added the vehicle since, or be adding it now:
    // the book's lock makes the second desk see the first one's row.
    if (addCar)
        TDMAuto::lockBook(tr);
    // The first look was made in an earlier transaction and may be out of date, so the book is
    // searched again under the lock. If another desk has added the vehicle meanwhile, no second
    // row is made and carAdded stays unset.
    if (addCar && TDMBuro::findCar(tr, h.plate).isEmpty()) {
        const Driver d = splitDriver(h.driver);
        TDMAuto::InsCar(tr, {.num = h.plate,
                             .fName = d.f,
                             .sName = d.i,
                             .mName = d.o,
                             .passport = {},
                             .owner = h.owner.trimmed(),
                             .tp = QStringLiteral("1"),
                             .mark = h.model});
        saved.carAdded = true;
    }
    if (code == 0) {
        // The code is drawn before the insert, so it can be returned without reading the row back.
        doc.code = TDMAuto::QGenIE(tr);
        TDMAuto::QInsI(tr, doc);
    } else {
        doc.code = code;
        TDMAuto::QEdI(tr, doc);
    }
    tr.commit();
    saved.code = doc.code;
    // Set only after the commit, so done means that the document is in the database.
    saved.done = true;
    return saved;
}

QList<Line> lines(db::Database& database, int doc)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    QList<Line> out;
    // A line without a quantity comes back with an empty optional, not with 0.
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(goodsdocsql::QFrIn), {doc}))
        out << Line{.code = r.value(0).toInt(),
                    .goods = r.value(1).toInt(),
                    .name = r.value(2).toString(),
                    .units = r.value(3).toString(),
                    .quantity = optDouble(r.value(4))};
    tr.commit();
    return out;
}

int addLine(db::Database& database, int doc, int goods, std::optional<double> quantity)
{
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(goodsdocsql::QInsLine));
    q.exec({doc, goods, quantity ? QVariant(*quantity) : QVariant()});
    // The insert hands back the new line's code as a result row, which is read before the commit
    // ends the query's transaction. 0 means that no row came back.
    const int code = q.next() ? q.value(0).toInt() : 0;
    tr.commit();
    return code;
}

void editLine(db::Database& database, int line, int goods, std::optional<double> quantity)
{
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(goodsdocsql::QEdLine));
    // The values follow the order of the statement's parameters: here the line's code goes last,
    // while addLine() starts with the document. An absent quantity is written as null, which also
    // wipes an earlier one.
    q.exec({goods, quantity ? QVariant(*quantity) : QVariant(), line});
    tr.commit();
}

void deleteLine(db::Database& database, int line)
{
    db::Transaction tr(database);
    db::Query q(tr, QString::fromUtf8(goodsdocsql::QDelLine));
    q.exec({line});
    tr.commit();
}

bool confirm(Context& ctx, int code)
{
    // Code 0 is a document not saved yet, so there is no row to confirm.
    if (code == 0) {
        ctx.messages.error(notSavedText());
        return false;
    }
    db::Transaction tr(ctx.database);
    TDMAuto::QRatify(tr, code);
    tr.commit();
    return true;
}

// Returns true when the caller may leave the document and false only on Cancel, which changes
// nothing. The code is taken by reference, so that the caller's own copy is reset.
bool closeDocument(Context& ctx, Direction dir, int& code, const std::function<void()>& postLine)
{
    // Nothing was saved, so there is nothing to ask about.
    if (code == 0)
        return true;
    switch (ctx.messages.ask(closingQuestion(dir))) {
    case IMessages::Answer::Yes:
        // As "Отправить в архив": the line typed goes in first.
        if (postLine)
            postLine();
        confirm(ctx, code);
        break;
    case IMessages::Answer::No: {
        // "No" doesn't leave the document unconfirmed: it runs the delete for it.
        db::Transaction tr(ctx.database);
        TDMAuto::QDelIE(tr, code);
        tr.commit();
        break;
    }
    case IMessages::Answer::Cancel:
        return false;
    }
    // Reached after both Yes and No. With the code back at 0, a second call returns at once
    // instead of asking again about the same document.
    code = 0;
    return true;
}

QString closingQuestion(Direction dir)
{
    return dir == Direction::In
               ? QStringLiteral("Документ на ввоз ТМЦ не подтвержден! Отправить документ в архив?")
               : QStringLiteral("Документ на вывоз ТМЦ не подтвержден! Отправить документ в архив?");
}

QString noTypeQuestion(Direction dir)
{
    return dir == Direction::In
               ? QStringLiteral("Вы не заполнили поле \"Основание ввоза\"! Продолжить сохранение?")
               : QStringLiteral("Вы не заполнили поле \"Основание вывоза\"! Продолжить сохранение?");
}

QString archiveQuestion()
{
    return QStringLiteral("Отправить документ в архив?");
}

QString notSavedText()
{
    return QStringLiteral("Сначала сохраните документ!");
}

} // namespace goodsdoc
