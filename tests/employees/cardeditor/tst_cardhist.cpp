// The card history viewer offscreen (operator 1 edits, adds and deletes,
// others read; a refused edit leaves the row as stored) and the pass-number
// dialog with the editor's number change.

#include "cardopsfixture.h"
#include "support/cardinvariants.h"
#include "support/secondpath.h"
#include "support/textcases.h"

#include "cards/TFNewNumP.h"
#include "employees/cardeditor/TFViewHist.h"
#include "employees/cardeditor/cardhist.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace cardopstest;

namespace
{
// A key pressed in the history grid as the operator presses it: the window
// shown and active, the focus in the grid.
void pressInGrid(TFViewHist& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The window is brought up for the first key only; later calls find it active. A failed
    // QVERIFY here returns from this helper, not from the test that called it.
    if (!w.isActiveWindow()) {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    // Set for every key, because clicks and edits in between may have moved the focus elsewhere.
    w.GridHist->setFocus();
    QTest::keyClick(w.GridHist, key, modifiers);
}
} // namespace

// One database serves all tests. initTestCase creates it once with its test trigger, init empties
// and refills it before each test and each data row, and cleanup checks the card data afterwards.
// The windows under test work on the same connection, m_other, that the checks read from. The
// tests open the viewer either through showCardHistory, which hands the window to a callback, or
// directly, setting UID before openLists.
class TstCardHist : public QObject
{
    Q_OBJECT

private slots:
    // QtTest knows cleanup, initTestCase and init by their names and calls them itself; they are
    // not tests, and renaming one would turn it into a test.
    void cleanup();
    void initTestCase();
    void init();

    void listsShowThePerson();
    void administratorEditsAddsAndDeletes();
    void refusedEditLeavesTheRowAsStored();
    void editsKeepWhatIsStored_data();
    void editsKeepWhatIsStored();
    void typedTextsUnderTheTextRule_data();
    void typedTextsUnderTheTextRule();
    void onlyTheSuperadminAddsAndDeletes();
    void otherOperatorsOnlyRead();
    void gridKeysRunTheirCommandsOnlyWhileOn_data();
    void gridKeysRunTheirCommandsOnlyWhileOn();
    void noPersonNoWindow();

    void numberDialog_data();
    void numberDialog();
    void newNumberFromTheEditor();

private:
    // Declared before the connection, so that it is destroyed after it: members go in reverse
    // order.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_other;
};

void TstCardHist::initTestCase()
{
    m_t = coretest::schemaDb();
    m_other = m_t->connect();
    prepareSchema(*m_other);
    // Gives the tests an edit that the server is sure to refuse: any update that sets REASON to
    // '3'. Inserts are not affected. The exception it raises must already exist when the trigger
    // is created.
    exec(*m_other, QStringLiteral("create trigger T_HIST_PCARD_REFUSE for HIST_PCARD active before update as "
                                  "begin if (new.REASON = '3') then exception E_TEST_REFUSED; end"));
}

void TstCardHist::init()
{
    clearData(*m_other);
    addCard(*m_other, 10);
    // These two calls leave person 1 holding card 10 under the number AB0012, with an open history
    // period that has neither an end nor a reason. In the grid it is row 1.
    addPerson(*m_other, 1, 10, csIssued, 5, {}, StaffType, QStringLiteral("AB0012"));
    // A closed period of card 99, which has no CLITAB row. It starts earlier than the open one, so
    // it is row 0 in the grid.
    exec(*m_other,
         QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, "
                        "CARD_STS, REASON, FIO_OPER, FIO_OPER_END) values (gen_id(GEN_HIST_PCARD, 1), 1, "
                        "99, '01.06.2023 08:05', '01.01.2024', 2, '1', 'Сидоров С.С.', 'Петров П.П.')"));
    // Two log entries: the first with an operator and a card code, the second with neither, so the
    // empty cells are covered too.
    exec(*m_other,
         QStringLiteral(
             "insert into HIST_USER (CODE, DT, COD_EVENT, USER_ID, EVENT_, FIO_OPER, "
             "NUM_KD) values (gen_id(GEN_HIST_User, 1), '02.01.2024 09:30', 9, 1, 'выдача', 'Петров П.П.', "
             "'0000000A')"));
    exec(*m_other,
         QStringLiteral(
             "insert into HIST_USER (CODE, DT, COD_EVENT, USER_ID, EVENT_) values (gen_id(GEN_HIST_User, 1), "
             "'03.01.2024 10:00', 5, 1, 'новый уровень доступа - 5')"));
}

namespace
{

// A cell without an item reads as empty text, so the comparisons do not tell a missing item from
// an empty one.
QStringList rowTexts(QTableWidget* grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

// The defaults give operator 1 with the superadmin flag, who may do everything here. The nickname
// and the full name differ on purpose: the tests can see which of the two is written into the
// history.
TOperatorSession adminSession(bool superAdmin = true, int operId = 1)
{
    TOperatorSession s;
    s.OperId = operId;
    s.IsSuperAdmin = superAdmin;
    s.OperNick = QStringLiteral("admin");
    s.OperFio = QStringLiteral("Админов А.А.");
    return s;
}

} // namespace

void TstCardHist::listsShowThePerson()
{
    const TOperatorSession s = adminSession();
    ScriptedMessages messages;
    // The checks sit in a callback. If it were never called they would all be skipped and the test
    // would pass, so the calls are counted.
    int runs = 0;
    showCardHistory(nullptr, *m_other, s, messages, 1, [&](TFViewHist& w) {
        ++runs;
        QCOMPARE(w.windowTitle(), QStringLiteral("История карт сотрудника"));
        QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("История карт сотрудника"));
        QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("Протокол изменений"));
        QCOMPARE(w.GridHist->horizontalHeaderItem(0)->text(), QStringLiteral("ID карты"));
        QCOMPARE(w.GridHist->horizontalHeaderItem(7)->text(), QStringLiteral("Причина замены"));
        QCOMPARE(w.GridHist->rowCount(), 2);
        // Ordered by start; a card row that no longer exists shows no code.
        QCOMPARE(rowTexts(w.GridHist, 0),
                 (QStringList{"99", "", "", "", "заблокирован", "01.06.2023 08:05", "01.01.2024 00:00",
                              "утеря", "Сидоров С.С.", "Петров П.П."}));
        // Card 10 still exists, so its code and hex code are filled in. The empty end marks the
        // period as open.
        QCOMPARE(rowTexts(w.GridHist, 1), (QStringList{"10", "10", "0000000A", "AB0012", "выдан",
                                                       "01.01.2024 00:00", "", "", "Старый О.О.", ""}));
        // The viewer opens on the last row, the latest period.
        QCOMPARE(w.GridHist->currentRow(), 1);
        QCOMPARE(w.GridWork->rowCount(), 2);
        QCOMPARE(rowTexts(w.GridWork, 0), (QStringList{"02.01.2024 09:30", "выдача карты", "выдача",
                                                       "Петров П.П.", "0000000A", "", "", ""}));
        // The event name comes from COD_EVENT: 9 reads as the issue of a card in row 0, and 5 as
        // the change of access level here.
        QCOMPARE(w.GridWork->item(1, 1)->text(), QStringLiteral("изменение уровня доступа"));
        QCOMPARE(w.GridWork->currentRow(), 1);
        // The log of changes is read-only even for the operator who may edit the periods.
        QCOMPARE(w.GridWork->editTriggers(), QAbstractItemView::NoEditTriggers);
        w.NavFirst->click();
        QCOMPARE(w.GridHist->currentRow(), 0);
        w.NavNext->click();
        QCOMPARE(w.GridHist->currentRow(), 1);
    });
    QCOMPARE(runs, 1);
}

void TstCardHist::administratorEditsAddsAndDeletes()
{
    const TOperatorSession s = adminSession();
    ScriptedMessages messages;
    TFViewHist w(*m_other, s, messages);
    w.UID = 1;
    // Reads the lists for the person in UID, so UID is set first.
    w.openLists();
    QVERIFY(w.GridHist->editTriggers() != QAbstractItemView::NoEditTriggers);
    QVERIFY(!(w.GridHist->item(1, 3)->flags() & Qt::ItemIsEditable)); // the pass number

    // Closing the open period: the closing operator is the viewer's nickname.
    w.GridHist->setCurrentCell(1, 6);
    // Changing the item stands for typing into the cell; nothing reaches the database until
    // NavPost is clicked.
    w.GridHist->item(1, 6)->setText(QStringLiteral("05.02.2024 12:30"));
    w.GridHist->item(1, 7)->setText(QStringLiteral("неисправность"));
    w.NavPost->click();
    // The reason is shown as text but stored as a code: "неисправность" becomes '0'. The closing
    // operator was not typed; posting filled it in.
    QCOMPARE(rows(*m_other,
                  QStringLiteral("select DATE_END, REASON, FIO_OPER_END from HIST_PCARD where CLI_N=10")),
             (QList<QVariantList>{{QDateTime(QDate(2024, 2, 5), QTime(12, 30)), QStringLiteral("0"),
                                   QStringLiteral("admin")}}));

    // A new row: the person and the opening operator's nickname preset.
    pressInGrid(w, Qt::Key_Insert);
    QCOMPARE(w.GridHist->rowCount(), 3);
    QCOMPARE(w.GridHist->currentRow(), 2);
    // Only the nickname is preset in the grid; the person is checked in the stored row further
    // down.
    QCOMPARE(w.GridHist->item(2, 8)->text(), QStringLiteral("admin"));
    // Card, status and start are filled in and the end is left empty, so the new period is open.
    // The earlier period of card 10 was closed just before, so the card again has a single open
    // one.
    w.GridHist->item(2, 0)->setText(QStringLiteral("10"));
    w.GridHist->item(2, 4)->setText(QStringLiteral("выдан"));
    w.GridHist->item(2, 5)->setText(QStringLiteral("06.02.2024 08:00"));
    w.NavPost->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(rows(*m_other, QStringLiteral("select USER_ID, CLI_N, CARD_STS, FIO_OPER from HIST_PCARD where "
                                           "DATE_START='06.02.2024 08:00'")),
             (QList<QVariantList>{{1, 10, 1, QStringLiteral("admin")}}));
    // The id is not entered anywhere, so a value above 2 means that posting gave the row one of
    // its own.
    QVERIFY(count(*m_other,
                  QStringLiteral("select HIST_ID from HIST_PCARD where DATE_START='06.02.2024 08:00'")) > 2);

    // Deleting asks first.
    messages.answers = {IMessages::Answer::No, IMessages::Answer::Yes};
    // Row 0 is the old period of card 99, so the periods of the card still held stay in place.
    w.GridHist->setCurrentCell(0, 0);
    pressInGrid(w, Qt::Key_Delete, Qt::ControlModifier);
    // The first scripted answer is No and all three rows remain; the second is Yes and two are
    // left.
    QCOMPARE(count(*m_other, QStringLiteral("select count(*) from HIST_PCARD")), 3);
    pressInGrid(w, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(count(*m_other, QStringLiteral("select count(*) from HIST_PCARD")), 2);
    QCOMPARE(messages.texts(), (QStringList{"Удалить запись", "Удалить запись"}));
    QCOMPARE(w.GridHist->rowCount(), 2);
}

void TstCardHist::refusedEditLeavesTheRowAsStored()
{
    const TOperatorSession s = adminSession();
    ScriptedMessages messages;
    TFViewHist w(*m_other, s, messages);
    w.UID = 1;
    w.openLists();
    // Row 1 as it stands before the edit, to be compared after the refusal and again after Cancel.
    const QStringList before = rowTexts(w.GridHist, 1);
    w.GridHist->setCurrentCell(1, 7);
    // This text stands for reason code '3', the one the trigger refuses.
    w.GridHist->item(1, 7)->setText(QStringLiteral("изменение параметров доступа"));
    w.NavPost->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, IMessages::Kind::Error);
    // Only the text of the test's own exception is looked for, as the server's message may hold
    // more than that.
    QVERIFY(messages.last().contains(QStringLiteral("refused by the test")));
    QCOMPARE(rowTexts(w.GridHist, 1), before);
    // The open period never had a reason, so null shows that nothing of the refused update stayed
    // behind.
    QVERIFY(value(*m_other, QStringLiteral("select REASON from HIST_PCARD where CLI_N=10")).isNull());
    // Cancel also puts back what was typed.
    w.GridHist->item(1, 9)->setText(QStringLiteral("кто-то"));
    // Here nothing has been posted; Cancel alone must restore the cell.
    w.NavCancel->click();
    QCOMPARE(rowTexts(w.GridHist, 1), before);
}

void TstCardHist::editsKeepWhatIsStored_data()
{
    QTest::addColumn<QString>("how");
    // "-" stands for null, so that a missing reason can be told from the stored code '0'.
    QTest::addColumn<QString>("reason"); // REASON of the open period after; "-" null
    QTest::addColumn<bool>("open");      // the period is still open
    QTest::addColumn<QStringList>("told");
    const QString ask = QStringLiteral("Сохранить изменения?");
    QTest::newRow("a date that does not read")
        << "bad date"
        << "-" << true
        << QStringList{QStringLiteral("Неверная дата \"31.02.2024\"! Укажите дату в виде ДД.ММ.ГГГГ чч:мм.")};
    QTest::newRow("closed elsewhere since") << "closed elsewhere"
                                            << "-" << false << QStringList{cardhist::changedElsewhereText()};
    // Moving to another row posts the edit without asking, whereas closing the window asks first,
    // as the next two rows show.
    QTest::newRow("left for another row") << "leave"
                                          << "0" << true << QStringList();
    QTest::newRow("closed, answered yes") << "close yes"
                                          << "0" << true << QStringList{ask};
    QTest::newRow("closed, answered no") << "close no"
                                         << "-" << true << QStringList{ask};
}

void TstCardHist::editsKeepWhatIsStored()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    QFETCH(bool, open);
    QFETCH(QStringList, told);
    const TOperatorSession s = adminSession();
    ScriptedMessages messages;
    TFViewHist w(*m_other, s, messages);
    w.UID = 1;
    w.openLists();
    // The window has to be really visible, or the later check that closing hides it would hold
    // without proving anything.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.GridHist->setCurrentCell(1, 7);
    if (how == QLatin1String("bad date")) {
        // 31 February does not exist, so the date is refused and nothing of the row is written.
        w.GridHist->item(1, 6)->setText(QStringLiteral("31.02.2024"));
        w.NavPost->click();
    } else {
        w.GridHist->item(1, 7)->setText(QStringLiteral("неисправность"));
        if (how == QLatin1String("closed elsewhere")) {
            // The stored row changes after the grid has read it, so the post meets a row that is
            // no longer the one shown and must refuse to overwrite it.
            exec(*m_other, QStringLiteral("update HIST_PCARD set DATE_END='02.02.2024' where CLI_N=10"));
            // The person gives up the card together with the period; a card still held with its
            // period closed would contradict the history, which cleanup checks after the test.
            exec(*m_other, QStringLiteral("update PERSONNEL set CLI_N=null, CARD_STS=0 where USER_ID=1"));
            w.NavPost->click();
        } else if (how == QLatin1String("leave")) {
            // No button is clicked: changing the current row is what posts the edit.
            w.GridHist->setCurrentCell(0, 0);
        } else {
            // The question comes up during the click, so its answer has to be scripted beforehand.
            messages.answers = {how == QLatin1String("close yes") ? IMessages::Answer::Yes
                                                                  : IMessages::Answer::No};
            w.SBExit->click();
            QVERIFY(!w.isVisible());
        }
    }
    QCOMPARE(messages.texts(), told);
    const QVariant stored = value(*m_other, QStringLiteral("select REASON from HIST_PCARD where CLI_N=10"));
    QCOMPARE(stored.isNull() ? QStringLiteral("-") : stored.toString(), reason);
    // There is one open period at the start, so the count is 1 while it is still open and 0 once
    // it has been closed.
    QCOMPARE(count(*m_other, QStringLiteral("select count(*) from HIST_PCARD where DATE_END is null")),
             open ? 1 : 0);
    // After the refusal the grid shows the end date that was stored meanwhile, not the row as it
    // was first read.
    if (how == QLatin1String("closed elsewhere"))
        QCOMPARE(w.GridHist->item(1, 6)->text(), QStringLiteral("02.02.2024 00:00"));
}

void TstCardHist::typedTextsUnderTheTextRule_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("added");
    // Adds the columns that the test fetches as typed and refused. The two declared above are
    // filled from the last two arguments of addHostileRows.
    testsupport::addHostileColumns();
    // Every text is tried on an existing row and on a new one, since the two are posted by an
    // update and by an insert.
    for (const bool added : {false, true}) {
        const QString how = added ? QStringLiteral("added, ") : QStringLiteral("edited, ");
        testsupport::addHostileRows(how + QStringLiteral("opened by: "), QStringLiteral("Выполнил оператор"),
                                    70, false, 8, added);
        testsupport::addHostileRows(how + QStringLiteral("closed by: "), QStringLiteral("Завершил оператор"),
                                    70, false, 9, added);
    }
}

// The operators' names typed into the grid are refused naming their column,
// nothing written, or stored exactly; never cut.
void TstCardHist::typedTextsUnderTheTextRule()
{
    QFETCH(int, column);
    QFETCH(bool, added);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    const TOperatorSession s = adminSession();
    ScriptedMessages messages;
    TFViewHist w(*m_other, s, messages);
    w.UID = 1;
    w.openLists();
    // Takes the whole table in a fixed order, so that a refusal can be shown to have changed no
    // column and added no row.
    const QString all = QStringLiteral("select HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, CARD_STS, "
                                       "REASON, CELLPOSITION, FIO_OPER, FIO_OPER_END from HIST_PCARD "
                                       "order by HIST_ID");
    const QList<QVariantList> before = rows(*m_other, all);
    // Row 1 is the open period of card 10; an added row takes its place below.
    int row = 1;
    if (added) {
        pressInGrid(w, Qt::Key_Insert);
        row = w.GridHist->currentRow();
        w.GridHist->item(row, 0)->setText(QStringLiteral("10"));
        w.GridHist->item(row, 4)->setText(QStringLiteral("выдан"));
        w.GridHist->item(row, 5)->setText(QStringLiteral("06.02.2024 08:00"));
        // The end keeps the added period closed, so card 10 still has only its one open period. It
        // also lets the query at the end find the row.
        w.GridHist->item(row, 6)->setText(QStringLiteral("07.02.2024 08:00"));
    }
    w.GridHist->setCurrentCell(row, column);
    w.GridHist->item(row, column)->setText(typed);
    w.NavPost->click();
    if (!refused.isEmpty()) {
        QCOMPARE(messages.shown.size(), 1);
        // refused holds the beginning of the expected message; an empty one means that the text
        // must be accepted.
        QVERIFY2(messages.last().startsWith(refused), qPrintable(messages.last()));
        QCOMPARE(rows(*m_other, all), before);
        return;
    }
    QCOMPARE(messages.texts(), QStringList());
    const char* field = column == 8 ? "FIO_OPER" : "FIO_OPER_END";
    const QString where =
        added ? QStringLiteral("DATE_START='06.02.2024 08:00'") : QStringLiteral("CLI_N=10");
    // Edited rows are looked up with an empty end and added ones with a filled end, so exactly one
    // row matches. Comparing it with the typed text shows that nothing was cut or changed on the
    // way.
    QCOMPARE(
        rows(*m_other, QStringLiteral("select %1 from HIST_PCARD where %2 and DATE_END is %3null")
                           .arg(QLatin1String(field), where, added ? QStringLiteral("not ") : QString())),
        (QList<QVariantList>{{typed}}));
}

void TstCardHist::onlyTheSuperadminAddsAndDeletes()
{
    // Still operator 1, so editing is allowed, but without the superadmin flag that adding and
    // deleting need.
    const TOperatorSession s = adminSession(false);
    ScriptedMessages messages;
    TFViewHist w(*m_other, s, messages);
    w.UID = 1;
    w.openLists();
    pressInGrid(w, Qt::Key_Insert);
    // The refusal comes at the key press, before a row appears in the grid.
    QCOMPARE(w.GridHist->rowCount(), 2);
    pressInGrid(w, Qt::Key_Delete, Qt::ControlModifier);
    // Insert is refused at once, while Delete asks its question first and is refused only after
    // it; the list fixes this order.
    QCOMPARE(messages.texts(),
             (QStringList{"Добавлять записи в историю выдачи карт может только Администратор программы!",
                          "Удалить запись",
                          "Удалять записи из истории выдачи карт может только Администратор программы!"}));
    QCOMPARE(count(*m_other, QStringLiteral("select count(*) from HIST_PCARD")), 2);
    // The operation itself refuses a new row too.
    messages.clear();
    // Calls the operation without the window, so the right must be checked in post() as well and
    // not only behind the key.
    cardhist::Period p = cardhist::newPeriod(s, 1);
    QVERIFY(!cardhist::post(*m_other, s, messages, p, p));
    QCOMPARE(messages.texts(), QStringList{cardhist::insertRefusal()});
    QCOMPARE(count(*m_other, QStringLiteral("select count(*) from HIST_PCARD")), 2);
}

void TstCardHist::otherOperatorsOnlyRead()
{
    // Operator 2 with the superadmin flag set: the flag alone does not give the right to edit.
    const TOperatorSession s = adminSession(true, 2);
    ScriptedMessages messages;
    TFViewHist w(*m_other, s, messages);
    w.UID = 1;
    w.openLists();
    QCOMPARE(w.GridHist->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!w.NavPost->isEnabled());
    pressInGrid(w, Qt::Key_Insert);
    // The key does nothing here, and silently: the messages compared below come from the two
    // direct calls alone.
    QCOMPARE(w.GridHist->rowCount(), 2);
    // The operations refuse as well.
    cardhist::Period p = w.periods().at(1);
    // Changes a copy of the open period, so there would be something to write if post() let it
    // through.
    p.reason = QStringLiteral("1");
    QVERIFY(!cardhist::post(*m_other, s, messages, p, p));
    QVERIFY(!cardhist::remove(*m_other, s, messages, p.histId));
    QCOMPARE(messages.texts(), (QStringList{cardhist::editRefusal(), cardhist::editRefusal()}));
    // The one row with a reason is the closed period from init; the open one must still have none.
    QCOMPARE(count(*m_other, QStringLiteral("select count(*) from HIST_PCARD where REASON is not null")), 1);
}

void TstCardHist::gridKeysRunTheirCommandsOnlyWhileOn_data()
{
    testsupport::addOffRows();
}

void TstCardHist::gridKeysRunTheirCommandsOnlyWhileOn()
{
    QFETCH(QString, off);
    const TOperatorSession s = adminSession();
    ScriptedMessages messages;
    // The answer No lets the question show that the command ran while no row is deleted, so the
    // count at the end is 2 in every case.
    messages.answers = {IMessages::Answer::No};
    TFViewHist w(*m_other, s, messages);
    w.UID = 1;
    w.openLists();
    auto* insert = w.findChild<QAction*>(QStringLiteral("actInsert"));
    auto* remove = w.findChild<QAction*>(QStringLiteral("actDelete"));
    QVERIFY(insert && remove);
    testsupport::switchOff(insert, off);
    testsupport::switchOff(remove, off);
    // An empty value of off is the row in which the actions stay on: each key then runs its
    // command once, and otherwise not at all.
    const int runs = off.isEmpty() ? 1 : 0;
    w.GridHist->setCurrentCell(0, 0);
    // Ctrl+Del asks before it deletes; Insert adds an unposted row.
    pressInGrid(w, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(messages.texts().size(), runs);
    pressInGrid(w, Qt::Key_Insert);
    QCOMPARE(w.GridHist->rowCount(), 2 + runs);
    // The inserted row exists only in the grid, since it was never posted.
    QCOMPARE(count(*m_other, QStringLiteral("select count(*) from HIST_PCARD")), 2);
}

void TstCardHist::noPersonNoWindow()
{
    const TOperatorSession s = adminSession();
    ScriptedMessages messages;
    bool shown = false;
    // Person 0 stands for nobody; the callback must not run, so no window is opened.
    showCardHistory(nullptr, *m_other, s, messages, 0, [&](TFViewHist&) { shown = true; });
    QVERIFY(!shown);
}

void TstCardHist::numberDialog_data()
{
    QTest::addColumn<int>("uid");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << 1 << "AB0020" << true << "";
    QTest::newRow("empty") << 1 << "" << false << "Вы не указали номер пропуска!";
    QTest::newRow("wrong prefix")
        << 1 << "XX0020" << false
        << "Для данного типа пользователей в номере пропуска нужно использовать префикс "
           "\"AB\" !";
    // Person 2 asks for the number that init gave to person 1, and the message names the holder.
    QTest::newRow("held by another")
        << 2 << "AB0012" << false
        << "Пропуск с таким номером уже выдан пользователю Иванов1 Иван Иванович (таб.№ "
           "T1) !";
    // The same number is accepted for uid 0, so the check against other holders does not apply
    // there.
    QTest::newRow("guest card editor") << 0 << "AB0012" << true << "";
}

void TstCardHist::numberDialog()
{
    QFETCH(int, uid);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    ScriptedMessages messages;
    // The callback takes the place of the operator: it works the open dialog and returns its
    // result. An accepted dialog gives the typed number, a cancelled one gives no value.
    const std::optional<QString> got = askPassNumber(
        nullptr, *m_other, messages, uid, StaffType, QStringLiteral("AB0001"), [&](TFNewNumP& d) {
            // QCOMPARE leaves with a bare return, which does not compile in a lambda that returns
            // a value; the checks therefore sit in an inner lambda that returns nothing.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Изменение номера прпуска"));
                QCOMPARE(d.ENumProp->text(), QStringLiteral("AB0001"));
                QCOMPARE(d.ENumProp->maxLength(), 15);
                QCOMPARE(d.UID, uid);
            }();
            d.ENumProp->setText(typed);
            d.BBSave->click();
            // A refusal keeps the dialog open with the text.
            if (d.result() != QDialog::Accepted) {
                [&] { QCOMPARE(d.ENumProp->text(), typed); }();
                // After a refusal the dialog is left through Cancel, so askPassNumber returns
                // without a number.
                d.BBCancel->click();
            }
            return d.result();
        });
    QCOMPARE(got.has_value(), accepted);
    if (accepted)
        QCOMPARE(*got, typed);
    // An accepted number must bring up no message, and a refused one exactly the one given in the
    // row.
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TstCardHist::newNumberFromTheEditor()
{
    Workstation w(*m_t, 2, QStringLiteral("З"));
    CardDesk env = w.env({});
    // The person's card as the editor shows it, read before any change; both calls below start
    // from this state.
    const cardops::ShownCard shown = shownOf(*m_other, 1);
    // A question that gives no number ends as Cancelled, not as an error.
    QCOMPARE(cardops::BNewNumClick(env, shown, [](int, int, const QString&) { return std::nullopt; }).outcome,
             cardops::Outcome::Cancelled);
    QStringList asked;
    // The callback notes what it was asked with: person 1, type 5 and the current number AB0012.
    // Comparing the list also shows that it was called only once.
    const cardops::Result r = cardops::BNewNumClick(env, shown, [&](int uid, int tp, const QString& current) {
        asked << QStringLiteral("%1 %2 %3").arg(uid).arg(tp).arg(current);
        return std::optional<QString>(QStringLiteral("AB0030"));
    });
    QVERIFY2(r.done(), qPrintable(w.messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(asked, QStringList{QStringLiteral("1 5 AB0012")});
    // Read over the other connection, so the new number has been committed and not merely set in
    // the editor.
    QCOMPARE(value(*m_other, QStringLiteral("select CELLPOSITION from PERSONNEL where USER_ID=1")).toString(),
             QStringLiteral("AB0030"));
}

// Runs after each test and each data row, also after a failed one. A test that changes cards or
// periods therefore has to leave the person and the history in agreement.
void TstCardHist::cleanup()
{
    testsupport::verifyCardInvariants(*m_other);
}

QTEST_MAIN(TstCardHist)
#include "tst_cardhist.moc"
