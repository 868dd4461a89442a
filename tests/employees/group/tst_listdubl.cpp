// The duplicate passes report on a real database, filled into a copy of the
// template that the office converted, and read back from the office: the
// span's ends, periods without a successor, two replacements, the filters,
// the order by values, a value holding ";", the checks and the file name.

#include "core/coresupport.h"

#include "core/data/session.h"
#include "employees/group/listdubl.h"
#include "printing/libreoffice.h"
#include "shared/messages.h"
#include "tests/printing/sharedoffice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using listdubl::Kind;
using listdubl::Request;

// Drives the list of card duplicates from the request's checks through title, query and file name
// to a finished workbook read back cell by cell. One database, one headless office and one folder
// with the template serve the whole run; card history is emptied before each test row and open
// workbooks are closed after it. Tests build history as pairs of rows, a closed period and the one
// that follows, and then compare the query's lines or the sheet with literal values. Request is
// made a metatype here, at global scope, so that it can be a column of the data tables.
Q_DECLARE_METATYPE(listdubl::Request)

namespace
{

// Noon by default keeps dates that are not about limits well away from midnight, so moving a
// span's end by a second does not change them.
QDateTime at(int y, int m, int d, int h = 12, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

// The whole of March 2024 with the remaining fields at their defaults, which the checks below
// treat as nothing chosen: no enterprise and no reason.
Request march(Kind kind = Kind::All)
{
    Request r;
    r.kind = kind;
    r.d1 = QDate(2024, 3, 1);
    r.d2 = QDate(2024, 3, 31);
    return r;
}

} // namespace

// The slots share costly fixtures, so a test that needs another session copies m_session, and one
// that leaves something on disk in the shared folder must not block a later report there.
class TstListDubl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void titles_data();
    void titles();
    void spanEnds_data();
    void spanEnds();
    void pairsAndFilters_data();
    void pairsAndFilters();
    void reportReadBack();
    void emptySpanLeavesTitleOnly();
    void fileNameAndCopyFailure();

private:
    // A closed period and, unless next is null, the one after it.
    void replacement(int user, int oldCard, const QDateTime& closed, const QString& reason, int newCard,
                     const QDateTime& next);
    QStringList fios(const QList<listdubl::Line>& lines);

    // The members down to m_excel stand in order of dependence: the connection comes from m_t, the
    // starter refers to the office, the report to the starter. Members are destroyed in reverse,
    // so keep users below what they use.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<printing::Spreadsheet> m_office;
    std::unique_ptr<testsupport::SharedStarter> m_starter;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel; // the report's, over m_office
    // Plays the program's folder: the template and the finished reports lie here, and it is
    // removed with the object.
    QTemporaryDir m_exe;
    TOperatorSession m_session;
    // Last HIST_ID given out; it restarts at 0 together with the emptied table.
    int m_hist = 0;
};

void TstListDubl::initTestCase()
{
    QVERIFY(m_exe.isValid());
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_office = printing::startHeadlessOffice();
    m_starter = std::make_unique<testsupport::SharedStarter>(*m_office);
    m_excel = std::make_unique<printing::ExcelTemplateReport>(*m_starter);
    const QString source = QFINDTESTDATA("../../../employees/group/templates/Template_Doubl.fods");
    QVERIFY(!source.isEmpty());
    // The source template is a .fods, while the report looks for an .xls in ExeDir, so the office
    // converts it once for all tests.
    auto wb = m_office->open(source);
    wb->saveAs(QDir(m_exe.path()).filePath(QStringLiteral("Template_Doubl.xls")));
    wb->close();
    // Report paths are formed by plain joining of ExeDir and the file name, so the closing slash
    // is needed.
    m_session.ExeDir = m_exe.path() + QLatin1Char('/');
    m_session.IsSuperAdmin = true;

    // Reference rows are entered once and init() leaves them alone. The names also fix the order
    // of places: "Завод", then "ООО ...", then "Фабрика".
    m_db->execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Завод')"));
    m_db->execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (3, 'Фабрика')"));
    m_db->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (40, 'Цех №1')"));
    m_db->execute(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (5, 'Слесарь')"));
    m_db->execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (10, 'ООО Ромашка; и Ко')"));
    const char* const ins =
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, NUM, JOB, "
        "DEPARTMENT_ID, PROFESSION_ID, ORG_ID, PLANT_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Staff of plant 2, staff of plant 3, outside, outside without plant.
    m_db->execute(QString::fromUtf8(ins),
                  {1, QStringLiteral("1"), QStringLiteral("Борисов"), QStringLiteral("Борис"),
                   QStringLiteral("Б."), QStringLiteral("0012"), QVariant(), QVariant(), 40, 5, QVariant(),
                   2});
    m_db->execute(QString::fromUtf8(ins),
                  {2, QStringLiteral("1"), QStringLiteral("Алексеев"), QStringLiteral("Алексей"), QString(),
                   QStringLiteral("7"), QVariant(), QVariant(), 40, QVariant(), QVariant(), 3});
    m_db->execute(QString::fromUtf8(ins),
                  {3, QStringLiteral("0"), QStringLiteral("Ведров;Ко"), QStringLiteral("Вадим"), QString(),
                   QVariant(), QStringLiteral("N-7"), QStringLiteral("Монтажник"), QVariant(), QVariant(), 10,
                   0});
    // NUM_KD is the code as eight upper-case hex digits: card 1 has CODE 1001 and "000003E9". Card
    // 9 tries the negative end, CODE -1 with "FFFFFFFF", which must reach the sheet unchanged.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9})
        m_db->execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"),
            {n, n == 9 ? -1 : 1000 + n,
             QStringLiteral("%1").arg(n == 9 ? 0xFFFFFFFFu : 1000u + n, 8, 16, QLatin1Char('0')).toUpper()});
}

void TstListDubl::cleanupTestCase()
{
    // The report works through the office, so it goes before the office is released. The pointer
    // is tested because this also runs when initTestCase() failed before the office started.
    m_excel.reset();
    if (m_office)
        m_office->release();
}

void TstListDubl::init()
{
    // Runs before every data row, not once per test function, so rows of a table cannot see each
    // other's history.
    m_db->execute(QStringLiteral("delete from HIST_PCARD"));
    m_hist = 0;
}

void TstListDubl::cleanup()
{
    // Closes what a test left open, also when a failed comparison returned early.
    if (m_office)
        m_office->closeAll();
}

void TstListDubl::replacement(int user, int oldCard, const QDateTime& closed, const QString& reason,
                              int newCard, const QDateTime& next)
{
    // The start lies 100 days before the closing, earlier than every closing date used here: a
    // period closed on 5 March starts on 26 November 2023. By date, a closed row therefore cannot
    // pass for the successor of another closing.
    m_db->execute(
        QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, DATE_END, "
                       "REASON, CELLPOSITION, FIO_OPER_END) values (?, ?, ?, ?, 1, ?, ?, ?, 'Петров П.П.')"),
        {++m_hist, user, oldCard, closed.addDays(-100), closed, reason, QStringLiteral("П-%1").arg(oldCard)});
    // The following period has no DATE_END or REASON: it is still open. CELLPOSITION is built from
    // the card number, so old and new card can be told apart in the report.
    if (next.isValid())
        m_db->execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, "
                                     "CELLPOSITION) values (?, ?, ?, ?, 1, ?)"),
                      {++m_hist, user, newCard, next, QStringLiteral("П-%1").arg(newCard)});
}

QStringList TstListDubl::fios(const QList<listdubl::Line>& lines)
{
    QStringList out;
    for (const listdubl::Line& l : lines)
        out << l.fio.section(QLatin1Char(' '), 0, 0) + QLatin1Char('@') +
                   l.issued.toString(QStringLiteral("dd.MM"));
    return out;
}

void TstListDubl::checks_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("warning");
    // The request is reused and changed step by step; march() resets it where an earlier change
    // must not carry over.
    Request r = march();
    QTest::newRow("fine") << r << QString();
    // 1 April against an end of 31 March.
    r.d1 = QDate(2024, 4, 1);
    QTest::newRow("reversed") << r << QStringLiteral("Некорректный период!");
    r = march();
    r.d2 = QDate();
    QTest::newRow("empty date") << r << QStringLiteral("Некорректный период!");
    r = march(Kind::Plant);
    QTest::newRow("no enterprise") << r << QStringLiteral("Выберите предприятие!");
    r = march();
    // A reason is asked for but none is set, so the default value of reason must count as not
    // chosen.
    r.byReason = true;
    QTest::newRow("no reason") << r
                               << QStringLiteral("Укажите какие карты учитывать при формировании отчета!");
}

void TstListDubl::checks()
{
    QFETCH(Request, request);
    QFETCH(QString, warning);
    QCOMPARE(listdubl::check(request), warning);
    // An empty text means the request is good; make() is then not called, as this test is about
    // refusals.
    if (warning.isEmpty())
        return;
    ScriptedMessages messages;
    // The same refusal through make(): no workbook, and exactly one message, of the warning kind,
    // with the text that check() gave.
    QVERIFY(!listdubl::make(*m_db, m_session, *m_excel, request, messages));
    QCOMPARE(messages.texts(), QStringList{warning});
    QCOMPARE(messages.shown.first().kind, IMessages::Kind::Warning);
}

void TstListDubl::titles_data()
{
    // A reason of -1 stands for no filter by reason. The codes are 0 faulty, 1 lost, 2 personal
    // data, 3 access. The last two change the sentence itself, so the staff ending differs between
    // "lost, staff" and "personal data, staff".
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("title");
    QTest::newRow("all") << int(Kind::All) << -1 << QStringLiteral("Список дубликатов");
    QTest::newRow("lost, staff") << int(Kind::Staff) << 1
                                 << QStringLiteral("Список дубликатов утерянных карт по штатным сотрудникам");
    QTest::newRow("faulty, outside") << int(Kind::Outside) << 0
                                     << QStringLiteral(
                                            "Список дубликатов неисправных карт по арендаторам-подрядчикам");
    QTest::newRow("personal data, staff")
        << int(Kind::Staff) << 2
        << QStringLiteral(
               "Список дубликатов, выданных по причине изменения персональных данных штатным сотрудникам");
    QTest::newRow("access, plant")
        << int(Kind::Plant) << 3
        << QStringLiteral(
               "Список дубликатов, выданных по причине изменения параметров доступа, по предприятию Завод");
    QTest::newRow("all, plant") << int(Kind::Plant) << -1
                                << QStringLiteral("Список дубликатов по предприятию Завод");
}

void TstListDubl::titles()
{
    QFETCH(int, kind);
    QFETCH(int, reason);
    QFETCH(QString, title);
    Request r = march(Kind(kind));
    // The enterprise is filled in for all rows, which also shows that its name enters the title
    // for Kind::Plant and not for the others.
    r.plantId = 2;
    r.plantName = QStringLiteral("Завод");
    r.byReason = reason >= 0;
    r.reason = reason;
    QCOMPARE(listdubl::title(r), title);
}

void TstListDubl::spanEnds_data()
{
    // Both ends are inclusive and lie at 23:59:59.059: for 10 March the span runs from that moment
    // on 9 March to the same moment on 10 March. One millisecond earlier at the start, or later at
    // the end, drops the line.
    QTest::addColumn<QDateTime>("closed");
    QTest::addColumn<bool>("reported");
    QTest::newRow("day before, .059") << at(2024, 3, 9, 23, 59, 59, 59) << true;
    QTest::newRow("day before, .058") << at(2024, 3, 9, 23, 59, 59, 58) << false;
    QTest::newRow("the day, .059") << at(2024, 3, 10, 23, 59, 59, 59) << true;
    QTest::newRow("the day, .060") << at(2024, 3, 10, 23, 59, 59, 60) << false;
}

void TstListDubl::spanEnds()
{
    QFETCH(QDateTime, closed);
    QFETCH(bool, reported);
    // The new card is issued on 11 March, after the span, and the line is still expected: the
    // closing date decides, not the issue date.
    replacement(1, 1, closed, QStringLiteral("1"), 2, at(2024, 3, 11));
    Request r;
    r.d1 = r.d2 = QDate(2024, 3, 10);
    QCOMPARE(listdubl::collect(*m_db, m_session, r).size(), reported ? 1 : 0);
}

void TstListDubl::pairsAndFilters_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all") << march() << true
                         << QStringList{"Борисов@06.03", "Борисов@11.03", "Ведров;Ко@20.03", "Алексеев@15.03",
                                        "Алексеев@01.04"};
    QTest::newRow("staff") << march(Kind::Staff) << true
                           << QStringList{"Борисов@06.03", "Борисов@11.03", "Алексеев@15.03",
                                          "Алексеев@01.04"};
    QTest::newRow("outside") << march(Kind::Outside) << true << QStringList{"Ведров;Ко@20.03"};
    Request plant = march(Kind::Plant);
    plant.plantId = 3;
    QTest::newRow("plant 3") << plant << true << QStringList{"Алексеев@15.03", "Алексеев@01.04"};
    Request lost = march();
    lost.byReason = true;
    lost.reason = 1;
    // Two more closings carry reason 1, those of 25 March and 2 April; the first has no successor
    // and the second is outside the span, so one line remains.
    QTest::newRow("lost only") << lost << true << QStringList{"Борисов@06.03"};
    // An operator of plant 2 sees plant 2 and people without a plant.
    QTest::newRow("operator of plant 2")
        << march() << false << QStringList{"Борисов@06.03", "Борисов@11.03", "Ведров;Ко@20.03"};
}

void TstListDubl::pairsAndFilters()
{
    QFETCH(Request, request);
    QFETCH(bool, superAdmin);
    QFETCH(QStringList, lines);
    // By place (Завод, ООО, Фабрика), name, issue date. Person 1: two
    // replacements in March (each paired with the next
    // period); person 2: 15.03 and 01.04 (text order would swap them); a
    // closed period with no successor; person 3 outside.
    replacement(1, 1, at(2024, 3, 5), QStringLiteral("1"), 2, at(2024, 3, 6));
    replacement(1, 2, at(2024, 3, 10), QStringLiteral("0"), 3, at(2024, 3, 11));
    // Entered before the March 15 pair on purpose of order: the result must be sorted by date, not
    // by HIST_ID. Closed on the last day and issued on 1 April, it still belongs to March.
    replacement(2, 4, at(2024, 3, 31), QStringLiteral("2"), 5, at(2024, 4, 1));
    replacement(2, 6, at(2024, 3, 14), QStringLiteral("3"), 7, at(2024, 3, 15));
    replacement(3, 8, at(2024, 3, 19), QStringLiteral("0"), 9, at(2024, 3, 20));
    replacement(3, 9, at(2024, 3, 25), QStringLiteral("1"), 0, QDateTime());   // taken, none issued
    replacement(1, 3, at(2024, 4, 2), QStringLiteral("1"), 1, at(2024, 4, 3)); // outside the span
    TOperatorSession session = m_session;
    session.IsSuperAdmin = superAdmin;
    // Set for all rows, yet it limits only the operator: with IsSuperAdmin the lines of plant 3
    // stay. Person 3 has PLANT_ID 0 and so passes the operator's limit.
    session.OperPlantId = 2;
    QCOMPARE(fios(listdubl::collect(*m_db, session, request)), lines);
}

void TstListDubl::reportReadBack()
{
    // Person 3 is entered between the two replacements of person 1, so the sheet's order has to
    // come from sorting.
    replacement(1, 1, at(2024, 3, 5), QStringLiteral("1"), 2, at(2024, 3, 6));
    replacement(3, 8, at(2024, 3, 19), QStringLiteral("0"), 9, at(2024, 3, 20));
    replacement(1, 2, at(2024, 3, 10), QStringLiteral("0"), 3, at(2024, 3, 11));
    ScriptedMessages messages;
    // Starts at -1 so that a start callback that is not called differs from one called with 0.
    int total = -1;
    int steps = 0;
    auto wb = listdubl::make(*m_db, m_session, *m_excel, march(), messages,
                             {.start = [&](int n) { total = n; }, .step = [&] { ++steps; }});
    QVERIFY(wb);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(total, 3);
    QCOMPARE(steps, 3);
    QVERIFY(wb->isModified()); // left unsaved for the operator
    const QString saved = QDir(m_exe.path()).filePath(QStringLiteral("readback.xls"));
    // Saved under another name, closed and opened again, so the comparisons below see what the
    // file holds and not the live sheet.
    wb->saveAs(saved);
    wb->close();
    auto back = m_office->open(saved);
    auto sh = back->sheet(1);
    QCOMPARE(sh->cellText(1, 1), QStringLiteral("Список дубликатов за период 01.03.2024-31.03.2024"));
    // Four sheet rows for three lines: rows[0] is sheet row 6, and rows[3], sheet row 9, must be
    // blank.
    const QList<QVariantList> rows = sh->typedValues(QStringLiteral("A6:N9"));
    // An outsider's line takes the organisation as place, NUM as number and JOB as position. The
    // ";" in place and name must not split cells or shift columns. The empty patronymic leaves a
    // trailing space, and codes come back as text, the negative one included.
    QCOMPARE(rows[2], (QVariantList{3.0, QDate(2024, 3, 20), QStringLiteral("ООО Ромашка; и Ко"),
                                    QStringLiteral("Ведров;Ко Вадим "), QStringLiteral("N-7"),
                                    QStringLiteral("Монтажник"), QStringLiteral("1008"),
                                    QStringLiteral("000003F0"), QStringLiteral("П-8"), QStringLiteral("-1"),
                                    QStringLiteral("FFFFFFFF"), QStringLiteral("П-9"),
                                    QStringLiteral("неисправность"), QStringLiteral("Петров П.П.")}));
    // A staff line takes "plant/ department", TABN and the profession instead. "0012" and
    // "000003E9" keep their zeros because they are text, while the line number and the date are
    // typed values.
    QCOMPARE(rows[0],
             (QVariantList{1.0, QDate(2024, 3, 6), QStringLiteral("Завод/ Цех №1"),
                           QStringLiteral("Борисов Борис Б."), QStringLiteral("0012"),
                           QStringLiteral("Слесарь"), QStringLiteral("1001"), QStringLiteral("000003E9"),
                           QStringLiteral("П-1"), QStringLiteral("1002"), QStringLiteral("000003EA"),
                           QStringLiteral("П-2"), QStringLiteral("утеря"), QStringLiteral("Петров П.П.")}));
    QCOMPARE(rows[1][0], QVariant(2.0));
    QCOMPARE(rows[1][1], QVariant(QDate(2024, 3, 11)));
    QCOMPARE(rows[3], QVariantList(14));
    // Row 6's formats go down with the lines.
    QCOMPARE(sh->format(8, 14).bottomStyle, printing::LineStyle::Continuous);
    QCOMPARE(sh->format(9, 14).bottomStyle, printing::LineStyle::None);
}

void TstListDubl::emptySpanLeavesTitleOnly()
{
    ScriptedMessages messages;
    Request r = march(Kind::Staff);
    // init() has emptied the history, so no line is found; that is no error, and a workbook with
    // the title is still returned. It stays open here until cleanup().
    auto wb = listdubl::make(*m_db, m_session, *m_excel, r, messages);
    QVERIFY(wb);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cellText(1, 1),
             QStringLiteral("Список дубликатов по штатным сотрудникам за период 01.03.2024-31.03.2024"));
    QCOMPARE(sh->cellTexts(QStringLiteral("A6:N7")), (QList<QStringList>{QStringList(14), QStringList(14)}));
    // Row 6 keeps the template's own border although it has no line, and nothing is copied to row
    // 7.
    QCOMPARE(sh->format(6, 3).bottomStyle, printing::LineStyle::Continuous);
    QCOMPARE(sh->format(7, 3).bottomStyle, printing::LineStyle::None);
}

void TstListDubl::fileNameAndCopyFailure()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(listdubl::reportPath(m_session.ExeDir, march(), russian),
             m_session.ExeDir + QStringLiteral("Список дубликатов 01.03.2024-31.03.2024.xls"));
    // A date format with "/" loses it, as any character a file name cannot hold.
    QCOMPARE(listdubl::reportPath(m_session.ExeDir, march(), us),
             m_session.ExeDir + QStringLiteral("Список дубликатов 3124-33124.xls"));
    Request plant = march(Kind::Plant);
    plant.plantId = 2;
    // Quotes, colon and slash are dropped, not replaced, so "А/Б" becomes "АБ".
    plant.plantName = QStringLiteral("ООО \"Завод: А/Б\"");
    QCOMPARE(QFileInfo(listdubl::reportPath(m_session.ExeDir, plant, russian)).fileName(),
             QStringLiteral("Список дубликатов по предприятию ООО Завод АБ 01.03.2024-31.03.2024.xls"));

    // The report's file is a folder: the copy fails and nothing more is done.
    const QString path = listdubl::reportPath(m_session.ExeDir, march(), russian);
    // A folder under the report's exact name makes the copy fail. The locale given to make() below
    // must be the one used for this path, or the names would differ and the copy would succeed.
    QVERIFY(QDir().mkpath(path));
    ScriptedMessages messages;
    QVERIFY(!listdubl::make(*m_db, m_session, *m_excel, march(), messages, {}, russian));
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Не удалось создать файл \"") + path + QStringLiteral("\"!")});
    // Removed so that a later report with this name can be created.
    QVERIFY(QDir().rmdir(path));

    TOperatorSession noTemplate = m_session;
    noTemplate.ExeDir = QDir::tempPath() + QStringLiteral("/no-such-folder/");
    // Messages accumulate, so the earlier failure is cleared before the missing template is
    // checked for its own text.
    messages.clear();
    QVERIFY(!listdubl::make(*m_db, noTemplate, *m_excel, march(), messages));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Шаблон списка не найден!")});
}

// The class with Q_OBJECT lives in a .cpp, so the generated moc code is included after it.
QTEST_MAIN(TstListDubl)
#include "tst_listdubl.moc"
