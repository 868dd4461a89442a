// Every program that moves a key generator, run while another connection
// holds rows it numbered and has not committed, and after an unfinished
// passage log move: no generator goes below a key that exists or that the
// move will still write, and the next rows the ACS and the workstation
// insert go in.

#include "core/base/appexception.h"
#include "core/cardchange/carddesk.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/startup.h"
#include "firstrun/convert.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/keygenerators.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "support/dbcopy.h"
#include "support/testdb.h"
#include "support/workstationstart.h"
#include "tools/lumbrik/cardimport.h"
#include "tools/wintrop/generators.h"
#include "tools/yselde/logmove.h"
#include "yselde/logmovesupport.h"

#include <QFile>
#include <QtTest>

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
        d->execute(QStringLiteral("set generator G_CLITAB_N to 5"));
        d->execute(QStringLiteral("set generator GEN_PERSONNEL to 5"));
        d->execute(QStringLiteral("set generator G_CLITYPES_N to 1"));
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

// The workstation's start: its settings file, its connection, then the step.
void workstationStart(const QString& path)
{
    testsupport::WorkstationStart ws(path);
    ws.startup.hooks().login = [] { return true; };
    QVERIFY(ws.startup.connectDatabase());
    ws.startup.raiseKeyGenerators();
}

} // namespace

class TstGeneratorWriters : public QObject
{
    Q_OBJECT

private slots:
    void noGeneratorGoesBelowAKey_data();
    void noGeneratorGoesBelowAKey();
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
        firstrun::ConvertOptions o;
        o.TFire = 99;
        FixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30)));
        QVERIFY2(firstrun::convertCards(*d, o, messages, clock), qPrintable(messages.texts().join('\n')));
    } else if (writer == QLatin1String("Lumbrik clear")) {
        TOperatorSession session;
        FixedClock clock;
        CardDesk desk{*d, session, messages, clock, {}};
        QVERIFY(lumbrik::clear(desk));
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
            const qint64 top =
                db::scalar(*d, QStringLiteral("select coalesce(max(%1), 0) from %2").arg(k.column, k.table))
                    .toLongLong();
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

QTEST_MAIN(TstGeneratorWriters)
#include "tst_generatorwriters.moc"
