// The book windows' shared pieces without a window of their own: a tool
// button and its menu item as one command, the record buttons wired in one
// call.

#include "core/base/bookwindow.h"
#include "shared/actionbutton.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Each test builds the pieces on a plain QDialog, so the helpers are checked apart from any real
// book.
class TstBookWindow : public QObject
{
    Q_OBJECT

private slots:
    void buttonTakesTheMenuItem();
    void recordButtons_data();
    void recordButtons();
    void editOpensTheColumn();
};

// The button must run the item's action yet keep its own caption and hint. QToolButton normally
// takes both from its default action, so the button's texts are checked after takeAction().
void TstBookWindow::buttonTakesTheMenuItem()
{
    QDialog w;
    QToolButton* b = bookwindow::tool(QStringLiteral("SBSave"), QStringLiteral("Сохранить"),
                                      QStringLiteral("Сохранить изменения"), &w);
    int runs = 0;
    QAction* item =
        addNamedCommand(&w, "NSave", QStringLiteral("Сохранить настройки"), {}, [&runs] { ++runs; });
    QMenu menu;
    menu.addAction(item);
    takeAction(b, item);

    QCOMPARE(b->defaultAction(), item);
    QCOMPARE(b->objectName(), QStringLiteral("SBSave"));
    QCOMPARE(b->text(), QStringLiteral("Сохранить"));
    QCOMPARE(b->toolTip(), QStringLiteral("Сохранить изменения"));
    QCOMPARE(item->text(), QStringLiteral("Сохранить настройки"));
    // One run from the button and one from the item make 2. With the action switched off, the
    // click below must leave the count at 2.
    b->click();
    item->trigger();
    QCOMPARE(runs, 2);
    item->setEnabled(false);
    QVERIFY(!b->isEnabled());
    b->click();
    QCOMPARE(runs, 2);
    item->setEnabled(true);
    QVERIFY(b->isEnabled());
}

void TstBookWindow::recordButtons_data()
{
    QTest::addColumn<bool>("withItems");
    QTest::newRow("buttons only") << false;
    QTest::newRow("buttons with menu items") << true;
}

// Both rows go through the same checks: whether a command comes from the window's own action or
// from a plain function, the buttons must behave alike.
void TstBookWindow::recordButtons()
{
    QFETCH(bool, withItems);
    QDialog w;
    auto* grid = new QTableWidget(5, 2, &w);
    const bookwindow::NavButtons nav = bookwindow::navButtons(&w);
    QStringList ran;
    const auto insert = [&ran] { ran << QStringLiteral("insert"); };
    const auto remove = [&ran] { ran << QStringLiteral("delete"); };
    // With menu items the window's own commands run; without, the buttons'.
    QAction* ins = withItems ? addNamedCommand(&w, "NIns", QStringLiteral("Добавить"), {}, insert) : nullptr;
    QAction* del = withItems ? addNamedCommand(&w, "NDel", QStringLiteral("Удалить"), {}, remove) : nullptr;
    // A RecordCommand holds either a function or an existing action: {{}, ins} leaves the function
    // empty and passes the action, {insert} does the opposite.
    bookwindow::connectRecords(
        &w, grid, nav,
        {.insert = ins ? bookwindow::RecordCommand{{}, ins} : bookwindow::RecordCommand{insert},
         .remove = del ? bookwindow::RecordCommand{{}, del} : bookwindow::RecordCommand{remove},
         .post = {[&ran] { ran << QStringLiteral("post"); }},
         .cancel = {[&ran] { ran << QStringLiteral("cancel"); }}});

    grid->setCurrentCell(2, 1);
    // Pairs of button and expected row, run in order from row 2 of five. "next" on row 4 stays at
    // 4 and "prior" on row 0 stays at 0, so the ends do not wrap. Column 1 must survive every
    // move.
    const std::pair<QToolButton*, int> moves[] = {{nav.first, 0}, {nav.next, 1},  {nav.last, 4},
                                                  {nav.next, 4},  {nav.prior, 3}, {nav.first, 0},
                                                  {nav.prior, 0}};
    for (const auto& [button, row] : moves) {
        button->click();
        QCOMPARE(grid->currentRow(), row);
        QCOMPARE(grid->currentColumn(), 1);
    }

    for (QToolButton* b : {nav.insert, nav.remove, nav.post, nav.cancel})
        b->click();
    QCOMPARE(ran, (QStringList{"insert", "delete", "post", "cancel"}));
    if (withItems) {
        QCOMPARE(nav.insert->defaultAction(), ins);
        QCOMPARE(nav.remove->defaultAction(), del);
    }
    // Checked in both rows: even when the action comes from a menu item called "Добавить", the
    // button keeps its "+" and its own hint.
    QCOMPARE(nav.insert->text(), QStringLiteral("+"));
    QCOMPARE(nav.insert->toolTip(), QStringLiteral("Добавить новую запись"));

    // Every record button stands for an action: switched off with it, it
    // runs nothing, and it hides with it.
    ran.clear();
    // A known row, so that a move by a switched-off button would show in the check after the loop.
    grid->setCurrentCell(2, 1);
    for (QToolButton* b : nav.all()) {
        QAction* a = b->defaultAction();
        QVERIFY2(a, qPrintable(b->objectName()));
        a->setEnabled(false);
        QVERIFY(!b->isEnabled());
        b->click();
        a->setEnabled(true);
        QVERIFY(b->isEnabled());
        a->setVisible(false);
        // The dialog is never shown in this test, so isVisible() would be false in any case;
        // isHidden() reports the button's own state.
        QVERIFY(b->isHidden());
        a->setVisible(true);
        QVERIFY(!b->isHidden());
    }
    QVERIFY(ran.isEmpty());
    QCOMPARE(grid->currentRow(), 2);
    // The window's actions were switched off and on in the loop through their buttons, so this
    // confirms that they still run when triggered directly.
    if (withItems) {
        ran.clear();
        ins->trigger();
        del->trigger();
        QCOMPARE(ran, (QStringList{"insert", "delete"}));
    }
}

// Each cell holds row * 10 + column, so cell (1, 2) starts as "12" and (1, 0) as "10". The cursor
// is put in column 0 while editColumn is 2, so an editor opened in the current cell would be
// noticed.
void TstBookWindow::editOpensTheColumn()
{
    QDialog w;
    auto* grid = new QTableWidget(3, 3, &w);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid->setItem(r, c, new QTableWidgetItem(QString::number(r * 10 + c)));
    const bookwindow::NavButtons nav = bookwindow::navButtons(&w);
    bookwindow::connectRecords(
        &w, grid, nav,
        {.insert = {[] {}}, .remove = {[] {}}, .post = {[] {}}, .cancel = {[] {}}, .editColumn = 2});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    grid->setCurrentCell(1, 0);
    nav.edit->click();
    // Item views create their editors as children of the viewport, which is where to look for one.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    // On Return the delegate commits through a queued call, so the new text may arrive only after
    // the event loop has run; a plain QCOMPARE could read the old "12".
    QTRY_COMPARE(grid->item(1, 2)->text(), QStringLiteral("x"));
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("10"));
}

QTEST_MAIN(TstBookWindow)
#include "tst_bookwindow.moc"
