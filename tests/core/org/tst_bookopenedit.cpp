// The organisation books offscreen on a real database: a value typed into a
// grid cell and left open there is stored by each way of leaving it (the
// post button, "Выход", closing the window), and every column title shows
// whole.

#include "coresupport.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFOrgBook.h"
#include "core/org/TFSprDep.h"
#include "core/org/TFSprPlant.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace
{

// Built anew inside each test call, so every data row starts from its own database and a rename in
// one cannot affect the next. dm is declared after the objects it is built from and is therefore
// destroyed before them; keep that order.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0))};
    TMainDM dm{session, messages, launcher, clock};
    // Stands in for real sending: whatever the argument, it returns 1. Only the organisation book
    // takes it.
    NoticeSender send = [](int) { return 1; };

    // Connects first, since the inserts go through dm's database. Each book gets one record with a
    // known key, which the test later uses to read the name back.
    Fixture()
    {
        dm.connect(t->params());
        session.IsSuperAdmin = true;
        session.OperPlantId = 1;
        exec("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 0)");
        exec("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (1, 'Дирекция', 1)");
        exec("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (5, 'Токарь', 1)");
        exec("insert into AlienOrg (ORG_ID, NAME) values (3, 'Ромашка')");
    }
    // The SQL literals hold Cyrillic names, so they must be read as UTF-8; Latin-1 would store
    // garbled text.
    void exec(const char* sql, const QVariantList& p = {})
    {
        dm.database().execute(QString::fromUtf8(sql), p);
    }
    QString text(const char* sql) { return db::scalar(dm.database(), QString::fromUtf8(sql)).toString(); }
};

} // namespace

class TstBookOpenEdit : public QObject
{
    Q_OBJECT

private slots:
    void openCellStoredOnLeaving_data();
    void openCellStoredOnLeaving();
    void titlesShowWhole();
};

// Four books times three ways of leaving give twelve rows, named like "departments, post". The way
// of leaving is converted from UTF-8 because "Выход" is not Latin-1.
void TstBookOpenEdit::openCellStoredOnLeaving_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("leaving");
    for (const char* kind : {"departments", "professions", "enterprises", "organisations"})
        for (const char* leaving : {"post", "Выход", "close"})
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind), QString::fromUtf8(leaving))))
                << QString::fromLatin1(kind) << QString::fromUtf8(leaving);
}

// The first half picks the book and collects its grid, buttons and a query for the stored name;
// the second half is the same for all books: open the cell, type, leave, read the database.
void TstBookOpenEdit::openCellStoredOnLeaving()
{
    QFETCH(QString, kind);
    QFETCH(QString, leaving);
    Fixture f;
    // The books have different classes, so they are held as a QDialog. The widget pointers are
    // taken before the move and stay valid, because moving a unique_ptr does not move the window.
    std::unique_ptr<QDialog> window;
    QTableWidget* grid = nullptr;
    QToolButton* post = nullptr;
    QToolButton* exit = nullptr;
    // Selects by key and not by name, so the same query finds the record before and after the
    // rename.
    const char* stored = nullptr;
    QString old;
    if (kind == QLatin1String("departments") || kind == QLatin1String("professions")) {
        const bool dep = kind == QLatin1String("departments");
        // Both arms are converted to the base pointer because the conditional operator needs one
        // common type.
        auto w = dep ? std::unique_ptr<TFSprBook>(std::make_unique<TFSprDep>(f.dm, f.messages))
                     : std::unique_ptr<TFSprBook>(std::make_unique<TFSprJob>(f.dm, f.messages));
        grid = w->Grid;
        post = w->NavPost;
        exit = w->SBExit;
        stored = dep ? "select NAME from DEPARTMENT where CODE=1"
                     : "select NAME from PROFESSION where PROFESSION_ID=5";
        window = std::move(w);
    } else if (kind == QLatin1String("enterprises")) {
        auto w = std::make_unique<TFSprPlant>(f.dm, f.messages);
        grid = w->Grid;
        post = w->NavPost;
        exit = w->SBExit;
        stored = "select NAME from PLANTS where PLANT_ID=1";
        window = std::move(w);
    } else {
        auto w = std::make_unique<TFOrgBook>(f.dm, f.messages, f.clock, f.send);
        grid = w->Grid;
        post = w->NavPost;
        exit = w->SBExit;
        stored = "select NAME from AlienOrg where ORG_ID=3";
        window = std::move(w);
    }
    old = f.text(stored);
    window->show();
    // Waits for activation, not just exposure: an item view's editor commits and closes when it
    // loses focus, which would spoil the test.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The row is found by its current name, for example "Дирекция", so the test depends neither on
    // the sort order nor on how many records the book shows.
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == old)
            row = r;
    QVERIFY(row >= 0);
    grid->setCurrentCell(row, 0);
    grid->editItem(grid->item(row, 0));
    // Null if no line editor opened on the cell, hence the check before it is used.
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    QVERIFY(editor);
    // Typing then replaces the old name instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("New name"));
    // Had the editor closed already, the value might have been stored before the window was left,
    // and the test would prove nothing about leaving.
    QVERIFY(grid->indexWidget(grid->currentIndex())); // still open

    if (leaving == QLatin1String("post"))
        post->click();
    else if (leaving == QLatin1String("Выход"))
        exit->click();
    else
        window->close();
    // Leaving must raise no message; a question or an error would appear in this list.
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.text(stored), QStringLiteral("New name"));
    // Posting keeps the window open, the other two ways close it.
    QCOMPARE(window->isVisible(), leaving == QLatin1String("post"));
}

// The enterprise and organisation books show every line of every column
// title: each column is at least as wide as its title.
void TstBookOpenEdit::titlesShowWhole()
{
    Fixture f;
    TFSprPlant plants(f.dm, f.messages);
    TFOrgBook orgs(f.dm, f.messages, f.clock, f.send);
    // The casts give the list a single element type; without them the two pointer types could not
    // share it.
    for (QDialog* w : {static_cast<QDialog*>(&plants), static_cast<QDialog*>(&orgs)}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("Grid"));
        QVERIFY(grid);
        // Measured with the header's font, which may differ from that of the cells.
        const QFontMetrics metrics(grid->horizontalHeader()->font());
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString title = grid->horizontalHeaderItem(c)->text();
            // A title may have several lines, and only the widest counts: lines of 60 and 85
            // pixels need a column of at least 89, four being the margin.
            int widest = 0;
            for (const QString& line : title.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            QVERIFY2(grid->columnWidth(c) >= widest + 4, qPrintable(title));
        }
    }
}

QTEST_MAIN(TstBookOpenEdit)
#include "tst_bookopenedit.moc"
