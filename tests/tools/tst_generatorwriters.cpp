// Every program that moves a key generator, run while another connection
// holds rows it numbered and has not committed, and after an unfinished
// passage log move: no generator goes below a key that exists or that the
// move will still write, and the next rows the ACS and the workstation
// insert go in. The vehicle, goods and journal generators after the starts
// and after the first-run tool's rebuild with their tables kept: the next
// row the workstation adds goes in.

#include "cards/freecards.h"
#include "core/base/appexception.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardrows.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/mainwindow/startup.h"
#include "core/operators/operators.h"
#include "firstrun/convert.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/keygenerators.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/usertypes.h"
#include "support/dbcopy.h"
#include "support/testdb.h"
#include "support/workstationstart.h"
#include "tools/lumbrik/cardimport.h"
#include "tools/wintrop/generators.h"
#include "tools/yselde/logmove.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/blacklist/autoblack.h"
#include "vehicles/books/book.h"
#include "vehicles/books/refbooks.h"
#include "vehicles/books/schemes.h"
#include "vehicles/goods/freight.h"
#include "vehicles/goods/goodsdoc.h"
#include "visitors/TDMBuro.h"
#include "visitors/desk/guestdesk.h"
#include "yselde/logmovesupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <thread>

using namespace logmovetest;

namespace
{

// The old database's events and the part copied before the move stopped.
constexpr qint64 kOldTop = 15000;
constexpr qint64 kCopied = 10000;

// The ACS's and the pass-office tables with five cards, five people and
// the user type of own staff; copied for each case.
const testsupport::TestDb& made()
{
    static std::unique_ptr<testsupport::TestDb> t;
    if (!t) {
        t = std::make_unique<testsupport::TestDb>();
        auto d = t->connect();
        if (!firstrun::createPassOfficeSchema(*d).isEmpty())
            qFatal("the create script failed");
        d->execute(
            QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Штат', '1')"));
        d->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (1, 0, '00000000', "
                                  "'Не определен')"));
        for (int n = 2; n <= 5; ++n)
            d->execute(
                QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, "
                               "DEPAR, JOB, CLI_KIND, LEVEL_KD, DATE_KD) values (?, ?, ?, ?, ?, 'Иван', "
                               "'Петрович', 'Цех 1', 'Слесарь', 1, 3, ?)"),
                {n, 7000 + n, QString::number(7000 + n, 16).toUpper().rightJustified(8, u'0'),
                 QString::number(n), QStringLiteral("Сотрудник%1").arg(n),
                 QDateTime(QDate(2010, 2, 3), QTime(0, 0))});
        for (int n = 1; n <= 5; ++n)
            d->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (?, ?)"),
                       {n, QStringLiteral("Человек%1").arg(n)});
        // A goods document and a goods item for the goods lines.
        d->execute(QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME) values (1, 'Груз')"));
        d->execute(QStringLiteral("insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO) values (1, "
                                  "current_timestamp, 'А001АА')"));
        d->execute(QStringLiteral("set generator G_CLITAB_N to 5"));
        d->execute(QStringLiteral("set generator GEN_PERSONNEL to 5"));
        d->execute(QStringLiteral("set generator G_CLITYPES_N to 1"));
        d->execute(QStringLiteral("set generator GEN_FREIGHT to 1"));
        d->execute(QStringLiteral("set generator GEN_IMP_EXP to 1"));
    }
    return *t;
}

// Rows another connection numbered and holds uncommitted: two passages as
// the ACS logs them, two cards as the ACS adds them, two people as the
// workstation adds them.
void numberUncommitted(db::Transaction& tr)
{
    tr.start();
    for (int i = 0; i < 2; ++i) {
        db::Query(tr, QStringLiteral("insert into LOGTAB (DT, EV_N, CLI_N) values (current_timestamp, 8, 5)"))
            .exec();
        db::Query(tr,
                  QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (0, ?, ?, 'Новая')"))
            .exec({8800 + i, QStringLiteral("000022%1").arg(i + 60)});
        db::Query(tr,
                  QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (gen_id(GEN_PERSONNEL, 1), "
                                 "'Новый')"))
            .exec();
    }
}

// The first-run tool's conversion of the cards.
void convert(db::Database& d, ScriptedMessages& messages)
{
    firstrun::ConvertOptions o;
    o.TFire = 99;
    FixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30)));
    QVERIFY2(firstrun::convertCards(d, o, messages, clock), qPrintable(messages.texts().join('\n')));
}

// Lumbrik's clearing of the cards.
void lumbrikClear(db::Database& d, ScriptedMessages& messages)
{
    TOperatorSession session;
    FixedClock clock;
    CardDesk desk{d, session, messages, clock, {}};
    QVERIFY(lumbrik::clear(desk));
}

// The workstation's start: its settings file, its connection, then the step.
void workstationStart(const QString& path)
{
    testsupport::WorkstationStart ws(path);
    ws.startup.hooks().login = [] { return true; };
    QVERIFY(ws.startup.connectDatabase());
    ws.startup.raiseKeyGenerators();
}

// A key table: a row under an explicit key, its other not-null columns
// filled; `text` binds a second parameter (a text unique per key).
struct KeyTable {
    QString table;
    QString column;
    const char* sql;
    bool text = true;
};

// The generators the workstation draws keys from and every table each
// numbers, as the workstation's inserts use them.
const QList<std::pair<QString, QList<KeyTable>>>& numbered()
{
    static const QList<std::pair<QString, QList<KeyTable>>> rows = {
        {"GEN_TabOper", {{"TABOPER", "OPER_ID", "insert into TABOPER (OPER_ID, NICKNAME) values (?, ?)"}}},
        {"GEN_BPReq",
         {{"BP_REQUEST", "N", "insert into BP_REQUEST (N, F_NAME) values (?, ?)"},
          {"VISITORS", "N", "insert into VISITORS (N, FAMNAME) values (?, ?)"}}},
        {"GEN_AUTO",
         {{"AUTO_BOOK", "CODE", "insert into AUTO_BOOK (CODE, NUM) values (?, ?)"},
          {"MODEL_BOOK", "CODE", "insert into MODEL_BOOK (CODE, NAME) values (?, ?)"}}},
        {"GEN_FREIGHT", {{"FREIGHT_BOOK", "CODE", "insert into FREIGHT_BOOK (CODE, NAME) values (?, ?)"}}},
        {"GEN_TDOC", {{"TYPE_DOC", "CODE", "insert into TYPE_DOC (CODE, NAME) values (?, ?)"}}},
        {"GEN_PARTNERS", {{"PARTNERS_BOOK", "CODE", "insert into PARTNERS_BOOK (CODE, NAME) values (?, ?)"}}},
        {"GEN_LOGAUTO", {{"CARDLOG_AUTO", "CODE", "insert into CARDLOG_AUTO (CODE, NUM) values (?, ?)"}}},
        {"GEN_IMP_EXP",
         {{"IMP_EXP_FREIGHT", "CODE",
           "insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO) values (?, current_timestamp, ?)"}}},
        {"GEN_POS_IMPEXP",
         {{"POS_IMPEXP", "CODE", "insert into POS_IMPEXP (CODE, COD_IE, COD_FR) values (?, 1, 1)", false}}},
        {"GEN_KPP",
         {{"KPP", "CODE", "insert into KPP (CODE, COMP) values (?, ?)"},
          {"SCHEME_KPP", "CODE", "insert into SCHEME_KPP (CODE, NAME) values (?, ?)"}}},
        {"GEN_AutoBlack",
         {{"AUTO_BLACK_LIST", "CODE", "insert into AUTO_BLACK_LIST (CODE, NUM) values (?, ?)"}}},
        {"GEN_HIST_User",
         {{"HIST_USER", "CODE", "insert into HIST_USER (CODE, COD_EVENT) values (?, 1)", false}}},
    };
    return rows;
}

QList<KeyTable> tablesOf(const QString& generator)
{
    for (const auto& [g, tables] : numbered())
        if (g == generator)
            return tables;
    return {};
}

// Rows under the generator's next keys, three in each of its tables, the
// later table the higher keys, as a restore or a transfer leaves them; the
// generator stays.
void seedPastGenerator(db::Database& d, const QString& generator)
{
    qint64 key = d.genId(generator, 0);
    for (const KeyTable& t : tablesOf(generator))
        for (int i = 0; i < 3; ++i) {
            QVariantList params{++key};
            if (t.text)
                params << QStringLiteral("Т%1").arg(key);
            d.execute(QString::fromUtf8(t.sql), params);
        }
}

// The generator's tables kept by a view, so the drop script cannot drop them.
void keepTables(db::Database& d, const QString& generator)
{
    for (const KeyTable& t : tablesOf(generator))
        d.execute(QStringLiteral("create view KEPT_%1 as select %2 from %1").arg(t.table, t.column));
}

// The next rows numbered by the generator, as the workstation adds them.
void insertNext(db::Database& d, const QString& generator)
{
    const QDateTime now(QDate(2024, 5, 17), QTime(10, 30));
    const auto book = [&](const vbook::Table& table, const QString& first) {
        vbook::Row row;
        row.code = vbook::newKey(d, table);
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            row.values << (i == 0 ? first : QStringLiteral("Новое"));
        vbook::insert(d, table, row);
    };
    if (generator == QLatin1String("GEN_AUTO")) {
        db::Transaction tr(d);
        TDMAuto::Car car;
        car.num = QStringLiteral("А777АА");
        TDMAuto::InsCar(tr, car);
        tr.commit();
        book(refbooks::modelBook(), QStringLiteral("УАЗ"));
    } else if (generator == QLatin1String("GEN_FREIGHT")) {
        book(freight::freightBook(), QStringLiteral("Щебень"));
    } else if (generator == QLatin1String("GEN_TDOC")) {
        book(refbooks::tpDocBook(), QStringLiteral("акт"));
    } else if (generator == QLatin1String("GEN_PARTNERS")) {
        book(refbooks::partnersBook(), QStringLiteral("Партнёр"));
    } else if (generator == QLatin1String("GEN_LOGAUTO")) {
        db::Transaction tr(d);
        TDMAuto::LogAuto row;
        row.dt = now;
        row.tp = QStringLiteral("0");
        row.num = QStringLiteral("А777АА");
        TDMAuto::QLogAuto(tr, row);
        tr.commit();
    } else if (generator == QLatin1String("GEN_IMP_EXP")) {
        db::Transaction tr(d);
        TDMAuto::GoodsDoc doc;
        doc.code = TDMAuto::QGenIE(tr);
        doc.tp = QStringLiteral("0");
        doc.dt = now;
        doc.numAuto = QStringLiteral("А777АА");
        TDMAuto::QInsI(tr, doc);
        tr.commit();
    } else if (generator == QLatin1String("GEN_POS_IMPEXP")) {
        goodsdoc::addLine(d, 1, 1, 2.0);
    } else if (generator == QLatin1String("GEN_KPP")) {
        book(refbooks::kppBook(), QStringLiteral("ПК-НОВЫЙ"));
        schemes::insert(d, {schemes::newCode(d), QStringLiteral("Схема"), {}, {}});
    } else if (generator == QLatin1String("GEN_AutoBlack")) {
        autoblack::enter(d, {999, QStringLiteral("А777АА"), {}, {}}, QStringLiteral("Оператор"), now,
                         QStringLiteral("Причина"));
    } else if (generator == QLatin1String("GEN_HIST_User")) {
        TOperatorSession session;
        FixedClock clock(now);
        db::Transaction tr(d);
        histuser::InsHistUser(tr, session, clock, {.CEv = 1, .FIO = QStringLiteral("Сотрудник")});
        tr.commit();
    } else if (generator == QLatin1String("GEN_TabOper")) {
        operators::OperatorEdit edit;
        edit.insMod = true;
        edit.nick = QStringLiteral("новый");
        operators::save(d, edit);
    } else if (generator == QLatin1String("GEN_BPReq")) {
        VisitorRow row;
        row.N = findlist::newVisitorKey(d);
        row.FAMNAME = QStringLiteral("Гостев");
        db::Transaction tr(d);
        TDMBuro::insertVisitor(tr, row);
        tr.commit();
    } else {
        QFAIL(qPrintable(QStringLiteral("no next insert for ") + generator));
    }
}

// The highest key of the column: its rows of the kind, a text column's
// values of digits alone.
qint64 highestKey(db::Database& d, const keygen::KeyColumn& k)
{
    const QString where = k.where.isEmpty() ? QString() : QStringLiteral(" where ") + k.where;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    tr.start();
    qint64 top = 0;
    static const QRegularExpression digits(QStringLiteral("^0*([0-9]{1,9})$"));
    for (const QVariantList& row :
         db::selectAll(tr, QStringLiteral("select %1 from %2%3").arg(k.column, k.table, where))) {
        const QRegularExpressionMatch m = digits.match(row.value(0).toString());
        if (!row.value(0).isNull() && m.hasMatch())
            top = std::max(top, m.captured(1).toLongLong());
    }
    tr.commit();
    return top;
}

// Old passes of the generator's kind numbered 1..3, rows of other kinds
// with higher numbers in the same column, and texts that are no number.
void seedPasses(db::Database& d, const QString& generator)
{
    if (generator == QLatin1String("GEN_BP_NUM")) {
        const QString log = QStringLiteral("insert into CARDLOG (N, DT, CARDNUM, CARDCODE) values "
                                           "(gen_id(G_CARDLOG_N, 1), '2020-01-01', ?, ?)");
        for (int n = 1; n <= 3; ++n)
            d.execute(log, {QStringLiteral("NoCard"), n});
        d.execute(log, {QStringLiteral("0012"), 7005}); // a card's code
    } else if (generator == QLatin1String("GEN_AUTO_BP_NUM")) {
        const QString log =
            QStringLiteral("insert into CARDLOG_AUTO (CODE, NUM, NUMBER_, CLI_N) values (?, 'А001АА', ?, ?)");
        int code = 0;
        for (const char* number : {"1", "2", "3", "б/н", "3-А", "99999999999", ""})
            d.execute(log, {++code, QString::fromUtf8(number), QVariant()});
        d.execute(log, {++code, QStringLiteral("500"), 3}); // a vehicle card's pass
    } else if (generator == QLatin1String("GEN_NUMCARD")) {
        // Staff numbers under the prefix "С" (the highest on a card, a
        // lower one on a person), a guest type's number past a counter
        // already higher, texts that are no counter.
        d.execute(QStringLiteral("update CLITYPES set PREFCARD = 'С' where CLI_KIND = 1"));
        d.execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values "
                                 "(4, 'Гость', '4', 'Г')"));
        int n = 1;
        for (const char* number : {"С0001", "С0003", "Сб/н", "С1234567890"})
            d.execute(QStringLiteral("update CLITAB set CELLPOSITION = ? where N = ?"),
                      {QString::fromUtf8(number), ++n});
        d.execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, CLI_KIND, CELLPOSITION) values "
                           "(6, 8006, '00001F46', 'Гость', 4, 'Г0900')"));
        d.execute(
            QStringLiteral("update PERSONNEL set CELLPOSITION = 'С0002', CLI_KIND = 1 where USER_ID = 1"));
        d.execute(QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (1, 1)"));
        d.execute(QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (4, 1000)"));
    } else {
        d.execute(QStringLiteral(
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (4, 'Гость', '4')"));
        const QString card = QStringLiteral(
            "insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, CLI_KIND, LEVEL_KD) values (0, ?, ?, ?, "
            "'Разовый пропуск', 4, 32)");
        int code = 8000;
        for (const char* number : {"0001", "0002", "0003", "Г0007", "12345678901234", "0000000000002"}) {
            ++code;
            d.execute(card, {code, QString::number(code, 16).toUpper().rightJustified(8, u'0'),
                             QString::fromUtf8(number)});
        }
        d.execute(QStringLiteral("update CLITAB set NUMBER_ = '900' where N = 5")); // a staff number
    }
}

// The next pass number as the workstation draws it (the guest desks' paper
// pass and the guest card through their generator's name).
qint64 nextPassNumber(db::Database& d, const QString& generator)
{
    db::Transaction tr(d);
    qint64 next = 0;
    if (generator == QLatin1String("GEN_NUMCARD")) {
        tr.commit();
        return drawPassNumber(d, 1);
    }
    if (generator == QLatin1String("GEN_BP_NUM"))
        next = keygen::drawPastKeys(tr, QString::fromUtf8(guestdesk::sql::QNPaper));
    else if (generator == QLatin1String("GEN_AUTO_BP_NUM"))
        next = TDMAuto::QGenBPCar(tr);
    else
        next = keygen::drawPastKeys(tr, QString::fromUtf8(freecardsql::QGen));
    tr.commit();
    return next;
}

// The counters past the prefix of the pass numbers a card or a person of
// the type keeps (digits alone, leading zeros dropped).
QList<qint64> heldCounters(db::Database& d, int kind)
{
    static const QRegularExpression digits(QStringLiteral("^0*([0-9]{1,9})$"));
    const QString prefix =
        db::scalar(d, QStringLiteral("select PREFCARD from CLITYPES where CLI_KIND = ?"), {kind})
            .toString()
            .trimmed();
    QList<qint64> out;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    tr.start();
    for (const char* table : {"CLITAB", "PERSONNEL"})
        for (const QVariantList& row :
             db::selectAll(tr,
                           QStringLiteral("select CELLPOSITION from %1 where CLI_KIND = ? and CELLPOSITION "
                                          "is not null")
                               .arg(QLatin1String(table)),
                           {kind})) {
            const QString number = row.value(0).toString();
            if (!number.startsWith(prefix))
                continue;
            const QRegularExpressionMatch m = digits.match(number.mid(prefix.size()));
            if (m.hasMatch())
                out << m.captured(1).toLongLong();
        }
    tr.commit();
    return out;
}

// The next pass number drawn for the type, as the card issue, the
// replacement and the vehicle card draw it, then stored on a new card and
// its holder the way the issue stores it: a number no card or person of the
// type keeps.
void drawAndStore(db::Database& d, int kind, int cliN)
{
    const QList<qint64> held = heldCounters(d, kind);
    const QString prefix =
        db::scalar(d, QStringLiteral("select PREFCARD from CLITYPES where CLI_KIND = ?"), {kind})
            .toString()
            .trimmed();
    const QString number = newPassNumber(d, kind);
    const qint64 counter = number.mid(prefix.size()).toLongLong();
    QVERIFY2(number.startsWith(prefix), qPrintable(number));
    QVERIFY2(!held.contains(counter), qPrintable(number + QStringLiteral(" is held already")));
    d.execute(QStringLiteral(
                  "insert into CLITAB (N, CODE, NUM_KD, F_NAME, CLI_KIND) values (?, ?, ?, 'Выдана', ?)"),
              {cliN, 9000 + cliN, QString::number(9000 + cliN, 16).toUpper().rightJustified(8, u'0'), kind});
    db::Transaction tr(d);
    cardrows::setPassNumber(tr, cliN, number);
    tr.commit();
}

} // namespace

class TstGeneratorWriters : public QObject
{
    Q_OBJECT

private slots:
    void noGeneratorGoesBelowAKey_data();
    void noGeneratorGoesBelowAKey();
    void vehicleAndJournalGenerators_data();
    void vehicleAndJournalGenerators();
    void passNumberGenerators_data();
    void passNumberGenerators();
    void passCounterHeldByAnotherDraw_data();
    void passCounterHeldByAnotherDraw();
    void passNumberShapes_data();
    void passNumberShapes();
    void passNumberAfterWriters_data();
    void passNumberAfterWriters();
    void passDrawsPastWrittenNumbers_data();
    void passDrawsPastWrittenNumbers();
    void passNumberDrawOnManyPeople();
    void passDrawsOnManyPasses();
};

void TstGeneratorWriters::noGeneratorGoesBelowAKey_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("afterMove");
    for (const char* w :
         {"Wintrop", "first-run tool's start", "workstation's start", "conversion", "Lumbrik clear"})
        for (bool after : {false, true})
            QTest::addRow("%s%s", w, after ? ", after an unfinished move" : "")
                << QString::fromLatin1(w) << after;
    QTest::newRow("Yselde copies the rest") << "Yselde copy" << true;
    QTest::newRow("Yselde's end step, copy unfinished") << "Yselde end step" << true;
    QTest::newRow("Yselde's end step, copy finished") << "Yselde end step" << false;
}

void TstGeneratorWriters::noGeneratorGoesBelowAKey()
{
    QFETCH(QString, writer);
    QFETCH(bool, afterMove);
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();
    testsupport::TestDb sourceDb;
    auto source = sourceDb.connect();
    const bool yselde = writer.startsWith(QLatin1String("Yselde"));
    // A generator left behind its keys (a tool or a conversion stopped after
    // its commit): the programs that raise generators to keys move it on.
    d->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CARD_STS) values (40, 1, 1)"));

    addEvents(*source, 1, kOldTop, true);
    ScriptedMessages messages;
    if (afterMove) {
        // Stopped after its first window; the trigger restored.
        copyOver(*source, *d, kCopied);
        QVERIFY(yselde::restoreTrigger(*d, *source, messages));
        QCOMPARE(generator(*d), kOldTop);
    } else if (yselde) {
        QCOMPARE(yselde::moveLog(*d, *source, messages), yselde::MoveResult::Done);
    }

    auto other = copy.connect();
    db::Transaction pending(*other);
    numberUncommitted(pending);

    messages.clear();
    if (writer == QLatin1String("Wintrop")) {
        const wintrop::ResetResult r = wintrop::resetGenerators(*d);
        QCOMPARE(r.failed.size(), 0);
    } else if (writer == QLatin1String("first-run tool's start")) {
        firstrun::raiseGenerators(*d);
    } else if (writer == QLatin1String("workstation's start")) {
        workstationStart(copy.path());
    } else if (writer == QLatin1String("conversion")) {
        convert(*d, messages);
    } else if (writer == QLatin1String("Lumbrik clear")) {
        lumbrikClear(*d, messages);
    } else if (writer == QLatin1String("Yselde copy")) {
        QCOMPARE(yselde::moveLog(*d, *source, messages), yselde::MoveResult::Done);
    } else {
        QVERIFY(yselde::restoreTrigger(*d, *source, messages));
    }
    if (afterMove && writer != QLatin1String("Yselde copy"))
        QVERIFY(generator(*d) >= kOldTop);
    pending.commit();

    // Every generator at or past its keys.
    const bool raises = writer == QLatin1String("Wintrop") || writer.endsWith(QLatin1String("start"));
    for (const keygen::KeyGenerator& g : keygen::all()) {
        if (!keygen::inSchema(*d, g))
            continue;
        if (g.generator == QLatin1String("GEN_HIST_PCARD") && !raises &&
            writer != QLatin1String("conversion"))
            continue; // left behind on purpose; only a raise to keys moves it
        const qint64 value = d->genId(g.generator, 0);
        for (const keygen::KeyColumn& k : g.keys) {
            const qint64 top = highestKey(*d, k);
            QVERIFY2(value >= top, qPrintable(QStringLiteral("%1 %2 < %3.%4 %5")
                                                  .arg(g.generator)
                                                  .arg(value)
                                                  .arg(k.table, k.column)
                                                  .arg(top)));
        }
    }

    // The next rows go in: a passage and a card as the ACS adds them, a
    // person and a card period as the workstation adds them.
    try {
        logAsTheAcs(*d);
        d->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (0, 9900, '000026AC', "
                                  "'Ещё')"));
        const QVariant user = db::scalar(*d, QStringLiteral("select USER_ID from PERSONNEL where F_NAME = "
                                                            "'Новый' rows 1"));
        if (!raises && writer != QLatin1String("conversion"))
            d->execute(QStringLiteral("set generator GEN_HIST_PCARD to 40"));
        d->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (gen_id(GEN_PERSONNEL, 1), "
                                  "'Ещё')"));
        d->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CARD_STS) values "
                                  "(gen_id(GEN_HIST_PCARD, 1), ?, 1)"),
                   {user});
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }

    // The move, unfinished, copies the rest: every old event under its own number.
    if (afterMove && writer != QLatin1String("Yselde copy")) {
        messages.clear();
        QCOMPARE(yselde::moveLog(*d, *source, messages), yselde::MoveResult::Done);
        QCOMPARE(messages.texts(), QStringList{"Выполнено."});
    }
    if (yselde || afterMove)
        QCOMPARE(rows(*d, QStringLiteral("where N <= ?"), {kOldTop}), movable(*source));
}

void TstGeneratorWriters::vehicleAndJournalGenerators_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("generator");
    for (const char* w : {"workstation's start", "first-run tool's start", "first-run tool's rebuild"})
        for (const auto& [g, tables] : numbered())
            QTest::addRow("%s, %s", w, qPrintable(g)) << QString::fromLatin1(w) << g;
}

void TstGeneratorWriters::vehicleAndJournalGenerators()
{
    QFETCH(QString, writer);
    QFETCH(QString, generator);
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();

    seedPastGenerator(*d, generator);
    if (writer == QLatin1String("workstation's start")) {
        workstationStart(copy.path());
    } else if (writer == QLatin1String("first-run tool's start")) {
        firstrun::raiseGenerators(*d);
    } else {
        // The tables survive the drop script; their generators are created
        // anew (GEN_TabOper, GEN_AUTO and GEN_TDOC set by the script) under
        // their rows.
        keepTables(*d, generator);
        firstrun::rebuildPassOfficeSchema(*d);
        for (const KeyTable& t : tablesOf(generator))
            QVERIFY2(db::scalar(*d, QStringLiteral("select count(*) from %1").arg(t.table)).toInt() >= 3,
                     qPrintable(t.table + QStringLiteral(" not kept")));
    }

    try {
        insertNext(*d, generator);
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
    for (const KeyTable& t : tablesOf(generator)) {
        const qint64 top =
            db::scalar(*d, QStringLiteral("select max(%1) from %2").arg(t.column, t.table)).toLongLong();
        QVERIFY2(d->genId(generator, 0) >= top, qPrintable(t.table));
    }
}

// The pass-number generators after the starts and after the first-run
// tool's rebuild, which drops and creates them anew under the old passes
// the ACS's tables keep (CARDLOG_AUTO kept by a view): the next number the
// workstation draws follows the highest of the passes of its kind, other
// rows of the column not counted; a text that is no number fails nothing.
// The same for the pass-number counters of the user types (GEN_NUMCARD),
// whose prefixes the rebuild drops and the operator sets again.
void TstGeneratorWriters::passNumberGenerators_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("generator");
    for (const char* w : {"workstation's start", "first-run tool's start", "first-run tool's rebuild"})
        for (const char* g : {"GEN_BP_NUM", "GEN_AUTO_BP_NUM", "GEN_GuestCard", "GEN_NUMCARD"})
            QTest::addRow("%s, %s", w, g) << QString::fromLatin1(w) << QString::fromLatin1(g);
}

void TstGeneratorWriters::passNumberGenerators()
{
    QFETCH(QString, writer);
    QFETCH(QString, generator);
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();

    seedPasses(*d, generator);
    try {
        if (writer == QLatin1String("workstation's start")) {
            workstationStart(copy.path());
        } else if (writer == QLatin1String("first-run tool's start")) {
            firstrun::raiseGenerators(*d);
        } else {
            d->execute(QStringLiteral("create view KEPT_AUTO as select CODE from CARDLOG_AUTO"));
            firstrun::rebuildPassOfficeSchema(*d);
            if (generator == QLatin1String("GEN_NUMCARD")) {
                // The rebuild drops the prefixes; the operator sets them
                // again in the user types.
                usertypes::update(*d, {1, QStringLiteral("Штат"), QStringLiteral("1"), QStringLiteral("С")});
                usertypes::update(*d, {4, QStringLiteral("Гость"), QStringLiteral("4"), QStringLiteral("Г")});
            }
        }
        QCOMPARE(nextPassNumber(*d, generator), 4);
        if (generator == QLatin1String("GEN_NUMCARD")) {
            // Only raised: the guest counter above its numbers stays; the
            // rebuild made the table anew.
            const bool rebuilt = writer == QLatin1String("first-run tool's rebuild");
            QCOMPARE(
                db::scalar(*d, QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND = 4")).toInt(),
                rebuilt ? 900 : 1000);
        }
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

// A counter row another workstation holds with a draw not yet committed
// while a start or a saved prefix raises the counters: no failure, a wait of
// seconds at most, nothing lowered under the holder's draw, the other types
// still raised; the next number drawn is none a card or person keeps.
void TstGeneratorWriters::passCounterHeldByAnotherDraw_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("brief"); // the draw commits during the wait
    for (const char* w : {"workstation's start", "first-run tool's start", "prefix saved"})
        for (bool brief : {true, false})
            QTest::addRow("%s, held %s", w, brief ? "a moment" : "past the wait")
                << QString::fromLatin1(w) << brief;
}

void TstGeneratorWriters::passCounterHeldByAnotherDraw()
{
    QFETCH(QString, writer);
    QFETCH(bool, brief);
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();
    seedPasses(*d, QStringLiteral("GEN_NUMCARD"));
    // The guest type's counter below its card's number too.
    d->execute(QStringLiteral("update GEN_NUMCARD set LASTNUM = 1 where CLI_KIND = 4"));

    auto other = copy.connect();
    db::Transaction draw(*other);
    db::Query q(draw, QString::fromUtf8(mdmsql::QNumProp));
    q.exec({1});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    q.close();
    std::thread committer;
    if (brief)
        committer = std::thread([&draw] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            draw.commit();
        });

    QElapsedTimer timer;
    timer.start();
    try {
        if (writer == QLatin1String("workstation's start"))
            workstationStart(copy.path());
        else if (writer == QLatin1String("first-run tool's start"))
            firstrun::raiseGenerators(*d);
        else
            usertypes::update(*d, {1, QStringLiteral("Штат"), QStringLiteral("1"), QStringLiteral("С")});
    } catch (const db::Error& e) {
        if (committer.joinable())
            committer.join();
        QFAIL(qPrintable(e.text()));
    }
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    if (committer.joinable())
        committer.join();
    else
        draw.commit();

    const auto counter = [&](int kind) {
        return db::scalar(*d, QStringLiteral("select LASTNUM from GEN_NUMCARD where CLI_KIND = ?"), {kind})
            .toInt();
    };
    QCOMPARE(counter(4), 900);
    // Past the wait the holder's own draw stands; the next start raises it.
    QCOMPARE(counter(1), brief ? 3 : 2);
    if (!brief)
        firstrun::raiseGenerators(*d);
    drawAndStore(*d, 1, 20);
    drawAndStore(*d, 4, 21);
}

// Prefixes and stored numbers of every shape after the workstation's start:
// the next number follows the highest stored; none fails.
void TstGeneratorWriters::passNumberShapes_data()
{
    QTest::addColumn<QVariant>("prefix");
    QTest::addColumn<QStringList>("numbers"); // on cards, the last on a person
    QTest::addColumn<QString>("next");
    QTest::newRow("no prefix") << QVariant() << QStringList{"0007", "12", "б/н", ""} << "0013";
    QTest::newRow("one character") << QVariant(QStringLiteral("С")) << QStringList{"С0007", "СП0099", "С0010"}
                                   << "С0011";
    QTest::newRow("two characters") << QVariant(QStringLiteral("СП"))
                                    << QStringList{"СП0041", "С9999", "СП0003"} << "СП0042";
    QTest::newRow("leading zeros past 9 digits")
        << QVariant(QStringLiteral("С")) << QStringList{"С0000000012345", "С00000000000001"} << "С12346";
    QTest::newRow("9 digits") << QVariant(QStringLiteral("С")) << QStringList{"С999999999", "С0001"}
                              << "С1000000000";
    QTest::newRow("past an integer") << QVariant(QStringLiteral("С"))
                                     << QStringList{"С99999999999999", "С2147483648", "С0004"} << "С0005";
}

void TstGeneratorWriters::passNumberShapes()
{
    QFETCH(QVariant, prefix);
    QFETCH(QStringList, numbers);
    QFETCH(QString, next);
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();
    try {
        d->execute(QStringLiteral("update CLITYPES set PREFCARD = ? where CLI_KIND = 1"), {prefix});
        for (qsizetype i = 0; i < numbers.size(); ++i)
            if (i + 1 < numbers.size())
                d->execute(QStringLiteral("update CLITAB set CELLPOSITION = ? where N = ?"),
                           {numbers[i], int(i) + 2});
            else
                d->execute(
                    QStringLiteral("update PERSONNEL set CELLPOSITION = ?, CLI_KIND = 1 where USER_ID = 1"),
                    {numbers[i]});
        workstationStart(copy.path());
        QCOMPARE(newPassNumber(*d, 1), next);
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

// Every other program that writes pass numbers or the counters, run on
// numbers the cards and people already keep: the next number drawn after it
// (the card issue's, the replacement's, the vehicle card's) is none a card
// or person of the type keeps.
void TstGeneratorWriters::passNumberAfterWriters_data()
{
    QTest::addColumn<QString>("writer");
    for (const char* w :
         {"card issue", "vehicle card", "conversion", "Lumbrik clear", "prefix saved anew", "prefix changed"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TstGeneratorWriters::passNumberAfterWriters()
{
    QFETCH(QString, writer);
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();
    seedPasses(*d, QStringLiteral("GEN_NUMCARD"));
    d->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values "
                              "(3, 'Транспорт', '3', 'Т')"));
    d->execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, CLI_KIND, CELLPOSITION) values "
                              "(7, 8007, '00001F47', 'А001АА', 3, 'Т0042')"));
    ScriptedMessages messages;
    try {
        workstationStart(copy.path());
        if (writer == QLatin1String("card issue")) {
            drawAndStore(*d, 1, 30);
        } else if (writer == QLatin1String("vehicle card")) {
            drawAndStore(*d, 3, 30);
            QCOMPARE(
                db::scalar(*d, QStringLiteral("select CELLPOSITION from CLITAB where N = 30")).toString(),
                QStringLiteral("Т0043"));
        } else if (writer == QLatin1String("conversion")) {
            convert(*d, messages);
        } else if (writer == QLatin1String("Lumbrik clear")) {
            lumbrikClear(*d, messages);
        } else if (writer == QLatin1String("prefix saved anew")) {
            // Cleared, numbers drawn meanwhile under no prefix, set again.
            usertypes::update(*d, {1, QStringLiteral("Штат"), QStringLiteral("1"), QString()});
            drawAndStore(*d, 1, 30);
            usertypes::update(*d, {1, QStringLiteral("Штат"), QStringLiteral("1"), QStringLiteral("С")});
        } else {
            // Another prefix: its own numbers already on cards of the type.
            d->execute(QStringLiteral("update CLITAB set CELLPOSITION = 'Ш0077' where N = 5"));
            usertypes::update(*d, {1, QStringLiteral("Штат"), QStringLiteral("1"), QStringLiteral("Ш")});
        }
        for (int kind : {1, 3, 4})
            drawAndStore(*d, kind, 40 + kind);
        for (int kind : {1, 3, 4})
            drawAndStore(*d, kind, 50 + kind);
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

// The paper passes' and guest cards' numbers another writer stored above
// the generator after the start (an import, a number changed by hand or in
// the guest card editor): the next draws pass over them, never giving a
// number a pass of the kind already holds.
void TstGeneratorWriters::passDrawsPastWrittenNumbers_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("written"); // the statement storing one number
    QTest::newRow("guest paper pass")
        << "GEN_BP_NUM"
        << "insert into CARDLOG (N, DT, CARDNUM, CARDCODE) values (gen_id(G_CARDLOG_N, 1), '2024-01-01', "
           "'NoCard', ?)";
    QTest::newRow("vehicle paper pass")
        << "GEN_AUTO_BP_NUM"
        << "insert into CARDLOG_AUTO (CODE, NUM, NUMBER_) select coalesce(max(CODE), 0) + 1, 'А002АА', "
           "lpad(cast(? as varchar(9)), 3, '0') from CARDLOG_AUTO";
    QTest::newRow("guest card number changed")
        << "GEN_GuestCard"
        << "update CLITAB set NUMBER_ = lpad(cast(? as varchar(9)), 4, '0') where N = (select max(N) from "
           "CLITAB where CLI_KIND = 4)";
}

void TstGeneratorWriters::passDrawsPastWrittenNumbers()
{
    QFETCH(QString, generator);
    QFETCH(QString, written);
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();
    seedPasses(*d, generator);
    try {
        workstationStart(copy.path());
        // Numbers just past the generator, then one further above it (the
        // guest card's number changed three times: 9 stays).
        for (const int n : {4, 5, 9})
            d->execute(written, {QString::number(n)});
        QList<qint64> drawn;
        for (int i = 0; i < 3; ++i)
            drawn << nextPassNumber(*d, generator);
        QCOMPARE(drawn, (QList<qint64>{10, 11, 12}));
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

// One pass-number draw on 100,000 people and cards of the type, each
// holding a number: the time is printed, not held to a bound.
void TstGeneratorWriters::passNumberDrawOnManyPeople()
{
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();
    constexpr int People = 100000;
    d->execute(QStringLiteral("update CLITYPES set PREFCARD = 'С' where CLI_KIND = 1"));
    d->execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1000; begin while (i < 1000 + :n) do "
            "begin insert into CLITAB (N, CODE, NUM_KD, F_NAME, CLI_KIND, CELLPOSITION) values (:i, "
            ":i, lpad(:i, 8, '0'), 'Штатный', 1, 'С' || lpad(:i, 6, '0')); insert into PERSONNEL "
            "(USER_ID, INDICATION, CLI_N, F_NAME, CLI_KIND, CELLPOSITION) values (:i, '1', :i, "
            "'Фамилия', 1, 'С' || lpad(:i, 6, '0')); i = i + 1; end end"),
        {People});
    drawPassNumber(*d, 1); // the counter row made; the pages read once
    QElapsedTimer timer;
    timer.start();
    const int drawn = drawPassNumber(*d, 1);
    qInfo("one pass-number draw on %d people and %d cards of the type: %lld ms", People, People,
          timer.elapsed());
    QCOMPARE(drawn, 1000 + People + 1);
}

// One draw of each paper pass and guest card number on 100,000 passes of
// its kind: the times are printed, not held to a bound.
void TstGeneratorWriters::passDrawsOnManyPasses()
{
    testsupport::DbCopy copy;
    QVERIFY(QFile::copy(made().path(), copy.path()));
    auto d = copy.connect();
    constexpr int Passes = 100000;
    seedPasses(*d, QStringLiteral("GEN_GuestCard"));
    d->execute(
        QStringLiteral(
            "execute block (n integer = ?) as declare i integer = 1; begin while (i <= :n) do begin "
            "insert into CARDLOG (N, DT, CARDNUM, CARDCODE) values (gen_id(G_CARDLOG_N, 1), "
            "'2020-01-01', 'NoCard', :i); insert into CARDLOG_AUTO (CODE, NUM, NUMBER_) values (:i, "
            "'А001АА', :i); insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, CLI_KIND, LEVEL_KD) "
            "values (100 + :i, 200000 + :i, lpad(200000 + :i, 8, '0'), lpad(:i, 6, '0'), 'Разовый пропуск', "
            "4, 32); i = i + 1; end end"),
        {Passes});
    for (const char* generator : {"GEN_BP_NUM", "GEN_AUTO_BP_NUM", "GEN_GuestCard"}) {
        const QString g = QString::fromLatin1(generator);
        nextPassNumber(*d, g); // raised past the passes, the pages read once
        QElapsedTimer timer;
        timer.start();
        const qint64 drawn = nextPassNumber(*d, g);
        qInfo("one %s draw on %d passes of its kind: %lld ms", generator, Passes, timer.elapsed());
        QCOMPARE(drawn, Passes + 2);
    }
}

QTEST_MAIN(TstGeneratorWriters)
#include "tst_generatorwriters.moc"
