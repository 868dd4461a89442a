// SIGTERM in the long single statements and loops of the tools, each in a
// child process watched as the tools' start watches it: Wintrop's scans for
// the highest keys, Yselde's first read of the logs (its check and its move),
// the first-run tool's copy of the cards and the photo load's file loop.
// Each round is measured first; the signal then goes a third into the phase.
// The process ends within 10 s, stopped, the phase cut (its end never
// reached), and nothing written (the photos of the files before the stop
// stay, each file its own unit).

#include "core/coresupport.h"

#include "shared/db.h"
#include "support/signalledchild.h"
#include "tests/support/filebytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Events of the old log: a scan of them lasts a moment of the engine's work.
constexpr int kEvents = 200000;
// Cards the conversion copies.
constexpr int kCards = 30000;
// Photo files of the photo load, one a card.
constexpr int kPhotos = 60;

using testsupport::fileBytes;
using testsupport::writeFile;

// Events 1..n of kinds 7-10, numbered by hand.
void addEvents(db::Database& d, int n)
{
    d.execute(QStringLiteral("ALTER TRIGGER TR_LOGTAB_N INACTIVE"));
    d.execute(
        QStringLiteral("execute block (hi integer = ?) as declare n integer = 1; begin "
                       "while (n <= hi) do begin "
                       "insert into LOGTAB (N, DT, EV_N, CLI_N) values (:n, "
                       "dateadd(:n second to cast('01.03.2023' as date)), 7 + mod(:n, 4), mod(:n, 400)); "
                       "n = n + 1; end end"),
        {n});
    d.execute(QStringLiteral("ALTER TRIGGER TR_LOGTAB_N ACTIVE"));
}

// Cards 1..n of staff.
void addCards(db::Database& d, int n)
{
    d.execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Штатные', '1')"));
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (5, 'Уволенные', '1')"));
    d.execute(
        QStringLiteral("execute block (hi integer = ?) as declare n integer = 1; begin "
                       "while (n <= hi) do begin "
                       "insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, "
                       "LEVEL_KD, CLI_KIND) values (:n, 100000 + :n, lpad(100000 + :n, 8, '0'), :n, "
                       "'Фамилия' || :n, 'Иван', 'Петрович', 'Цех ' || mod(:n, 20), 'Слесарь', 3, 1); "
                       "n = n + 1; end end"),
        {n});
}

// What the phases may not leave changed, as text.
QStringList footprint(db::Database& d)
{
    QStringList out;
    for (const char* sql :
         {"select count(*), max(N), sum(EV_N) from LOGTAB", "select count(*), max(N), max(CODE) from CLITAB",
          "select count(*) from PERSONNEL", "select count(*) from HIST_PCARD",
          "select count(*) from CLIDOORACCESS",
          "select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where "
          "RDB$TRIGGER_NAME = 'TR_LOGTAB_N'",
          "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'CLITAB_TMP'"}) {
        db::Transaction tr(d, db::Transaction::ReadOnly);
        QStringList cells;
        for (const QVariant& v : db::selectAll(tr, QString::fromLatin1(sql)).value(0))
            cells << v.toString();
        out << QString::fromLatin1(sql) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TstStopNeighbours : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sigtermInTheLongStatement_data();
    void sigtermInTheLongStatement();

private:
    std::unique_ptr<testsupport::TestDb> m_events;
    std::unique_ptr<testsupport::TestDb> m_cards;
    QByteArray m_eventsBytes;
    QByteArray m_cardsBytes;
    QByteArray m_emptyBytes;
    QTemporaryDir m_dir;
};

void TstStopNeighbours::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_events = coretest::schemaDb();
    m_emptyBytes = fileBytes(m_events->path());
    {
        auto d = m_events->connect();
        addEvents(*d, kEvents);
    }
    m_eventsBytes = fileBytes(m_events->path());
    m_cards = coretest::schemaDb();
    {
        auto d = m_cards->connect();
        addCards(*d, kCards);
    }
    m_cardsBytes = fileBytes(m_cards->path());
    // Photos of cards 1..kPhotos, named by their numbers.
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/photos")));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG", 85));
    for (int i = 1; i <= kPhotos; ++i)
        QVERIFY(writeFile(m_dir.path() + QStringLiteral("/photos/%1.jpg").arg(i), jpeg));
}

void TstStopNeighbours::sigtermInTheLongStatement_data()
{
    QTest::addColumn<QString>("mode");
    // The files of the first and second database: events, cards or empty.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("Wintrop: the scan for the highest event") << "wintrop"
                                                             << "events"
                                                             << "";
    QTest::newRow("Yselde's check: the first read of the restored log") << "logcheck"
                                                                        << "events"
                                                                        << "events";
    QTest::newRow("Yselde's move: the first read of the old log") << "logmove"
                                                                  << "empty"
                                                                  << "events";
    QTest::newRow("first-run tool: the cards copied into CLITAB_TMP") << "convert"
                                                                      << "cards"
                                                                      << "";
    QTest::newRow("photo load: its file loop") << "photos"
                                               << "cards"
                                               << "photos";
}

void TstStopNeighbours::sigtermInTheLongStatement()
{
    QFETCH(QString, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const auto bytes = [this](const QString& kind) {
        return kind == QLatin1String("events")  ? m_eventsBytes
               : kind == QLatin1String("cards") ? m_cardsBytes
                                                : m_emptyBytes;
    };
    QStringList paths{m_dir.path() + QStringLiteral("/first.fdb")};
    if (!second.isEmpty())
        paths << m_dir.path() + QStringLiteral("/second.fdb");
    // A folder in place of a second database.
    const QStringList folder = second == QLatin1String("photos")
                                   ? QStringList{m_dir.path() + QStringLiteral("/photos")}
                                   : QStringList{};
    if (!folder.isEmpty())
        paths.removeLast();
    const auto fresh = [&] {
        QVERIFY(writeFile(paths.at(0), bytes(first)));
        if (paths.size() > 1)
            QVERIFY(writeFile(paths.at(1), bytes(second)));
    };
    const auto footprints = [&] {
        QStringList out;
        for (const QString& path : paths) {
            db::Database d;
            db::ConnectParams p;
            p.database = path;
            d.connect(p);
            out << footprint(d);
        }
        return out;
    };
    fresh();
    const QStringList before = footprints();
    const QStringList args = QStringList{mode} + paths + folder;

    // Measured: the signal goes when the phase has ended.
    const testsupport::SignalledRun whole =
        testsupport::signalled(QStringLiteral(STOPNEIGHBOUR_CHILD), args, "start", -1, "phase ended");
    if (QTest::currentTestFailed())
        return;
    qInfo("%s: the phase lasts %lld ms", qPrintable(mode), whole.phaseMs);

    fresh();
    const int delay = static_cast<int>(whole.phaseMs / 3);
    const testsupport::SignalledRun r =
        testsupport::signalled(QStringLiteral(STOPNEIGHBOUR_CHILD), args, "start", delay);
    if (QTest::currentTestFailed())
        return;
    const QString at = QStringLiteral("signal %1 ms into the phase, ended after %2 ms:\n%3")
                           .arg(delay)
                           .arg(r.endedMs)
                           .arg(QString::fromUtf8(r.said));
    QVERIFY2(r.stopped(), qPrintable(at));
    QVERIFY2(!r.said.contains("\nphase ended\n"), qPrintable(at));
    const QStringList after = footprints();
    QVERIFY2(after == before, qPrintable(at + after.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstStopNeighbours)
#include "tst_stopneighbours.moc"
