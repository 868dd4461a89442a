// The grids an operator reads, on the demo's data and at the demo's window
// sizes (a 1280 by 1024 screen; the list and the journal maximised): no
// header title is cut, no value is elided, and a window that is not
// maximised shows every column.

#include "windowdoubles.h"

#include "cards/TFFreeCard.h"
#include "core/cardchange/carddesk.h"
#include "core/data/TDMOper.h"
#include "core/data/scopedsql.h"
#include "core/data/session.h"
#include "core/journal/TFProto.h"
#include "core/reader/cardreader.h"
#include "employees/cardeditor/TFViewHist.h"
#include "employees/expiry/TFTermin.h"
#include "employees/list/TFListUsers.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/settings.h"

#include <QApplication>
#include <QHeaderView>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

using windowtest::NoOffice;

// What the operator cannot read whole in a grid as shown: each column's own
// title (the lower one of two rows) and shared upper title within its
// width, each value within its column (but the description's, which may be
// cut), and, when wanted, every column within the grid.
QStringList unreadable(const QTableView& view, bool allColumnsShown, int description = -1)
{
    // Faults are gathered and not reported one at a time, so a failing test names all the columns
    // to widen at once. An empty list means the grid reads whole.
    QStringList found;
    const QHeaderView* header = view.horizontalHeader();
    const QAbstractItemModel* model = view.model();
    const QFontMetrics fm(header->font());
    // The style's header margin is counted on both sides of the text: a title 60 pixels wide with
    // a margin of 4 needs a section of 68.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    auto need = [&](const QString& text) { return fm.horizontalAdvance(text) + 2 * margin; };
    // A two-row title is stored as upper and lower text with a line break between them. split()
    // gives at least one part even for an empty title, so first() and last() can be called on the
    // result.
    auto lines = [&](int logical) {
        return model->headerData(logical, Qt::Horizontal).toString().split(u'\n');
    };
    // Walks the columns as they stand on the screen, not in model order, since a shared upper
    // title spans neighbours on the screen. The model and the size calls still need the logical
    // index.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        const QStringList title = lines(logical);
        if (header->sectionSize(logical) < need(title.last()))
            found << QStringLiteral("title \"%1\"").arg(title.last());
        // True at the leftmost column of a group only, so each shared title is measured once. With
        // "A/x", "A/y" and "B" side by side, the first column starts a group, the second continues
        // it, and the third has no upper title.
        const bool groupStarts =
            title.size() > 1 && (v == 0 || lines(header->logicalIndex(v - 1)).size() < 2 ||
                                 lines(header->logicalIndex(v - 1)).first() != title.first());
        if (groupStarts) {
            // Adds up the neighbours under the same upper title: sections of 40 and 50 give it 90
            // pixels. A hidden section has size 0 and adds nothing.
            int width = 0;
            for (int u = v; u < header->count() && lines(header->logicalIndex(u)).size() > 1 &&
                            lines(header->logicalIndex(u)).first() == title.first();
                 ++u)
                width += header->sectionSize(header->logicalIndex(u));
            if (width < need(title.first()))
                found << QStringLiteral("upper title \"%1\"").arg(title.first());
        }
        // QTableView makes sizeHintForColumn() protected while its base class has it public, hence
        // the cast; the call is virtual and still runs the table's version. The default
        // description of -1 equals no logical index, so then no column is exempt.
        if (logical != description && static_cast<const QAbstractItemView&>(view).sizeHintForColumn(logical) >
                                          header->sectionSize(logical))
            found << QStringLiteral("values of \"%1\"").arg(title.join(u' '));
    }
    // The viewport is the area left for cells, without the row header and the scroll bar, so a
    // column hidden behind a vertical scroll bar counts as not shown.
    if (allColumnsShown && header->length() > view.viewport()->width())
        found << QStringLiteral("columns beyond the grid: %1 > %2")
                     .arg(header->length())
                     .arg(view.viewport()->width());
    return found;
}

} // namespace

// One demo database, built in initTestCase(), serves all the tests, so a test that writes to it
// changes what the later ones see. The connection is declared after the folder and is destroyed
// before the folder is removed.
class TstGridsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void employeeList();
    void journal();
    void cardHistory();
    void freeCards();
    void expiryReport();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    SystemClock m_clock;
    NoOffice m_office;
    ScriptedCardReader m_reader;
};

void TstGridsWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess builder;
    builder.start(QStringLiteral(VELCORA_DEMO_DB), {m_dir.path()});
    // The limit is ten minutes. False also covers a builder that did not start; a builder that ran
    // and failed is caught by the exit code below.
    QVERIFY(builder.waitForFinished(600000));
    QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());
    // The builder leaves a settings file beside the database, and the connection is taken from it
    // as the programs do.
    m_ini = std::make_unique<IniFile>(m_dir.filePath(settings::fileName()));
    m_db = std::make_unique<db::Database>();
    m_db->connect(settings::readConnection(*m_ini).params());
    // The journal as the demo's first card operations leave it.
    db::Transaction tr(*m_db);
    // The five parameters are, in order, the event code, the card number, the employee's name, the
    // UIN and the event text. The rest is fixed in the statement.
    db::Query q(tr,
                QStringLiteral("insert into HIST_USER (CODE, DT, COD_EVENT, NUM_KD, FIO_USER, UIN, USER_ID, "
                               "AUTO_NUM, FIO_OPER, EVENT_, COMM) values (gen_id(GEN_HIST_User, 1), "
                               "current_timestamp, ?, ?, ?, ?, null, '', 'Васильева Е.П.', ?, '')"));
    // journal() counts exactly these two rows, so a row added here has to be added to its count
    // too.
    q.exec({9, QStringLiteral("00A1B2C1"), QStringLiteral("Морозов Глеб Андреевич"), QStringLiteral("2001"),
            QStringLiteral("выдача карты пользователю: ур.доступа=3 № пропуска=С0001")});
    q.exec({6, QStringLiteral("004F58E5"), QStringLiteral("Смирнова Анна Сергеевна"), QStringLiteral("1001"),
            QStringLiteral("новый срок действия карты пользователя по 31.12.2027 00:00")});
    // The windows read in transactions of their own and see the rows only once they are committed.
    tr.commit();
    m_session.Ini = m_ini.get();
    m_session.OperId = 1;
    m_session.OperPriv = QStringLiteral("SIUAVZ");
    m_session.IsSuperAdmin = true;
    m_session.OperFio = QStringLiteral("Васильева Е.П.");
    m_session.OperNick = QStringLiteral("admin");
}

void TstGridsWindow::employeeList()
{
    // Names of the enterprises by id, read in a short transaction that ends before the window
    // opens its own.
    QHash<int, QString> plants;
    {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        for (const QVariantList& r : db::selectAll(tr, QStringLiteral("select PLANT_ID, NAME from PLANTS")))
            plants.insert(r[0].toInt(), r[1].toString());
        tr.commit();
    }
    TFListUsers list(ListUsersContext{.database = *m_db,
                                      .session = m_session,
                                      .messages = m_messages,
                                      .errors = m_errors,
                                      .clock = m_clock,
                                      .starter = m_office,
                                      .send = [](int) { return 1; },
                                      .ini = m_ini.get(),
                                      .reader = nullptr,
                                      .lookups = {},
                                      .plants = plants,
                                      .depChildren = [](int) { return QList<int>(); }});
    list.show();
    // Widths are measured only after the window is on the screen, when its layout and the
    // maximised size have been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SBNoFiltrClick();
    // A grid with no rows would pass on its titles alone, so the demo must supply values to
    // measure.
    QVERIFY(list.grid().rowCount() >= 8);
    // Maximised: the screen cannot hold every column, each one reads whole.
    QVERIFY(list.isMaximized());
    // `false` leaves out the check for columns beyond the grid: this list is allowed to scroll
    // sideways.
    const QStringList cut = unreadable(*list.DBGrid1, false);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY(qobject_cast<GridHeader*>(list.DBGrid1->horizontalHeader()));
}

void TstGridsWindow::journal()
{
    TFProto viewer(*m_db, m_messages, m_errors, m_clock, m_office);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.SBNoFiltrClick();
    // Just the two rows written in initTestCase(); any other row in the demo's journal would fail
    // this.
    QCOMPARE(viewer.grid().rowCount(), 2);
    QVERIFY(viewer.isMaximized());
    // Every column on the screen; the description takes the width left.
    const int event = viewer.work().columnOf(QStringLiteral("EVENT_"));
    // The event column is passed as the description: its values may be cut, but its title is still
    // measured.
    const QStringList cut = unreadable(*viewer.DBGridEh1, true, event);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // Equality rules out both a strip left empty at the right and a column pushed out of sight.
    QCOMPARE(viewer.DBGridEh1->horizontalHeader()->length(), viewer.DBGridEh1->viewport()->width());
}

void TstGridsWindow::cardHistory()
{
    // The id is looked up by the personnel number and not written as a constant, since the builder
    // assigns it.
    const int uid =
        db::scalar(*m_db, QStringLiteral("select USER_ID from PERSONNEL where TABN='1001'")).toInt();
    TFViewHist w(*m_db, m_session, m_messages);
    // The window shows one employee, who is set before the lists are opened.
    w.UID = uid;
    w.openLists();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.GridHist->rowCount() >= 1);
    QStringList cut = unreadable(*w.GridHist, true);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // Grown as far as its columns need, not to the screen's width.
    QVERIFY(w.width() < w.screen()->availableGeometry().width());
    // The second grid lies on a page of its own and gets its real size when that page is shown, so
    // the test turns the page and waits before measuring.
    w.PageControl1->setCurrentIndex(1);
    QTRY_VERIFY(w.GridWork->isVisible());
    cut = unreadable(*w.GridWork, true);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TstGridsWindow::freeCards()
{
    ScopedStatement plants{opersql::QMyPlant(), 1};
    TFFreeCard w(CardDesk{*m_db, m_session, m_messages, m_clock, [](int) { return 1; }}, m_reader, m_office,
                 plants);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Guards against an empty grid, in which only the titles would be checked.
    QVERIFY(w.DBGrid1->rowCount() >= 8);
    const QStringList cut = unreadable(*w.DBGrid1, true);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TstGridsWindow::expiryReport()
{
    TFTermin w(
        *m_db, m_session, m_messages, m_clock, [](int) { return 1; }, m_office);
    // The period is chosen and the report run before the window is shown, so its opening size
    // already has the rows to fit.
    w.RBExpired->setChecked(true);
    w.BBSelectClick();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The clock here is the real one, so the demo has to hold a card that has expired by the day
    // of the run.
    QVERIFY(w.DBGrid1->rowCount() >= 1);
    const QStringList cut = unreadable(*w.DBGrid1, true);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// Written by hand in place of QTEST_MAIN because the platform must be chosen before QApplication
// is constructed. The folder is declared first and so outlives the application that reads the file
// in it.
int main(int argc, char* argv[])
{
    // The demo's screen.
    QTemporaryDir dir;
    QFile screens(dir.filePath(QStringLiteral("screens.json")));
    if (!screens.open(QIODevice::WriteOnly))
        return 1;
    // At 96 dots per inch and a ratio of 1 a logical pixel is a screen pixel, so the widths
    // compared do not depend on the machine's own display.
    screens.write(R"({"screens": [{"name": "demo", "x": 0, "y": 0, "width": 1280, "height": 1024,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the text to disk before the platform plugin opens the file by name.
    screens.close();
    // Offscreen needs no display, and its configfile parameter gives it the screen described
    // above.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TstGridsWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_grids_window.moc"
