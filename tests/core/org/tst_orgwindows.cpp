// The department pickers, the structure editor, its department dialog and
// the books, offscreen on a real database.

#include "coresupport.h"
#include "support/textcases.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/TFFindDJ.h"
#include "core/org/TFFindDep.h"
#include "core/org/TFNewLevel.h"
#include "core/org/TFSprDep.h"
#include "core/org/TFStruct.h"
#include "core/windowcommands.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/lineinput.h"
#include "shared/messages.h"
#include "tests/support/commandtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

// Enterprise 1 has the chain 1 over 2 over 3 and department 4 outside it; enterprise 2 has the
// root 10 and department 11 outside. The departments left out of the structure are what the editor
// tests add.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    // dm keeps to the objects declared above it and firm to dm, so the order of these members is
    // also the order in which they must be built.
    TMainDM dm{session, messages, launcher, clock};
    TDMFirm firm{dm};
    QTreeWidget mainTree;
    std::unique_ptr<IniFile> ini;

    Fixture()
    {
        dm.connect(t->params());
        session.IsSuperAdmin = true;
        // The session gets a plain pointer while the fixture keeps the ownership. The file lies in
        // the test database's folder.
        ini = std::make_unique<IniFile>(t->folder() + QStringLiteral("/Velcora.INI"));
        session.Ini = ini.get();
        exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (1, 'Завод')"));
        exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Фабрика')"));
        dep(1, QStringLiteral("Дирекция"), 1);
        dep(2, QStringLiteral("Цех"), 1);
        dep(3, QStringLiteral("Участок"), 1);
        dep(4, QStringLiteral("Склад"), 1);
        dep(10, QStringLiteral("Правление"), 2);
        dep(11, QStringLiteral("Бухгалтерия"), 2);
        row(1, 0, 0, 1);
        row(2, 1, 1, 1);
        row(3, 2, 2, 1);
        row(10, 0, 3, 2);
        // Keys for new rows begin above 100 and so cannot meet the codes 1 to 11 used here.
        // bookText() also relies on this to find its new row.
        exec(QStringLiteral("set generator GEN_DEPJOB to 100"));
        // Last, because the tree is read from the rows inserted above. A test that changes the
        // operator has to build it again.
        firm.BuildTree(&mainTree, 0);
    }
    void exec(const QString& sql, const QVariantList& params = {}) { dm.database().execute(sql, params); }
    QVariant scalar(const QString& sql) { return db::scalar(dm.database(), sql); }
    void dep(int code, const QString& name, int plant)
    {
        exec(QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, ?, ?, ?)"),
             {code, name, name, plant});
    }
    void row(int child, int parent, int pos, int plant)
    {
        // Parent 0 is turned into NULL, so the roots of this data are stored with no parent at
        // all.
        exec(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (?, ?, ?, ?)"),
             {child, parent ? QVariant(parent) : QVariant(), pos, plant});
    }
    // The whole table as one text to compare, "child:parent:pos" with "-" for no parent, in order
    // of POS. The data above reads "1:-:0 2:1:1 3:2:2 10:-:3".
    QString structure()
    {
        return scalar(QStringLiteral(
                          "select list(CHILD_ID || ':' || coalesce(PARENT_ID, '-') || ':' || POS, ' ') "
                          "from (select * from STRUCTURE order by POS)"))
            .toString();
    }
};

// Searches all levels for the exact text. It gives nullptr when nothing matches, so a test can
// also use it to check that a node is absent.
QTreeWidgetItem* find(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// The dialog's run: chooses department code and confirms.
std::function<int(TFNewLevel&)> choose(int code)
{
    // The result stands in for the dialog's modal run. The code is captured by value, so the
    // function can be stored in execNewLevel and called later.
    return [code](TFNewLevel& d) {
        d.ComboPlant->setEnabled(true);
        // The department list depends on the enterprise chosen, so the enterprises are tried in
        // turn until one lists the code. For code 10 that is the second, Фабрика.
        for (int p = 0; p < d.ComboPlant->count(); ++p) {
            d.ComboPlant->setCurrentIndex(p);
            const int i = d.ComboDep->findData(code);
            if (i >= 0) {
                d.ComboDep->setCurrentIndex(i);
                break;
            }
        }
        d.BBOkClick();
        // Returns what the dialog set on itself: when BBOkClick() refuses the choice the result is
        // not Accepted, and the caller sees a cancelled dialog.
        return d.result();
    };
}

} // namespace

class TstOrgWindows : public QObject
{
    Q_OBJECT

private slots:
    void pickerWithNothingChosen();
    void pickerDoubleClick();
    void pickerOfAllEnterprises();
    void newLevelRefusals();
    void editorClosedWithNo();
    void editorSave();
    void editorFailedSave();
    void editorNoStructSavesFirst();
    void editorEnterpriseOperatorSave();
    void bookInsertEditDelete();
    void bookFind();
    void bookFindByEnterAsksOnce();
    void bookExitPostsTheTypedRow_data();
    void bookExitPostsTheTypedRow();
    void bookMoveMessageOnlyAfterTheUpdate();
    void bookLostConnectionEndsTheProgram();
    void jobChooser();
    void bookText_data();
    void bookText();
    void bookHostileText_data();
    void bookHostileText();
    void bookUnchangedTextsKept_data();
    void bookUnchangedTextsKept();
    void buttonsTakeTheirMenuItems();
    void bookCommandTable_data();
    void bookCommandTable();
    void editorCommandTable();

private:
    // Created by the first case of bookHostileText() and kept, so its many rows do not each build
    // a database.
    std::unique_ptr<Fixture> m_shared; // for the tables that need one database
};

void TstOrgWindows::pickerWithNothingChosen()
{
    Fixture f;
    TFFindDep picker(&f.mainTree, f.messages);
    picker.show();
    // With no node chosen, confirming shows the message and does not close: the window is still
    // visible and its result is still Rejected.
    picker.BBCheckClick();
    QCOMPARE(f.messages.last(), QStringLiteral("Подразделение не выбрано!"));
    QVERIFY(picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    QVERIFY(picker.TreeDep->topLevelItem(0)->isExpanded());
}

void TstOrgWindows::pickerDoubleClick()
{
    Fixture f;
    TFFindDep picker(&f.mainTree, f.messages);
    picker.show();
    // The item rectangles used for the clicks exist once the window has been laid out, so the test
    // waits until it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTreeWidgetItem* item = find(picker.TreeDep, QStringLiteral("Цех"));
    QVERIFY(item);
    QTreeWidgetItem* other = find(picker.TreeDep, QStringLiteral("Дирекция"));
    // Making a node current marks it with state 1. The click below must move the mark and not add
    // a second one.
    picker.TreeDep->setCurrentItem(other);
    QCOMPARE(orgtree::stateOf(other), 1);
    const QRect r = picker.TreeDep->visualItemRect(item);
    QTest::mouseClick(picker.TreeDep->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(orgtree::stateOf(other), 0);
    QCOMPARE(orgtree::stateOf(item), 1);
    // A double click chooses and confirms in one go: the dialog closes as accepted with the code
    // and the name of the node under the mouse.
    QTest::mouseDClick(picker.TreeDep->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.CdDep, 2);
    QCOMPARE(picker.NDep, QStringLiteral("Цех"));
    QVERIFY(f.messages.shown.isEmpty());
}

void TstOrgWindows::pickerOfAllEnterprises()
{
    Fixture f;
    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 2;
    // The main tree now has the single root of enterprise 2. The picker below is given the data
    // module and not this tree, and it still shows the roots of both enterprises.
    f.firm.BuildTree(&f.mainTree, 0);
    QCOMPARE(f.mainTree.topLevelItemCount(), 1);
    TFFindDepAll all(f.dm, f.messages);
    QCOMPARE(all.TreeDep->topLevelItemCount(), 2);
    QVERIFY(find(all.TreeDep, QStringLiteral("Участок")));
    QVERIFY(find(all.TreeDep, QStringLiteral("Правление")));
}

void TstOrgWindows::newLevelRefusals()
{
    Fixture f;
    TFNewLevel d(f.dm.database(), f.session, f.ini.get(), f.messages);
    // Department 2 is given as the parent code, and further down it is also the department chosen,
    // a node that already stands in the structure.
    d.CPar = 2;
    d.setPlant(1);
    // Without the checkbox the list offers all departments of the enterprise, including those
    // already in the structure: 1, 2, 3 and 4.
    QCOMPARE(d.ComboDep->count(), 4);
    d.BBOkClick();
    QCOMPARE(f.messages.last(), QStringLiteral("Подразделение не выбрано!"));
    d.ComboDep->setCurrentIndex(d.ComboDep->findData(2));
    d.BBOkClick();
    QCOMPARE(f.messages.last(), QStringLiteral("Подразделение уже есть в дереве!"));
    // Neither refusal ends the dialog, so the same object goes on being used below.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    d.setPlant(2);
    QCOMPARE(d.ComboDep->count(), 2);
    // click() toggles the box as a user would. The choice goes to the INI file at once and the
    // list is filled again, dropping Правление, which has a structure row.
    d.ChStr->click();
    QVERIFY(f.ini->readBool(QStringLiteral("FNewLevel"), QStringLiteral("NoStruct"), false));
    QCOMPARE(d.ComboDep->count(), 1); // Бухгалтерия: not in the structure
    d.ComboDep->setCurrentIndex(0);
    d.BBOkClick();
    QCOMPARE(d.CDp, 11);
    QCOMPARE(d.NDp, QStringLiteral("Бухгалтерия"));

    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 2;
    // For an operator of one enterprise the enterprise is preset to his own and the box is
    // disabled, so he cannot pick departments of another.
    TFNewLevel own(f.dm.database(), f.session, f.ini.get(), f.messages);
    QVERIFY(!own.ComboPlant->isEnabled());
    QCOMPARE(own.plant(), 2);
}

void TstOrgWindows::editorClosedWithNo()
{
    Fixture f;
    const QString before = f.structure();
    TFStruct editor(f.dm, &f.mainTree, f.messages);
    editor.show();
    editor.selectCode(3);
    // The editor opens its dialog through this function, so the test can answer without a modal
    // window waiting for input.
    editor.execNewLevel = choose(4);
    editor.SBLevelClick();
    QVERIFY(editor.FEdit());
    QVERIFY(find(editor.TreeDep, QStringLiteral("Склад")));
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    f.messages.answers = {IMessages::Answer::No};
    editor.BBStop->click();
    QVERIFY(!editor.isVisible());
    QCOMPARE(f.messages.last(), QStringLiteral("Сохранить изменения?"));
    QCOMPARE(f.structure(), before);
    // The new level existed in the editor's own tree alone. With the answer "No" neither the table
    // nor the main tree learns of it.
    QVERIFY(!find(&f.mainTree, QStringLiteral("Склад")));
}

void TstOrgWindows::editorSave()
{
    Fixture f;
    TFStruct editor(f.dm, &f.mainTree, f.messages);
    editor.selectCode(3);
    editor.execNewLevel = choose(4);
    editor.SBSubLevelClick();
    editor.selectCode(2);
    // Department 2 is of enterprise 1 and the target 10 of enterprise 2. The move is refused with
    // the name of the moved department, and the saved structure below has 2 still under 1.
    editor.execNewLevel = choose(10);
    editor.SBMoveClick();
    QCOMPARE(
        f.messages.last(),
        QStringLiteral("Подразделение \"Цех\" принадлежит другому предприятию! Переподчинение не возможно."));
    QVERIFY(editor.BBSaveClick());
    QVERIFY(!editor.FEdit());
    // Saving numbers the positions afresh in tree order. Склад comes after its parent 3 and takes
    // position 3, so Правление shifts from 3 to 4.
    QCOMPARE(f.structure(), QStringLiteral("1:-:0 2:1:1 3:2:2 4:3:3 10:-:4"));
    // The new row carries the enterprise of the tree it was added to.
    QCOMPARE(f.scalar(QStringLiteral("select PLANT_ID from STRUCTURE where CHILD_ID=4")).toInt(), 1);
    QVERIFY(find(&f.mainTree, QStringLiteral("Склад")));
}

void TstOrgWindows::editorFailedSave()
{
    Fixture f;
    f.exec(QStringLiteral("create exception E_NO_STRUCT 'refused'"));
    // The trigger refuses just the new department 4, so other rows can still be written. Whatever
    // the save did before the refusal has to be undone with it.
    f.exec(QStringLiteral("create trigger TR_STR_NOINS for STRUCTURE before insert as begin "
                          "if (new.CHILD_ID = 4) then exception E_NO_STRUCT; end"));
    const QString before = f.structure();
    TFStruct editor(f.dm, &f.mainTree, f.messages);
    editor.show();
    editor.selectCode(1);
    editor.execNewLevel = choose(4);
    editor.SBSubLevelClick();
    QVERIFY(!editor.BBSaveClick());
    QVERIFY(f.messages.last().startsWith(QStringLiteral("Ошибка при сохранении данных! ")));
    QCOMPARE(f.structure(), before);
    // The main tree takes over the edits after a successful save only; here it stays as it was,
    // while the editor keeps its changes and still counts as edited.
    QVERIFY(!find(&f.mainTree, QStringLiteral("Склад")));
    QVERIFY(editor.FEdit());
    QVERIFY(find(editor.TreeDep, QStringLiteral("Склад")));
    // closing asks again; a failing save keeps the window and its edits
    f.messages.clear();
    f.messages.answers = {IMessages::Answer::Yes};
    editor.BBStop->click();
    // first() and not last(): the question is followed by the error message of the save that
    // failed again.
    QCOMPARE(f.messages.texts().first(), QStringLiteral("Сохранить изменения?"));
    QVERIFY(editor.isVisible());
    // Declining to save is the way out when the database keeps refusing: the window closes and the
    // table is untouched.
    f.messages.answers = {IMessages::Answer::No};
    editor.BBStop->click();
    QVERIFY(!editor.isVisible());
    QCOMPARE(f.structure(), before);
}

void TstOrgWindows::editorNoStructSavesFirst()
{
    Fixture f;
    // With this option the dialog lists departments that have no row in STRUCTURE. It looks in the
    // table, so edits not yet saved would give it a wrong list.
    f.ini->writeBool(QStringLiteral("FNewLevel"), QStringLiteral("NoStruct"), true);
    TFStruct editor(f.dm, &f.mainTree, f.messages);
    editor.selectCode(3);
    editor.SBDelClick(); // answered Yes
    QVERIFY(editor.FEdit());
    // The deletion is in the editor's tree so far; the table still has the row of department 3.
    QCOMPARE(f.structure(), QStringLiteral("1:-:0 2:1:1 3:2:2 10:-:3"));
    // Stays -1 if the dialog is not run at all, which the last check would notice.
    int listed = -1;
    editor.execNewLevel = [&listed](TFNewLevel& d) {
        listed = d.ComboDep->count();
        return int(QDialog::Rejected);
    };
    editor.selectCode(2);
    editor.SBLevelClick();
    // The edits were saved before the dialog opened, and they stay saved although it was
    // cancelled. Department 3 is gone and 10 has moved up to position 2.
    QCOMPARE(f.structure(), QStringLiteral("1:-:0 2:1:1 10:-:2"));
    QVERIFY(!editor.FEdit());
    QCOMPARE(listed, 2); // Участок and Склад of enterprise 1 are not in the structure
}

void TstOrgWindows::editorEnterpriseOperatorSave()
{
    Fixture f;
    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 2;
    f.firm.BuildTree(&f.mainTree, 0);
    TFStruct editor(f.dm, &f.mainTree, f.messages);
    editor.selectCode(10);
    editor.execNewLevel = choose(11);
    editor.SBSubLevelClick();
    QVERIFY(editor.BBSaveClick());
    // The save replaces the rows of his enterprise and numbers them from 0: 10 goes from position
    // 3 to 0 and 11 follows at 1. The three rows of enterprise 1 keep their positions.
    QCOMPARE(f.structure(), QStringLiteral("1:-:0 10:-:0 2:1:1 11:10:1 3:2:2"));
}

void TstOrgWindows::bookInsertEditDelete()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PERSONNEL (USER_ID, DEPARTMENT_ID, PLANT_ID) values (1, 4, 1)"));
    TFSprDep book(f.dm, f.messages);
    book.show();
    QCOMPARE(book.Grid->rowCount(), 6);
    book.insertRow();
    QVERIFY(book.InsDep());
    // Posting a new row without a name is refused. The row stays open for typing, and the lines
    // below go on filling the same one.
    QVERIFY(!book.post());
    QCOMPARE(f.messages.last(), QStringLiteral("Краткое наименование подразделения не может быть пустым!"));
    book.Grid->item(book.current(), TFSprBook::ColName)->setText(QStringLiteral("Гараж"));
    // The grid takes dates as text in the form day.month.year.
    book.Grid->item(book.current(), TFSprBook::ColDateStart)->setText(QStringLiteral("01.02.2024"));
    const bool posted = book.post();
    QVERIFY2(posted, qPrintable(f.messages.last()));
    QCOMPARE(book.Grid->rowCount(), 7);
    QCOMPARE(book.Grid->item(book.current(), TFSprBook::ColName)->text(), QStringLiteral("Гараж"));
    // FULL_NAME was not typed; it is filled from the short name when the row is posted.
    QCOMPARE(f.scalar(QStringLiteral("select FULL_NAME from DEPARTMENT where NAME='Гараж'")).toString(),
             QStringLiteral("Гараж"));
    QCOMPARE(f.scalar(QStringLiteral("select PLANT_ID from DEPARTMENT where NAME='Гараж'")).toInt(), 0);

    // Склад moves to enterprise 2 with its employee.
    const int sklad = book.Grid->findItems(QStringLiteral("Склад"), Qt::MatchExactly).first()->row();
    book.setCurrent(sklad);
    QTableWidgetItem* plant = book.Grid->item(sklad, TFSprBook::ColPlant);
    // The enterprise cell holds its code under Qt::UserRole, apart from the text shown. Changing
    // that data starts an edit of the row just as typing does.
    plant->setData(Qt::UserRole, 2);
    QVERIFY(book.editing());
    QVERIFY(book.post());
    QVERIFY(f.messages.last().startsWith(QStringLiteral("ВНИМАНИЕ! Подразделение Склад переведено")));
    QCOMPARE(f.scalar(QStringLiteral("select PLANT_ID from PERSONNEL where USER_ID=1")).toInt(), 2);

    f.exec(QStringLiteral("insert into PERS_HISTORY (CODE, USER_ID, DATE_START, DEPARTMENT_ID) values (1, 1, "
                          "'2020-01-01', 3)"));
    book.setCurrent(book.Grid->findItems(QStringLiteral("Участок"), Qt::MatchExactly).first()->row());
    book.deleteRow();
    // The history entry refuses the deletion, and the last message is the refusal, not the
    // question whether to delete.
    QCOMPARE(f.messages.last(),
             QStringLiteral("Найдены дочерние записи в истории сотрудников! Удаление не возможно."));
    book.setCurrent(book.Grid->findItems(QStringLiteral("Цех"), Qt::MatchExactly).first()->row());
    f.messages.answers = {IMessages::Answer::No};
    book.deleteRow();
    QCOMPARE(f.messages.last(), QStringLiteral("Удалить подразделение?"));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from DEPARTMENT where CODE=2")).toInt(), 1);
    // No answer is queued this time, and ScriptedMessages then answers Yes, so the department is
    // deleted.
    book.deleteRow();
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from DEPARTMENT where CODE=2")).toInt(), 0);
    // The row of 2 goes and so does that of its child 3, which leaves the structure but remains a
    // department: six rows are still in the grid.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from STRUCTURE where CHILD_ID in (2, 3)")).toInt(), 0);
    QCOMPARE(book.Grid->rowCount(), 6);
}

void TstOrgWindows::bookLostConnectionEndsTheProgram()
{
    Fixture f;
    int terminated = 0;
    // Replaces the real end of the program with a counter, so the test can go on and check that it
    // was asked for once.
    f.dm.terminateApplication = [&] { ++terminated; };
    TFSprDep book(f.dm, f.messages);
    book.show();
    // The connection is cut after the book has read its rows, so insertRow() is the first thing to
    // need it again.
    testsupport::killConnection(*f.t, f.dm.database());
    book.insertRow();
    QCOMPARE(terminated, 1);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу")});
}

void TstOrgWindows::bookFind()
{
    Fixture f;
    TFSprDep book(f.dm, f.messages);
    // Stands in for the modal run of the search dialog: it presses "Найти" at once and returns the
    // result. The text to search is set on the dialog beforehand.
    book.execFind = [](TFFindDJ& d) {
        d.BBFindClick();
        return d.result();
    };
    book.SBFindClick();
    QCOMPARE(f.messages.last(), QStringLiteral("Укажите наименование!"));
    // 1 searches by code and 0 by name. The field is still empty, and the refusal names whichever
    // was asked for.
    book.FFindDJ->setRGch(1);
    book.SBFindClick();
    QCOMPARE(f.messages.last(), QStringLiteral("Укажите код!"));
    book.FFindDJ->EName->setText(QStringLiteral("с"));
    book.FFindDJ->setRGch(0);
    book.SBFindClick();
    QCOMPARE(book.SName, QStringLiteral("с"));
    // One letter is enough, as the beginning of a name matches and case does not matter: "с" finds
    // "Склад".
    QCOMPARE(book.rows()[book.current()].name, QStringLiteral("Склад"));
    f.messages.clear();
    // Goes on with the remembered text after the current row. No other name begins with "с", so
    // the search ends with a message different from the one for a first search without a match.
    book.NNextClick();
    QCOMPARE(f.messages.last(), QStringLiteral("Поиск окончен!"));
    book.FFindDJ->EName->setText(QStringLiteral("нет такого"));
    book.SBFindClick();
    QCOMPARE(f.messages.last(), QStringLiteral("Позиция не найдена!"));
}

void TstOrgWindows::bookFindByEnterAsksOnce()
{
    Fixture f;
    TFSprDep book(f.dm, f.messages);
    book.FFindDJ->show();
    QVERIFY(QTest::qWaitForWindowExposed(book.FFindDJ));
    book.FFindDJ->EName->setFocus();
    // Return in the field could act twice, once through the field and once through the dialog's
    // default button. A single message shows that it acts once.
    QTest::keyClick(book.FFindDJ->EName, Qt::Key_Return);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Укажите наименование!")});
    book.FFindDJ->EName->setText(QStringLiteral("Цех"));
    QTest::keyClick(book.FFindDJ->EName, Qt::Key_Return);
    QCOMPARE(book.FFindDJ->result(), int(QDialog::Accepted));
    // Still the one message from the empty search: the successful one adds none.
    QCOMPARE(f.messages.shown.size(), 1);
}

void TstOrgWindows::bookExitPostsTheTypedRow_data()
{
    QTest::addColumn<bool>("department");
    QTest::addColumn<bool>("escape");
    QTest::newRow("departments, Выход") << true << false;
    QTest::newRow("departments, Esc") << true << true;
    QTest::newRow("professions, Выход") << false << false;
    QTest::newRow("professions, Esc") << false << true;
}

void TstOrgWindows::bookExitPostsTheTypedRow()
{
    QFETCH(bool, department);
    QFETCH(bool, escape);
    Fixture f;
    std::unique_ptr<TFSprBook> book;
    if (department)
        book = std::make_unique<TFSprDep>(f.dm, f.messages);
    else
        book = std::make_unique<TFSprJob>(f.dm, f.messages);
    book->show();
    QVERIFY(QTest::qWaitForWindowExposed(book.get()));
    // Both ways out must behave alike, so the test body calls this and does not care which it is.
    const auto close = [&] {
        if (escape)
            QTest::keyClick(book.get(), Qt::Key_Escape);
        else
            book->SBExit->click();
    };
    const QString count = department ? QStringLiteral("select count(*) from DEPARTMENT where NAME='Гараж'")
                                     : QStringLiteral("select count(*) from PROFESSION where NAME='Гараж'");
    // A new row without its name is refused and the window stays.
    book->insertRow();
    // Leaving tries to post the open row first. It has no name, so the post is refused and the
    // window must not close, or the row would be lost without a word.
    close();
    QVERIFY(book->isVisible());
    QVERIFY(f.messages.last().startsWith(QStringLiteral("Краткое наименование")));
    book->Grid->item(book->current(), TFSprBook::ColName)->setText(QStringLiteral("Гараж"));
    close();
    QVERIFY(!book->isVisible());
    QCOMPARE(f.scalar(count).toInt(), 1);
    // changed() tells the opener that the book was written to, here by the post made on the way
    // out.
    QVERIFY(book->changed());
}

void TstOrgWindows::bookMoveMessageOnlyAfterTheUpdate()
{
    Fixture f;
    TFSprDep book(f.dm, f.messages);
    book.show();
    const int sklad = book.Grid->findItems(QStringLiteral("Склад"), Qt::MatchExactly).first()->row();
    book.setCurrent(sklad);
    // Two edits share one post: the move to enterprise 2, which has a message of its own, and a
    // text that cannot be stored. The message must not appear for a move that did not happen.
    book.Grid->item(sklad, TFSprBook::ColPlant)->setData(Qt::UserRole, 2);
    // The code is wider than its column: the update fails.
    book.Grid->item(sklad, TFSprBook::ColCypher)->setText(QString(40, QLatin1Char('7')));
    QVERIFY(!book.post());
    for (const QString& text : f.messages.texts())
        QVERIFY2(!text.startsWith(QStringLiteral("ВНИМАНИЕ!")), qPrintable(text));
    QCOMPARE(f.scalar(QStringLiteral("select PLANT_ID from DEPARTMENT where CODE=4")).toInt(), 1);
    // A failed post does not count as a change, so the opener has nothing to reload.
    QVERIFY(!book.changed());
}

void TstOrgWindows::jobChooser()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (30, 'Токарь', 1)"));
    f.session.IsSuperAdmin = false;
    f.session.OperPlantId = 1;
    TFSprJob job(f.dm, f.messages);
    // An operator of one enterprise sees its name in the column but cannot move a profession to
    // another.
    QVERIFY(!(job.Grid->item(0, TFSprBook::ColPlant)->flags() & Qt::ItemIsEditable));
    QCOMPARE(job.Grid->item(0, TFSprBook::ColPlant)->text(), QStringLiteral("Завод"));
    job.PanelCh->show();
    job.BBChoose->click();
    // No row was selected by hand: the only profession is the current row, and its key goes to
    // CdC.
    QCOMPARE(job.CdC, 30);
    QCOMPARE(job.result(), int(QDialog::Accepted));
}

// Text through the department book's post: stored exactly as CP1251 text or
// refused with the column named and nothing written; a paste into the grid's
// editor drops what typing would not put in; a long paste is quoted by its
// start.
void TstOrgWindows::bookText_data()
{
    testsupport::addTextRows(QStringLiteral("Краткое наименование"), QString());
    // 5030 letters are far over the limit of 64. The message must quote the first 60 and an
    // ellipsis, not the whole paste; the empty third value means that nothing is stored.
    QTest::newRow("long paste") << QString(5030, QChar(u'Ц')) << true << QString()
                                << QStringLiteral(
                                       "Текст в поле \"Краткое наименование\" длиннее 64 символов: \"") +
                                       QString(60, QChar(u'Ц')) + QStringLiteral("…\"");
}

void TstOrgWindows::bookText()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    lineinput::filterEveryLine();
    Fixture f;
    TFSprDep book(f.dm, f.messages);
    book.show();
    // The paste goes to the widget with the focus, so the window has to be active first.
    QVERIFY(QTest::qWaitForWindowActive(&book));
    const int before = f.scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt();
    book.insertRow();
    QTableWidgetItem* name = book.Grid->item(book.current(), TFSprBook::ColName);
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        book.Grid->setCurrentItem(name);
        // Opens the cell's editor, a QLineEdit that takes the focus. It is still open when post()
        // runs below, so the pasted text counts only if the post takes it up.
        book.Grid->editItem(name);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->paste();
    } else {
        name->setText(typed);
    }
    // An empty "stored" column means that a refusal is expected, so the post must succeed exactly
    // when that column has text.
    QCOMPARE(book.post(), stored.isEmpty() == false);
    QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (stored.isEmpty()) {
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt(), before);
        return;
    }
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt(), before + 1);
    // Codes above 100 come from the generator and so belong to the row just posted. Both names are
    // compared at once, since the full name is filled from the short one.
    QCOMPARE(f.scalar(QStringLiteral("select max(NAME||'|'||FULL_NAME) from DEPARTMENT where CODE > 100"))
                 .toString(),
             stored + QLatin1Char('|') + stored);
    // Found as typed (what the search field takes of it).
    QStringList names;
    for (const orgbooks::Row& r : book.rows())
        names << r.name;
    // A text with U+0306, the combining breve of a decomposed й, is searched as typed. Others are
    // first reduced to a single line, as the search field would do.
    const QString search = typed.contains(QChar(0x0306)) ? typed : fieldtext::singleLine(typed);
    QVERIFY(orgbooks::findFrom(names, search, 0) >= 0);
}

// Every text of both books through the window's post: stored as typed, or
// refused naming the column with nothing written.
void TstOrgWindows::bookHostileText_data()
{
    QTest::addColumn<bool>("department");
    QTest::addColumn<int>("column");
    testsupport::addHostileColumns();
    for (const bool department : {true, false}) {
        const QString book = department ? QStringLiteral("departments, ") : QStringLiteral("professions, ");
        // 64 is the width of the name column in both books; the rows after it use the widths of
        // the full name and the code.
        testsupport::addHostileRows(book + QStringLiteral("name: "), QStringLiteral("Краткое наименование"),
                                    64, false, department, int(TFSprBook::ColName));
        // The books differ here: a full name may have 255 characters for a department and 100 for
        // a profession.
        testsupport::addHostileRows(book + QStringLiteral("full name: "),
                                    QStringLiteral("Полное наименование"), department ? 255 : 100, false,
                                    department, int(TFSprBook::ColFullName));
        testsupport::addHostileRows(book + QStringLiteral("code: "), QStringLiteral("Код"), 10, false,
                                    department, int(TFSprBook::ColCypher));
    }
}

void TstOrgWindows::bookHostileText()
{
    QFETCH(bool, department);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    if (!m_shared)
        m_shared = std::make_unique<Fixture>();
    Fixture& f = *m_shared;
    // The fixture is shared by the cases, so messages of the one before must not be taken for this
    // one's.
    f.messages.clear();
    const QString table = department ? QStringLiteral("DEPARTMENT") : QStringLiteral("PROFESSION");
    const QString key = department ? QStringLiteral("CODE") : QStringLiteral("PROFESSION_ID");
    const QString field = column == TFSprBook::ColName       ? QStringLiteral("NAME")
                          : column == TFSprBook::ColFullName ? QStringLiteral("FULL_NAME")
                                                             : QStringLiteral("CYPHER");
    // Accepted rows of earlier cases stay in the table, so a refusal is checked against this count
    // and not against zero.
    const int before = f.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    std::unique_ptr<TFSprBook> book;
    if (department)
        book = std::make_unique<TFSprDep>(f.dm, f.messages);
    else
        book = std::make_unique<TFSprJob>(f.dm, f.messages);
    book->insertRow();
    const int r = book->current();
    // When another column is under test the name gets a valid text, or the check for an empty name
    // would refuse the row before the hostile text is looked at.
    if (column != TFSprBook::ColName)
        book->Grid->item(r, TFSprBook::ColName)->setText(QStringLiteral("Гараж"));
    book->Grid->item(r, column)->setText(typed);
    const bool posted = book->post();
    if (!refused.isEmpty()) {
        QVERIFY(!posted);
        QVERIFY2(f.messages.last().startsWith(refused), qPrintable(f.messages.last()));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), before);
        return;
    }
    QVERIFY2(posted, qPrintable(f.messages.texts().join(u'|')));
    QCOMPARE(
        f.scalar(QStringLiteral("select %1 from %2 where %3=(select max(%3) from %2)").arg(field, table, key))
            .toString(),
        typed);
}

void TstOrgWindows::bookUnchangedTextsKept_data()
{
    QTest::addColumn<bool>("department");
    QTest::addColumn<QVariant>("fullName");
    QTest::addColumn<QVariant>("cypher");
    QTest::addColumn<QString>("fullNameAfter"); // empty: as stored
    // Ends in two blanks, so a post that trimmed an untouched text would be noticed.
    const QVariant full(QStringLiteral("Гаражное хозяйство  "));
    for (const bool department : {true, false}) {
        const QString book = department ? QStringLiteral("departments, ") : QStringLiteral("professions, ");
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(book + QLatin1String(name)));
        };
        row("NULL code") << department << full << QVariant() << QString();
        row("empty code") << department << full << QVariant(QStringLiteral("")) << QString();
        row("code with blanks") << department << full << QVariant(QStringLiteral(" 07 ")) << QString();
        // Texts that fill their columns.
        row("full columns") << department << QVariant(QString(department ? 255 : 100, QChar(u'Я')))
                            << QVariant(QStringLiteral("1234567890")) << QString();
        // A line break a single-line cell shows as a blank: left so, kept.
        row("CR LF in the full name")
            << department << QVariant(QStringLiteral("Гаражное\r\nхозяйство")) << QVariant() << QString();
        row("lone CR in the full name")
            << department << QVariant(QStringLiteral("Гаражное\rхозяйство")) << QVariant() << QString();
        // A full name retyped is written as typed, even where only the
        // blank standing for a line break went.
        row("CR LF in the full name, retyped")
            << department << QVariant(QStringLiteral("Гаражное\r\nхозяйство")) << QVariant()
            << QStringLiteral("Гаражный цех");
        // The typed text differs from the cell's only in the blank that stood for the line break.
        // That is still an edit, and the text is stored without any break.
        row("lone CR in the full name, blank deleted")
            << department << QVariant(QStringLiteral("Гаражное\rхозяйство")) << QVariant()
            << QStringLiteral("Гаражноехозяйство");
    }
}

// A row whose date alone is edited keeps its texts as stored: NULL stays
// NULL, '' stays '', blanks and line breaks stay; a full name retyped is
// written as typed.
void TstOrgWindows::bookUnchangedTextsKept()
{
    QFETCH(bool, department);
    QFETCH(QVariant, fullName);
    QFETCH(QVariant, cypher);
    QFETCH(QString, fullNameAfter);
    Fixture f;
    const QString table = department ? QStringLiteral("DEPARTMENT") : QStringLiteral("PROFESSION");
    const QString key = department ? QStringLiteral("CODE") : QStringLiteral("PROFESSION_ID");
    // Inserted by plain SQL and not through the book, which lets the row hold NULL, blanks and
    // line breaks exactly as given.
    f.exec(QStringLiteral("insert into %1 (%2, NAME, FULL_NAME, CYPHER, PLANT_ID) "
                          "values (20, 'Гараж', ?, ?, 1)")
               .arg(table, key),
           {fullName, cypher});
    // The fourth column says in words whether the code is NULL, since NULL and '' could pass for
    // the same value in the comparison.
    const QString read = QStringLiteral("select NAME, FULL_NAME, CYPHER, iif(CYPHER is null, 'null', '') "
                                        "from %1 where %2=20")
                             .arg(table, key);
    // Each call opens a new transaction, so the second one sees what the book has committed in the
    // meantime.
    const auto stored = [&] {
        db::Transaction tr(f.dm.database(), db::Transaction::ReadOnly);
        return db::selectAll(tr, read);
    };
    QList<QVariantList> before = stored();
    // Column 1 of the query is FULL_NAME. Where it is retyped the expected row is the stored one
    // with that value replaced; all else must be identical.
    if (!fullNameAfter.isEmpty())
        before[0][1] = fullNameAfter;
    std::unique_ptr<TFSprBook> book;
    if (department)
        book = std::make_unique<TFSprDep>(f.dm, f.messages);
    else
        book = std::make_unique<TFSprJob>(f.dm, f.messages);
    book->show();
    const int r = book->Grid->findItems(QStringLiteral("Гараж"), Qt::MatchExactly).first()->row();
    book->setCurrent(r);
    // Setting the date makes the row an edited one, so the post writes it. The untouched texts
    // must not come back from what their cells display.
    book->Grid->item(r, TFSprBook::ColDateStart)->setText(QStringLiteral("01.02.2024"));
    if (!fullNameAfter.isEmpty())
        book->Grid->item(r, TFSprBook::ColFullName)->setText(fullNameAfter);
    QVERIFY(book->editing());
    QVERIFY2(book->post(), qPrintable(f.messages.last()));
    QCOMPARE(f.scalar(QStringLiteral("select DATE_START from %1 where %2=20").arg(table, key)).toDate(),
             QDate(2024, 2, 1));
    QCOMPARE(stored(), before);
}

void TstOrgWindows::buttonsTakeTheirMenuItems()
{
    Fixture f;
    TFSprDep dep(f.dm, f.messages);
    // The pairs name a button and the menu item it stands for where the names do not match by
    // themselves. The result lists the buttons that lack their item and must be empty.
    QCOMPARE(coretest::buttonsWithoutTheirItem(dep, {{"SBFind", "NFind"}, {"SBCard", "NDep"}}),
             QStringList());
    TFSprJob job(f.dm, f.messages);
    QCOMPARE(coretest::buttonsWithoutTheirItem(job, {{"SBFind", "NFind"}, {"SBCard", "NJob"}}),
             QStringList());
}

void TstOrgWindows::bookCommandTable_data()
{
    QTest::addColumn<bool>("departments");
    QTest::newRow("departments") << true;
    QTest::newRow("professions") << false;
}

void TstOrgWindows::bookCommandTable()
{
    QFETCH(bool, departments);
    Fixture f;
    std::unique_ptr<TFSprBook> w;
    if (departments)
        w = std::make_unique<TFSprDep>(f.dm, f.messages);
    else
        w = std::make_unique<TFSprJob>(f.dm, f.messages);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The commands common to both books come from the helper; the entries here are added to them.
    // An entry gives the object name, the shortcut, the text and the button, and "Найти далее" has
    // no button.
    const QList<testsupport::Command> commands = coretest::bookRecordCommands({
        {"NFind", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти", "SBFind"},
        {"NNext", Qt::Key_F3, "Найти далее"},
        {departments ? "NDep" : "NJob",
         {},
         departments ? "Перенести название подразделения в карточки сотрудников"
                     : "Перенести название должности в карточки сотрудников",
         "SBCard"},
        {"NExit", {}, "Выход", "SBExit"},
    });
    testsupport::checkCommands(w.get(), commands, &f.messages);
    // The chooser's "Выбрать", its panel shown; the book's own commands stay named.
    if (auto* job = qobject_cast<TFSprJob*>(w.get())) {
        // Professions alone have the chooser panel. It is shown after the first check, so its
        // button is not among the commands looked at there.
        job->PanelCh->show();
        testsupport::nameCommands(commands);
        testsupport::checkCommands(w.get(), {{"BBChoose", {}, "Выбрать", "BBChoose"}}, &f.messages);
    }
    // Checking the commands must not carry them out: a search or a copy of names would have shown
    // a message.
    QVERIFY(f.messages.shown.isEmpty());
}

void TstOrgWindows::editorCommandTable()
{
    Fixture f;
    TFStruct editor(f.dm, &f.mainTree, f.messages);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    // A node chosen: a command run past its action would ask or refuse.
    editor.selectCode(3);
    // The focus is put in the tree, so the commands are checked from where the user works and not
    // from a button.
    editor.TreeDep->setFocus();
    testsupport::checkCommands(
        &editor,
        {
            {"SBLevel", {}, "Добавить уровень", "SBLevel"},
            {"SBSubLevel", {}, "Добавить подуровень", "SBSubLevel"},
            {"SBDel", {}, "Удалить уровень", "SBDel"},
            {"SBMove", {}, "Переподчинить подразделение со всеми вложенными", "SBMove"},
            {"SBUp", {}, "Сдвинуть подразделение вверх", "SBUp"},
            {"SBDown", {}, "Сдвинуть подразделение вниз", "SBDown"},
            {"SBExpand", {}, "Развернуть", "SBExpand"},
            {"SBCollapse", {}, "Свернуть", "SBCollapse"},
            {"BBSave", {}, "Сохранить", "BBSave"},
        },
        &f.messages);
    QVERIFY(f.messages.shown.isEmpty());
    // None of the level commands touched the tree while being checked, or the editor would count
    // as edited.
    QVERIFY(!editor.FEdit());
}

QTEST_MAIN(TstOrgWindows)
#include "tst_orgwindows.moc"
