// The department passes report on a real database, read back from a
// headless office: every department (one without holders takes no row or
// number), one department with and without those below it, none with a
// holder (no totals, pattern rows gone), employees above holders, the sums
// after the deletion, the dismissed type's default and write-back.

#include "passages/passagefixture.h"
#include "reportbench.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "reports/deps/TFRepDep.h"
#include "reports/deps/repdep.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace passagetest;
using repdep::Request;

// Qt Test keeps data-table cells as QVariant, so addColumn<Request> and QFETCH need Request known
// as a metatype. The macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(repdep::Request)

namespace
{

// Passed as the report's day in place of the system date, so expiry results, date cells and file
// names stay the same whenever the test runs.
const QDate Today(2024, 3, 15);
// The quotes are deliberate test data: the name has to pass through the database, the headings and
// a file name unchanged.
const QString Shop = QStringLiteral("Цех 'А'");

// Builds a request for one department. Fields not set here, firedType among them, keep the
// defaults of Request.
Request dep(int code, const QString& text, bool withSub)
{
    Request r;
    r.byDep = true;
    r.depCode = code;
    r.depText = text;
    r.withSub = withSub;
    return r;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first. The expected
// counts, names and formulas below follow from the rows inserted there, so a change to one of
// those rows usually means recounting several tests.
class TstRepDep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void departments_data();
    void departments();
    void allDepartments();
    void oneDepartment();
    void noHolders();
    void refusals();
    void firedTypeWindow();

private:
    // Runs the report with the bench's session and office, all departments in scope and the fixed
    // day. A null result means the report was refused, and the reason is then in messages.
    std::unique_ptr<printing::Workbook> make(const Request& r, ScriptedMessages& messages);

    // One bench for the whole class: the tests share its database, session and office, so what one
    // test leaves in them is seen by the next.
    stafftest::ReportBench m_f;
};

void TstRepDep::initTestCase()
{
    QVERIFY(m_f.open(QFINDTESTDATA("../../../reports/templates/Template_RepDep.fods")));

    auto& d = *m_f.db;
    // The name goes in as a parameter because its quotes would end an SQL literal; the plain names
    // below are written inline.
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (10, ?)"), {Shop});
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (11, 'Участок/1')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (12, 'Склад')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (13, 'Гараж')"));
    // The tree is 10 with 11 and 12 below it, and 13 as a second root. POS gives the order among
    // siblings, and the tests expect the walk 10, 11, 12, 13.
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (10, null, 0)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (11, 10, 1)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (12, 10, 2)"));
    d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (13, null, 1)"));
    d.execute(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (5, 'Слесарь')"));
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Сотрудник', '1')"));
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (4, 'Уволенный', '1')"));
    const char* const ins = "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, CLI_N, "
                            "CARD_STS, PROFESSION_ID, CLI_KIND) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // An empty QVariant is stored as null: no pass number, no profession or no type.
    auto add = [&](int id, const char* f, int dep, const QVariant& cli, int sts, const QVariant& job,
                   const QVariant& kind) {
        d.execute(QString::fromUtf8(ins), {id, QString::fromUtf8(f), QStringLiteral("Имя"),
                                           QStringLiteral("О."), dep, cli, sts, job, kind});
    };
    // Department 10 has three employees, two of them of type 4 and two with a pass number, which
    // gives the 3, 2, 2 expected in its summary row. Волков is of type 4 without a pass: he counts
    // among the employees but gets no row on the Det sheet. Дронов is alone in 12 and has no pass,
    // so that department drops out of the report.
    add(1, "Алексеев", 10, 301, 1, 5, 1);
    add(2, "Борисов", 10, 302, 2, QVariant(), 4);
    add(3, "Волков", 10, QVariant(), 0, QVariant(), 4);
    add(4, "Громов", 11, 303, 1, QVariant(), QVariant());
    add(5, "Дронов", 12, QVariant(), 0, QVariant(), QVariant());
    add(6, "Ершов", 13, 304, 1, QVariant(), 1);
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (302, ?)"),
              {at(2024, 3, 14, 8)});
    // The boundary case: this pass expires at the very start of the report's day, and Громов is
    // still expected with empty F and G cells. The pass 302 above ran out the day before.
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (303, ?)"),
              {at(2024, 3, 15, 0)});
}

std::unique_ptr<printing::Workbook> TstRepDep::make(const Request& r, ScriptedMessages& messages)
{
    return repdep::make(*m_f.db, m_f.session, nullptr, *m_f.excel, r, orgtree::Scope::all(), Today, messages);
}

void TstRepDep::departments_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("all") << Request{} << QList<int>{10, 11, 12, 13};
    QTest::newRow("one with those below") << dep(10, Shop, true) << QList<int>{10, 11, 12};
    QTest::newRow("one alone") << dep(10, Shop, false) << QList<int>{10};
}

// Checks the choice of departments apart from the filling. Code 12 is expected here although
// nobody in it holds a pass; leaving such a department out happens later, when the rows are made.
// The order of the codes matters too, a parent coming before those below it.
void TstRepDep::departments()
{
    QFETCH(Request, request);
    QFETCH(QList<int>, codes);
    db::Transaction tr(*m_f.db, db::Transaction::ReadOnly);
    QList<int> got;
    for (const auto& [code, name] : repdep::departments(tr, request, orgtree::Scope::all()))
        got << code;
    QCOMPARE(got, codes);
}

void TstRepDep::allDepartments()
{
    ScriptedMessages messages;
    auto wb = make({}, messages);
    QVERIFY(wb);
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(wb->path().endsWith(QStringLiteral("/Пропуска по подразделениям 15.03.2024.xls")));
    auto itog = wb->sheet(QStringLiteral("Itog"));
    auto det = wb->sheet(QStringLiteral("Det"));
    QCOMPARE(itog->cellText(1, 1), QStringLiteral("Отчет по штатным подразделениям"));
    QCOMPARE(itog->typedCell(2, 1), QVariant(Today));
    QCOMPARE(det->typedCell(2, 1), QVariant(Today));
    // The pattern rows are gone: the departments start in row 6.
    QCOMPARE(itog->typedValues(QStringLiteral("A6:G10")),
             (QList<QVariantList>{
                 {1.0, Shop, 3.0, 2.0, 2.0, 1.0, 1.0},
                 {2.0, "Участок/1", 1.0, 0.0, 1.0, 0.0, 0.0},
                 {3.0, "Гараж", 1.0, 0.0, 1.0, 0.0, 0.0},
                 {QVariant(), "ИТОГО", 5.0, 2.0, 4.0, 1.0, 1.0},
                 {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    // Three departments fill rows 6 to 8 and the total stands in row 9. The sum must cover exactly
    // these rows after the pattern rows were deleted, or the total would be wrong once the
    // operator edits a cell.
    QCOMPARE(itog->formula(9, 3), QStringLiteral("=SUM(C6:C8)"));
    QVERIFY(itog->format(9, 2).bold);
    // Numbering starts again at 1 under each department's heading row. The headings take rows 6, 9
    // and 11 and the total row 13.
    QCOMPARE(det->typedValues(QStringLiteral("A6:G14")),
             (QList<QVariantList>{
                 {Shop, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                 {1.0, "Алексеев Имя О.", "Слесарь", "Сотрудник", 1.0, QVariant(), QVariant()},
                 {2.0, "Борисов Имя О.", QVariant(), "Уволенный", 1.0, 1.0, 1.0},
                 {"Участок/1", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                 {1.0, "Громов Имя О.", QVariant(), QVariant(), 1.0, QVariant(), QVariant()},
                 {"Гараж", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                 {1.0, "Ершов Имя О.", QVariant(), "Сотрудник", 1.0, QVariant(), QVariant()},
                 {QVariant(), "ИТОГО", QVariant(), QVariant(), 4.0, 1.0, 1.0},
                 {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    QVERIFY(det->format(6, 1).merged);
    QVERIFY(det->format(6, 1).bold);
    // The sum runs straight through the heading rows, which is harmless as their E cells are
    // empty. Column C holds text and must get no formula.
    QCOMPARE(det->formula(13, 5), QStringLiteral("=SUM(E6:E12)"));
    QVERIFY(det->formula(13, 3).isEmpty());
    wb->close();
}

void TstRepDep::oneDepartment()
{
    ScriptedMessages messages;
    const Request r = dep(10, Shop, true);
    auto wb = make(r, messages);
    QVERIFY(wb);
    // ExeDir is joined to the name directly, so it has to end with a slash.
    QCOMPARE(wb->path(), m_f.session.ExeDir + QStringLiteral("Цех 'А'_пропуска_15.03.2024.xls"));
    auto itog = wb->sheet(QStringLiteral("Itog"));
    QCOMPARE(itog->cellText(1, 1), QStringLiteral("Отчет по подразделению Цех 'А', включая вложенные"));
    QCOMPARE(wb->sheet(QStringLiteral("Det"))->cellText(1, 1),
             QStringLiteral("Отчет о выдаче пропусков сотрудникам подразделения Цех 'А', включая вложенные"));
    QCOMPARE(itog->cellTexts(QStringLiteral("B6:B8")),
             (QList<QStringList>{{Shop}, {"Участок/1"}, {"ИТОГО"}}));
    // Employees (C) above holders (E).
    QCOMPARE(itog->typedCell(6, 3), QVariant(3.0));
    QCOMPARE(itog->typedCell(6, 5), QVariant(2.0));
    wb->close();

    const Request alone = dep(11, QStringLiteral("Участок/1"), false);
    wb = make(alone, messages);
    QVERIFY(wb);
    // The slash of "Участок/1" is dropped from the file name, where it would act as a folder
    // separator, while the heading below keeps it.
    QCOMPARE(wb->path(), m_f.session.ExeDir + QStringLiteral("Участок1_пропуска_15.03.2024.xls"));
    QCOMPARE(wb->sheet(QStringLiteral("Itog"))->cellText(1, 1),
             QStringLiteral("Отчет по подразделению Участок/1"));
    QCOMPARE(wb->sheet(QStringLiteral("Itog"))->cellTexts(QStringLiteral("A6:B7")),
             (QList<QStringList>{{"1", "Участок/1"}, {"", "ИТОГО"}}));
    wb->close();
    QVERIFY(messages.texts().isEmpty());
}

// With nobody to list the report is still made: make returns a workbook, its column headings in
// row 5 stay, and below them there are neither values nor the pattern's border.
void TstRepDep::noHolders()
{
    ScriptedMessages messages;
    auto wb = make(dep(12, QStringLiteral("Склад"), false), messages);
    QVERIFY(wb);
    for (const QString& name : {QStringLiteral("Itog"), QStringLiteral("Det")}) {
        auto sheet = wb->sheet(name);
        QCOMPARE(sheet->cellText(5, 1), QStringLiteral("№ п/п"));
        for (int row = 6; row <= 8; ++row)
            for (int c = 1; c <= 7; ++c)
                QVERIFY2(sheet->cell(row, c).isNull(), qPrintable(name));
        QCOMPARE(sheet->format(6, 2).bottomStyle, printing::LineStyle::None);
    }
    wb->close();
}

void TstRepDep::refusals()
{
    ScriptedMessages messages;
    QVERIFY(!make(dep(0, {}, false), messages));
    QCOMPARE(messages.texts(), QStringList{"Выберите подразделение из выпадающего списка!"});
    // A copy of the session, so the wrong folder does not reach the tests that follow.
    TOperatorSession elsewhere = m_f.session;
    elsewhere.ExeDir = m_f.session.ExeDir + QStringLiteral("none/");
    messages.clear();
    QVERIFY(
        !repdep::make(*m_f.db, elsewhere, nullptr, *m_f.excel, {}, orgtree::Scope::all(), Today, messages));
    QCOMPARE(messages.texts(), QStringList{"Шаблон отчета \"Template_RepDep.xls\" не найден!"});
    // An enterprise without departments.
    messages.clear();
    // The request is the default one for all departments, so this refusal comes from an empty
    // department list and not from a missing choice as in the first case.
    QVERIFY(!repdep::make(*m_f.db, m_f.session, nullptr, *m_f.excel, {}, orgtree::Scope::of(77), Today,
                          messages));
    QCOMPARE(messages.texts(), QStringList{"Подразделения не выбраны!"});
}

// Follows the dismissed type through two windows that share one settings file: the first starts
// without a stored value, the second must take up what the first one left.
void TstRepDep::firedTypeWindow()
{
    QTemporaryDir iniDir;
    IniFile ini(QDir(iniDir.path()).filePath(QStringLiteral("Velcora.INI")));
    TOperatorSession session = m_f.session;
    // The session gets the address of ini, which therefore is declared earlier and outlives the
    // windows.
    session.Ini = &ini;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock(at(2024, 3, 15, 9));
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(m_f.t->params());
    TDMFirm firm(dm);
    QTreeWidget tree;
    RecordingReporter reporter;
    const ReportWindow::Services services{dm, session, messages, reporter, clock, m_f.starter};
    {
        TFRepDep w(services, firm, &tree);
        QCOMPARE(w.ComboTp->currentText(), QStringLiteral("Уволенный"));
        QVERIFY(w.RBAll->isChecked());
        // The controls drive each other: picking a department switches to the single-department
        // choice, and going back to all departments clears the pick. That leaves RBDep checked
        // with no department, the state the refusal below needs.
        w.ComboDep->setCurrentIndex(w.ComboDep->findText(QStringLiteral("Склад")));
        QVERIFY(w.RBDep->isChecked());
        QCOMPARE(w.request().depCode, 12);
        w.RBAll->setChecked(true);
        QCOMPARE(w.ComboDep->currentIndex(), -1);
        w.RBDep->setChecked(true);
        w.ComboTp->setCurrentIndex(w.ComboTp->findText(QStringLiteral("Сотрудник")));
        w.BBNextClick();
        QCOMPARE(messages.texts(), QStringList{"Выберите подразделение из выпадающего списка!"});
    }
    // Read after the first window is gone. The stored 1 is the CLI_KIND of "Сотрудник", and it is
    // kept even though the report itself was refused.
    QCOMPARE(ini.readInteger(QStringLiteral("Params"), QStringLiteral("Выбыл"), 0), 1);
    TFRepDep again(services, firm, &tree);
    QCOMPARE(again.ComboTp->currentText(), QStringLiteral("Сотрудник"));
    // With no type selected the request falls back to 4, not to the 1 stored in the settings.
    again.ComboTp->setCurrentIndex(-1);
    QCOMPARE(again.request().firedType, 4);
    QVERIFY(reporter.reported.isEmpty());
}

// Unlike the guiless main, this one creates a QApplication, which the tree and the report window
// need.
QTEST_MAIN(TstRepDep)
#include "tst_repdep.moc"
