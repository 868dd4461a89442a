// The goods keys as statements on a small database: which documents each key
// set finds, for the journal and for the report, hostile values included.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "tests/support/filtervalues.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/goods/goodsfilter.h"

#include <QTest>

using namespace goodsfilter;
using vehicletest::exec;

namespace
{
// Finds out which documents each set of goods keys selects, in the journal's form and in the
// report's. Five documents are written once, with dates, plates, passes and texts chosen so that
// each key separates some of them from the rest. A data row pairs a key set and a form with the
// expected document codes; a shared helper looks up the card if needed, builds and runs the
// statement in a read-only transaction and joins the codes it gets. Text keys that fit their
// column must match literally, and longer ones must be refused with an error.
QDateTime at(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s));
}
// The text keys, the length of their column and what document 3 holds in
// it.
struct TextKey {
    const char* name;
    // A pointer to member, so that one loop can set a different field of the keys for each entry.
    QString Keys::*key;
    int length;
    QString held;
};

// The held texts must stay equal to the driver, checkpoint and operator of document 3 below;
// otherwise the rows expecting that document fail.
QList<TextKey> textKeys()
{
    return {
        {"driver", &Keys::driver, 180, testsupport::hostile::Injection},
        {"checkpoint", &Keys::kpp, 50, testsupport::hostile::Percent},
        {"operator", &Keys::oper, 180, testsupport::hostile::Underscore},
    };
}

} // namespace

class TstGoodsJournalFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keys_data();
    void keys();
    void longTextKeysRefused_data();
    void longTextKeysRefused();
    void cardOfNoCard();

private:
    QString found(const Keys& k, Form form);
    // Filled once; the tests after that open read-only transactions, so they do not depend on each
    // other's order.
    vehicletest::VehicleDb db;
};

void TstGoodsJournalFilter::initTestCase()
{
    db.clear();
    db::Database& d = *db.d;
    desktest::addCard(d, 5); // code 50
    goodstest::addBooks(d);
    // A 0 in the client, department, organisation, plant or partner field means that the value is
    // not set, and the column is then left out of the filled fields rather than given a zero.
    struct Doc {
        int code;
        const char* tp;
        QDateTime dt;
        const char* plate;
        int model;
        const char* numCard;
        int cliN;
        const char* driver;
        const char* kpp;
        const char* oper;
        int dep, org, plant, partner;
        QList<int> goods;
    };
    // The times sit on the edges of 2 March: document 2 falls in the last minute of that day and
    // document 3 at the midnight after it. Document 1 has goods 1 on two lines, and document 4 is
    // the one outgoing document.
    const Doc docs[] = {
        {1, "0", at(1, 8, 0), "А123ВС", 1, "15", 0, "Иванов И.И.", "КПП-1", "Петров", 0, 0, 0, 0, {1, 1, 2}},
        {2, "0", at(2, 23, 59, 30), "В456ОР", 2, "", 5, "O'Brien", "КПП-2", "Сидоров", 0, 7, 0, 0, {2}},
        {3, "0", at(3, 0, 0), "А123ВС", 1, "16", 0, "' or 1=1 --", "%", "_", 0, 0, 0, 0, {}},
        {4, "1", at(2, 10, 0), "А123ВС", 1, "", 0, "Иванов И.И.", "КПП-1", "Петров", 0, 0, 0, 1, {1}},
        {5, "0", at(2, 12, 0), "Е777КХ", 3, "", 0, "Иванов И.И.", "КПП-1", "Петров", 3, 0, 2, 0, {}},
    };
    db::Transaction tr(d);
    db::Query lines(
        tr, QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (?, ?, ?, 1)"));
    // Runs on through all documents, so that no two lines get the same code.
    int line = 0;
    for (const Doc& x : docs) {
        TDMAuto::GoodsDoc g;
        g.code = x.code;
        g.tp = QString::fromLatin1(x.tp);
        g.dt = x.dt;
        g.numAuto = QString::fromUtf8(x.plate);
        g.codMod = x.model;
        g.numCard = QString::fromUtf8(x.numCard);
        if (x.cliN)
            g.cliN = x.cliN;
        g.driver = QString::fromUtf8(x.driver);
        g.kpp = QString::fromUtf8(x.kpp);
        g.oper = QString::fromUtf8(x.oper);
        if (x.dep)
            g.departmentId = x.dep;
        if (x.org)
            g.orgId = x.org;
        if (x.plant)
            g.plantId = x.plant;
        if (x.partner)
            g.partner = x.partner;
        TDMAuto::QInsI(tr, g);
        for (int fr : x.goods)
            lines.exec({++line, x.code, fr});
    }
    tr.commit();
}

QString TstGoodsJournalFilter::found(const Keys& k, Form form)
{
    db::Transaction tr(*db.d, db::Transaction::ReadOnly);
    // The card's code is turned into its number first, for instance 50 into 5. An unknown code
    // gives no number, and the statement builder then decides by form what that means.
    const std::optional<int> cardN = usesCard(k) ? findCardN(tr, k.cardCode) : std::nullopt;
    const Statement s = build(k, form, cardN);
    QStringList codes;
    // The document code is the first column in both forms. The codes are joined in the order of
    // the rows, so the expected lists check the order as well.
    for (const QVariantList& r : db::selectAll(tr, s.sql(), s.params))
        codes << r.value(0).toString();
    tr.commit();
    return codes.join(u',');
}

void TstGoodsJournalFilter::keys_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<bool>("report");
    QTest::addColumn<QString>("codes");
    // The form defaults to the journal; a trailing true asks for the report.
    auto row = [](const char* name, const Keys& k, const char* codes, bool report = false) {
        QTest::newRow(name) << k << report << QString::fromLatin1(codes);
    };
    row("none: goods in", Keys{}, "1,2,3,5");
    Keys k;
    k.direction = 1;
    row("none: goods out", k, "4");

    k = {};
    // The end date alone takes in everything up to the end of 2 March: document 2 at 23:59:30 is
    // found, document 3 at 00:00 on the next day is not.
    k.d2 = QDate(2026, 3, 2);
    row("end date only: no lower bound, the day counts whole", k, "1,2,5");
    k.d1 = QDate(2026, 3, 2);
    row("one day", k, "2,5");
    k = {};
    k.d1 = QDate(2026, 3, 2);
    row("start date only: no period", k, "1,2,3,5");
    row("report: start date only: no period", k, "1,2,3,5", true);
    k.d2 = QDate(2026, 3, 2);
    // Document 5 at exactly 12:00 is found, so the start is inclusive. The end 23:59 still covers
    // 23:59:30 of document 2, and moving it to 23:58 below leaves document 5 alone.
    k.t1 = QTime(12, 0);
    k.t2 = QTime(23, 59);
    row("report: the end minute counts whole", k, "2,5", true);
    k.t2 = QTime(23, 58);
    row("report: times bound the period", k, "5", true);

    k = {};
    k.model = 1;
    row("model", k, "1,3");
    k.plate = QStringLiteral("А123ВС");
    row("model and its plate", k, "1,3");
    // Model and plate must both match: this plate belongs to document 2, whose model is 2, so
    // nothing is found.
    k.plate = QStringLiteral("В456ОР");
    row("model and a plate of another", k, "");
    k = {};
    k.plate = QStringLiteral("а123вс");
    row("report: lower-case plate upper-cased", k, "1,3", true);
    row("journal: the plate as shown", k, "");

    k = {};
    // The key is matched against the lines, so document 1 appears twice for its two lines of goods
    // 1.
    k.goods = 1;
    row("goods: once per line of it", k, "1,1");
    k.goods = 2;
    row("goods: other", k, "1,2");
    k.direction = 1;
    k.goods = 1;
    row("goods out", k, "4");

    k = {};
    k.driver = QStringLiteral("O'Brien");
    row("apostrophe", k, "2");
    // The percent sign is an ordinary character in a text key, so it does not find the drivers
    // whose names begin this way.
    k.driver = QStringLiteral("Иванов%");
    row("no wildcard", k, "");
    // Document 3 holds hostile texts: a text key finds it by its own text
    // only, in the journal and in the report.
    for (const TextKey& t : textKeys()) {
        for (const auto& [name, value] : testsupport::hostileFilterValues()) {
            // Values too long for the column belong to the refusal test below. The two length
            // conditions complement each other, so each value is tested in one of the two places.
            if (value.size() > t.length)
                continue;
            k = {};
            k.*t.key = value;
            // Document 3 is expected for the very text it holds; any other value must find
            // nothing.
            const QString codes = value == t.held ? QStringLiteral("3") : QString();
            QTest::addRow("%s: %s", t.name, name) << k << false << codes;
            QTest::addRow("report: %s: %s", t.name, name) << k << true << codes;
        }
    }
    k = {};
    k.oper = QStringLiteral("Петров");
    k.kpp = QStringLiteral("КПП-1");
    k.driver = QStringLiteral("Иванов И.И.");
    row("Cyrillic driver, checkpoint, operator", k, "1,5");

    k = {};
    // Documents 5 and 2 would match one key each. The department is used and the organisation
    // ignored, so 5 is found; with the department cleared below, it is 2.
    k.dep = 3;
    k.org = 7;
    row("department wins over organisation", k, "5");
    k.dep.reset();
    row("organisation", k, "2");
    k = {};
    k.plant = 2;
    row("enterprise", k, "5");
    k = {};
    k.direction = 1;
    k.partner = 1;
    row("partner", k, "4");

    k = {};
    k.paper = true;
    k.paperNum = 15;
    row("paper pass", k, "1");
    // Both kinds of pass are chosen now, and the paper number still decides: document 1 is found
    // and not document 2, which has the card.
    k.card = true;
    k.cardCode = 50;
    row("paper wins over card", k, "1");
    k.paper = false;
    row("card", k, "2");
    row("report: card", k, "2", true);
    // The two forms differ for an unknown card: the journal behaves as if the key were not set and
    // lists all incoming documents, while the report comes out empty.
    k.cardCode = 999;
    row("journal: a code of no card drops the key", k, "1,2,3,5");
    row("report: a code of no card finds nothing", k, "", true);
    k.card = false;
    row("card radio off", k, "1,2,3,5");
}

void TstGoodsJournalFilter::keys()
{
    QFETCH(Keys, keys);
    QFETCH(bool, report);
    QFETCH(QString, codes);
    QCOMPARE(found(keys, report ? Form::Report : Form::Journal), codes);
}

void TstGoodsJournalFilter::longTextKeysRefused_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("length");
    for (const TextKey& t : textKeys()) {
        for (const auto& [name, value] : testsupport::hostileFilterValues()) {
            if (value.size() <= t.length)
                continue;
            Keys k;
            k.*t.key = value;
            QTest::addRow("%s: %s", t.name, name) << k << false << t.length;
            QTest::addRow("report: %s: %s", t.name, name) << k << true << t.length;
        }
    }
}

// A key longer than its column: the text rule's refusal.
void TstGoodsJournalFilter::longTextKeysRefused()
{
    QFETCH(Keys, keys);
    QFETCH(bool, report);
    QFETCH(int, length);
    QString refusal;
    // If nothing is thrown the refusal stays empty and the check below fails, so a silently
    // accepted key is caught too.
    try {
        found(keys, report ? Form::Report : Form::Journal);
    } catch (const db::Error& e) {
        refusal = QString::fromUtf8(e.what());
    }
    // The beginning of the message is compared, with the column's length in it, such as 180 for
    // the driver; what follows the colon is left unchecked.
    QVERIFY2(refusal.startsWith(QStringLiteral("Текст длиннее %1 символов: ").arg(length)),
             qPrintable(refusal));
}

// Card 5 was added with code 50. A neighbouring code must give no number at all, rather than an
// error or a near match.
void TstGoodsJournalFilter::cardOfNoCard()
{
    db::Transaction tr(*db.d, db::Transaction::ReadOnly);
    QCOMPARE(findCardN(tr, 50), std::optional<int>(5));
    QCOMPARE(findCardN(tr, 51), std::nullopt);
    tr.commit();
}

QTEST_MAIN(TstGoodsJournalFilter)
#include "tst_goodsjournal_filter.moc"
