// The card collectors window offscreen on a real database: a second
// collector on a sub-object is refused, an event change and a move are
// saved, a new row starts with event 10, a delete asks first.

#include "core/coresupport.h"
#include "support/cardinvariants.h"

#include "cards/TFCardHold.h"
#include "cards/cardhold.h"
#include "shared/actionbutton.h"
#include "shared/errorreport.h"
#include "shared/messages.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Each test opens its own window over the shared connection, works it through its public methods,
// boxes and buttons, and then compares the grid, the messages shown and the rows of CARD_RETURN.
// The database is built once; init() puts CARD_RETURN back to a single row, event 9 on sub-object
// 101, so the expected lists in the tests start from that row and no test depends on another.
class TstCardHold : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void init();

    void newRowShowsEvent10();
    void secondCollectorOnSubObjectRefused();
    void eventChangeSaved();
    void moveFreesOldSubObject();
    void deleteAsks_data();
    void deleteAsks();
    void leavingPostsTheEditedRow_data();
    void leavingPostsTheEditedRow();
    void titlesShowWhole();
    void commandsFollowTheRow();

private:
    QList<QVariantList> stored()
    {
        // A transaction of its own sees only what was committed, so a row the window still holds
        // in editing does not show up. The order by SNSN makes the lists comparable whatever order
        // the rows were written in.
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(tr, QStringLiteral("select SNSN, EV_N from CARD_RETURN order by SNSN"));
    }
    // Picks an entry as a user does. setCurrentIndex() alone does not emit activated(), so it is
    // emitted by hand. A value missing from the box fails the test, but QVERIFY only leaves this
    // helper and the caller's next lines still run.
    static void choose(QComboBox* box, int data)
    {
        const int i = box->findData(data);
        QVERIFY(i >= 0);
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

    // Declared before m_db so that it is destroyed after it: the connection closes before its test
    // database goes.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstCardHold::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // Sub-objects 101, 102 and 103 come from 100 + n; the tests name them by that SNSN, not by N.
    for (int n : {1, 2, 3})
        m_db->execute(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (?, ?, ?)"),
                      {n, QStringLiteral("Проходная %1").arg(n), 100 + n});
    // Eight events, the number newRowShowsEvent10() expects in the box. The statement works
    // whether or not the schema already brought a row with the same N.
    for (int n : {9, 10, 11, 12, 13, 14, 25, 32})
        m_db->execute(
            QStringLiteral("update or insert into EVENTTAB (N, RU_TEXT) values (?, ?) matching (N)"),
            {n, QStringLiteral("Событие %1").arg(n)});
}

void TstCardHold::init()
{
    // Runs before every test and every data row, so a row that an earlier one moved, added or
    // deleted is gone.
    m_db->execute(QStringLiteral("delete from CARD_RETURN"));
    m_db->execute(QStringLiteral("insert into CARD_RETURN (SNSN, EV_N) values (101, 9)"));
}

void TstCardHold::newRowShowsEvent10()
{
    ScriptedMessages messages;
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    QCOMPARE(w.ComboEvent->count(), 8);
    w.insertRow();
    QVERIFY(w.editing());
    QCOMPARE(w.ComboEvent->currentData().toInt(), 10);
    // Grid row 0 is the stored collector on 101, row 1 the new one. Its event text is there before
    // anything is posted.
    QCOMPARE(w.Grid->item(1, 1)->text(), QStringLiteral("Событие 10"));
    choose(w.ComboDoor, 102);
    QVERIFY(w.postRow());
    QCOMPARE(stored(), (QList<QVariantList>{{101, 9}, {102, 10}}));
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(reporter.reported, QStringList());
}

void TstCardHold::secondCollectorOnSubObjectRefused()
{
    ScriptedMessages messages;
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    w.insertRow();
    // 101 is already taken by the row from init().
    choose(w.ComboDoor, 101);
    choose(w.ComboEvent, 25);
    QVERIFY(!w.postRow());
    QCOMPARE(messages.texts(), QStringList{cardhold::takenText()});
    // The refusal keeps the row in editing with its choices, so event 25 is not chosen again below
    // and still arrives with 103.
    QVERIFY(w.editing());
    QCOMPARE(stored(), (QList<QVariantList>{{101, 9}}));
    // The row can still be put elsewhere.
    choose(w.ComboDoor, 103);
    QVERIFY(w.postRow());
    QCOMPARE(stored(), (QList<QVariantList>{{101, 9}, {103, 25}}));
}

void TstCardHold::eventChangeSaved()
{
    ScriptedMessages messages;
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    w.Grid->selectRow(0);
    w.editRow();
    choose(w.ComboEvent, 32);
    QVERIFY(w.postRow());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(stored(), (QList<QVariantList>{{101, 32}}));
    QCOMPARE(w.Grid->item(0, 1)->text(), QStringLiteral("Событие 32"));
}

void TstCardHold::moveFreesOldSubObject()
{
    ScriptedMessages messages;
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    w.Grid->selectRow(0);
    w.editRow();
    choose(w.ComboDoor, 102);
    QVERIFY(w.postRow());
    // One row, not two: the move changes the stored row and keeps its event 9.
    QCOMPARE(stored(), (QList<QVariantList>{{102, 9}}));
    w.insertRow();
    // Only the door is chosen, so the new row is stored with the starting event 10. That it posts
    // at all shows 101 was released by the move.
    choose(w.ComboDoor, 101);
    QVERIFY(w.postRow());
    QCOMPARE(stored(), (QList<QVariantList>{{101, 10}, {102, 9}}));
    QCOMPARE(messages.texts(), QStringList());
}

void TstCardHold::deleteAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TstCardHold::deleteAsks()
{
    QFETCH(bool, yes);
    ScriptedMessages messages;
    // The answer is laid in before deleteRow() asks for it.
    messages.answers = {yes ? IMessages::Answer::Yes : IMessages::Answer::No};
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    w.Grid->selectRow(0);
    w.deleteRow();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Удалить запись?")});
    QCOMPARE(stored().size(), yes ? 0 : 1);
    QCOMPARE(w.Grid->rowCount(), yes ? 0 : 1);
}

void TstCardHold::cleanup()
{
    // Qt Test calls this after each test and data row, so whatever a test left in the database is
    // checked before init() resets it.
    testsupport::verifyCardInvariants(*m_db);
}

// A new or changed row still in editing is posted by the post button,
// "Выход" and closing, whichever way its boxes were set (a key in a closed
// box changes it without a choice); a refused row keeps the window open.
void TstCardHold::leavingPostsTheEditedRow_data()
{
    // Two kinds of row times three ways of leaving give six runs.
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("leaving");
    for (const bool fresh : {false, true})
        for (const char* leaving : {"post", "Выход", "close"})
            QTest::newRow(
                qPrintable(QString::fromUtf8(fresh ? "new, " : "changed, ") + QString::fromUtf8(leaving)))
                << fresh << QString::fromUtf8(leaving);
}

void TstCardHold::leavingPostsTheEditedRow()
{
    QFETCH(bool, newRow);
    QFETCH(QString, leaving);
    ScriptedMessages messages;
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    // The window has to be really shown, since the end of the test tells by isVisible() whether it
    // closed.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (newRow) {
        w.insertRow();
        // Set without activated(), unlike choose(): the window must take the value from the box
        // itself when it posts.
        w.ComboDoor->setCurrentIndex(w.ComboDoor->findData(102));
    } else {
        w.Grid->selectRow(0);
        w.editRow();
    }
    w.ComboEvent->setCurrentIndex(w.ComboEvent->findData(32));
    if (leaving == QLatin1String("post"))
        w.SBPost->click();
    else if (leaving == QLatin1String("Выход"))
        w.BBExit->click();
    else
        w.close();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(stored(),
             newRow ? (QList<QVariantList>{{101, 9}, {102, 32}}) : (QList<QVariantList>{{101, 32}}));
    // The post button saves and stays; "Выход" and close() save and then close.
    QCOMPARE(w.isVisible(), leaving == QLatin1String("post"));

    // A row the post refuses keeps the window open.
    if (leaving == QLatin1String("post"))
        return;
    // The window closed above but the object still lives, so it can be shown again. The new row
    // gets no sub-object, which is what makes the post refuse it.
    w.show();
    w.insertRow();
    w.BBExit->click();
    QVERIFY(w.isVisible());
    // No message came during the first part, so the list holds this refusal alone.
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Укажите подобъект, на котором находится устройство!")});
}

// Both column titles show whole.
void TstCardHold::titlesShowWhole()
{
    ScriptedMessages messages;
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QFontMetrics metrics(w.Grid->horizontalHeader()->font());
    for (int c = 0; c < w.Grid->columnCount(); ++c) {
        const QString title = w.Grid->horizontalHeaderItem(c)->text();
        // Four pixels beyond the text are required: a title 60 wide needs a column of at least 64.
        QVERIFY2(w.Grid->columnWidth(c) >= metrics.horizontalAdvance(title) + 4, qPrintable(title));
    }
}

// The record commands (not only their buttons) follow the row: the moves,
// insert, delete and edit while browsing, post and cancel while editing.
void TstCardHold::commandsFollowTheRow()
{
    ScriptedMessages messages;
    RecordingReporter reporter;
    TFCardHold w(*m_db, messages, reporter);
    const QList<QToolButton*> browsing = {w.SBFirst,  w.SBPrior,  w.SBNext, w.SBLast,
                                          w.SBInsert, w.SBDelete, w.SBEdit};
    const QList<QToolButton*> editing = {w.SBPost, w.SBCancel};
    const auto check = [&](bool browse) {
        for (QToolButton* b : browsing + editing) {
            QAction* a = buttonAction(b);
            QVERIFY2(a, qPrintable(b->objectName()));
            // With browse true the seven browsing commands must be enabled and post and cancel
            // disabled; with false it is the reverse. SBPost, for one, is not in browsing, so
            // check(false) expects it enabled.
            QCOMPARE(a->isEnabled(), browsing.contains(b) == browse);
            QCOMPARE(b->isEnabled(), a->isEnabled());
        }
    };
    check(true);
    w.Grid->selectRow(0);
    // The action is triggered rather than the button clicked, which shows that the command works
    // by itself.
    buttonAction(w.SBEdit)->trigger();
    QVERIFY(w.editing());
    check(false);
    buttonAction(w.SBCancel)->trigger();
    QVERIFY(!w.editing());
    check(true);
    buttonAction(w.SBInsert)->trigger();
    check(false);
    // The inserted row stands in the grid as soon as editing starts, next to the stored one.
    // Cancelling must leave CARD_RETURN untouched, as the last comparison proves.
    QCOMPARE(w.Grid->rowCount(), 2);
    buttonAction(w.SBCancel)->trigger();
    check(true);
    QCOMPARE(stored(), (QList<QVariantList>{{101, 9}}));
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TstCardHold)
#include "tst_cardhold.moc"
