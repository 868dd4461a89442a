// The outside organisations report on a real database, read back from a
// headless office: no organisation, one without staff, one and three rows,
// the card states (none, blocked, expiring today or yesterday), a name with
// "/" and ":", typed cells, the totals and the hidden sheet; the window's
// choice rules.

#include "passages/passagefixture.h"
#include "reportbench.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "reports/orgs/TFRepOrg.h"
#include "reports/orgs/reporg.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

using namespace passagetest;

namespace
{

// The day handed to each make and cardState call, so expected dates, file names and expiry
// verdicts don't depend on when the test runs. The clock in window() stands on the same date.
const QDate Today(2024, 3, 15);
// Holds a slash, a colon and double quotes, which singleTitle drops from the title and file name,
// while the cells of the full list must show the name untouched.
const QString Alpha = QStringLiteral("Альфа/Бета: \"Ко\"");

} // namespace

// Qt Test runs the slots in the order declared, and they share one database. noOrganisation must
// come first: it needs AlienOrg empty, then inserts the organisations, staff and expiry dates the
// later cases count on. cardStates adds expiry rows for cards 303 to 306 only, which nobody in
// PERSONNEL holds, so the totals checked afterwards stay as they were.
class TstRepOrg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noOrganisation();
    void cardStates_data();
    void cardStates();
    void allOrganisations();
    void oneOrganisation_data();
    void oneOrganisation();
    void refusals();
    void window();

private:
    // Runs the report on the bench's database, session and office for the fixed day. The result is
    // null when the report is refused, and the reason is then in messages.
    std::unique_ptr<printing::Workbook> make(const reporg::Request& r, ScriptedMessages& messages);

    stafftest::ReportBench m_f;
};

void TstRepOrg::initTestCase()
{
    // A failure here stops the whole run, since Qt Test executes no test function after a failed
    // initTestCase.
    QVERIFY(m_f.open(QFINDTESTDATA("../../../reports/templates/Template_RepOrg.fods")));
}

std::unique_ptr<printing::Workbook> TstRepOrg::make(const reporg::Request& r, ScriptedMessages& messages)
{
    return reporg::make(*m_f.db, m_f.session, *m_f.excel, r, Today, messages);
}

void TstRepOrg::noOrganisation()
{
    ScriptedMessages messages;
    // The empty request asks for all organisations; single is false in it.
    QVERIFY(!make({}, messages));
    QCOMPARE(messages.texts(), QStringList{"Нет ни одной сторонней организации в справочнике."});
    // The refusal must come before any file is created at the report's path.
    QVERIFY(!QFileInfo::exists(reporg::reportPath(m_f.session.ExeDir, {}, Today)));

    // The fixture of the other cases.
    auto& d = *m_f.db;
    const char* const org = "insert into AlienOrg (ORG_ID, NAME, DATE_START, DATE_END) values (?, ?, ?, ?)";
    d.execute(QString::fromUtf8(org), {1, Alpha, at(2024, 1, 10, 0), QVariant()});
    // 30.12.1899 is day zero of Delphi's TDateTime. allOrganisations expects an empty start cell
    // for it, the same as for the null start of organisation 3.
    d.execute(QString::fromUtf8(org), {2, QStringLiteral("Бюро"), at(1899, 12, 30, 0), at(2024, 6, 1, 0)});
    d.execute(QString::fromUtf8(org), {3, QStringLiteral("Зета"), QVariant(), QVariant()});
    const char* const staff =
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, JOB, ORG_ID, "
        "CLI_N, CARD_STS) values (?, '0', ?, ?, ?, ?, ?, ?, ?)";
    d.execute(QString::fromUtf8(staff),
              {1, QStringLiteral("Алексеев"), QStringLiteral("Алексей"), QStringLiteral("А."),
               QStringLiteral("Монтажник"), 1, QVariant(), 0});
    d.execute(QString::fromUtf8(staff), {2, QStringLiteral("Борисов"), QStringLiteral("Борис"),
                                         QStringLiteral("Б."), QStringLiteral("Сварщик"), 1, 201, 1});
    // Status 2 and an expiry on the day before Today put card 202 in both the blocked and the
    // expired column. The empty job must come back as an empty cell.
    d.execute(QString::fromUtf8(staff), {3, QStringLiteral("Васильев"), QStringLiteral("Василий"),
                                         QStringLiteral("В."), QString(), 1, 202, 2});
    // Organisation 3 gets one person and organisation 2 nobody, which gives the row of zeros in
    // the full list and the refusal for missing staff.
    d.execute(QString::fromUtf8(staff), {4, QStringLiteral("Громов"), QStringLiteral("Глеб"),
                                         QStringLiteral("Г."), QStringLiteral("Электрик"), 3, 203, 1});
    // Midnight of Today has already passed by the clock, yet card 201 must not count as expired:
    // the day of expiry still belongs to the card.
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (201, ?)"),
              {at(2024, 3, 15, 0)});
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (202, ?)"),
              {at(2024, 3, 14, 23, 0)});
}

void TstRepOrg::cardStates_data()
{
    QTest::addColumn<QVariant>("cli");
    QTest::addColumn<int>("sts");
    QTest::addColumn<QDateTime>("expires"); // null: no row
    QTest::addColumn<QString>("state");     // card, blocked, expired as 0/1
    QTest::newRow("no card") << QVariant() << 0 << QDateTime() << "000";
    QTest::newRow("card without expiry") << QVariant(301) << 1 << QDateTime() << "100";
    QTest::newRow("blocked") << QVariant(302) << 2 << QDateTime() << "110";
    // Together with "expired yesterday evening" this pins the border: 15.03 00:00:00 is still
    // valid, 14.03 23:59:59, one second earlier, is expired.
    QTest::newRow("expires today at midnight") << QVariant(303) << 1 << at(2024, 3, 15, 0) << "100";
    QTest::newRow("expires later today") << QVariant(304) << 1 << at(2024, 3, 15, 18) << "100";
    // Status 3 must not count as blocked, so only the card and expired digits are set.
    QTest::newRow("expired yesterday evening") << QVariant(305) << 3 << at(2024, 3, 14, 23, 59, 59) << "101";
    QTest::newRow("expired yesterday morning") << QVariant(306) << 1 << at(2024, 3, 14, 0, 1) << "101";
}

void TstRepOrg::cardStates()
{
    QFETCH(QVariant, cli);
    QFETCH(int, sts);
    QFETCH(QDateTime, expires);
    QFETCH(QString, state);
    // Rows without a date insert nothing, so cardState meets a card with no CLI_EXPIRE row.
    // Inserted rows stay in the table, which is why each data row uses its own card number.
    if (expires.isValid())
        m_f.db->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, ?)"),
                        {cli, expires});
    db::Transaction tr(*m_f.db, db::Transaction::ReadOnly);
    const CardState s = cardState(tr, cli, sts, Today);
    // Each flag turns into one digit: a card that is expired but not blocked gives 1, 0, 1 and
    // reads "101".
    QCOMPARE(QString::number(s.card) + QString::number(s.blocked) + QString::number(s.expired), state);
}

void TstRepOrg::allOrganisations()
{
    ScriptedMessages messages;
    auto wb = make({}, messages);
    QVERIFY(wb);
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(wb->path(), reporg::reportPath(m_f.session.ExeDir, {}, Today));
    QVERIFY(wb->path().endsWith(QStringLiteral("/Отчет по сторонним организациям 15.03.2024.xls")));
    auto sheet = wb->sheet(1);
    QCOMPARE(sheet->typedCell(QStringLiteral("H2")), QVariant(Today));
    // Three organisations fill rows 6 to 8, so the totals land in row 9. The last four columns
    // count staff, cards, blocked and expired: Alpha has 3 people and cards 201 and 202, of which
    // 202 is blocked and expired. The totals are 3+0+1=4 people and 2+0+1=3 cards.
    QCOMPARE(sheet->typedValues(QStringLiteral("A6:H9")),
             (QList<QVariantList>{{1.0, Alpha, QDate(2024, 1, 10), QVariant(), 3.0, 2.0, 1.0, 1.0},
                                  {2.0, "Бюро", QVariant(), QDate(2024, 6, 1), 0.0, 0.0, 0.0, 0.0},
                                  {3.0, "Зета", QVariant(), QVariant(), 1.0, 1.0, 0.0, 0.0},
                                  {QVariant(), "ИТОГО", QVariant(), QVariant(), 4.0, 3.0, 1.0, 1.0}}));
    // The values alone would not tell a formula from a written number. The range must take in the
    // organisation rows and stop above the totals row.
    QCOMPARE(sheet->formula(9, 5), QStringLiteral("=SUM(E6:E8)"));
    QCOMPARE(sheet->formula(9, 8), QStringLiteral("=SUM(H6:H8)"));
    // The pattern row's formats reach the totals row.
    QCOMPARE(sheet->format(9, 8).bottomStyle, printing::LineStyle::Continuous);
    QVERIFY(sheet->isVisible());
    // The template carries both layouts, sheet 1 for the list and sheet 2 for a single
    // organisation; the one not filled is hidden.
    QVERIFY(!wb->sheet(2)->isVisible());
    wb->close();
}

void TstRepOrg::oneOrganisation_data()
{
    QTest::addColumn<int>("org");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QVariantList>>("rows");

    QTest::newRow("three employees: no card, card, blocked and expired")
        << 1 << Alpha
        << QList<QVariantList>{{1.0, "Алексеев Алексей А.", "Монтажник", 0.0, 0.0, 0.0},
                               {2.0, "Борисов Борис Б.", "Сварщик", 1.0, 0.0, 0.0},
                               {3.0, "Васильев Василий В.", QVariant(), 1.0, 1.0, 1.0},
                               {QVariant(), "ИТОГО", QVariant(), 2.0, 1.0, 1.0}};
    QTest::newRow("one employee") << 3 << QStringLiteral("Зета")
                                  << QList<QVariantList>{{1.0, "Громов Глеб Г.", "Электрик", 1.0, 0.0, 0.0},
                                                         {QVariant(), "ИТОГО", QVariant(), 1.0, 0.0, 0.0}};
}

// The expected rows set the cell addresses too, so a new data row needs only its employees and the
// totals row at the end.
void TstRepOrg::oneOrganisation()
{
    QFETCH(int, org);
    QFETCH(QString, name);
    QFETCH(QList<QVariantList>, rows);
    ScriptedMessages messages;
    const reporg::Request r{true, org, name};
    auto wb = make(r, messages);
    QVERIFY(wb);
    QVERIFY(messages.texts().isEmpty());
    const QString title = reporg::singleTitle(name);
    QVERIFY(!title.contains(QLatin1Char('/')) && !title.contains(QLatin1Char(':')));
    // The title is appended to ExeDir with no separator, so ExeDir has to end in a slash.
    QCOMPARE(wb->path(), m_f.session.ExeDir + title + QStringLiteral(".xls"));
    auto sheet = wb->sheet(2);
    QCOMPARE(sheet->cellText(1, 1), title);
    QCOMPARE(sheet->typedCell(QStringLiteral("F2")), QVariant(Today));
    // The totals row is not an employee. Three employees make 4 expected rows, so n is 3, the
    // range is A6:F9 and the sum D6:D8; one employee gives A6:F7 and D6:D6.
    const int n = static_cast<int>(rows.size()) - 1;
    QCOMPARE(sheet->typedValues(QStringLiteral("A6:F%1").arg(n + 6)), rows);
    QCOMPARE(sheet->formula(n + 6, 4), QStringLiteral("=SUM(D6:D%1)").arg(n + 5));
    // Nothing may be left below the totals, such as a spare pattern row.
    QVERIFY(sheet->cell(n + 7, 2).isNull());
    QVERIFY(sheet->isVisible());
    QVERIFY(!wb->sheet(1)->isVisible());

    // Made again while the first is open: the copy fails.
    messages.clear();
    // The same request leads to the same path, which the workbook still open holds; closing it
    // earlier would let the copy succeed.
    QVERIFY(!make(r, messages));
    QVERIFY(messages.last().startsWith(QStringLiteral("Не удалось скопировать шаблон в файл ") + wb->path() +
                                       QStringLiteral(" ! Ошибка:\r")));
    wb->close();
}

void TstRepOrg::refusals()
{
    QCOMPARE(reporg::singleTitle(Alpha), QStringLiteral("Отчет по сотрудникам организации 'АльфаБета Ко'"));
    ScriptedMessages messages;
    // Organisation 0 stands for no choice made. Organisation 2 exists but has no staff, so it gets
    // past the first check and is refused by the second.
    QVERIFY(!make({true, 0, {}}, messages));
    QVERIFY(!make({true, 2, QStringLiteral("Бюро")}, messages));
    QCOMPARE(messages.texts(), (QStringList{"Выберите организацию из выпадающего списка!",
                                            "В организации нет ни одного сотрудника."}));
    QVERIFY(
        !QFileInfo::exists(reporg::reportPath(m_f.session.ExeDir, {true, 2, QStringLiteral("Бюро")}, Today)));
    // A changed copy, so the shared session keeps its directory for window(). The organisations
    // are still in the database, which leaves the absent template as the reason for refusal.
    TOperatorSession elsewhere = m_f.session;
    elsewhere.ExeDir = m_f.session.ExeDir + QStringLiteral("none/");
    messages.clear();
    QVERIFY(!reporg::make(*m_f.db, elsewhere, *m_f.excel, {}, Today, messages));
    QCOMPARE(messages.texts(), QStringList{"Шаблон отчета \"Template_RepOrg.xls\" не найден!"});
}

void TstRepOrg::window()
{
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock(at(2024, 3, 15, 9));
    TMainDM dm(m_f.session, messages, launcher, clock);
    dm.connect(m_f.t->params());
    RecordingReporter reporter;
    TFRepOrg w({dm, m_f.session, messages, reporter, clock, m_f.starter});
    QVERIFY(w.RBAll->isChecked());
    // The three organisations are those inserted in noOrganisation.
    QCOMPARE(w.ComboOrg->count(), 3);
    w.RBOrg->setChecked(true);
    w.BBNextClick();
    QCOMPARE(messages.texts(), QStringList{"Выберите организацию из выпадающего списка!"});
    // Going back to "all" first makes the next check meaningful: picking an organisation in the
    // list must by itself switch the choice to RBOrg.
    w.RBAll->setChecked(true);
    w.ComboOrg->setCurrentIndex(w.ComboOrg->findText(QStringLiteral("Зета")));
    QVERIFY(w.RBOrg->isChecked());
    QCOMPARE(w.request().orgId, 3);
    // Choosing "all" must also clear the list, so that no earlier organisation lingers in the
    // request.
    w.RBAll->setChecked(true);
    QCOMPARE(w.ComboOrg->currentIndex(), -1);
    QVERIFY(!w.request().single);
    QVERIFY(reporter.reported.isEmpty());
}

// The window case creates widgets, which need the full application object and not the guiless one.
QTEST_MAIN(TstRepOrg)
#include "tst_reporg.moc"
