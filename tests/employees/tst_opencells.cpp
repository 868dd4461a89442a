// Every grid that edits in place, offscreen on one real database: a value
// typed into a cell left open, then each key or button that posts, leaves or
// closes the window. The value is stored, or the window asks first and
// stores it on "Да" (testsupport::checkOpenCell holds the rule).

#include "cardopsfixture.h"
#include "core/coresupport.h"
#include "support/opencelltable.h"

#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/orgtree.h"
#include "core/data/session.h"
#include "core/journal/TFProto.h"
#include "core/journal/histuser.h"
#include "core/mainwindow/updatedb.h"
#include "core/org/TFOrgBook.h"
#include "core/org/TFSprDep.h"
#include "core/org/TFSprPlant.h"
#include "core/params/TFFactors.h"
#include "employees/cardeditor/TFViewHist.h"
#include "employees/defaults/TFDefState.h"
#include "firstrun/TFFactors.h"
#include "printing/spreadsheet.h"
#include "shared/UserTypesGrid.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "vehicles/books/TFKpp.h"
#include "vehicles/books/TFModel.h"
#include "vehicles/books/TFPartners.h"
#include "vehicles/books/TFSchem.h"
#include "vehicles/books/TFSpr_Auto.h"
#include "vehicles/books/TFTpDoc.h"
#include "vehicles/books/netbrowse.h"
#include "vehicles/goods/TFFreight.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace
{

// The office is not started here.
class NoOffice : public printing::SpreadsheetStarter
{
public:
    // A starter that yields no spreadsheet; the journal window requires one to be constructed.
    std::unique_ptr<printing::Spreadsheet> start() override { return nullptr; }
};

// The keys and buttons of the rows.
const char* const Post = "✓";
// These texts name the data rows and are also the keys of Window::buttons. They are UTF-8
// literals, so they are turned into QString with fromUtf8 wherever they are used.
const char* const Insert = "+";
const char* const Select = "Выбрать";
const char* const Save = "Сохранить";
const char* const PostLevel = "Записать";
// A compound key: table() cuts off the seven characters of "Enter, " and looks up the rest as a
// button, so the text after the prefix has to equal that button's own key.
const char* const EnterSave = "Enter, Сохранить";
const char* const EnterExit = "Enter, Выход";
const char* const Exit = "Выход";
// Not a button: table() closes the dialog itself for this key.
const char* const Close = "closing";

// Compared with what the window asks, so it must match the program's wording to the letter.
const QString SaveQuestion = QStringLiteral("Сохранить изменения?");

// One window of the table: what it shows and how its rows leave it.
struct Window {
    // Owns the window. The grid, the cell and the buttons below point into it and are of no use
    // once it is gone.
    std::unique_ptr<QDialog> dialog;
    QAbstractItemView* grid = nullptr;
    // A plain index, not a persistent one: it does not follow its row when the model is reloaded
    // or sorted.
    QModelIndex cell;
    QString typed;
    // Queries the database at each call, so it shows what was really stored and not what the grid
    // displays.
    std::function<QString()> stored;
    QHash<QString, QAbstractButton*> buttons; // by key name; Enter and closing need none
    // Left empty, it says that the window leaves without a question.
    QStringList askedOnExit;                  // the question before "Выход" and closing
};

// The first-column cell that shows `text`; invalid when none does.
QModelIndex cellWith(QTableWidget* grid, const QString& text)
{
    // item() is null for a cell that was never filled, hence the check before its text is read.
    // The first match wins, so a text looked for here should stand in one row only.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == text)
            return grid->model()->index(r, 0);
    return {};
}

} // namespace

// One database and one set of doubles serve every row of every test. Rows stay independent because
// open() puts the stored value back before it builds a window, and each test clears the messages.
// What TMainDM and TDMOper are built from is declared before them and so is destroyed after them.
class TstOpenCells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void table_data();
    void table();
    void emptiedTypeNameRefused_data();
    void emptiedTypeNameRefused();
    void enterPressesNoButton_data();
    void enterPressesNoButton();

private:
    // Resets the stored value of the named window and builds it ready for editing, but does not
    // show it. An unknown name gives a Window without a dialog.
    Window open(const QString& name);
    QString text(const QString& sql, const QVariantList& p = {})
    {
        return db::scalar(m_dm->database(), sql, p).toString();
    }
    void exec(const QString& sql, const QVariantList& p = {}) { m_dm->database().execute(sql, p); }
    // A book's own grid, the cell of `field` in the row of `code`.
    template <class Book> Window book(std::unique_ptr<Book> w, int code, const char* field);

    std::unique_ptr<testsupport::TestDb> m_t;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    RecordingLauncher m_launcher;
    FixedClock m_clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0))};
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMOper> m_oper;
    std::unique_ptr<IniFile> m_ini;
    QTreeWidget m_mainTree;
    netbrowse::ScriptedNetBrowser m_browser;
    NoOffice m_office;
    // Stands in for the sender of notices: sends nothing and returns 1.
    NoticeSender m_send = [](int) { return 1; };
};

// The order matters: the connection first, then the upgrade that brings the guest levels, then the
// rows that refer to one another. Marks and document types are not inserted here, though open()
// updates their rows with CODE 1, so those must already be in the database.
void TstOpenCells::initTestCase()
{
    m_t = coretest::schemaDb();
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_t->params());
    // The guest levels come with the start-up upgrade.
    ScriptedMessages upgradeMessages;
    TUpdateDB(m_dm->database(), upgradeMessages).UpdateDB();
    exec(QStringLiteral("insert into OperFactors (NameGuest) values ('Гостевая')"));
    m_oper = std::make_unique<TDMOper>(*m_dm);
    m_ini = std::make_unique<IniFile>(m_t->folder() + QStringLiteral("/Velcora.INI"));
    m_session.IsSuperAdmin = true;
    // The enterprise inserted below with the same id, to which the department, the profession and
    // the scheme belong.
    m_session.OperPlantId = 1;
    m_session.OperPriv = QStringLiteral("NM");
    m_session.OperFio = QStringLiteral("Петров П.П.");
    // Operator 1 edits the card history.
    m_session.OperId = 1;
    m_session.OperNick = QStringLiteral("admin");
    exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод', 0)"));
    exec(QStringLiteral("insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (4, 'Склад', 1)"));
    exec(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (7, 'Слесарь', 1)"));
    exec(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (3, 'Ромашка')"));
    exec(QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (1, 'Дверь 1', 0)"));
    exec(QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (901, 'Цемент', 'т')"));
    exec(QStringLiteral(
        "insert into PARTNERS_BOOK (CODE, NAME, FULL_NAME) values (901, 'Ромашка', 'ООО Ромашка')"));
    exec(QStringLiteral("insert into AUTO_BOOK (CODE, NUM, FIO_OWN) values (901, 'А001АА', 'Иванов')"));
    // Two checkpoints are needed because the scheme test replaces one by the other: it starts on
    // 901, "К1", and types "К2".
    for (const auto& [code, comp, num] : {std::tuple{901, "KPP-1", "К1"}, std::tuple{902, "KPP-2", "К2"}})
        exec(QStringLiteral("insert into KPP (CODE, COMP, NUM) values (?, ?, ?)"),
             {code, QString::fromLatin1(comp), QString::fromUtf8(num)});
    exec(QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, PLANT_ID) values (1, 'Общая', 3, 1)"));
    // Clears whatever types the schema came with, so only 50 and 51 are left for the user type
    // grids.
    exec(QStringLiteral("delete from CLITYPES"));
    exec(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (50, 'Штат', '1', 'Ш')"));
    exec(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (51, 'Гость', '4')"));
    // Gives the guest type the level that the "guest levels" window edits, from 3 to 7.
    exec(QStringLiteral("insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (51, 3)"));
    {
        db::Transaction tr(m_dm->database());
        // The journal row whose comment is edited later; its event text "r1" is how the statements
        // in open() find it again.
        histuser::InsHistUser(tr, m_session, m_clock, histuser::Row{.CEv = 1, .Ev = QStringLiteral("r1")});
        tr.commit();
    }
    cardopstest::addCard(m_dm->database(), 10);
    // Employee 1 gets card 10. The "card history" window opens for this employee and looks for the
    // record of this card.
    cardopstest::addPerson(m_dm->database(), 1, 10, csIssued, 5, {}, 50);
    // Staffing picks its department from this tree, so the node has the code and name of the
    // department inserted above.
    orgtree::fill(&m_mainTree, orgtree::Forest{orgtree::Node{4, QStringLiteral("Склад")}});
}

void TstOpenCells::table_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("key");
    // Makes one data row for each key, named like "marks, +", so a failure shows both the window
    // and the way it was left.
    const auto rows = [](const char* window, std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            QTest::addRow("%s, %s", window, key) << QString::fromUtf8(window) << QString::fromUtf8(key);
    };
    // The vehicle books and the scheme book with its checkpoints.
    for (const char* book : {"marks", "goods", "document types", "partners", "vehicles"})
        rows(book, {Post, Insert, Select, Exit, Close});
    rows("checkpoints", {Post, Insert, Exit, Close}); // nothing is chosen there
    rows("schemes", {Post, Exit, Close});
    rows("scheme checkpoints", {Post, Exit, Close});
    // "Параметры": "Сохранить" posts the grids too; "Выход" and closing ask.
    // Enter takes the cell into the grid, the row still to post.
    rows("user types", {Save, EnterSave, Exit, EnterExit, Close});
    // This grid has a post button of its own. Enter in its cell is covered by
    // enterPressesNoButton() and not here.
    rows("guest levels", {PostLevel, Save, Exit, Close});
    rows("first-run user types", {Save, EnterSave, Exit, EnterExit, Close});
    // The organisation books and staffing.
    for (const char* book : {"departments", "professions", "enterprises", "organisations"})
        rows(book, {Post, Insert, Exit, Close});
    rows("staffing", {Post, Insert, Exit, Close});
    rows("journal comment", {Post, Exit, Close});
    // The card history: "Выход" and closing ask.
    rows("card history", {Post, Exit, Close});
}

// Works for any book with these members, which the vehicle books share. Only the pairs listed in
// table_data() are pressed, so the checkpoints have their choosing button in the map although no
// row uses it.
template <class Book> Window TstOpenCells::book(std::unique_ptr<Book> w, int code, const char* field)
{
    Window out;
    out.grid = w->Grid;
    // The row is found by code, so the test does not depend on how the book sorts its names.
    out.cell = w->Grid->model()->index(w->rowOf(code), w->gridColumn(field));
    out.buttons = {{Post, w->NavPost}, {Insert, w->NavInsert}, {Select, w->BBSelect}, {Exit, w->BBExit}};
    // Moved last, since the lines above still read through `w`. The window stays at the same
    // address, so the pointers taken from it remain good.
    out.dialog = std::move(w);
    return out;
}

// Each branch first resets the row and only then builds the window, so the grid loads the old
// value and `typed` is a real change. An earlier data row may have left the new value stored, and
// without the reset a lost edit would look stored.
Window TstOpenCells::open(const QString& name)
{
    Window out;
    db::Database& d = m_dm->database();
    const auto reset = [this](const char* sql) { exec(QString::fromUtf8(sql)); };
    // Returns a function that runs the query when called, not now. It keeps only the pointer to
    // the SQL text, so it has to be given a literal.
    const auto value = [this](const char* sql) {
        return [this, sql] { return text(QString::fromUtf8(sql)); };
    };
    if (name == u"marks") {
        reset("update MODEL_BOOK set NAME='ЗИЛ' where CODE=1");
        out = book(std::make_unique<TFModel>(d, m_messages, m_errors), 1, "NAME");
        out.typed = QStringLiteral("ЗИЛ-130");
        out.stored = value("select NAME from MODEL_BOOK where CODE=1");
    } else if (name == u"goods") {
        reset("update FREIGHT_BOOK set NAME='Цемент' where CODE=901");
        out = book(std::make_unique<TFFreight>(d, m_messages, m_errors), 901, "NAME");
        out.typed = QStringLiteral("Цемент М500");
        out.stored = value("select NAME from FREIGHT_BOOK where CODE=901");
    } else if (name == u"document types") {
        reset("update TYPE_DOC set NAME='накладная' where CODE=1");
        out = book(std::make_unique<TFTpDoc>(d, m_messages, m_errors), 1, "NAME");
        out.typed = QStringLiteral("товарная накладная");
        out.stored = value("select NAME from TYPE_DOC where CODE=1");
    } else if (name == u"partners") {
        reset("update PARTNERS_BOOK set NAME='Ромашка' where CODE=901");
        out = book(std::make_unique<TFPartners>(d, m_messages, m_errors, nullptr), 901, "NAME");
        out.typed = QStringLiteral("Лютик");
        out.stored = value("select NAME from PARTNERS_BOOK where CODE=901");
    } else if (name == u"vehicles") {
        reset("update AUTO_BOOK set FIO_OWN='Иванов' where CODE=901");
        out = book(std::make_unique<TFSpr_Auto>(d, m_session, m_messages, m_errors, m_clock), 901, "FIO_OWN");
        out.typed = QStringLiteral("Сидоров");
        out.stored = value("select FIO_OWN from AUTO_BOOK where CODE=901");
    } else if (name == u"checkpoints") {
        reset("update KPP set COMP='KPP-1' where CODE=901");
        out = book(std::make_unique<TFKpp>(d, m_messages, m_errors, m_browser), 901, "COMP");
        out.typed = QStringLiteral("KPP-NORTH");
        out.stored = value("select COMP from KPP where CODE=901");
    } else if (name == u"schemes" || name == u"scheme checkpoints") {
        reset("update SCHEME_KPP set NAME='Общая' where CODE=1");
        // A previous row may have moved the scheme to checkpoint 902. Deleting all the links and
        // adding one puts it back on 901 and leaves a single row for the grid.
        reset("delete from SCHEME_KPP_STR");
        reset("insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) values (1, 901)");
        auto w = std::make_unique<TFSchem>(d, *m_oper, m_session, m_messages, m_errors);
        // The first scheme is made current before a cell is taken from either grid, as the second
        // one lists the checkpoints of a scheme.
        w->setCurrent(0);
        if (name == u"schemes") {
            out.grid = w->GridSch;
            out.cell = w->GridSch->model()->index(0, TFSchem::ColName);
            out.typed = QStringLiteral("Северная");
            out.stored = value("select NAME from SCHEME_KPP where CODE=1");
            out.buttons = {{Post, w->SchPost}};
        } else {
            out.grid = w->GridKpp;
            out.cell = w->GridKpp->model()->index(0, 0);
            out.typed = QStringLiteral("К2");
            // The operator types a checkpoint's number while the table keeps its code, so the
            // query joins back to the number: "К2" is right only if code 902 was stored.
            out.stored = value("select k.NUM from SCHEME_KPP_STR s join KPP k on k.CODE=s.COD_KPP "
                               "where s.COD_SCH=1");
            out.buttons = {{Post, w->KppPost}};
        }
        out.buttons.insert(Exit, w->BBExit);
        out.dialog = std::move(w);
    } else if (name == u"user types" || name == u"guest levels") {
        reset("update CLITYPES set KIND_OPIS='Штат' where CLI_KIND=50");
        reset("update GUEST_PARAM set LEVEL_KD=3 where CLI_KIND=51");
        auto w = std::make_unique<TFFactors>(d, m_session, *m_ini, m_messages, m_clock);
        if (name == u"user types") {
            // The outer GridTp is the shared widget with its buttons, the inner one the table
            // inside it that holds the cells.
            QTableWidget* g = w->GridTp->GridTp;
            out.grid = g;
            // Looks the type up by its kind, because its place in the grid is not fixed. If it
            // were missing, the cell would stay invalid.
            for (int r = 0; r < g->rowCount(); ++r)
                if (w->GridTp->cliKind(r) == 50)
                    out.cell = g->model()->index(r, UserTypesGrid::ColName);
            out.typed = QStringLiteral("Штатные");
            out.stored = value("select KIND_OPIS from CLITYPES where CLI_KIND=50");
        } else {
            // The page has to be the current one, or its grid would be hidden and could not take
            // an open cell.
            w->PageControl->setCurrentIndex(2);
            out.grid = w->GridG;
            out.cell = w->GridG->model()->index(0, 1);
            out.typed = QStringLiteral("7");
            out.stored = value("select LEVEL_KD from GUEST_PARAM where CLI_KIND=51");
            out.buttons.insert(PostLevel, w->BBPostG);
        }
        out.buttons.insert(Save, w->BBSave);
        out.buttons.insert(Exit, w->BBClose);
        // Set for both grids of this window, since either can hold the change that is about to be
        // lost.
        out.askedOnExit = {SaveQuestion};
        out.dialog = std::move(w);
    } else if (name == u"first-run user types") {
        reset("update CLITYPES set KIND_OPIS='Штат' where CLI_KIND=50");
        // The first-run tool has a window class of the same name in its own namespace; the
        // qualifier chooses that one.
        auto w = std::make_unique<firstrun::TFFactors>(d, m_messages);
        out.grid = w->GridTp;
        for (int r = 0; r < w->GridTp->rowCount(); ++r)
            if (w->cliKind(r) == 50)
                out.cell = w->GridTp->model()->index(r, firstrun::TFFactors::ColName);
        out.typed = QStringLiteral("Штатные");
        out.stored = value("select KIND_OPIS from CLITYPES where CLI_KIND=50");
        out.buttons = {{Save, w->BBSave}, {Exit, w->BBClose}};
        out.askedOnExit = {SaveQuestion};
        out.dialog = std::move(w);
    } else if (name == u"departments" || name == u"professions") {
        const bool dep = name == u"departments";
        reset("update DEPARTMENT set NAME='Склад' where CODE=4");
        reset("update PROFESSION set NAME='Слесарь' where PROFESSION_ID=7");
        // Both branches are converted to the base type because the conditional operator needs one
        // common type.
        auto w = dep ? std::unique_ptr<TFSprBook>(std::make_unique<TFSprDep>(*m_dm, m_messages))
                     : std::unique_ptr<TFSprBook>(std::make_unique<TFSprJob>(*m_dm, m_messages));
        out.grid = w->Grid;
        // Found by the old name, which the reset above has just put back; a name left changed
        // would give an invalid cell.
        out.cell = cellWith(w->Grid, dep ? QStringLiteral("Склад") : QStringLiteral("Слесарь"));
        out.typed = dep ? QStringLiteral("Склад №2") : QStringLiteral("Слесарь-ремонтник");
        out.stored = dep ? value("select NAME from DEPARTMENT where CODE=4")
                         : value("select NAME from PROFESSION where PROFESSION_ID=7");
        out.buttons = {{Post, w->NavPost}, {Insert, w->NavInsert}, {Exit, w->SBExit}};
        out.dialog = std::move(w);
    } else if (name == u"enterprises") {
        reset("update PLANTS set NAME='Завод' where PLANT_ID=1");
        auto w = std::make_unique<TFSprPlant>(*m_dm, m_messages);
        out.grid = w->Grid;
        out.cell = cellWith(w->Grid, QStringLiteral("Завод"));
        out.typed = QStringLiteral("Завод №1");
        out.stored = value("select NAME from PLANTS where PLANT_ID=1");
        out.buttons = {{Post, w->NavPost}, {Insert, w->NavInsert}, {Exit, w->SBExit}};
        out.dialog = std::move(w);
    } else if (name == u"organisations") {
        reset("update AlienOrg set NAME='Ромашка' where ORG_ID=3");
        auto w = std::make_unique<TFOrgBook>(*m_dm, m_messages, m_clock, m_send);
        out.grid = w->Grid;
        out.cell = cellWith(w->Grid, QStringLiteral("Ромашка"));
        out.typed = QStringLiteral("Лютик");
        out.stored = value("select NAME from AlienOrg where ORG_ID=3");
        out.buttons = {{Post, w->NavPost}, {Insert, w->NavInsert}, {Exit, w->SBExit}};
        out.dialog = std::move(w);
    } else if (name == u"staffing") {
        // With the table emptied first, the row inserted next is the only one and must be row 0 of
        // the grid.
        reset("delete from STATE");
        reset("insert into STATE (COD_DEP, PROFESSION_ID, LEVEL_KD) values (4, 7, 6)");
        auto w = std::make_unique<TFDefState>(*m_dm, &m_mainTree, m_messages, m_clock, m_send);
        const auto items =
            w->TreeDep->findItems(QStringLiteral("Склад"), Qt::MatchExactly | Qt::MatchRecursive);
        // Without the department in the tree nothing is selected and the cell below does not point
        // at the row; the guard only keeps first() from being called on an empty list.
        if (!items.isEmpty())
            w->select(items.first());
        out.grid = w->Grid;
        out.cell = w->Grid->model()->index(0, TFDefState::ColLevel);
        out.typed = QStringLiteral("9");
        out.stored = value("select LEVEL_KD from STATE where COD_DEP=4 and PROFESSION_ID=7");
        out.buttons = {{Post, w->NavPost}, {Insert, w->NavInsert}, {Exit, w->SBExit}};
        out.dialog = std::move(w);
    } else if (name == u"journal comment") {
        // The comment starts as null, so this row also covers typing into a cell that held
        // nothing.
        reset("update HIST_USER set COMM=null where EVENT_='r1'");
        auto w = std::make_unique<TFProto>(d, m_messages, m_errors, m_clock, m_office);
        // Fills the grid; before that there is no row 0 to take the cell from.
        w->SBNoFiltrClick();
        const ProtoModel& g = w->grid();
        out.grid = w->DBGridEh1;
        out.cell = w->DBGridEh1->model()->index(0, g.columnOf(QStringLiteral("COMM")));
        out.typed = QStringLiteral("Пропуск временный");
        out.stored = value("select COMM from HIST_USER where EVENT_='r1'");
        out.buttons = {{Post, w->NavPost}, {Exit, w->SBExit}};
        out.dialog = std::move(w);
    } else if (name == u"card history") {
        // Opens the card's period again, clearing the end date together with the operator who set
        // it.
        reset("update HIST_PCARD set DATE_END=null, FIO_OPER_END=null where CLI_N=10");
        auto w = std::make_unique<TFViewHist>(d, m_session, m_messages);
        w->UID = 1;
        w->openLists();
        out.grid = w->GridHist;
        out.cell = w->GridHist->model()->index(0, 6);
        out.typed = QStringLiteral("05.02.2024 12:30");
        // Formats the date the way it is typed, because the comparison is between texts and the
        // default text of a date looks different.
        out.stored = [this] {
            return db::scalar(m_dm->database(),
                              QStringLiteral("select DATE_END from HIST_PCARD where CLI_N=10"))
                .toDateTime()
                .toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        };
        out.buttons = {{Post, w->NavPost}, {Exit, w->SBExit}};
        out.askedOnExit = {SaveQuestion};
        out.dialog = std::move(w);
    }
    return out;
}

void TstOpenCells::table()
{
    QFETCH(QString, window);
    QFETCH(QString, key);
    // Cleared before open(), so the check after it proves that building the window showed no
    // message.
    m_messages.clear();
    m_errors.reported.clear();
    Window w = open(window);
    QVERIFY2(w.dialog, qPrintable(window));
    QVERIFY(m_messages.shown.isEmpty());
    w.dialog->show();
    // Key presses and focus work only in an active window; being visible is not enough.
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));

    testsupport::OpenCellRow row{.window = w.dialog.get(),
                                 .grid = w.grid,
                                 .cell = w.cell,
                                 .typed = w.typed,
                                 .stored = w.stored,
                                 .messages = &m_messages};
    // For "Enter, Выход" the button is "Выход", so the row counts as closing below and expects the
    // question as a plain "Выход" does.
    const bool enter = key.startsWith(QLatin1String("Enter, "));
    const QString button = enter ? key.mid(7) : key;
    if (key == QString::fromUtf8(Close)) {
        row.leave = testsupport::leaving::close(w.dialog.get());
    } else {
        // value() gives null for a key that is not in the map, so a table row without its button
        // fails by name on the next line and does not crash.
        QAbstractButton* b = w.buttons.value(button);
        QVERIFY2(b, qPrintable(key));
        row.leave = testsupport::leaving::click(b);
        if (enter)
            // Enter takes the cell into the grid once the editor's own loop runs.
            row.leave = [b, grid = w.grid] {
                testsupport::leaving::key(Qt::Key_Return)();
                // Waits for the editor to go, or the click would test an open cell again. On
                // failure the macro returns from this lambda only: the click is skipped, the test
                // is marked failed, and checkOpenCell() carries on.
                QTRY_VERIFY(!grid->indexWidget(grid->currentIndex()));
                testsupport::leaving::click(b)();
            };
    }
    row.closes = button == QString::fromUtf8(Close) || button == QString::fromUtf8(Exit) ||
                 button == QString::fromUtf8(Select);
    // A question is expected only on the way out. With "Сохранить" or "✓" the list stays empty, so
    // asking there would be a fault.
    if (row.closes)
        row.asked = w.askedOnExit;
    // A post keeps the column as wide as it was, or wider: it does not
    // shrink to the text it shows.
    const auto* table = qobject_cast<QTableView*>(w.grid);
    // Measured before anything is typed. A grid that is not a table view gets 0 and skips the
    // comparison below.
    const int wide = table ? table->columnWidth(w.cell.column()) : 0;
    testsupport::checkOpenCell(row);
    QVERIFY(m_errors.reported.isEmpty());
    // Makes sense only while the window stays open; a closing key leaves no grid to look at.
    if (table && !row.closes) {
        QCoreApplication::processEvents(); // the post's reload
        QVERIFY2(table->columnWidth(w.cell.column()) >= wide,
                 qPrintable(QStringLiteral("%1 -> %2").arg(wide).arg(table->columnWidth(w.cell.column()))));
    }
    w.dialog->close();
}

// A user type's name emptied (or left blanks) in either window: refused
// naming the field, the stored name kept; a new row without a name is not
// stored either.
void TstOpenCells::emptiedTypeNameRefused_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    // Two windows by two names make four rows: an empty text, and three blanks that must be
    // refused just the same.
    for (const char* window : {"user types", "first-run user types"}) {
        QTest::addRow("%s, empty", window) << QString::fromUtf8(window) << QString();
        QTest::addRow("%s, blanks", window) << QString::fromUtf8(window) << QStringLiteral("   ");
    }
}

// Works on the grid's own methods without showing the dialog: the text is set in the item
// directly, so only the check made by post() is tested. The first half empties a stored name, the
// second tries a new row with none.
void TstOpenCells::emptiedTypeNameRefused()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    const QString refusal = QStringLiteral("Поле \"Тип\" не может быть пустым!");
    const QString types = QStringLiteral("select count(*) from CLITYPES");
    // Taken before any edit, to show at the end that the refused new row added nothing.
    const QString count = text(types);
    m_messages.clear();
    Window w = open(window);
    UserTypesGrid* grid = w.dialog->findChild<UserTypesGrid*>();
    QVERIFY(grid);
    grid->GridTp->item(w.cell.row(), UserTypesGrid::ColName)->setText(name);
    QVERIFY(!grid->post());
    // The whole list is compared, so a second message would fail as well as a missing one.
    QCOMPARE(m_messages.texts(), QStringList{refusal});
    QCOMPARE(w.stored(), QStringLiteral("Штат"));

    grid->openList();
    grid->insertRow();
    // Cleared after the new row is made, so the list compared below holds only what the second
    // post() says.
    m_messages.clear();
    // The inserted row is expected at the end of the grid.
    grid->GridTp->item(grid->GridTp->rowCount() - 1, UserTypesGrid::ColName)->setText(name);
    QVERIFY(!grid->post());
    QCOMPARE(m_messages.texts(), QStringList{refusal});
    QCOMPARE(text(types), count);
}

// Enter in an open cell of a grid with buttons beside it takes the value
// into the grid and presses no button ("Добавить" or "Сохранить" made the
// dialog's default); "Сохранить" then stores it.
void TstOpenCells::enterPressesNoButton_data()
{
    // The three grids that have buttons beside them in a dialog with "Сохранить". Each is opened
    // through open(), so the cell and the typed value are the same as in table().
    QTest::addColumn<QString>("window");
    for (const char* window : {"user types", "guest levels", "first-run user types"})
        QTest::newRow(window) << QString::fromUtf8(window);
}

// Presses Enter twice, once with the cell open and once with it closed, and expects no button to
// react to either. The button texts collected in `pressed` name the culprit if one does.
void TstOpenCells::enterPressesNoButton()
{
    QFETCH(QString, window);
    m_messages.clear();
    Window w = open(window);
    QVERIFY2(w.dialog, qPrintable(window));
    QStringList pressed;
    for (QAbstractButton* b : w.dialog->findChildren<QAbstractButton*>())
        connect(b, &QAbstractButton::clicked, w.dialog.get(), [&pressed, b] { pressed << b->text(); });
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    // A pressed "Добавить" would show as one row more, even if its click had escaped the
    // recording.
    const int rows = w.grid->model()->rowCount();
    const QString kept = w.stored();
    w.grid->setFocus();
    w.grid->setCurrentIndex(w.cell);
    // Opens the editor for the cell; indexWidget() then returns it, and returns null once the cell
    // is closed again.
    w.grid->edit(w.cell);
    QWidget* editor = w.grid->indexWidget(w.cell);
    QVERIFY(editor);
    testsupport::detail::typeInto(editor, w.typed);
    // A dialog presses its default button as an animated click: down at
    // once, clicked a moment later.
    const auto enter = [&pressed, &w] {
        testsupport::leaving::key(Qt::Key_Return)();
        // The clicked signal would come too late for a check made right after the key, so buttons
        // that are down at this moment are recorded too.
        for (const QAbstractButton* b : w.dialog->findChildren<QAbstractButton*>())
            if (b->isDown())
                pressed << b->text();
    };
    enter();
    QTRY_VERIFY(!w.grid->indexWidget(w.cell));
    // Enter again, the grid in focus, the cell closed.
    QCOMPARE(QApplication::focusWidget(), w.grid);
    // With no editor to take it, the key is free to go on from the grid to the dialog, which is
    // where a default button would answer it.
    enter();
    QCoreApplication::processEvents();
    QCOMPARE(pressed, QStringList());
    QCOMPARE(w.grid->model()->rowCount(), rows);
    QVERIFY(w.dialog->isVisible());
    // Up to here the new value is in the grid only: Enter must not have stored it.
    QCOMPARE(w.stored(), kept);
    QCOMPARE(m_messages.texts(), QStringList());
    // Shows that the value taken in by Enter was kept: one click stores it, with no question
    // asked.
    QTest::mouseClick(w.buttons.value(QString::fromUtf8(Save)), Qt::LeftButton);
    QCOMPARE(m_messages.texts(), QStringList());
    QCOMPARE(w.stored(), w.typed);
    w.dialog->close();
}

QTEST_MAIN(TstOpenCells)
#include "tst_opencells.moc"
