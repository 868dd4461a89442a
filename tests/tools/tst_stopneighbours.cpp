// SIGTERM in the long single statements and loops of the tools, each in a
// child process watched as the tools' start watches it: Wintrop's scans for
// the highest keys, Yselde's first read of the logs (its check and its move),
// the first-run tool's copy of the cards, the photo load's file loop onto
// cards and onto employees, Hadrell's date check and its commit, Tessarin's
// clearing of the register and its rows; and the workstation's group load of
// outside staff and the extension of their passes, in a file. Each round is
// measured first; the signal then goes a third into the phase. The process ends within 10 s, stopped, and
// what is written is whole per the run's unit: nothing where the phase lies
// inside one transaction (the phase cut, its end never reached); before or
// the whole run where the phase is the commit itself, which the engine does
// not cut; the photos of the files before the stop stay, each file its own
// unit, every photo row the file's bytes.

#include "core/coresupport.h"
#include "hadrell/hadrellsupport.h"

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "support/signalledchild.h"
#include "tests/support/filebytes.h"

#include <QBuffer>
#include <QCryptographicHash>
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
// Employees Hadrell re-points: few for its date check (their locks stay
// short beside it), many for its commit.
constexpr int kCheckedEmployees = 200;
constexpr int kCommittedEmployees = 20000;
// Closed periods the date check reads past.
constexpr int kClosedPeriods = 300000;
// The register Tessarin's replace mode clears, and the rows of its sheet.
constexpr int kRegister = 100000;
constexpr int kSheetRows = 5000;
// People of the group load's file; every tenth already works for another
// organisation and is asked about.
constexpr int kFormRows = 3000;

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

// Tables whose every row counts, as a count and an order-free sum of the
// rows' hashes; blobs as their bytes.
const QStringList kDigested{QStringLiteral("PERSONNEL"),  QStringLiteral("HIST_PCARD"),
                            QStringLiteral("DBCMDS"),     QStringLiteral("DEPARTMENT"),
                            QStringLiteral("PROFESSION"), QStringLiteral("CLITAB"),
                            QStringLiteral("AlienOrg"),   QStringLiteral("CLI_EXPIRE")};
// The photo tables: whole per file, or counted as the rest.
const QStringList kPhotoTables{QStringLiteral("PERSONNEL_PHOTOS"), QStringLiteral("PHOTOS"),
                               QStringLiteral("PHOTOS_BIG")};

QString digest(db::Transaction& tr, const QString& table)
{
    db::Query q(tr, QStringLiteral("select * from ") + table);
    q.setRawBlobs(true);
    q.exec();
    qint64 rows = 0;
    quint64 sum = 0;
    while (q.next()) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            hash.addData(v.isNull()                            ? QByteArray("\x01null")
                         : v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                               : v.toString().toUtf8());
            hash.addData(QByteArray("\x1f"));
        }
        const QByteArray h = hash.result();
        quint64 part = 0;
        for (int i = 0; i < 8; ++i)
            part = (part << 8) | static_cast<uchar>(h.at(i));
        sum += part;
        ++rows;
    }
    return table + QStringLiteral(": %1 rows, %2").arg(rows).arg(sum);
}

// The photo rows of a table: each the file's bytes, or the first that is not.
QString photoRows(db::Transaction& tr, const QString& table, const QByteArray& jpeg)
{
    db::Query q(tr, QStringLiteral("select PHOTO from ") + table);
    q.setRawBlobs(true);
    q.exec();
    while (q.next())
        if (q.value(0).toByteArray() != jpeg)
            return table + QStringLiteral(": a photo of %1 bytes").arg(q.value(0).toByteArray().size());
    return table + QStringLiteral(": every photo whole");
}

// Everything a run may change; the photo tables as whole photos only when
// jpeg is given.
QStringList fullFootprint(db::Database& d, const QByteArray& jpeg)
{
    QStringList out = footprint(d);
    db::Transaction tr(d, db::Transaction::ReadOnly);
    for (const QString& t : kDigested)
        out << digest(tr, t);
    for (const QString& t : kPhotoTables)
        out << (jpeg.isEmpty() ? digest(tr, t) : photoRows(tr, t, jpeg));
    return out;
}

// Closed periods of employees 1..kCheckedEmployees, no index leading to them.
void addClosedPeriods(const testsupport::TestDb& fixture, int n)
{
    auto d = fixture.connect();
    d->execute(QStringLiteral(
                   "execute block (hi integer = ?, people integer = ?) as declare n integer = 1; begin "
                   "while (n <= hi) do begin insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, "
                   "CARD_STS, DATE_END, FIO_OPER, FIO_OPER_END) values (gen_id(GEN_HIST_PCARD, 1), "
                   "mod(:n, :people) + 1, :n, '2020-01-01', 1, '2020-02-01', 'Оператор', 'Оператор'); "
                   "n = n + 1; end end"),
               {n, kCheckedEmployees});
}

// A register of n employees with personnel numbers 1..n, their departments,
// jobs and closed periods.
void addRegister(db::Database& d, int n)
{
    d.execute(QStringLiteral(
                  "execute block (hi integer = ?) as declare n integer = 1; begin "
                  "while (n <= 20) do begin insert into DEPARTMENT (CODE, NAME) values (:n, 'Цех ' || :n); "
                  "insert into PROFESSION (PROFESSION_ID, NAME) values (:n, 'Должность ' || :n); "
                  "n = n + 1; end n = 1; "
                  "while (n <= hi) do begin insert into PERSONNEL (USER_ID, INDICATION, TABN, F_NAME, "
                  "S_NAME, M_NAME, DEPARTMENT_ID, PROFESSION_ID, CARD_STS) values (:n, '1', :n, "
                  "'Работник' || :n, 'Иван', 'Иванович', mod(:n, 20) + 1, mod(:n, 20) + 1, 0); "
                  "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, DATE_END, "
                  "FIO_OPER) values (:n, :n, :n, '2020-01-01', 1, '2020-02-01', 'Оператор'); "
                  "n = n + 1; end end"),
              {n});
    d.execute(QStringLiteral("set generator GEN_PERSONNEL to %1").arg(n));
}

// The organisations of the group load and people of the second, every tenth
// of the file's.
void addOrganisations(db::Database& d, int n)
{
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (7, 'Подрядчики', '0')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (10, 'ООО \"Ромашка\"')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (11, 'ЗАО Лютик')"));
    d.execute(QStringLiteral("execute block (hi integer = ?) as declare n integer = 10; begin "
                             "while (n <= hi) do begin insert into PERSONNEL (USER_ID, INDICATION, F_NAME, "
                             "S_NAME, M_NAME, ORG_ID, CLI_KIND, CARD_STS) values (:n, '0', 'Рабочий' || :n, "
                             "'Иван', 'Иванович', 11, 7, 0); n = n + 10; end end"),
              {n});
    d.execute(QStringLiteral("set generator GEN_PERSONNEL to %1").arg(n));
}

// The people of the group load's file working for its organisation, each
// holding a card.
void addOutsideStaff(db::Database& d, int n)
{
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (7, 'Подрядчики', '0')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (10, 'ООО \"Ромашка\"')"));
    d.execute(QStringLiteral(
                  "execute block (hi integer = ?) as declare n integer = 1; begin while (n <= hi) do begin "
                  "insert into CLITAB (N, CODE, NUM_KD, F_NAME, S_NAME, M_NAME, CLI_KIND, LEVEL_KD) values "
                  "(:n, 1000 + :n, lpad(1000 + :n, 8, '0'), 'Рабочий' || :n, 'Иван', 'Иванович', 7, 3); "
                  "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, CLI_KIND, "
                  "CLI_N, CARD_STS) values (:n, '0', 'Рабочий' || :n, 'Иван', 'Иванович', 10, 7, :n, 1); "
                  "n = n + 1; end end"),
              {n});
    d.execute(QStringLiteral("set generator GEN_PERSONNEL to %1").arg(n));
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
    // Makes a fixture of the pass office and the ACS, fills it, keeps its bytes as kind.
    void keep(const QString& kind, const std::function<void(const testsupport::TestDb&)>& fill);

    QHash<QString, QByteArray> m_fixtures;
    QByteArray m_jpeg;
    QTemporaryDir m_dir;
};

void TstStopNeighbours::keep(const QString& kind, const std::function<void(const testsupport::TestDb&)>& fill)
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    if (fill)
        fill(*t);
    m_fixtures.insert(kind, fileBytes(t->path()));
}

void TstStopNeighbours::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const auto connected = [](const std::function<void(db::Database&)>& fill) {
        return [fill](const testsupport::TestDb& t) {
            auto d = t.connect();
            fill(*d);
        };
    };
    keep(QStringLiteral("empty"), {});
    keep(QStringLiteral("events"), connected([](db::Database& d) { addEvents(d, kEvents); }));
    keep(QStringLiteral("cards"), connected([](db::Database& d) { addCards(d, kCards); }));
    keep(QStringLiteral("check new"), [](const testsupport::TestDb& t) {
        hadrelltest::swappedPairs(t, false, kCheckedEmployees);
        addClosedPeriods(t, kClosedPeriods);
    });
    keep(QStringLiteral("check old"),
         [](const testsupport::TestDb& t) { hadrelltest::swappedPairs(t, true, kCheckedEmployees); });
    keep(QStringLiteral("commit new"),
         [](const testsupport::TestDb& t) { hadrelltest::swappedPairs(t, false, kCommittedEmployees); });
    keep(QStringLiteral("commit old"),
         [](const testsupport::TestDb& t) { hadrelltest::swappedPairs(t, true, kCommittedEmployees); });
    keep(QStringLiteral("register"), connected([](db::Database& d) { addRegister(d, kRegister); }));
    keep(QStringLiteral("organisations"), connected([](db::Database& d) { addOrganisations(d, kFormRows); }));
    keep(QStringLiteral("outside staff"), connected([](db::Database& d) { addOutsideStaff(d, kFormRows); }));

    // Photos of cards and employees 1..kPhotos, named by their numbers.
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/photos")));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QBuffer buffer(&m_jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG", 85));
    for (int i = 1; i <= kPhotos; ++i)
        QVERIFY(writeFile(m_dir.path() + QStringLiteral("/photos/%1.jpg").arg(i), m_jpeg));

    // Tessarin's sheet and the group load's form, as the office saves them.
    std::unique_ptr<printing::Spreadsheet> office = printing::startHeadlessOffice();
    QVERIFY(office);
    QList<QVariantList> staff;
    for (int i = 1; i <= kSheetRows; ++i)
        staff.append({QStringLiteral("Т%1").arg(i), QStringLiteral("Фамилия%1").arg(i), QStringLiteral("Имя"),
                      QStringLiteral("Отчество"), QStringLiteral("Цех %1").arg(i % 7)});
    {
        auto wb = office->addWorkbook();
        wb->sheet(1)->setValues(1, 1, staff);
        wb->saveAs(m_dir.path() + QStringLiteral("/staff.xls"));
        wb->close();
    }
    QList<QVariantList> people;
    for (int i = 1; i <= kFormRows; ++i)
        people.append({QStringLiteral("Рабочий%1").arg(i), QStringLiteral("Иван"), QStringLiteral("Иванович"),
                       QStringLiteral("Монтажник"), QStringLiteral("4500"), QString::number(100000 + i),
                       QStringLiteral("ОВД"), QStringLiteral("ул. Садовая, %1").arg(i)});
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/forms")));
    {
        auto wb = office->addWorkbook();
        auto sheet = wb->sheet(1);
        sheet->setCell(1, 3, QStringLiteral("ООО \"Ромашка\""));
        sheet->setCell(3, 3, QStringLiteral("Список сотрудников"));
        sheet->setValues(7, 3, people);
        wb->saveAs(m_dir.path() + QStringLiteral("/forms/a.xls"));
        wb->close();
    }
    office->release();
}

void TstStopNeighbours::sigtermInTheLongStatement_data()
{
    QTest::addColumn<QString>("mode");
    // The fixtures of the first and second database; a second that names a
    // file or folder of the test is passed as its path.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // What may be written: "nothing"; "commit" (nothing or the whole run: the
    // phase is the commit, which the engine finishes once begun); "files"
    // (each photo file whole or not at all).
    QTest::addColumn<QString>("unit");
    QTest::newRow("Wintrop: the scan for the highest event") << "wintrop"
                                                             << "events"
                                                             << ""
                                                             << "nothing";
    QTest::newRow("Yselde's check: the first read of the restored log") << "logcheck"
                                                                        << "events"
                                                                        << "events"
                                                                        << "nothing";
    QTest::newRow("Yselde's move: the first read of the old log") << "logmove"
                                                                  << "empty"
                                                                  << "events"
                                                                  << "nothing";
    QTest::newRow("first-run tool: the cards copied into CLITAB_TMP") << "convert"
                                                                      << "cards"
                                                                      << ""
                                                                      << "nothing";
    QTest::newRow("photo load: its file loop onto cards") << "photos"
                                                          << "cards"
                                                          << "/photos"
                                                          << "files";
    QTest::newRow("photo load: its file loop onto employees") << "personphotos"
                                                              << "register"
                                                              << "/photos"
                                                              << "files";
    QTest::newRow("Hadrell: the locks and the open-period date check") << "hadrellcheck"
                                                                       << "check new"
                                                                       << "check old"
                                                                       << "nothing";
    QTest::newRow("Hadrell: the two-holder check and the commit") << "hadrellcommit"
                                                                  << "commit new"
                                                                  << "commit old"
                                                                  << "commit";
    QTest::newRow("Tessarin, replace mode: the register cleared") << "staffclear"
                                                                  << "register"
                                                                  << "/staff.xls"
                                                                  << "nothing";
    QTest::newRow("Tessarin, replace mode: its rows") << "staffrows"
                                                      << "register"
                                                      << "/staff.xls"
                                                      << "nothing";
    QTest::newRow("group load of outside staff: a file") << "groupload"
                                                         << "organisations"
                                                         << "/forms"
                                                         << "nothing";
    QTest::newRow("extension of outside staff's passes: a file") << "groupextend"
                                                                 << "outside staff"
                                                                 << "/forms"
                                                                 << "nothing";
}

void TstStopNeighbours::sigtermInTheLongStatement()
{
    QFETCH(QString, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, unit);
    QStringList paths{m_dir.path() + QStringLiteral("/first.fdb")};
    QStringList kinds{first};
    if (!second.isEmpty() && !second.startsWith(QLatin1Char('/'))) {
        paths << m_dir.path() + QStringLiteral("/second.fdb");
        kinds << second;
    }
    // A file or folder of the test in place of a second database.
    const QStringList file =
        second.startsWith(QLatin1Char('/')) ? QStringList{m_dir.path() + second} : QStringList{};
    const auto fresh = [&] {
        for (qsizetype i = 0; i < paths.size(); ++i)
            QVERIFY(writeFile(paths.at(i), m_fixtures.value(kinds.at(i))));
    };
    const QByteArray jpeg = unit == QLatin1String("files") ? m_jpeg : QByteArray();
    const auto footprints = [&] {
        QStringList out;
        for (const QString& path : paths) {
            db::Database d;
            db::ConnectParams p;
            p.database = path;
            d.connect(p);
            out << fullFootprint(d, jpeg);
        }
        return out;
    };
    fresh();
    const QStringList before = footprints();
    const QStringList args = QStringList{mode} + paths + file;

    // Measured: the signal goes when the phase has ended.
    const testsupport::SignalledRun whole =
        testsupport::signalled(QStringLiteral(STOPNEIGHBOUR_CHILD), args, "start", -1, "phase ended");
    if (QTest::currentTestFailed())
        return;
    qInfo("%s: the phase lasts %lld ms", qPrintable(mode), whole.phaseMs);
    const QStringList wholeRun = footprints();

    // A round whose phase ended before the signal (a slower measured run)
    // tells nothing: it goes again, the signal three times sooner.
    int delay = static_cast<int>(whole.phaseMs / 3);
    testsupport::SignalledRun r;
    for (int round = 0; round < 3; ++round, delay /= 3) {
        fresh();
        r = testsupport::signalled(QStringLiteral(STOPNEIGHBOUR_CHILD), args, "start", std::max(delay, 1),
                                   "phase ended");
        if (QTest::currentTestFailed() || !r.lateSignal)
            break;
        qInfo("%s: the phase had ended %d ms after its start", qPrintable(mode), delay);
    }
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!r.lateSignal, r.said.constData());
    const QString at = QStringLiteral("signal %1 ms into the phase, ended after %2 ms:\n%3")
                           .arg(delay)
                           .arg(r.endedMs)
                           .arg(QString::fromUtf8(r.said));
    qInfo("%s", qPrintable(at));
    const QStringList after = footprints();
    if (unit == QLatin1String("commit")) {
        // A commit begun is finished: the run may end done.
        QVERIFY2(r.stopped() || r.done(), qPrintable(at));
        QVERIFY2(wholeRun != before, "the measured run committed nothing");
        QVERIFY2(after == before || after == wholeRun, qPrintable(at + after.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY2(r.stopped(), qPrintable(at));
    QVERIFY2(!r.said.contains("\nphase ended\n"), qPrintable(at));
    QVERIFY2(after == before, qPrintable(at + after.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstStopNeighbours)
#include "tst_stopneighbours.moc"
