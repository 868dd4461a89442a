// The employee card editor's window offscreen on a real database: creation
// and rights, the type and plant switches, the pickers, capitalisation on
// leaving a name, the date message, the pop-up menu, loading a person from
// the list's row and saving through the window.

#include "core/coresupport.h"
#include "listcard.h"
#include "support/screenfit.h"
#include "support/textcases.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/org/TFFindDep.h"
#include "core/org/TFSprDep.h"
#include "employees/cardeditor/TFUserCard.h"
#include "employees/cardeditor/usercardrequest.h"
#include "employees/list/listusers.h"
#include "employees/wiring.h"
#include "photo/TFLPhoto.h"
#include "photo/pictops.h"
#include "printing/spreadsheet.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/lineinput.h"
#include "shared/messages.h"
#include "shared/timefield.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

// A workstation on a fresh schema database with a scripted message box, a recording launcher and a
// fixed clock. The members are destroyed from the bottom up, so the main window goes first, then
// the data modules, the settings file, the session they share and last the database.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<TMainDM> dm;
    std::unique_ptr<TDMFirm> firm;
    std::unique_ptr<TDMOper> oper;
    std::unique_ptr<TFMain> main;

    // The session is filled in first, because the data module, and through it the main window, is
    // built on it; the rows go in once the module is connected. The defaults give a superadmin of
    // plant 1 with an empty rights string.
    explicit Fixture(bool superAdmin = true, const QString& rights = {})
    {
        // The folder ends in a slash because the settings path on the next line is made by plain
        // joining.
        session.ExeDir = t->folder() + QLatin1Char('/');
        ini = std::make_unique<IniFile>(session.ExeDir + QStringLiteral("Velcora.INI"));
        // The session holds a bare pointer; the fixture owns the settings object and has to keep
        // it for as long as the session is used.
        session.Ini = ini.get();
        session.IsSuperAdmin = superAdmin;
        session.OperPlantId = 1;
        session.OperPriv = rights;
        session.OperFio = QStringLiteral("Петров П.П.");
        session.TestMode = true;
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        dm->connect(t->params());
        // Two plants with different types of person: plant 2 carries CLI_KIND 3, plant 1 has none
        // set. Tests tell from the keys whether a list was switched, so the numbers of plants,
        // departments, professions and types do not overlap beyond the small plant and type keys.
        exec("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 7)");
        exec("insert into PLANTS (PLANT_ID, NAME, FIRM_ID, CLI_KIND) values (2, 'Фабрика', 8, 3)");
        // Departments 10 and 11 belong to plant 1 and 12 to plant 2. By name, Склад comes before
        // Цех, which gives the order 11, 10 that plantSwitch expects.
        exec("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (10, 'Цех', 'Цех №1', 1)");
        exec("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (11, 'Склад', 'Склад', 1)");
        exec("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (12, 'Правление', 'Правление', "
             "2)");
        exec("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (20, 'Токарь', 1)");
        // Plant 0 marks a profession tied to no plant; plantSwitch relies on it staying selectable
        // when the plant is set to 0.
        exec("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (21, 'Сторож', 0)");
        exec("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (22, 'Бухгалтер', 2)");
        exec("insert into AlienOrg (ORG_ID, NAME) values (30, 'Ромашка')");
        // INDICATION decides which types the card offers: 1, 2 and 3 have '1' or '0' and are
        // listed, type 4 has '4' and is left out, so the type box holds three entries.
        exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Штатный', '1')");
        exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (2, 'Сторонний', '0')");
        exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (3, 'Фабричный', '1')");
        exec("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (4, 'Гость', '4')");
        exec("insert into DOORSTAB (N, OPIS) values (1, 'Проходная')");
        exec("insert into DOORSTAB (N, OPIS) values (2, 'Склад')");
        firm = std::make_unique<TDMFirm>(*dm);
        oper = std::make_unique<TDMOper>(*dm);
        main = std::make_unique<TFMain>(*dm, *firm, *oper, session, messages, launcher, clock);
    }
    // Runs one statement. The text is read as UTF-8 because the literals hold Cyrillic; values
    // that need exact bytes or length go in as parameters for the question marks.
    void exec(const char* sql, const QVariantList& params = {})
    {
        dm->database().execute(QString::fromUtf8(sql), params);
    }
    // Reads one value from the database itself, so a check sees what was stored and not what the
    // card still shows.
    QVariant scalar(const char* sql, const QVariantList& params = {})
    {
        return db::scalar(dm->database(), QString::fromUtf8(sql), params);
    }
    QVariantMap listRow(int uid) { return listcard::listRow(dm->database(), uid); }
};

// Selects an entry by its key, not its position. A key that is not in the list makes findData
// return -1, which empties the choice, so a wrong key shows up later as a missing value. After a
// change of type or plant the tests call the card's change handler themselves.
void choose(QComboBox* c, int key)
{
    c->setCurrentIndex(c->findData(key));
}

// The keys in the order shown, so one comparison covers both the contents and the sorting of a
// list.
QList<int> keys(const QComboBox* c)
{
    QList<int> out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemData(i).toInt();
    return out;
}

// The office is not started by these tests.
class NoOffice : public printing::SpreadsheetStarter
{
public:
    // Throws at once, so a test that did reach for a spreadsheet would fail with this error
    // instead of starting a program.
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("нет офиса"));
    }
};

// Sends the focus-out event straight to the field. It is handled before the call returns and needs
// neither a shown window nor real focus, so the next line can already check the outcome.
void leave(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
}

} // namespace

// Each slot builds its own database and card, so a case reads just the rows it made; a function
// ending in _data supplies the rows for the slot of the same name. Most tests call the card's
// handlers on a hidden card, those needing keys, focus or the clipboard show it, and those going
// through runUserCard drive the modal window from a timer.
class TstUserCardWindow : public QObject
{
    Q_OBJECT

private slots:
    void createsWithItsFields();
    void longNamesFit();
    void rightsShowPassNumberButton_data();
    void rightsShowPassNumberButton();
    void buttonsFollowThePopupMenu();
    void typeSwitch();
    void plantSwitch();
    void nonSuperAdminPlantFixed();
    void departmentPicker();
    void professionBook();
    void capitalisationOnLeavingAName();
    void dateMessage();
    void photoChooserResults();
    void addThroughTheWindow();
    void addModeOpensPlain();
    void editFromListRowAndSave();
    void storedSubstituteShownAndCorrected();
    void demoPersonAddedThroughTheOpener();
    void viewDisablesChanging_data();
    void viewDisablesChanging();
    void textThroughTheSave_data();
    void textThroughTheSave();
    void unchangedSaveKeepsTheRow_data();
    void unchangedSaveKeepsTheRow();
    void tabLeavesTheMultiLineBoxes();
};

// With an enterprise and a department named as long as their columns allow
// the card fits the small screen, every button in view.
void TstUserCardWindow::longNamesFit()
{
    // The long names must be in the database before the card is built, because its constructor
    // already fills the plant list.
    Fixture f;
    const QString name = testsupport::longName();
    f.dm->database().execute(QStringLiteral("update PLANTS set NAME=? where PLANT_ID=1"), {name});
    f.dm->database().execute(QStringLiteral("update DEPARTMENT set FULL_NAME=? where CODE=10"),
                             {testsupport::longName()});
    TFUserCard card(*f.main);
    testsupport::checkFitsWith(&card, name);
}

void TstUserCardWindow::createsWithItsFields()
{
    Fixture f;
    TFUserCard card(*f.main);
    QCOMPARE(card.windowTitle(), QStringLiteral("Личная карточка пользователя"));
    QVERIFY(card.minimumWidth() >= 800 && card.minimumHeight() >= 600);
    QCOMPARE(card.ComboTip->count(), 3); // types with INDICATION 0 or 1
    // No type is preselected: -1 is an empty choice, which goes with CliTp being -1 below.
    QCOMPARE(card.ComboTip->currentIndex(), -1);
    QCOMPARE(card.EF_Name->maxLength(), 64);
    QCOMPARE(card.ETabN->maxLength(), 32);
    QCOMPARE(card.ESerNum->maxLength(), 50);
    QCOMPARE(card.EIssued->maxLength(), 200); // P_ISSUED; the card's copy takes 50
    QCOMPARE(card.EDt->maxLength(), 10);
    QCOMPARE(card.ERt->maxLength(), 10);
    QCOMPARE(card.EMt->maxLength(), 20);
    QCOMPARE(card.ENumProp->maxLength(), 15);
    QCOMPARE(card.SpinLevel->maximum(), 32);
    QCOMPARE(card.DEBrs->text(), QString()); // no date is made up
    QCOMPARE(card.DEIsDat->text(), QString());
    QCOMPARE(card.Doors->ChDoors->count(), 2);
    QCOMPARE(card.UID, 0);
    QCOMPARE(card.CliN, 0);
    QCOMPARE(card.CliTp, -1);
    QCOMPARE(card.status(), 0);
    QCOMPARE(card.GBReader->title(), QStringLiteral("Считыватель"));
    // The reader group's caption is shown whole, not cut to eight letters.
    QCOMPARE(card.EHex->text(), QStringLiteral("Нет карты"));
    QCOMPARE(card.GBCard->title(), QStringLiteral("Пропуск"));
    // QPlainTextEdit has no maximum length of its own, so the card has to cut the text itself: 120
    // characters put in by code come back as 100.
    card.REReg->setPlainText(QString(120, QLatin1Char('a')));
    QCOMPARE(card.REReg->toPlainText().size(), 100);
    // With no person stored and no card issued there is nothing these buttons could act on, so
    // they start disabled, while saving is possible from the start.
    for (QPushButton* b :
         {card.BBGet, card.BBChange, card.BBAnnul, card.BBBreak, card.BBBlock, card.BBHist, card.BBPrint})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    QVERIFY(card.BBSave->isEnabled());
}

// The rights are a string of letters, and two of them look alike: the Cyrillic З shows the
// new-number button, the Latin Z allows replacing and annulling. V allows issuing and annulling.
// Retyping a letter in the wrong alphabet changes the meaning of a row.
void TstUserCardWindow::rightsShowPassNumberButton_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("issue");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("annul");
    QTest::newRow("none") << QString() << false << false << false << false;
    QTest::newRow("З") << QStringLiteral("З") << true << false << false << false;
    QTest::newRow("V") << QStringLiteral("V") << false << true << false << true;
    QTest::newRow("Z") << QStringLiteral("Z") << false << false << true << true;
}

void TstUserCardWindow::rightsShowPassNumberButton()
{
    QFETCH(QString, rights);
    QFETCH(bool, visible);
    QFETCH(bool, issue);
    QFETCH(bool, replace);
    QFETCH(bool, annul);
    // The operator is a superadmin here, yet the row without rights expects four times false:
    // these permissions follow the letters, not the superadmin flag.
    Fixture f(true, rights);
    f.session.OperId = 5;
    TFUserCard card(*f.main);
    // The card is not shown, so isVisible would be false for every child; isVisibleTo asks whether
    // the button would appear once the card does.
    QCOMPARE(card.BNewNum->isVisibleTo(&card), visible);
    QCOMPARE(card.mayIssue(), issue);
    QCOMPARE(card.mayReplace(), replace);
    QCOMPARE(card.mayAnnul(), annul);
}

void TstUserCardWindow::buttonsFollowThePopupMenu()
{
    Fixture f;
    TFUserCard card(*f.main);
    QStringList items;
    // Text and shortcut are joined into one string per action, so the comparison fixes the names,
    // the keys and the order of the menu together. The portable form of the shortcut does not
    // depend on the system's language.
    for (QAction* a : card.actions())
        items << a->text() + QLatin1Char('=') + a->shortcut().toString();
    QCOMPARE(items, (QStringList{"Выдать карту=F2", "Заменить карту=F3", "Назначить фото=F4",
                                 "Печать пропуска=F5", "Аннулировать=Shift+Del", "Выделить все турникеты=F7",
                                 "Снять все турникеты=F8", "Записать=F9", "Выход=Esc"}));
    QVERIFY(card.NSave->isEnabled());
    QVERIFY(!card.NGet->isEnabled());
    QVERIFY(!card.BBGet->isEnabled());
    // The state is changed on the menu action and read from the button, so code that wants to
    // switch a button has to switch its action.
    card.NSave->setEnabled(false);
    QVERIFY(!card.BBSave->isEnabled());
    card.NGet->setEnabled(true);
    QVERIFY(card.BBGet->isEnabled());
    // One click has to trigger the action exactly once; a button connected twice would count 2.
    int runs = 0;
    QObject::connect(card.NGet, &QAction::triggered, [&] { ++runs; });
    card.BBGet->click();
    QCOMPARE(runs, 1);
}

void TstUserCardWindow::typeSwitch()
{
    Fixture f;
    TFUserCard card(*f.main);
    // Type 2 has INDICATION '0', an outsider: the organisation and its own job box take the place
    // of department, profession and plant, and the window turns grey.
    choose(card.ComboTip, 2);
    card.ComboTipChange();
    QCOMPARE(card.LTabN->text(), QStringLiteral("Номер карты:"));
    QCOMPARE(card.LDep->text(), QStringLiteral("Организация:"));
    QVERIFY(card.ComboOrg->isVisibleTo(&card));
    QVERIFY(card.ComboAlJob->isVisibleTo(&card));
    QVERIFY(!card.ComboDep->isVisibleTo(&card));
    QVERIFY(!card.ComboJob->isVisibleTo(&card));
    QVERIFY(!card.ComboPlant->isVisibleTo(&card));
    QVERIFY(!card.SBSprJob->isVisibleTo(&card));
    // The plant is 0 here, a value, and not the empty optional, which stands for nothing chosen.
    QCOMPARE(card.plant(), std::optional<int>(0));
    QCOMPARE(card.palette().color(QPalette::Window), QColor(160, 160, 160));

    // Going back to a staff type must undo every switch above, and the plant left at 0 by the
    // outsider type returns to the operator's own.
    choose(card.ComboTip, 1);
    card.ComboTipChange();
    QCOMPARE(card.LTabN->text(), QStringLiteral("Табельный номер:"));
    QCOMPARE(card.LDep->text(), QStringLiteral("Подразделение:"));
    QVERIFY(!card.ComboOrg->isVisibleTo(&card));
    QVERIFY(card.ComboDep->isVisibleTo(&card));
    QVERIFY(card.SBSprJob->isVisibleTo(&card));
    QCOMPARE(card.plant(), std::optional<int>(1)); // the operator's plant
    QCOMPARE(card.indication(), QStringLiteral("1"));

    // A chosen department brings its plant.
    choose(card.ComboPlant, 2);
    // Plant 2 has to be chosen first, since department 12 is listed under that plant. The
    // following change to type 3 must keep both, although the operator's plant is 1.
    card.ComboPlantChange();
    choose(card.ComboDep, 12);
    choose(card.ComboTip, 3);
    card.ComboTipChange();
    QCOMPARE(card.plant(), std::optional<int>(2));
    QCOMPARE(card.department(), std::optional<int>(12));
}

void TstUserCardWindow::plantSwitch()
{
    Fixture f;
    TFUserCard card(*f.main);
    choose(card.ComboTip, 1);
    card.ComboTipChange();
    QCOMPARE(keys(card.ComboDep), (QList<int>{11, 10}));
    // Unlike the departments, the professions are not cut down to plant 1: number 22 belongs to
    // plant 2 and is listed too.
    QCOMPARE(keys(card.ComboJob), (QList<int>{22, 21, 20}));
    // Department 10 and profession 20 both belong to plant 1, so the move to plant 2 has to clear
    // both choices; a leftover key would tie the person to another plant's entry.
    choose(card.ComboDep, 10);
    choose(card.ComboJob, 20);
    choose(card.ComboPlant, 2);
    card.ComboPlantChange();
    QCOMPARE(keys(card.ComboDep), (QList<int>{12}));
    QCOMPARE(card.department(), std::nullopt);
    QCOMPARE(card.profession(), std::nullopt);
    choose(card.ComboJob, 21); // a profession of no plant stays
    // Plant 0 has no departments, so that list is empty, and of the professions just number 21,
    // itself of plant 0, remains. The choice made before the switch survives the refill.
    choose(card.ComboPlant, 0);
    card.ComboPlantChange();
    QCOMPARE(keys(card.ComboDep), QList<int>{});
    QCOMPARE(keys(card.ComboJob), QList<int>{21});
    QCOMPARE(card.profession(), std::optional<int>(21));
}

void TstUserCardWindow::nonSuperAdminPlantFixed()
{
    Fixture f(false);
    // The main window was built while the session said plant 1. The change still counts because
    // the card reads the shared session when it is created, so it has to be made before the next
    // line.
    f.session.OperPlantId = 2;
    TFUserCard card(*f.main);
    QCOMPARE(card.plant(), std::optional<int>(2));
    QVERIFY(!card.ComboPlant->isEnabled());
}

void TstUserCardWindow::departmentPicker()
{
    Fixture f;
    TFUserCard card(*f.main);
    choose(card.ComboTip, 1);
    card.ComboTipChange();
    // The hook takes the place of running the picker as a modal window: it sets the department the
    // operator would pick and returns the dialog's result.
    card.execFindDep = [](TFFindDep& d) {
        d.CdDep = 12;
        return int(QDialog::Accepted);
    };
    // Department 12 belongs to plant 2 while the card stands on plant 1, so the card must switch
    // the plant first and then select the department in the refilled list.
    card.SBFindClick();
    QCOMPARE(card.plant(), std::optional<int>(2));
    QCOMPARE(card.department(), std::optional<int>(12));
    // A cancelled picker may still carry a department. Number 10 is set here on purpose, and the
    // card has to go by the result and keep 12.
    card.execFindDep = [](TFFindDep& d) {
        d.CdDep = 10;
        return int(QDialog::Rejected);
    };
    card.SBFindClick();
    QCOMPARE(card.department(), std::optional<int>(12));
}

void TstUserCardWindow::professionBook()
{
    Fixture f;
    TFUserCard card(*f.main);
    choose(card.ComboTip, 1);
    card.ComboTipChange();
    // The profession is added after the card has filled its lists, so it can be selected below
    // only if the card reads the professions again once the book closes.
    f.exec("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (25, 'Слесарь', 1)");
    bool panelShown = false;
    card.execSprJob = [&](TFSprJob& book) {
        // Read inside the hook, while the book is open: the card must have made the selection
        // panel visible before running it.
        panelShown = book.PanelCh->isVisibleTo(&book);
        book.CdC = 25;
        return int(QDialog::Accepted);
    };
    card.SBSprJobClick();
    QVERIFY(panelShown);
    QCOMPARE(card.profession(), std::optional<int>(25));
    QCOMPARE(card.ComboJob->currentText(), QStringLiteral("Слесарь"));
}

void TstUserCardWindow::capitalisationOnLeavingAName()
{
    Fixture f;
    TFUserCard card(*f.main);
    // Leaving the field trims the blanks at both ends and raises the first letter.
    card.EF_Name->setText(QStringLiteral("  петров "));
    leave(card.EF_Name);
    QCOMPARE(card.EF_Name->text(), QStringLiteral("Петров"));
    // The other letters are left as typed: иВАН becomes ИВАН, not Иван, so names with capitals
    // inside keep them.
    card.EM_Name->setText(QStringLiteral("иВАН"));
    leave(card.EM_Name);
    QCOMPARE(card.EM_Name->text(), QStringLiteral("ИВАН"));
    // A field of blanks alone has no first letter to raise and is left exactly as it is, without
    // trimming.
    card.ES_Name->setText(QStringLiteral("   "));
    leave(card.ES_Name);
    QCOMPARE(card.ES_Name->text(), QStringLiteral("   "));
}

void TstUserCardWindow::dateMessage()
{
    Fixture f;
    TFUserCard card(*f.main);
    // The form is right but February has no day 31, so the calendar is checked and not just the
    // pattern.
    card.DEIsDat->setText(QStringLiteral("31.02.2020"));
    leave(card.DEIsDat);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Некорректная дата \"31.02.2020\"")});
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Error);
    f.messages.clear();
    // An empty date is allowed, since the field is optional: leaving it brings no message, and
    // neither does the valid date that follows.
    card.DEIsDat->clear();
    leave(card.DEIsDat);
    card.DEIsDat->setText(QStringLiteral("28.02.2020"));
    leave(card.DEIsDat);
    QCOMPARE(f.messages.texts(), QStringList());

    // A birth date typed wrong stops the save before anything is written.
    choose(card.ComboTip, 1);
    card.ComboTipChange();
    card.EF_Name->setText(QStringLiteral("Орлов"));
    card.ETabN->setText(QStringLiteral("1"));
    // The field is filled without leaving it, so the focus check does not run and the save has to
    // find month 13 itself. Its message also names the field, as the operator may be looking
    // elsewhere.
    card.DEBrs->setText(QStringLiteral("12.13.1990"));
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Некорректная дата \"12.13.1990\" в поле \"Дата рождения\"")});
    QCOMPARE(f.scalar("select count(*) from PERSONNEL").toInt(), 0);
    // After a refused save the card still counts as new, so the corrected entry is inserted and
    // not treated as a change to an existing person.
    QVERIFY(card.NewCard);
}

void TstUserCardWindow::photoChooserResults()
{
    Fixture f;
    TFUserCard card(*f.main);
    QImage red(30, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Result 0 is a chooser closed without a picture: the card keeps its empty photo and does not
    // mark it as changed.
    card.execLPhoto = [](photo::TFLPhoto& d) {
        d.Res = 0;
        return 0;
    };
    card.BBPhotoClick();
    QVERIFY(!card.FPhoto);
    QVERIFY(card.picture().image.isNull());
    // With Res 2 the chooser hands over no image, and the card takes the built-in no-photo
    // picture, 151 by 168. FPhoto is set because this too is a change of the card's photo.
    card.execLPhoto = [](photo::TFLPhoto& d) {
        d.Res = 2;
        return 1;
    };
    card.BBPhotoClick();
    QVERIFY(card.FPhoto);
    QCOMPARE(card.picture().jpeg, photo::noPhotoJpeg());
    QCOMPARE(card.picture().image.size(), QSize(151, 168));
}

void TstUserCardWindow::addThroughTheWindow()
{
    Fixture f;
    TFUserCard card(*f.main);
    choose(card.ComboTip, 1);
    card.ComboTipChange();
    // Typed in small letters and never left, so the save has to capitalise the name itself, both
    // in the row and in the field.
    card.EF_Name->setText(QStringLiteral("сидоров"));
    card.ES_Name->setText(QStringLiteral("Олег"));
    card.ETabN->setText(QStringLiteral("55"));
    choose(card.ComboDep, 10);
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    QVERIFY(card.UID > 0);
    QVERIFY(!card.NewCard);
    QCOMPARE(card.EF_Name->text(), QStringLiteral("Сидоров"));
    // Joining with a NULL gives NULL in SQL, so this one comparison also proves that none of the
    // three columns was left empty.
    QCOMPARE(f.scalar("select F_NAME||'|'||DEPARTMENT_ID||'|'||PLANT_ID from PERSONNEL").toString(),
             QStringLiteral("Сидоров|10|1"));
    // The type of the person just added is kept in the settings file. The default of 0 differs
    // from the expected 1, so a missing entry fails the check.
    QCOMPARE(f.ini->readInteger(QStringLiteral("TFUserCard"), QStringLiteral("NewCliTp"), 0), 1);
}

void TstUserCardWindow::addModeOpensPlain()
{
    Fixture f;
    QStringList seen;
    // runUserCard does not return until the card closes, so the steps are queued beforehand and
    // run inside its event loop. They have to end with the exit button, or the test would hang.
    QTimer::singleShot(0, [&] {
        auto* card = qobject_cast<TFUserCard*>(QApplication::activeModalWidget());
        if (!card)
            return;
        // No type chosen yet: the staff fields alone, one "Должность:" row;
        // the dates are empty, not today.
        int jobRows = 0;
        // The window is really shown here, so isVisible can be used. Counting the labels catches a
        // card that shows the job rows of both staff and outsiders at once.
        for (const QLabel* l : card->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("Должность:"))
                ++jobRows;
        // The values are collected and compared after the card has closed. A failing QCOMPARE in
        // here would leave just the lambda, skip the exit button and keep the modal window open.
        seen << QString::number(card->ComboTip->currentIndex()) << QString::number(jobRows)
             << card->LDep->text() << card->LTabN->text() << QString::number(card->ComboDep->isVisible())
             << QString::number(card->ComboPlant->isVisible()) << QString::number(card->ComboOrg->isVisible())
             << QString::number(card->ComboAlJob->isVisible()) << card->DEBrs->text()
             << card->DEIsDat->text();
        choose(card->ComboTip, 1);
        card->ComboTipChange();
        choose(card->ComboDep, 10);
        card->EF_Name->setText(QStringLiteral("Сидоров"));
        card->ETabN->setText(QStringLiteral("55"));
        card->BBSave->click();
        card->BBExit->click();
    });
    // The opener returns a positive number once a person was saved; viewDisablesChanging gets 0
    // from it when nothing was.
    QVERIFY(runUserCard(*f.main, nullptr, UserCardRequest{}) > 0);
    // In order: no type chosen, one job row, the two staff captions, department and plant visible,
    // organisation and outsider's job hidden, both dates empty.
    QCOMPARE(seen, (QStringList{QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("Подразделение:"),
                                QStringLiteral("Табельный номер:"), QStringLiteral("1"), QStringLiteral("1"),
                                QStringLiteral("0"), QStringLiteral("0"), QString(), QString()}));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    // Saved without touching them, both dates stay NULL.
    QCOMPARE(f.scalar("select count(*) from PERSONNEL where DATE_BRS is null and P_ISSUEDAY is null").toInt(),
             1);
}

void TstUserCardWindow::editFromListRowAndSave()
{
    Fixture f;
    // The person and the card are separate rows: CLI_N 100 here points to N 100 in CLITAB, and the
    // expiry and door rows below hang on the same number.
    f.exec(
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, PROFESSION_ID, "
        "TABN, CLI_KIND, PLANT_ID, W_PHONE, CLI_N, CARD_STS, LOST_KD, CELLPOSITION, DATE_BRS) values (5, "
        "'1', "
        "'Орлов', 'Олег', 'Олегович', 10, 20, 'Т-7', 1, 1, '11-11', 100, 1, '2', 'П-15', '01.02.1980')");
    // CODE and NUM_KD hold the same number in two forms: 6699 is 1A2B in hexadecimal, padded to
    // eight digits.
    f.exec(
        "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (100, 6699, '00001A2B', 'Орлов', 7)");
    f.exec("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (100, '01.06.2025 17:45')");
    // One bit per door, the lowest for the first: 02 has just its second bit set, so door 2 is
    // ticked and door 1 is not. The length is given because the value is raw bytes, not text.
    f.exec("insert into CLIDOORACCESS (CLI_N, DOORS) values (100, ?)", {QByteArray("\x02", 1)});
    f.exec("insert into PERSONNEL_PHOTOS (USER_ID, PHOTO) values (5, ?)", {photo::noPhotoJpeg()});
    const QVariantMap row = f.listRow(5);
    QVERIFY(!row.isEmpty());
    TFUserCard card(*f.main);
    // The keys and the list's row go in before ManualCreate, which relies on them to load the
    // rest, such as the card's level, expiry, doors and photo.
    card.NewCard = false;
    card.UID = 5;
    card.CliN = 100;
    card.CliTp = 1;
    card.fillFromRow(row, true);
    card.ManualCreate();
    QCOMPARE(card.ETabN->text(), QStringLiteral("Т-7"));
    QCOMPARE(card.department(), std::optional<int>(10));
    QCOMPARE(card.profession(), std::optional<int>(20));
    QCOMPARE(card.DEBrs->text(), QStringLiteral("01.02.1980"));
    QCOMPARE(card.status(), 1);
    QCOMPARE(card.ECHex->text(), QStringLiteral("00001A2B"));
    QCOMPARE(card.SpinLevel->value(), 7);
    QCOMPARE(card.SpinLost->value(), 2);
    // EXPDATETIME is one value in the database but two fields on the card, the date here and the
    // time on the next line.
    QCOMPARE(card.DEExp->text(), QStringLiteral("01.06.2025"));
    QCOMPARE(card.METime->text(), QStringLiteral("17:45"));
    QCOMPARE(card.ENumProp->text(), QStringLiteral("П-15"));
    QCOMPARE(card.Doors->ticks(), (QList<bool>{false, true}));
    QVERIFY(card.Doors->ChDoors->isEnabled());
    QCOMPARE(card.picture().jpeg, photo::noPhotoJpeg());
    // Filling the fields by code must not look like an edit. These flags tell the save which parts
    // of the card have changed, so all have to be down right after loading.
    QVERIFY(!card.FExp && !card.FLevel && !card.FPhoto && !card.FDoor());

    card.ERt->setText(QStringLiteral("22-22"));
    card.SpinLevel->setValue(9);
    QVERIFY(card.FLevel);
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    // The save writes the person's data through to the card row as well: the new phone, the level,
    // the department's short name Цех rather than its full name Цех №1, and the cell position.
    QCOMPARE(f.scalar("select W_PHON||'|'||LEVEL_KD||'|'||DEPAR||'|'||CELLPOSITION from CLITAB where N=100")
                 .toString(),
             QStringLiteral("22-22|9|Цех|П-15"));
    // Exactly one entry for card 100 is added to DBCMDS by this save.
    QCOMPARE(f.scalar("select count(*) from DBCMDS where RECN=100").toInt(), 1);
    // The flag drops after a successful save, so the next one does not take the level for changed
    // again.
    QVERIFY(!card.FLevel);

    // A validity time without its leading zero is the time it holds.
    f.messages.clear();
    // Just the time is edited, so the save has to combine it with the date already in the other
    // field: 01.06.2025 and 9:30 give 09:30 on that day.
    card.METime->setText(QStringLiteral("9:30"));
    QVERIFY(card.FExp);
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    QCOMPARE(f.scalar("select EXPDATETIME from CLI_EXPIRE where CLI_N=100").toDateTime(),
             QDateTime(QDate(2025, 6, 1), QTime(9, 30)));
}

// A surname stored before the text rule with the substitute byte (SUB) of a
// character outside CP1251, and a first name with a tab: the field shows the
// mark the refusal names and a blank for the tab; the operator corrects the
// mark and saves.
void TstUserCardWindow::storedSubstituteShownAndCorrected()
{
    Fixture f;
    // The two control characters are put in by the database's ascii_char, 26 for the substitute
    // and 9 for the tab, so they reach the row without passing through the card's own input rules.
    f.exec(
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, TABN, CLI_KIND, "
        "PLANT_ID, CARD_STS) values (5, '1', 'M' || ascii_char(26) || 'ller', 'Анна' || ascii_char(9) || "
        "'Мария', 'Ивановна', 10, 'Т-9', 1, 1, 0)");
    const QVariantMap row = f.listRow(5);
    QVERIFY(!row.isEmpty());
    lineinput::filterEveryLine();
    TFUserCard card(*f.main);
    card.NewCard = false;
    card.UID = 5;
    card.CliTp = 1;
    card.fillFromRow(row, true);
    card.ManualCreate();
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    const QString mark(QChar::ReplacementCharacter);
    QCOMPARE(card.EF_Name->text(), QStringLiteral("M") + mark + QStringLiteral("ller"));
    QCOMPARE(card.ES_Name->text(), QStringLiteral("Анна Мария"));

    card.BBSaveClick();
    // The untouched name is checked like a typed one: the save stops at the mark and names both
    // the field and the character.
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Недопустимые символы в поле \"Фамилия\": ") + mark});
    // M, the substitute and ller make six single bytes, so the refused save has left the stored
    // name at its old length.
    QCOMPARE(f.scalar("select octet_length(F_NAME) from PERSONNEL where USER_ID=5").toInt(), 6);

    // The operator puts the letter in place of the mark.
    f.messages.clear();
    card.EF_Name->setFocus();
    // Position 2 is just behind the mark, after M and the mark itself, so Backspace removes the
    // mark and the u lands in its place.
    card.EF_Name->setCursorPosition(2);
    QTest::keyClick(card.EF_Name, Qt::Key_Backspace);
    QTest::keyClicks(card.EF_Name, QStringLiteral("u"));
    QCOMPARE(card.EF_Name->text(), QStringLiteral("Muller"));
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    // The first name was not edited, yet it is stored with the blank the field shows in place of
    // the tab.
    QCOMPARE(f.scalar("select F_NAME||'|'||S_NAME from PERSONNEL where USER_ID=5").toString(),
             QStringLiteral("Muller|Анна Мария"));
}

void TstUserCardWindow::demoPersonAddedThroughTheOpener()
{
    // The demo's database as its builder makes it.
    testsupport::TestDb t;
    {
        // The block closes this connection before the data module opens its own. The scripts run
        // in a fixed order, with the pass office's tables created between the first script and the
        // two that follow.
        auto database = t.connect();
        const QString demo = testsupport::fixturePath(QStringLiteral("../core/demo/"));
        testsupport::runFixtureScript(*database, demo + QStringLiteral("acs_demo.sql"));
        QVERIFY(firstrun::createPassOfficeSchema(*database).isEmpty());
        testsupport::runFixtureScript(*database, demo + QStringLiteral("passoffice_demo.sql"));
        testsupport::runFixtureScript(*database, demo + QStringLiteral("org_demo.sql"));
    }
    TOperatorSession session;
    session.ExeDir = t.folder() + QLatin1Char('/');
    IniFile ini(session.ExeDir + QStringLiteral("Velcora.INI"));
    session.Ini = &ini;
    session.IsSuperAdmin = true;
    session.OperPlantId = 1;
    session.TestMode = true;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(t.params());
    TDMFirm firm(dm);
    TDMOper oper(dm);
    TFMain window(dm, firm, oper, session, messages, launcher, clock);
    // wireEmployees asks for a spreadsheet starter; this one keeps the test away from any
    // installed office program.
    NoOffice office;
    wireEmployees(window, office);

    int organisations = 0;
    int departments = 0;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* card = qobject_cast<TFUserCard*>(QApplication::activeModalWidget());
        if (!card)
            return;
        // Stays false if the card did not open, so the check after the run also covers the early
        // return above. A new person has no card, hence the disabled door list.
        seen = card->NewCard && !card->Doors->ChDoors->isEnabled();
        organisations = card->ComboOrg->count();
        card->ComboTip->setCurrentIndex(card->ComboTip->findData(1));
        card->ComboTipChange();
        // Counted after the type change, because that is what fills the departments for the
        // operator's plant.
        departments = card->ComboDep->count();
        // Department 3 and profession 41 come from the demo scripts. If either key disappeared
        // there, the box would be left empty and the comparison of the stored row would fail.
        card->ComboDep->setCurrentIndex(card->ComboDep->findData(3));
        card->ComboJob->setCurrentIndex(card->ComboJob->findData(41));
        card->EF_Name->setText(QStringLiteral("кузнецов"));
        card->ES_Name->setText(QStringLiteral("Антон"));
        card->ETabN->setText(QStringLiteral("101"));
        card->BBSave->click();
        card->BBExit->click();
    });
    runUserCard(window, &window, UserCardRequest{});
    QVERIFY(seen);
    QVERIFY(organisations >= 1);
    QVERIFY(departments >= 2);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    QCOMPARE(db::scalar(dm.database(),
                        QStringLiteral("select F_NAME||'|'||DEPARTMENT_ID||'|'||PROFESSION_ID||'|'||"
                                       "PLANT_ID||'|'||TABN from PERSONNEL"))
                 .toString(),
             QStringLiteral("Кузнецов|3|41|1|101"));
}

void TstUserCardWindow::viewDisablesChanging_data()
{
    // The mode travels as an int, a type the test tables know without registration, and is cast
    // back when the request is filled.
    QTest::addColumn<int>("mode");
    QTest::newRow("edit") << int(UserCardMode::Edit);
    QTest::newRow("view") << int(UserCardMode::View);
}

void TstUserCardWindow::viewDisablesChanging()
{
    QFETCH(int, mode);
    Fixture f;
    f.exec(
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, TABN, CLI_KIND, "
        "PLANT_ID, BLACK_LIST) values (5, '1', 'Орлов', 'Олег', '', 12, 'Т-7', 3, 2, '1')");
    UserCardRequest request;
    request.mode = static_cast<UserCardMode>(mode);
    request.UID = 5;
    request.CliTp = 3;
    {
        // The row is read the way the list sees it, from ListUsers, and copied under its column
        // names. The braces end the read-only transaction before the card opens.
        db::Transaction tr(f.dm->database(), db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select * from ListUsers where USER_ID=5"));
        q.exec();
        QVERIFY(q.next());
        for (int i = 0; i < q.columnCount(); ++i)
            request.row.insert(q.columnName(i), q.value(i));
    }
    QStringList enabled;
    QString plant;
    QString department;
    bool black = false;
    QTimer::singleShot(0, [&] {
        auto* card = qobject_cast<TFUserCard*>(QApplication::activeModalWidget());
        if (!card)
            return;
        // Only buttons placed directly on the card are collected; those inside its groups or the
        // door list have another parent and are passed over.
        for (QPushButton* b : card->findChildren<QPushButton*>())
            if (b->isEnabled() && b->parent() == card)
                enabled << b->objectName();
        plant = card->ComboPlant->currentText();
        department = card->ComboDep->currentText();
        black = card->FBlack;
        card->BBExit->click();
    });
    // Leaving without a save returns 0, in both modes.
    QCOMPARE(runUserCard(*f.main, nullptr, request), 0);
    // findChildren returns the buttons in the order of the object tree, so sorting keeps the
    // comparison independent of the layout.
    enabled.sort();
    // Viewing leaves exit, history and printing; editing adds just the photo and the save. The
    // buttons for issuing, replacing and annulling are off in both cases.
    const QStringList expected =
        mode == int(UserCardMode::View)
            ? QStringList{QStringLiteral("BBExit"), QStringLiteral("BBHist"), QStringLiteral("BBPrint")}
            : QStringList{QStringLiteral("BBExit"), QStringLiteral("BBHist"), QStringLiteral("BBPhoto"),
                          QStringLiteral("BBPrint"), QStringLiteral("BBSave")};
    QCOMPARE(enabled, expected);
    QCOMPARE(department, QStringLiteral("Правление"));
    if (mode == int(UserCardMode::Edit))
        QCOMPARE(plant, QStringLiteral("Фабрика"));
    // The flag comes from BLACK_LIST '1' in the row passed with the request.
    QVERIFY(black);
}

// Text through the window's save: each name is stored exactly as CP1251 text
// or refused with the field named and nothing written; a paste drops what
// typing would not put in; a stored name is found as typed.
void TstUserCardWindow::textThroughTheSave_data()
{
    // The helper defines the columns as well as the common rows, so the row added below must
    // follow its order: typed text, pasted or not, stored text, message. There 5030 letters are
    // cut to 64, the first raised: one capital and 63 small ones.
    testsupport::addTextRows(QStringLiteral("Фамилия"), QStringLiteral("Запись выполнена."));
    // The field takes 64 characters of a long paste, as of typing.
    QTest::newRow("long paste") << QString(5030, QChar(u'ц')) << true
                                << QStringLiteral("Ц") + QString(63, QChar(u'ц'))
                                << QStringLiteral("Запись выполнена.");
}

void TstUserCardWindow::textThroughTheSave()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    lineinput::filterEveryLine();
    Fixture f;
    TFUserCard card(*f.main);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    choose(card.ComboTip, 1);
    card.ComboTipChange();
    // A real paste goes through the clipboard and the field's own paste handling, a different
    // route from setting the text by code.
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        card.EF_Name->clear();
        card.EF_Name->paste();
    } else {
        card.EF_Name->setText(typed);
    }
    card.ES_Name->setText(QStringLiteral("Олег"));
    card.ETabN->setText(QStringLiteral("55"));
    choose(card.ComboDep, 10);
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{message});
    // An empty expected text stands for a refusal. Neither the person nor an entry in the history
    // table may then exist, so the check has to come before anything is written.
    if (stored.isEmpty()) {
        QCOMPARE(f.scalar("select count(*) from PERSONNEL").toInt(), 0);
        QCOMPARE(f.scalar("select count(*) from HIST_USER").toInt(), 0);
        return;
    }
    QCOMPARE(f.scalar("select F_NAME from PERSONNEL").toString(), stored);
    // As many bytes as characters means one byte per letter: 64 Cyrillic letters take 64 bytes in
    // CP1251, where UTF-8 would take 128.
    QCOMPARE(f.scalar("select octet_length(F_NAME) from PERSONNEL").toInt(), stored.size());
    QCOMPARE(card.EF_Name->text(), stored);
    // Found by the name as typed (what a search field takes of it): in the
    // database and by the list's search.
    const QString search = fieldtext::singleLine(typed).left(64);
    QCOMPARE(f.scalar("select count(*) from PERSONNEL where upper(F_NAME) = upper(?)", {search}).toInt(), 1);
    listusers::FindState find;
    find.ChFld = true;
    // U+0306 is the combining breve, as in й entered as и plus a breve. Such text is given to the
    // list's search unchanged, which must still match the name stored with single letters.
    find.value = typed.contains(QChar(0x0306)) ? typed : search;
    QVERIFY(listusers::matches(listusers::nfOf(find), find, {{QStringLiteral("F_NAME"), stored}}));
}

namespace
{

// The rows of a table as text, NULL told apart from an empty text.
QStringList rowsOf(Fixture& f, const QString& sql)
{
    // NULL becomes <null> and a text is put in brackets, so an empty one reads [] and the two
    // cannot be confused. Each row is one string with its cells joined by a bar.
    QStringList out;
    db::Transaction tr(f.dm->database(), db::Transaction::ReadOnly);
    for (const QVariantList& row : db::selectAll(tr, sql)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>")
                                 : QLatin1Char('[') + v.toString() + QLatin1Char(']'));
        out << cells.join(QLatin1Char('|'));
    }
    tr.commit();
    return out;
}

} // namespace

void TstUserCardWindow::unchangedSaveKeepsTheRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("issued");
    // These columns are QVariant so that a row can hold both NULL, an empty QVariant, and '', an
    // empty string; a QString column would not keep them apart reliably.
    QTest::addColumn<QVariant>("workPhone");
    QTest::addColumn<QVariant>("homePhone");
    QTest::addColumn<QVariant>("cell");
    // The name has 1 + 63 = 64 characters, and the issuer 13 + 187 = 200, the full width of their
    // fields.
    QTest::newRow("texts filling their columns")
        << QStringLiteral("Ш") + QString(63, u'ш') << QStringLiteral("Отделом УФМС ") + QString(187, u'ж')
        << QVariant(QStringLiteral("0123456789")) << QVariant() << QVariant(QStringLiteral("П-15"));
    QTest::newRow("CR LF in single-line fields, NULL and ''")
        << QStringLiteral("Шишкин\r\nшишков") << QStringLiteral("ОВД\r\nг. Твери")
        << QVariant(QStringLiteral("01\r\n23")) << QVariant(QStringLiteral(""))
        << QVariant(QStringLiteral(""));
}

// A person whose texts fill their columns (the passport issuer 200
// characters), hold line breaks CR LF (shown as blanks in single-line
// fields), blanks at the ends, NULLs and '', opened and saved unchanged: the
// person row stays as it was; the card row takes the issuer's first 50
// characters, the other texts whole, NULL as NULL.
void TstUserCardWindow::unchangedSaveKeepsTheRow()
{
    QFETCH(QString, name);
    QFETCH(QString, issued);
    QFETCH(QVariant, workPhone);
    QFETCH(QVariant, homePhone);
    QFETCH(QVariant, cell);
    Fixture f;
    const QString address = QStringLiteral("ул. Ленина,\r\nд. 5") + QString(46, u'а');
    const QString registration = QStringLiteral("г. Тверь,\r\nул. Мира, 1") + QString(77, u'р');
    // The decision has 99 + 1 = 100 characters. The serial number next to it has 49 digits and a
    // closing blank, 50 in all, to show that the blank at the end survives in the person row.
    const QString decision = QString(99, u'у') + QLatin1Char('.');
    const QString serNum = QString(49, u'7') + QLatin1Char(' ');
    // The card row starts with the name x, so the check further down can tell that the save really
    // copied the person's name into it.
    f.exec("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND) values (100, 6699, '00001A2B', "
           "'x', 7, 1)");
    f.exec(
        "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, DEPARTMENT_ID, TABN, CLI_KIND, "
        "PLANT_ID, W_PHONE, DATE_BRS, H_ADDR, H_PHONE, M_PHONE, P_NUM, P_ISSUED, P_ISSUEDAY, REGISTRATION, "
        "CARD_STS, LOST_KD, Decision, CLI_N, GettingDATE, CELLPOSITION) values (5, '1', ?, ?, null, 10, ?, "
        "1, 1, ?, '01.02.1980', ?, ?, ?, ?, ?, '03.04.2000', ?, 1, '0', ?, 100, '01.01.2024', ?)",
        {name, name, QString(32, u'9'), workPhone, address, homePhone, QString(20, u'5'), serNum, issued,
         registration, decision, cell});
    const QString person = QStringLiteral("select * from PERSONNEL where USER_ID=5");
    // Lets the database itself say which columns are NULL, so the distinction from '' does not
    // rest on how the values are converted on reading.
    const QString nulls = QStringLiteral("select W_PHONE is null, H_PHONE is null, CELLPOSITION is null, "
                                         "M_NAME is null from PERSONNEL where USER_ID=5");
    const QStringList before = rowsOf(f, person);
    const QStringList nullsBefore = rowsOf(f, nulls);
    // Makes sure the long issuer and the line breaks really are in the row; otherwise the
    // comparison after the save could pass without testing anything.
    QVERIFY(before.first().contains(issued));
    QVERIFY(before.first().contains(QStringLiteral("\r\n")));

    TFUserCard card(*f.main);
    card.NewCard = false;
    card.UID = 5;
    card.CliN = 100;
    card.CliTp = 1;
    card.fillFromRow(f.listRow(5), true);
    card.ManualCreate();
    // The field shows a single-line form of the text, which may differ from the stored one. The
    // save therefore cannot simply write every field back, or the line breaks would be lost.
    QCOMPARE(card.EIssued->text(), fieldtext::shownInField(issued));
    card.BBSaveClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Запись выполнена.")});
    // The whole row is compared, not just the texts, so a column the card does not show is covered
    // as well.
    QCOMPARE(rowsOf(f, person), before);
    QCOMPARE(rowsOf(f, nulls), nullsBefore);
    const QString homeCell = homePhone.isNull() ? QStringLiteral("<null>") : QStringLiteral("[]");
    // The placeholders are numbered by argument, not by position: %5, the name, closes the line
    // and %6 is the home phone before it. The issuer is cut to 50 characters and the serial number
    // loses its closing blank here, unlike in the person row.
    QCOMPARE(rowsOf(f, QStringLiteral("select ISSUED, SERNO, REGISTRATION, H_ADDR, H_PHONE, M_NAME, F_NAME "
                                      "from CLITAB where N=100")),
             QStringList{QStringLiteral("[%1]|[%2]|[%3]|[%4]|%6|<null>|[%5]")
                             .arg(issued.left(50), serNum.trimmed(), registration, address, name, homeCell)});

    // A changed field is written as the field shows it; the others stay.
    card.EIssued->setText(QStringLiteral("ОВД"));
    card.ERt->setText(QStringLiteral("555"));
    // A second save on the same card: the two edited fields are written, and the untouched ones
    // must still hold their stored form, line breaks and NULL included, and not what the fields
    // display.
    card.BBSaveClick();
    QCOMPARE(f.scalar("select P_ISSUED from PERSONNEL where USER_ID=5").toString(), QStringLiteral("ОВД"));
    QCOMPARE(f.scalar("select W_PHONE from PERSONNEL where USER_ID=5").toString(), QStringLiteral("555"));
    QVERIFY(f.scalar("select M_NAME from PERSONNEL where USER_ID=5").isNull());
    QCOMPARE(f.scalar("select REGISTRATION from PERSONNEL where USER_ID=5").toString(), registration);
    QCOMPARE(f.scalar("select F_NAME from PERSONNEL where USER_ID=5").toString(), name);
    QCOMPARE(f.scalar("select CELLPOSITION from PERSONNEL where USER_ID=5"), cell);
}

// Tab leaves a multi-line box for the next field; it types no tab.
void TstUserCardWindow::tabLeavesTheMultiLineBoxes()
{
    Fixture f;
    TFUserCard card(*f.main);
    card.show();
    // Keyboard focus is given within the active window, so waiting for the window just to appear
    // would not be enough for the hasFocus checks.
    QVERIFY(QTest::qWaitForWindowActive(&card));
    for (QPlainTextEdit* box : {card.REReg, card.REAddr, card.REDecision}) {
        box->setFocus();
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("ul."));
        // By default QPlainTextEdit inserts a tab character on this key, so the card has to switch
        // each of these boxes to moving the focus instead.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), QStringLiteral("ul."));
        QVERIFY2(!box->hasFocus(), qPrintable(box->objectName()));
    }
}

QTEST_MAIN(TstUserCardWindow)
#include "tst_usercard_window.moc"
