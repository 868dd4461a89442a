// The department defaults and staffing positions windows offscreen on a real
// database, with a recording notice sender; their openers and rights.

#include "core/coresupport.h"
#include "support/commandtable.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/operators/menuright.h"
#include "core/org/TFOrgBook.h"
#include "core/org/TFSprPlant.h"
#include "core/org/choicedelegate.h"
#include "core/windowcommands.h"
#include "employees/defaults/TFDefDoor.h"
#include "employees/defaults/TFDefState.h"
#include "employees/defaults/TFFindD.h"
#include "employees/defaults/TFProfMask.h"
#include "employees/defaults/deptdefaults.h"
#include "employees/defaults/staffing.h"
#include "employees/wiring.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

// Builds the 64-byte door mask the tests compare with. Doors are numbered from 1 and bits from 0,
// so maskOf({1, 3}) sets bits 0 and 2. 64 bytes give 512 bits, so a door number must lie between 1
// and 512.
QByteArray maskOf(std::initializer_list<int> doors)
{
    QByteArray m(64, '\0');
    for (int d : doors)
        doormask::setBit(m, d - 1);
    return m;
}

using Answer = IMessages::Answer;

// The office is not started by these tests.
class NoOffice : public printing::SpreadsheetStarter
{
public:
    // Needed only because wireEmployees takes a starter; the null result means a test must not go
    // on to use a spreadsheet.
    std::unique_ptr<printing::Spreadsheet> start() override { return nullptr; }
};

// One private world per test: a fresh schema database, a scripted operator and the department tree
// the windows are given. The order of the members matters. dm is built from session, messages,
// launcher and clock, so they stand before it, and t stands first so that the database outlives
// everything that uses it.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0))};
    TMainDM dm{session, messages, launcher, clock};
    QTreeWidget mainTree;
    QList<int> sent;
    // Records each card number instead of notifying anyone, and returns 1 to the caller. The
    // lambda holds this, so a Fixture must stay where it was built.
    NoticeSender send = [this](int n) {
        sent << n;
        return 1;
    };

    Fixture()
    {
        // The connection comes first, because exec and dep below write through dm.database().
        dm.connect(t->params());
        // Full rights are the default here. Tests about restricted operators switch this off
        // before they build their window.
        session.IsSuperAdmin = true;
        session.OperFio = QStringLiteral("Петров П.П.");
        // Doors 1 to 3 belong to firm 2 and door 4 to firm 3, which lets a test show an operator
        // of firm 2 a door that is not his.
        for (int n = 1; n <= 4; ++n)
            exec(QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (?, ?, ?)"),
                 {n, QStringLiteral("Дверь %1").arg(n), n == 4 ? 3 : 2});
        // Дирекция > Цех 1 > Участок; Склад; Цех 2.
        dep(1, QStringLiteral("Дирекция"), 3, maskOf({1}));
        // Only department 1 has defaults of its own; the other four keep null in LEVEL_KD and
        // DOORS, which the tests of missing values and of copying rely on.
        dep(2, QStringLiteral("Цех 1"));
        dep(3, QStringLiteral("Участок"));
        dep(4, QStringLiteral("Склад"));
        dep(5, QStringLiteral("Цех 2"));
        // The tree is put together by hand, not read from DEPARTMENT, so codes and names must
        // match the rows above. push_back copies the node, so the build goes from the leaf up: n3
        // must be inside n2 before n2 goes into n1.
        orgtree::Node n3{3, QStringLiteral("Участок")};
        orgtree::Node n2{2, QStringLiteral("Цех 1")};
        n2.children.push_back(n3);
        orgtree::Node n1{1, QStringLiteral("Дирекция")};
        n1.children.push_back(n2);
        orgtree::Forest forest{n1, orgtree::Node{4, QStringLiteral("Склад")},
                               orgtree::Node{5, QStringLiteral("Цех 2")}};
        orgtree::fill(&mainTree, forest);
    }
    void exec(const QString& sql, const QVariantList& p = {}) { dm.database().execute(sql, p); }
    QVariant value(const QString& sql, const QVariantList& p = {})
    {
        return db::scalar(dm.database(), sql, p);
    }
    // Leaving out level or doors stores SQL null, not a zero. A default-constructed QByteArray is
    // null, while maskOf({}) is not: it would store 64 zero bytes, an explicit empty mask.
    void dep(int code, const QString& name, std::optional<int> level = std::nullopt,
             const QByteArray& doors = {})
    {
        exec(QStringLiteral(
                 "insert into DEPARTMENT (CODE, NAME, PLANT_ID, LEVEL_KD, DOORS) values (?, ?, 1, ?, ?)"),
             {code, name, level ? QVariant(*level) : QVariant(),
              doors.isNull() ? QVariant() : QVariant(doors)});
    }
    // Adds a person together with the card he holds. The card number n serves as N and CODE in
    // CLITAB, as hex in NUM_KD, and as CLI_N in PERSONNEL, which ties the two rows together. It is
    // also the number the tests expect in sent.
    void holder(int uid, int dep, int job, int n, int level = 5)
    {
        exec(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'Х', ?)"),
            {n, n, cardcode::toHex(n), level});
        exec(QStringLiteral(
                 "insert into PERSONNEL (USER_ID, F_NAME, DEPARTMENT_ID, PROFESSION_ID, CLI_N, CARD_STS) "
                 "values (?, 'Х', ?, ?, ?, 1)"),
             {uid, dep, job, n});
    }
    // Finds a node at any depth by its exact text. The first match is enough, because the
    // department names in the fixture differ; an unknown name gives nullptr.
    QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
    {
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name. The tests share no members, so each can run alone and in any
// order.
class TstDefaultsWindows : public QObject
{
    Q_OBJECT

private slots:
    void defDoorShowsDefaults();
    void defDoorLevelOnlySave();
    void defDoorLeavingAsks();
    void defDoorCopyToDescendants();
    void defDoorOtherFirmDoorsPushedAsShown();
    void defDoorKeepsTreeWidth();
    void defDoorSearch_data();
    void defDoorSearch();
    void findDialogNextKey();
    void defStatePositions();
    void defStateListsEveryProfessionWithItsEnterprise();
    void defStateCheckAllWithoutPositionOnlyWarns();
    void defaultMasksListDoorsAsBlobs_data();
    void defaultMasksListDoorsAsBlobs();
    void defStateAsksBeforeDroppingAnEdit();
    void defStatePushWarns();
    void defStateOpenLevelStoredOnLeaving_data();
    void defStateOpenLevelStoredOnLeaving();
    void profMask();
    void openersFollowRights_data();
    void openersFollowRights();
    void buttonsTakeTheirMenuItems();
};

void TstDefaultsWindows::defDoorShowsDefaults()
{
    Fixture f;
    TFDefDoor w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    // The window opens with the first department already selected, so its level 3 and mask {1} are
    // on show without a click.
    QCOMPARE(w.selectedCode(), 1);
    QCOMPARE(w.CELevel->value(), 3);
    QCOMPARE(w.Doors->ticks(), (QList<bool>{true, false, false, false}));
    // Showing stored values must not count as an edit, otherwise the save button would be enabled
    // at once.
    QVERIFY(!w.SBSave->isEnabled());
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    QCOMPARE(w.CELevel->value(), 1); // null shows 1
    QCOMPARE(w.Doors->ticks(), (QList<bool>{false, false, false, false}));
    // The tree marks the department being shown: state 1 moves to the new node and the one left
    // behind returns to 0.
    QCOMPARE(orgtree::stateOf(f.node(w.TreeDep, QStringLiteral("Склад"))), 1);
    QCOMPARE(orgtree::stateOf(f.node(w.TreeDep, QStringLiteral("Дирекция"))), 0);
}

// Level and doors are tracked as separate edits, by FLvl and FDoor. Changing only the level must
// ask only the level question, leave the stored mask alone and push only the level to the cards of
// the department.
void TstDefaultsWindows::defDoorLevelOnlySave()
{
    Fixture f;
    // Person 1 in department 1 holds card 11 at level 5, so the push has one card to change, from
    // 5 to 7.
    f.holder(1, 1, 0, 11, 5);
    TFDefDoor w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.CELevel->setValue(7);
    QVERIFY(w.FLvl && !w.FDoor && w.SBSave->isEnabled());
    // The scripted answer has to be in place before the click, as the question is asked inside
    // SBSaveClick.
    f.messages.answers = {Answer::Yes};
    w.SBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{deptdefaults::levelQuestion(QStringLiteral("Дирекция"))});
    QCOMPARE(f.value(QStringLiteral("select LEVEL_KD from DEPARTMENT where CODE=1")).toInt(), 7);
    QCOMPARE(f.value(QStringLiteral("select DOORS from DEPARTMENT where CODE=1")).toByteArray(), maskOf({1}));
    QCOMPARE(f.value(QStringLiteral("select LEVEL_KD from CLITAB where N=11")).toInt(), 7);
    QCOMPARE(f.sent, QList<int>{11});
    QVERIFY(!w.SBSave->isEnabled());
    // No to the push: the defaults stay saved and no card changes.
    f.messages.clear();
    // Ticks all four doors. The level was saved above, so this time the mask question is the only
    // one expected.
    w.Doors->BBCheckClick();
    f.messages.answers = {Answer::No};
    w.SBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{deptdefaults::maskQuestion(QStringLiteral("Дирекция"))});
    QCOMPARE(f.value(QStringLiteral("select DOORS from DEPARTMENT where CODE=1")).toByteArray(),
             maskOf({1, 2, 3, 4}));
    // Still the single notice from the first save: a push refused with No sends nothing.
    QCOMPARE(f.sent, QList<int>{11});
}

void TstDefaultsWindows::defDoorLeavingAsks()
{
    Fixture f;
    TFDefDoor w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.Doors->BBCheckClick();
    f.messages.answers = {Answer::No};
    // The answer No refuses to drop the edit, so the selection has to return to the old department
    // both in selectedCode and in the tree's current item; otherwise the tree would point at one
    // department while the panel edits another.
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Отменить изменения?")});
    QCOMPARE(w.selectedCode(), 1);
    QCOMPARE(w.TreeDep->currentItem()->text(0), QStringLiteral("Дирекция"));
    f.messages.answers = {Answer::Yes};
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    QCOMPARE(w.selectedCode(), 4);
    QVERIFY(!w.FDoor);
    // The answer Yes discards the ticks. It does not save them, so department 1 keeps its original
    // mask {1}.
    QCOMPARE(f.value(QStringLiteral("select DOORS from DEPARTMENT where CODE=1")).toByteArray(), maskOf({1}));
}

// The copy reaches the whole branch, not just the direct children: department 2 is a child of 1
// and department 3 is a child of 2, and both get level 3 and mask {1}. Department 4 lies outside
// the branch and keeps its null level.
void TstDefaultsWindows::defDoorCopyToDescendants()
{
    Fixture f;
    TFDefDoor w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.NChildClick();
    for (int code : {2, 3}) {
        QCOMPARE(f.value(QStringLiteral("select DOORS from DEPARTMENT where CODE=?"), {code}).toByteArray(),
                 maskOf({1}));
        QCOMPARE(f.value(QStringLiteral("select LEVEL_KD from DEPARTMENT where CODE=?"), {code}).toInt(), 3);
    }
    QVERIFY(f.value(QStringLiteral("select LEVEL_KD from DEPARTMENT where CODE=4")).isNull());
    // On a leaf nothing is written.
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    // The 9 is an unsaved edit on a department without children. The count of zero below shows
    // that the command neither copies it nor saves it to the department itself.
    w.CELevel->setValue(9);
    w.NChildClick();
    QCOMPARE(f.value(QStringLiteral("select count(*) from DEPARTMENT where LEVEL_KD=9")).toInt(), 0);
    QVERIFY(f.messages.texts().isEmpty());
}

// An operator of firm 2 sees door 4 of firm 3 but cannot change it. A push must still carry that
// door as it is shown; otherwise renewing the cards would take away a right the operator has no
// say over.
void TstDefaultsWindows::defDoorOtherFirmDoorsPushedAsShown()
{
    Fixture f;
    f.session.IsSuperAdmin = false;
    f.session.OperFirmId = 2;
    f.exec(QStringLiteral("update DEPARTMENT set DOORS=? where CODE=1"), {maskOf({1, 4})});
    f.holder(1, 1, 0, 11);
    TFDefDoor w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    // The argument is a position in the list counted from 0, so 3 means door 4.
    QVERIFY(!w.Doors->isEnabledDoor(3));
    QCOMPARE(w.Doors->ticks(), (QList<bool>{true, false, false, true}));
    // Unticking all goes past the locked door: doors 1 to 3 are cleared and door 4 keeps the tick
    // it was loaded with. Ticking all again then gives {1, 2, 3, 4}, the mask expected on card 11.
    w.Doors->BBUnCheckClick();
    QCOMPARE(w.Doors->ticks(), (QList<bool>{false, false, false, true}));
    w.Doors->BBCheckClick();
    f.messages.answers = {Answer::Yes};
    w.NRenewDClick();
    QCOMPARE(f.value(QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=11")).toByteArray(),
             maskOf({1, 2, 3, 4}));
    QCOMPARE(f.sent, QList<int>{11});
}

void TstDefaultsWindows::defDoorKeepsTreeWidth()
{
    Fixture f;
    // Declared after the fixture and before the windows, so the file object outlives both windows
    // that reach it through session.Ini.
    IniFile ini(f.t->folder() + QStringLiteral("/Velcora.INI"));
    f.session.Ini = &ini;
    int kept = 0;
    {
        TFDefDoor w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
        w.show();
        w.Splitter->setSizes({300, 600});
        // QSplitter shares out the space it really has, so the width got may differ from the 300
        // asked for. The test compares with the width read back.
        kept = w.Splitter->sizes().value(0);
        w.SBExit->click();
    }
    // Guards the next check: readInteger falls back to 0, so a kept width of 0 would match even if
    // nothing had been written.
    QVERIFY(kept > 0);
    QCOMPARE(ini.readInteger(QStringLiteral("FDefDoor"), QStringLiteral("TreeWidth"), 0), kept);
    TFDefDoor again(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    again.show();
    QCOMPARE(again.Splitter->sizes().value(0), kept);
}

// Each row gives the code the find dialog ends with, the text typed, the department then selected
// and the message shown. The lower-case "цех" finds "Цех 1", so case does not count. A failed
// first search is silent and leaves the selection alone, while a failed next search reports the
// end. Closing the dialog searches for nothing, even with text typed.
void TstDefaultsWindows::defDoorSearch_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("message");
    QTest::newRow("find") << int(TFFindD::FindFirst) << "цех"
                          << "Цех 1"
                          << "";
    QTest::newRow("find nothing") << int(TFFindD::FindFirst) << "Гараж"
                                  << "Дирекция"
                                  << "";
    QTest::newRow("find next") << int(TFFindD::FindNext) << "цех"
                               << "Цех 1"
                               << "";
    QTest::newRow("find next nothing") << int(TFFindD::FindNext) << "Гараж"
                                       << "Дирекция"
                                       << "Поиск закончен!";
    QTest::newRow("close") << int(QDialog::Rejected) << "цех"
                           << "Дирекция"
                           << "";
}

void TstDefaultsWindows::defDoorSearch()
{
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, message);
    Fixture f;
    TFDefDoor w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    // Stands in for running the dialog modally, which would block the test: it types the text and
    // returns the code of the button that would have been pressed.
    w.execFind = [&](TFFindD& d) {
        d.Edit1->setText(text);
        return result;
    };
    w.SBFindClick();
    QCOMPARE(w.TreeDep->currentItem()->text(0), selected);
    QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // The follow-up runs for the "find" row alone. "find next" also lands on "Цех 1", but with
    // another result code.
    if (result == TFFindD::FindFirst && selected == QLatin1String("Цех 1")) {
        // F3 goes on past the collapsed nodes to the next match, then ends.
        w.NNextClick();
        QCOMPARE(w.TreeDep->currentItem()->text(0), QStringLiteral("Цех 2"));
        w.NNextClick();
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Поиск закончен!")});
        QCOMPARE(w.TreeDep->currentItem()->text(0), QStringLiteral("Цех 2"));
    }
}

// "Найти далее" is one command for F3 and its button: nothing while it is
// disabled or hidden, the next search when it is not.
void TstDefaultsWindows::findDialogNextKey()
{
    TFFindD dialog;
    dialog.show();
    // A key shortcut works only in an active window, so the test waits for activation before it
    // sends keys.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Edit1->setFocus();
    testsupport::checkCommand(&dialog, QStringLiteral("BBNext"), Qt::Key_F3, QStringLiteral("Найти далее"),
                              QStringLiteral("BBNext"));
    QVERIFY(dialog.isVisible());
    // The key goes to the edit field, where the user's focus would be, and must still reach the
    // command: the dialog closes with FindNext as its result.
    QTest::keyClick(dialog.Edit1, Qt::Key_F3);
    QCOMPARE(dialog.result(), int(TFFindD::FindNext));
    QVERIFY(!dialog.isVisible());
}

// Follows one position through its life: insert, refused levels, save, refused duplicate, cancel
// and delete. The calls build on one another, as each uses the row the previous ones left in the
// grid.
void TstDefaultsWindows::defStatePositions()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (7, 'Слесарь', 1)"));
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (8, 'Токарь', 1)"));
    TFDefState w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    // Unlike the defaults window, this one opens with no department selected, so a test has to
    // call select before it works with positions.
    QCOMPARE(w.selectedCode(), 0);
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    QCOMPARE(w.positions().size(), 0);
    w.insertRow();
    QVERIFY(w.InsMod);
    // The ticks set while the new row is open belong to that row and are stored by the same post,
    // as mask {1, 3}.
    w.Doors->setTicks({true, false, true, false});
    // The arguments are row, profession and level. Levels 1 to 32 are accepted, and 33 and 0 try
    // the values just outside. A refused post leaves the row open, so it can be corrected and
    // posted again.
    w.setRow(0, 7, 33);
    QVERIFY(!w.post());
    QCOMPARE(f.messages.last(), QStringLiteral("Уровень доступа не может быть больше 32!"));
    w.setRow(0, 7, 0);
    QVERIFY(!w.post());
    QCOMPARE(f.messages.last(), QStringLiteral("Уровень доступа не может быть меньше 1!"));
    w.setRow(0, 7, 4);
    QVERIFY(w.post());
    // The code of the saved row may arrive only after the event loop has run, so the check
    // retries. value(0) gives a default entry while the list is empty, where indexing would fail.
    QTRY_COMPARE(w.positions().value(0).code > 0, true);
    QCOMPARE(
        f.value(QStringLiteral("select LEVEL_KD from STATE where COD_DEP=4 and PROFESSION_ID=7")).toInt(), 4);
    QCOMPARE(f.value(QStringLiteral("select DOORS from STATE where COD_DEP=4")).toByteArray(),
             maskOf({1, 3}));
    QTRY_COMPARE(w.Panel5->text(), QStringLiteral("   Подразделение: Склад   Должность: Слесарь"));
    // A second Слесарь is refused.
    w.insertRow();
    w.setRow(1, 7, 2);
    QVERIFY(!w.post());
    QCOMPARE(f.messages.shown.last().kind, IMessages::Kind::Warning);
    QCOMPARE(f.messages.last(),
             QStringLiteral("Такая должность уже есть в этом подразделении! Сохранение не возможно."));
    // The refused row is still open in the grid; cancel drops it, leaving the one saved position
    // for the delete checks.
    w.cancel();
    QCOMPARE(w.positions().size(), 1);
    // Delete asks first.
    f.messages.answers = {Answer::No};
    w.deleteRow();
    QCOMPARE(f.messages.last(), QStringLiteral("Удалить должность \"Слесарь\" из подразделения?"));
    QCOMPARE(w.positions().size(), 1);
    f.messages.answers = {Answer::Yes};
    w.deleteRow();
    QCOMPARE(w.positions().size(), 0);
}

// The profession list is not limited to the operator's enterprise. Each entry carries the name of
// its enterprise, so equal names from different enterprises can be told apart.
void TstDefaultsWindows::defStateListsEveryProfessionWithItsEnterprise()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (1, 'Завод')"));
    f.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Фабрика')"));
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (7, 'Слесарь', 1)"));
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (8, 'Токарь', 2)"));
    // No PLANTS row has the id 0, so this profession is listed with "Не определено" in place of an
    // enterprise.
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (9, 'Сторож', 0)"));
    // An operator of enterprise 1 sees the professions of every enterprise.
    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 1;
    TFDefState w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.show();
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    w.insertRow();
    QTableWidgetItem* cell = w.Grid->item(0, TFDefState::ColProf);
    w.Grid->editItem(cell);
    auto* combo = w.Grid->findChild<QComboBox*>();
    QVERIFY(combo);
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    // The order is by name, not by id: the entries are professions 7, 9 and 8.
    QCOMPARE(listed, (QStringList{QStringLiteral("Слесарь (Завод)"), QStringLiteral("Сторож (Не определено)"),
                                  QStringLiteral("Токарь (Фабрика)")}));
    combo->setCurrentIndex(2);
    // Moving to another cell makes the view commit the open editor. The cell then holds the bare
    // name, without the enterprise, and the id 8 under KeyRole.
    w.Grid->setCurrentCell(0, TFDefState::ColLevel);
    QCOMPARE(cell->text(), QStringLiteral("Токарь"));
    QCOMPARE(cell->data(ChoiceDelegate::KeyRole).toInt(), 8);
}

// Without a position there is no row to hold a mask. The button and the menu item must each give
// the warning, leave the doors unticked and start no edit.
void TstDefaultsWindows::defStateCheckAllWithoutPositionOnlyWarns()
{
    Fixture f;
    TFDefState w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    QCOMPARE(w.positions().size(), 0);
    w.Doors->BBCheck->click();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Нет должностей в подразделении!")});
    QCOMPARE(w.Doors->ticks(), (QList<bool>{false, false, false, false}));
    w.Doors->NCheckAll->trigger();
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(w.Doors->ticks(), (QList<bool>{false, false, false, false}));
    QVERIFY(!w.editing());
}

void TstDefaultsWindows::defaultMasksListDoorsAsBlobs_data()
{
    QTest::addColumn<QString>("window");
    for (const char* w : {"TFDefDoor", "TFDefState", "TFProfMask", "TFSprPlant", "TFOrgBook"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

// With the per-door table a card's doors are rows, but a default mask is a
// 64-byte blob: a door past its last bit cannot be ticked.
void TstDefaultsWindows::defaultMasksListDoorsAsBlobs()
{
    QFETCH(QString, window);
    Fixture f;
    // Switches on the per-door table for cards, the setting under which door numbers past the mask
    // could otherwise be offered.
    f.session.HasUsrDoorAccess = true;
    // Number 600 lies past the 512 doors a 64-byte mask can hold. It is still listed, as the fifth
    // door, but must be disabled.
    f.exec(QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (600, 'Дверь 600', 2)"));
    std::unique_ptr<QWidget> w;
    DoorCheckList* doors = nullptr;
    // Generic because the windows are different classes that each have a Doors member. w owns the
    // window, while doors only points into it. As w is declared after the fixture, the window is
    // destroyed before the database and session it uses.
    const auto take = [&](auto* made) {
        doors = made->Doors;
        w.reset(made);
    };
    if (window == QLatin1String("TFDefDoor"))
        take(new TFDefDoor(f.dm, &f.mainTree, f.messages, f.clock, f.send));
    else if (window == QLatin1String("TFDefState"))
        take(new TFDefState(f.dm, &f.mainTree, f.messages, f.clock, f.send));
    else if (window == QLatin1String("TFProfMask"))
        take(new TFProfMask(f.dm, f.messages));
    else if (window == QLatin1String("TFSprPlant"))
        take(new TFSprPlant(f.dm, f.messages));
    else
        take(new TFOrgBook(f.dm, f.messages, f.clock, f.send));
    QCOMPARE(doors->doors().size(), 5);
    QVERIFY(doors->isEnabledDoor(3));
    QVERIFY(!doors->isEnabledDoor(4));
    // Ticking all must pass over door 600, so the mask holds just the four doors that fit.
    doors->BBCheckClick();
    QCOMPARE(doors->mask(), maskOf({1, 2, 3, 4}));
}

void TstDefaultsWindows::defStateAsksBeforeDroppingAnEdit()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (7, 'Слесарь', 1)"));
    TFDefState w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    w.insertRow();
    w.setRow(0, 7, 4);
    f.messages.answers = {Answer::No};
    w.select(f.node(w.TreeDep, QStringLiteral("Цех 2")));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Отменить изменения?")});
    QCOMPARE(w.selectedCode(), 4);
    QVERIFY(w.editing());
    // Refusing to leave must keep the edit whole, not just open: the same row can still be posted,
    // and it is stored under department 4.
    QVERIFY(w.post());
    QCOMPARE(f.value(QStringLiteral("select count(*) from STATE where COD_DEP=4")).toInt(), 1);
}

// The push goes through the people of the department by profession. Person 1 has profession 7,
// which the department lists, so card 11 gets level 6 and a notice. Person 2 has profession 9,
// which it does not list, so he is named in a warning and card 12 is left out.
void TstDefaultsWindows::defStatePushWarns()
{
    Fixture f;
    f.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD, DOORS) values (4, 7, 6, ?)"),
           {maskOf({2})});
    f.holder(1, 4, 7, 11);
    f.holder(2, 4, 9, 12);
    // The warning shows the full name, so the first name and patronymic are added to the surname
    // that holder wrote.
    f.exec(QStringLiteral("update PERSONNEL set S_NAME='Иван', M_NAME='Иванович' where USER_ID=2"));
    TFDefState w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    f.messages.answers = {Answer::Yes};
    w.NRenewClick();
    QCOMPARE(f.messages.texts(),
             (QStringList{staffing::pushQuestion(QStringLiteral("Склад")),
                          staffing::noPositionWarning(QStringLiteral("Х Иван Иванович"))}));
    QCOMPARE(f.sent, QList<int>{11});
    QCOMPARE(f.value(QStringLiteral("select LEVEL_KD from CLITAB where N=11")).toInt(), 6);
    // The fill of the department from its defaults: level null gives 1.
    f.messages.clear();
    f.messages.answers = {Answer::Yes};
    w.SBFillDefClick();
    // The position had level 6, so a 1 here proves that the fill overwrites existing positions and
    // not only empty ones.
    QCOMPARE(f.value(QStringLiteral("select LEVEL_KD from STATE where COD_DEP=4")).toInt(), 1);
}

// One run writes the chosen mask to the positions of a profession in each department that has it.
void TstDefaultsWindows::profMask()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (1, 'Завод')"));
    f.exec(QStringLiteral(
        "insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, PLANT_ID) values (12, 'Слесарь', "
        "'Слесарь-ремонтник', 1)"));
    for (int d : {1, 4})
        f.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (?, 12, 3)"), {d});
    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 1;
    TFProfMask w(f.dm, f.messages);
    // An operator without full rights is held to his own enterprise: the box is preset to 1 and
    // locked.
    QVERIFY(!w.ComboPlant->isEnabled());
    QCOMPARE(w.ComboPlant->currentData().toInt(), 1);
    // Without a profession the run must stop with a message and return false.
    QVERIFY(!w.BBRunClick());
    QCOMPARE(f.messages.last(), QStringLiteral("Выберите профессию!"));
    w.setProfession(12);
    QCOMPARE(w.ComboProf->currentText(), QStringLiteral("Слесарь-ремонтник"));
    w.Doors->setTicks({true, false, true, false});
    QVERIFY(w.BBRunClick());
    QCOMPARE(f.messages.last(), QStringLiteral("Обновление выполнено!"));
    // Both positions, in departments 1 and 4, started without a mask, so a count of 2 shows that
    // neither was missed.
    QCOMPARE(f.value(QStringLiteral("select count(*) from STATE where DOORS=?"), {maskOf({1, 3})}).toInt(),
             2);
}

// The rows cover the ways to the windows: the letter "Д" among the operator's rights, operator 1
// even with no letters at all, and a set of letters without "Д", which is refused.
void TstDefaultsWindows::openersFollowRights_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("operId");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Д") << "NД" << 5 << true;
    QTest::newRow("operator 1") << "" << 1 << true;
    QTest::newRow("no right") << "NKP" << 5 << false;
}

void TstDefaultsWindows::openersFollowRights()
{
    QFETCH(QString, letters);
    QFETCH(int, operId);
    QFETCH(bool, opens);
    Fixture f;
    f.session.IsSuperAdmin = false;
    f.session.OperPriv = letters;
    f.session.OperId = operId;
    QCOMPARE(menuItemAllowed(f.session, QStringLiteral("NTurn")), opens);
    QCOMPARE(menuItemAllowed(f.session, QStringLiteral("NNState")), opens);
    TDMFirm firm(f.dm);
    TDMOper oper(f.dm);
    TFMain window(f.dm, firm, oper, f.session, f.messages, f.launcher, f.clock);
    NoOffice office;
    wireEmployees(window, office);
    for (const QString& item : {QStringLiteral("NTurn"), QStringLiteral("NNState")}) {
        QString shown;
        // Queued before open, because open does not return while its dialog is up. The timer fires
        // inside the dialog's own event loop, notes the window's name and rejects it, which lets
        // open return.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                shown = w->objectName();
                static_cast<QDialog*>(w)->reject();
            }
        });
        // The result is true in the refused row as well, so it does not tell whether a window
        // appeared; the name in shown does.
        QVERIFY(window.openers().open(item, &window));
        // When no dialog opens, the timer is still waiting. It has to fire here, while shown is
        // alive, because the lambda refers to it; finding no modal window, it leaves the name
        // empty.
        QCoreApplication::processEvents();
        QCOMPARE(shown, opens ? (item == QLatin1String("NTurn") ? QStringLiteral("FDefDoor")
                                                                : QStringLiteral("FDefState"))
                              : QString());
    }
}

// Pairs each button with the menu item it should stand for. The helper returns the pairs that
// fail, so an empty list is a pass.
void TstDefaultsWindows::buttonsTakeTheirMenuItems()
{
    Fixture f;
    TFDefDoor door(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    QCOMPARE(coretest::buttonsWithoutTheirItem(door, {{"SBSave", "NSave"},
                                                      {"SBExpand", "NExpand"},
                                                      {"SBCollapse", "NCollapse"},
                                                      {"SBFind", "NFind"},
                                                      {"SBExit", "NExit"}}),
             QStringList());
    TFDefState state(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    QCOMPARE(coretest::buttonsWithoutTheirItem(state, {{"SBState", "NState"},
                                                       {"SBFillDef", "N7"},
                                                       {"SBFind", "NFind"},
                                                       {"SBExit", "NExit"},
                                                       {"NavDelete", "NDel"},
                                                       {"NavPost", "NSave"}}),
             QStringList());
}

// A level typed into its cell and left open there is stored by the post
// button, "Выход" and closing the window.
void TstDefaultsWindows::defStateOpenLevelStoredOnLeaving_data()
{
    QTest::addColumn<QString>("leaving");
    // Each row must store the level, but only "post" leaves the window open.
    for (const char* leaving : {"post", "Выход", "close"})
        QTest::newRow(leaving) << QString::fromUtf8(leaving);
}

void TstDefaultsWindows::defStateOpenLevelStoredOnLeaving()
{
    QFETCH(QString, leaving);
    Fixture f;
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (7, 'Слесарь', 1)"));
    // The stored level starts at 6, so finding 9 at the end can only come from the editor.
    f.exec(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (4, 7, 6)"));
    TFDefState w(f.dm, &f.mainTree, f.messages, f.clock, f.send);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.select(f.node(w.TreeDep, QStringLiteral("Склад")));
    QCOMPARE(w.positions().size(), 1);
    w.Grid->setCurrentCell(0, TFDefState::ColLevel);
    w.Grid->editItem(w.Grid->item(0, TFDefState::ColLevel));
    QWidget* editor = w.Grid->indexWidget(w.Grid->currentIndex());
    QVERIFY(editor);
    // Selects the old text first, so that 9 replaces the 6. Typed beside it, the digit would give
    // 69 or 96, both above the limit of 32.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("9"));
    QVERIFY(w.Grid->indexWidget(w.Grid->currentIndex())); // still open
    if (leaving == QLatin1String("post"))
        w.NavPost->click();
    else if (leaving == QLatin1String("Выход"))
        w.SBExit->click();
    else
        w.close();
    // Leaving with the editor open must save silently, without asking whether to drop the changes.
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(
        f.value(QStringLiteral("select LEVEL_KD from STATE where COD_DEP=4 and PROFESSION_ID=7")).toInt(), 9);
    QCOMPARE(w.isVisible(), leaving == QLatin1String("post"));
}

// Supplies main with the QApplication the widgets need. The moc file is included below because a
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstDefaultsWindows)
#include "tst_defaults_windows.moc"
