// The book windows offscreen on a real database: picking, posting, the
// refusals they show, the vehicle book's rights, search and make, and the
// checkpoint book's network picker.

#include "vehiclesupport.h"

#include "shared/actionbutton.h"
#include "shared/inifile.h"
#include "support/commandtable.h"
#include "vehicles/blacklist/TFFiltrAMod.h"
#include "vehicles/books/TFFindAuto.h"
#include "vehicles/books/TFKpp.h"
#include "vehicles/books/TFModel.h"
#include "vehicles/books/TFNetComp.h"
#include "vehicles/books/TFPartners.h"
#include "vehicles/books/TFSpr_Auto.h"
#include "vehicles/books/TFTpDoc.h"
#include "vehicles/books/netbrowse.h"
#include "vehicles/books/refbooks.h"
#include "vehicles/goods/TFFreight.h"
#include "vehicles/goods/freight.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vehicletest;

// Drives each book dialog the way an operator would: rows go into the database, a window opens
// over them, buttons, setValue and post change it, and the recorded messages, reported errors and
// stored rows are compared. One database serves all the tests and is cleared before each data row.
// Dialogs that would wait for a user are replaced through hooks such as execFind or execNetComp,
// which fill the fields, click and hand back the result. Scripted answers must be in place before
// the click that asks, and the operator's rights before autoBook builds the window.
class TstBookWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<VehicleDb>(); }
    // Qt Test runs this before every test function and again before each data row, so no row sees
    // the vehicles, messages or unused answers of the one before.
    void init()
    {
        m_db->clear();
        m_messages.clear();
        m_messages.answers.clear();
        m_errors.reported.clear();
        // The session is a member that outlives each test, and the rights tests write other values
        // into it. Without this reset an "NM" left over would enable the black list commands
        // elsewhere.
        m_session.OperPriv = QStringLiteral("N");
    }

    void selectOnEmptyBooks_data();
    void selectOnEmptyBooks();
    void partnerPost();
    void partnerUnchangedTextsKept_data();
    void partnerUnchangedTextsKept();
    void unchangedSaveKeepsTheRow_data();
    void unchangedSaveKeepsTheRow();
    void goodsUnitsOfferedAfterPost();
    void vehicleBookRights_data();
    void vehicleBookRights();
    void vehicleBookCommands_data();
    void vehicleBookCommands();
    void vehicleBookPostDeleteAndLook();
    void vehicleBookSearch();
    void vehicleBookAsPicker_data();
    void vehicleBookAsPicker();
    void vehicleBookTakesMakeFromModelBook();
    void checkpointBookPicksComputer();
    void checkpointBookCommands();
    void refreshInVehicleAndMakeBooks();
    void emptyNamesRefused_data();
    void emptyNamesRefused();

private:
    // Builds the vehicle book over the shared session, messages, error recorder and clock. A test
    // that needs other rights changes m_session first; the caller owns the window, which ends
    // before the members it was given.
    std::unique_ptr<TFSpr_Auto> autoBook()
    {
        return std::make_unique<TFSpr_Auto>(*m_db->d, m_session, m_messages, m_errors, m_clock);
    }

    // Null until initTestCase has run; the tests dereference it without a check.
    std::unique_ptr<VehicleDb> m_db;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    // A fixed moment, 6 May 2024 10:20, so that nothing the vehicle book takes from the clock
    // depends on the day of the run.
    FixedClock m_clock{QDateTime(QDate(2024, 5, 6), QTime(10, 20))};
};

// The goods book insists on a row and stays open; the other three close as accepted with nothing
// chosen.
void TstBookWindows::selectOnEmptyBooks_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<bool>("closes");
    QTest::newRow("goods") << QStringLiteral("goods") << false;
    QTest::newRow("document types") << QStringLiteral("tpdoc") << true;
    QTest::newRow("partners") << QStringLiteral("partners") << true;
    QTest::newRow("vehicles") << QStringLiteral("auto") << true;
}

void TstBookWindows::selectOnEmptyBooks()
{
    QFETCH(QString, book);
    QFETCH(bool, closes);
    // The book must open with no rows, or the row count checked below is not 0. A document type is
    // put back at the end of the test.
    exec(*m_db->d, QStringLiteral("delete from TYPE_DOC"));
    std::unique_ptr<BookDialog> w;
    if (book == QLatin1String("goods"))
        w = std::make_unique<TFFreight>(*m_db->d, m_messages, m_errors);
    else if (book == QLatin1String("tpdoc"))
        w = std::make_unique<TFTpDoc>(*m_db->d, m_messages, m_errors);
    else if (book == QLatin1String("partners"))
        w = std::make_unique<TFPartners>(*m_db->d, m_messages, m_errors, nullptr);
    else
        w = autoBook();
    QCOMPARE(w->Grid->rowCount(), 0);
    // open() shows the dialog and returns at once, where exec() would wait for a user, so the
    // click and the checks can follow in the same function.
    w->open();
    w->BBSelect->click();
    QCOMPARE(w->isVisible(), !closes);
    // 0 is also the value of QDialog::Rejected, so the visibility check before this is what tells
    // a refused choice from a dismissed dialog.
    QCOMPARE(w->result(), closes ? int(QDialog::Accepted) : 0);
    // Accepted does not mean that a row was picked: three of the books close with code 0, and a
    // caller has to be ready for it.
    QCOMPARE(w->chosen(), 0);
    QCOMPARE(m_messages.texts(), closes ? QStringList() : QStringList{QStringLiteral("Выберите груз!")});
    exec(*m_db->d, QStringLiteral("insert into TYPE_DOC (CODE, NAME) values (1, 'накладная')"));
}

// One new row goes through a refused post and then a good one. The refusal leaves it under edit,
// so editRow() still points at it and the name can be filled in without a second insert. The full
// name, never typed, is stored equal to the name.
void TstBookWindows::partnerPost()
{
    TFPartners w(*m_db->d, m_messages, m_errors, nullptr);
    w.NavInsert->click();
    QVERIFY(!w.post());
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите наименование организации!")});
    // Double quotes, apostrophes and a per cent sign would break or change a statement that had
    // the text glued into it; they must come back from the table as typed.
    w.setValue(w.editRow(), "NAME", QStringLiteral("ООО \"Ромашка\" 'и' 100%"));
    QVERIFY(w.post());
    QCOMPARE(rows(*m_db->d, QStringLiteral("select NAME, FULL_NAME from PARTNERS_BOOK")),
             (QList<QVariantList>{
                 {QStringLiteral("ООО \"Ромашка\" 'и' 100%"), QStringLiteral("ООО \"Ромашка\" 'и' 100%")}}));
    // Its place on the screen is kept.
    {
        // Declared before the ini file so that the folder outlives it: locals are destroyed in
        // reverse order.
        QTemporaryDir folder;
        IniFile ini(folder.filePath(QStringLiteral("Velcora.INI")));
        {
            // The inner block ends this dialog before the next one opens, so the second can know
            // the position only from the ini file.
            TFPartners placed(*m_db->d, m_messages, m_errors, &ini);
            placed.move(77, 88);
            // Called through the QDialog base, where reject() is public. It is virtual, so an
            // override in the book's own classes would still run.
            static_cast<QDialog&>(placed).reject();
        }
        TFPartners placed(*m_db->d, m_messages, m_errors, &ini);
        QCOMPARE(placed.pos(), QPoint(77, 88));
    }
    // The search edit positions on the name's beginning.
    QCoreApplication::processEvents();
    // Small Cyrillic letters and an opening quote find the row stored with capitals: the match
    // ignores case and takes the quote as plain text.
    w.EFind->setText(QStringLiteral("ооо \"р"));
    QCOMPARE(w.current(), 0);
}

void TstBookWindows::partnerUnchangedTextsKept_data()
{
    QTest::addColumn<QVariant>("address");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QVariant>("phones");
    // An invalid QVariant is bound as NULL, while the empty literal below is a string that is not
    // null and is bound as ''. The test rests on that difference.
    const QVariant null;
    const QVariant empty(QStringLiteral(""));
    QTest::newRow("NULL") << null << null << null;
    QTest::newRow("empty") << empty << empty << empty;
    // The blanks around the number show that a save does not trim a text nobody touched.
    QTest::newRow("NULL, empty and blanks") << null << empty << QVariant(QStringLiteral(" 12-34  "));
}

// A row whose bank alone is typed keeps its other texts as stored: NULL
// stays NULL, '' stays ''.
void TstBookWindows::partnerUnchangedTextsKept()
{
    QFETCH(QVariant, address);
    QFETCH(QVariant, code);
    QFETCH(QVariant, phones);
    db::Database& d = *m_db->d;
    exec(d,
         QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME, FULL_NAME, ADDRESS, EDRPO, PHONES) "
                        "values (1, 'Ромашка', 'ООО Ромашка', ?, ?, ?)"),
         {address, code, phones});
    // NULL and '' can look alike once they are read as text, so each of the three columns gets a
    // flag beside it: 'null' for NULL, '' for anything else. BANK is left out, being the one
    // column the test changes.
    const QString read = QStringLiteral("select NAME, FULL_NAME, ADDRESS, EDRPO, PHONES, "
                                        "iif(ADDRESS is null, 'null', ''), iif(EDRPO is null, 'null', ''), "
                                        "iif(PHONES is null, 'null', '') from PARTNERS_BOOK");
    const QList<QVariantList> before = rows(d, read);
    TFPartners w(d, m_messages, m_errors, nullptr);
    // Setting a value is enough to put row 0 under edit; no button is needed first.
    w.setValue(0, "BANK", QStringLiteral("Банк"));
    QVERIFY(w.editing());
    // On failure the refusals shown so far are printed, joined by "|", since post() itself gives
    // only false.
    QVERIFY2(w.post(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(value(d, QStringLiteral("select BANK from PARTNERS_BOOK")).toString(), QStringLiteral("Банк"));
    QCOMPARE(rows(d, read), before);
}

void TstBookWindows::unchangedSaveKeepsTheRow_data()
{
    QTest::addColumn<QString>("book");
    // null, empty, full, crlf, lone cr; "retyped": the first text's blank
    // standing for a lone CR deleted
    QTest::addColumn<QString>("texts");
    // Six books by six kinds of text make 36 rows, named like "marks, null" or "vehicles,
    // retyped".
    for (const char* book : {"marks", "goods", "document types", "partners", "checkpoints", "vehicles"})
        for (const char* texts : {"null", "empty", "full", "crlf", "lone cr", "retyped"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(book), QLatin1String(texts))))
                << QString::fromLatin1(book) << QString::fromLatin1(texts);
}

// A stored row whose name is retyped as it was, saved: every text column as
// stored (NULL, '', texts that fill their columns, blanks, a line break a
// single-line cell shows as a blank, a lone CR); a name retyped otherwise,
// if only by deleting the blank a line break shows as, is written as typed.
void TstBookWindows::unchangedSaveKeepsTheRow()
{
    QFETCH(QString, book);
    QFETCH(QString, texts);
    db::Database& d = *m_db->d;
    // Declared before the dialog, so it is destroyed after it; the checkpoint book is built over
    // this browser.
    netbrowse::ScriptedNetBrowser browser;
    std::unique_ptr<BookDialog> w;
    const vbook::Table* table = nullptr;
    // Sets the table description and the dialog together, so they always belong to the same book.
    // It runs twice: first to learn the columns, then, once the row is stored, to get a dialog
    // that has read it. The second assignment destroys the first dialog.
    const auto open = [&] {
        if (book == QLatin1String("marks")) {
            table = &refbooks::modelBook();
            w = std::make_unique<TFModel>(d, m_messages, m_errors);
        } else if (book == QLatin1String("goods")) {
            table = &freight::freightBook();
            w = std::make_unique<TFFreight>(d, m_messages, m_errors);
        } else if (book == QLatin1String("document types")) {
            table = &refbooks::tpDocBook();
            w = std::make_unique<TFTpDoc>(d, m_messages, m_errors);
        } else if (book == QLatin1String("partners")) {
            table = &refbooks::partnersBook();
            w = std::make_unique<TFPartners>(d, m_messages, m_errors, nullptr);
        } else if (book == QLatin1String("checkpoints")) {
            table = &refbooks::kppBook();
            w = std::make_unique<TFKpp>(d, m_messages, m_errors, browser);
        } else {
            table = &refbooks::autoBook();
            w = autoBook();
        }
    };
    open();
    // The stored texts, column by column; a required one, the partner's
    // full name and the plate keep a text of their own where the case is
    // NULL or '' (a save fills or forms them).
    QStringList columns;
    QVariantList values;
    for (const vbook::Column& c : table->columns) {
        // Numbers and references are left out of the insert and of the comparison; the test is
        // about texts only.
        if (c.kind != vbook::Kind::Text)
            continue;
        const QString field = QString::fromLatin1(c.field);
        // The plate is rewritten on save to capitals without blanks, so it gets a text already in
        // that form. Any other would change even when retyped as it was.
        const bool plate = book == QLatin1String("vehicles") && field == QLatin1String("NUM");
        const bool filled =
            c.required || (book == QLatin1String("partners") && field == QLatin1String("FULL_NAME"));
        // Stays an invalid QVariant when no branch below applies, which is the "null" case of an
        // optional column, and is then bound as NULL.
        QVariant v;
        // Exactly the column's width in characters, so a save that added even one would no longer
        // fit. The letter is a capital, which the plate's forming must leave alone too.
        if (texts == QLatin1String("full"))
            v = QString(c.width, QChar(u'Я'));
        else if (plate)
            v = QStringLiteral("А123ВС");
        else if (texts == QLatin1String("crlf"))
            v = QStringLiteral("Ст\r\nвт ");
        else if (texts == QLatin1String("lone cr") || texts == QLatin1String("retyped"))
            v = QStringLiteral("Ст\rвт ");
        else if (filled)
            v = QStringLiteral(" Имя  ");
        else if (texts == QLatin1String("empty"))
            v = QStringLiteral("");
        columns << field;
        values << v;
    }
    // Clears the book so that key 1 is free for the row inserted below.
    exec(d, QStringLiteral("delete from %1").arg(QLatin1String(table->name)));
    // One placeholder per text column. Only names from the table description are put into the
    // statement; the texts themselves are bound.
    QStringList marks(columns.size(), QStringLiteral("?"));
    exec(d,
         QStringLiteral("insert into %1 (CODE, %2) values (1, %3)")
             .arg(QLatin1String(table->name), columns.join(u','), marks.join(u',')),
         values);
    QStringList read;
    // Each column yields two results, its text and then its NULL flag, so the text of column i
    // stands at i * 2. The retyped case below relies on this.
    for (const QString& c : columns)
        read << c << QStringLiteral("iif(%1 is null, 'null', '')").arg(c);
    const QString select =
        QStringLiteral("select %1 from %2 where CODE=1").arg(read.join(u','), QLatin1String(table->name));
    // Read back from the table instead of taken from the bound values, so that both sides of the
    // final comparison have passed through the same driver conversions.
    QList<QVariantList> expected = rows(d, select);
    // Opened again: the book read the row in.
    open();
    const int r = w->rowOf(1);
    QVERIFY(r >= 0);
    const char* first = table->columns.first().field;
    QVariant shown = w->value(r, first);
    // "Ст вт ", as shown for a lone CR, becomes "Ствт": the trailing blank goes along with the one
    // standing for the CR. A plate has no blanks and stays as it was, so its row is expected
    // unchanged.
    if (texts == QLatin1String("retyped")) {
        shown = shown.toString().remove(QLatin1Char(' '));
        // The list holds text columns only, so finding the field here also proves that the book's
        // first column is a text. In a row read as text, flag, text, flag, index 0 maps to 0 and
        // index 2 to 4.
        const qsizetype at = columns.indexOf(QLatin1String(first));
        QVERIFY(at >= 0);
        expected[0][at * 2] = shown;
    }
    // The detour through another letter makes a real change, so the row is under edit when the
    // shown text comes back. The save then has to recognise that the text ended up as it began.
    w->setValue(r, first, QStringLiteral("Ч"));
    w->setValue(r, first, shown);
    QVERIFY(w->editing());
    QVERIFY2(w->post(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(m_errors.reported.size(), 0);
    QCOMPARE(rows(d, select), expected);
}

// The unit list is made up of units already in the book: empty at first, then offering "мешок"
// once a row with it is posted, without reopening the window.
void TstBookWindows::goodsUnitsOfferedAfterPost()
{
    TFFreight w(*m_db->d, m_messages, m_errors);
    QCOMPARE(w.unitList(), QStringList());
    w.NavInsert->click();
    w.setValue(w.editRow(), "NAME", QStringLiteral("Цемент"));
    w.setValue(w.editRow(), "UNITS", QStringLiteral("мешок"));
    QVERIFY(w.post());
    QCOMPARE(w.unitList(), QStringList{QStringLiteral("мешок")});
    // Delivers events still queued after the post before the grid is used again.
    QCoreApplication::processEvents();
    // The goods book refuses to close without a current row, so one is set before the choice.
    w.Grid->setCurrentCell(0, 0);
    w.BBSelect->click();
    QCOMPARE(w.CF(), value(*m_db->d, QStringLiteral("select CODE from FREIGHT_BOOK")).toInt());
}

void TstBookWindows::vehicleBookRights_data()
{
    QTest::addColumn<QString>("rights");
    QTest::newRow("N only") << QStringLiteral("N");
    QTest::newRow("N and M") << QStringLiteral("NM");
}

// Without M the black list commands are disabled and there is no popup menu at all, so code that
// uses the menu has to allow for a null pointer.
void TstBookWindows::vehicleBookRights()
{
    QFETCH(QString, rights);
    m_session.OperPriv = rights;
    const bool m = rights.contains(QLatin1Char('M'));
    // The vehicle starts black-listed with make 3, which the expected question below names as
    // КАМАЗ.
    exec(*m_db->d,
         QStringLiteral("insert into AUTO_BOOK (CODE, NUM, BLACK_LIST, COD_MOD) values (20, 'А1', '1', 3)"));
    auto w = autoBook();
    QCOMPARE(w->NInBlack->isEnabled(), m);
    QCOMPARE(w->NOutBlack->isEnabled(), m);
    QCOMPARE(w->PopupMenu != nullptr, m);
    QCOMPARE(w->Grid->contextMenuPolicy() == Qt::CustomContextMenu, m);
    // A command reached another way does nothing without M.
    m_messages.answers = {IMessages::Answer::Yes};
    // Calls the handler directly, past the disabled action. The waiting "Yes" makes the case
    // without M strict: the handler has to stop before asking, or the vehicle would be taken off
    // the list.
    w->NOutBlackClick();
    // toString() turns NULL into an empty string, so after a removal both NULL and '' satisfy
    // this.
    QCOMPARE(value(*m_db->d, QStringLiteral("select BLACK_LIST from AUTO_BOOK")).toString(),
             m ? QString() : QStringLiteral("1"));
    // Removing asks first, as the list window does.
    QCOMPARE(m_messages.texts(),
             m ? QStringList{QStringLiteral("Удалить автомобиль КАМАЗ А1 из черного списка?")}
               : QStringList());
}

void TstBookWindows::vehicleBookCommands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("rights");
    // The whole command table is added once for each set of rights: moving, filtering and leaving
    // must work the same with and without M.
    for (const char* rights : {"N", "NM"})
        testsupport::addCommandRows({{"NFind", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти", "NFindTool"},
                                     {"NFindNext", Qt::Key_F3, "Найти далее  "},
                                     {"NFilter", Qt::Key_F9, "Установить фильтр", "NFilterTool"},
                                     {"NNoFilter", Qt::Key_F10, "Отменить фильтр", "NNoFilterTool"},
                                     {"NModel", {}, "Справочник марок автомобилей", "NModelTool"},
                                     {"NInBlack", {}, "Внести автомобиль в черный список"},
                                     {"NOutBlack", {}, "Удалить автомобиль из черного списка"},
                                     {"NExit", {}, " Выход "}},
                                    rights, QString::fromLatin1(rights));
}

void TstBookWindows::vehicleBookCommands()
{
    QFETCH(QString, rights);
    // Has to come before autoBook(), so that the window is built with the rights under test.
    m_session.OperPriv = rights;
    auto w = autoBook();
    QCOMPARE(w->NInBlack->isEnabled(), rights.contains(QLatin1Char('M')));
    testsupport::checkCommandRow(w.get(), w->Grid, &m_messages);
    QVERIFY(m_messages.shown.isEmpty());
    // A read-only picker keeps the black list to the right M.
    w->setPicker({}, true);
    QCOMPARE(w->NOutBlack->isEnabled(), rights.contains(QLatin1Char('M')));
}

// Checks the captions and commands of the checkpoint book, then those of the network picker it
// opens, both over the same scripted network.
void TstBookWindows::checkpointBookCommands()
{
    netbrowse::ScriptedNetBrowser browser;
    // The empty key is the top level of the network, the first one a walk asks for. The entry's
    // true marks a computer, false a group to go into.
    browser.levels.insert(QString(), {netbrowse::Entry{true, QStringLiteral("\\\\KPP-NORTH"), {}}});
    TFKpp w(*m_db->d, m_messages, m_errors, browser);
    w.show();
    // Keyboard focus goes only to an active window, so the test waits for activation before it
    // sets the focus and tries the commands.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Nothing is chosen from this book.
    QVERIFY(!buttonAction(w.BBSelect)->isVisible());
    // The action and the button are checked separately, because hiding one does not by itself hide
    // the other.
    QVERIFY(w.BBSelect->isHidden());
    w.Grid->setFocus();
    testsupport::checkCommands(&w,
                               {{"SBNet", {}, "Поиск компьютера в сети", "SBNet"},
                                {"BBExit", {}, "Выход", "BBExit"},
                                {"NavInsert", {}, "Добавить новую запись", "NavInsert"}},
                               &m_messages);
    TFNetComp net(browser, m_messages);
    net.show();
    QVERIFY(QTest::qWaitForWindowActive(&net));
    net.Computers->setFocus();
    testsupport::checkCommands(&net, {{"BBSelect", {}, "Выбрать", "BBSelect"}}, &m_messages);
    // A double click on a computer has to do what the select button does.
    testsupport::checkDoubleClick(&net, net.Computers, QStringLiteral("BBSelect"), &m_messages);
    QVERIFY(m_messages.shown.isEmpty());
}

// Follows a black-listed vehicle with a card beside a new one without: how the grid shows them,
// what a post fills in, and how a delete is refused or called off.
void TstBookWindows::vehicleBookPostDeleteAndLook()
{
    db::Database& d = *m_db->d;
    exec(d,
         QStringLiteral(
             "insert into AUTO_BOOK (CODE, NUM, CLI_N, BLACK_LIST, COD_MOD) values (20, 'Б1', 5, '1', 3)"));
    auto w = autoBook();
    QCOMPARE(w->Grid->rowCount(), 1);
    // The card column stands last in the grid. It shows "да" for a vehicle with CLI_N set and
    // "нет" where it is NULL.
    const int getCard = w->Grid->columnCount() - 1;
    QCOMPARE(w->Grid->item(0, getCard)->text(), QStringLiteral("да"));
    // A black-listed vehicle is drawn in red.
    QCOMPARE(w->Grid->item(0, 0)->foreground().color(), QColor(Qt::red));
    QCOMPARE(w->Grid->item(0, w->gridColumn("COD_MOD"))->text(), QStringLiteral("КАМАЗ"));

    w->NavInsert->click();
    // A new row comes with TP already 1, before anything is typed.
    QCOMPARE(w->value(w->editRow(), "TP").toInt(), 1);
    // The post stores the plate in its normal form: capitals, with the blank, hyphen and dot
    // dropped, so "а 123-вс." becomes "А123ВС".
    w->setValue(w->editRow(), "NUM", QStringLiteral("а 123-вс."));
    QVERIFY(w->post());
    QCOMPARE(rows(d, QStringLiteral("select NUM, TP, BLACK_LIST, CLI_N from AUTO_BOOK where CODE<>20")),
             (QList<QVariantList>{
                 {QStringLiteral("А123ВС"), QStringLiteral("1"), QStringLiteral("0"), QVariant()}}));
    QCoreApplication::processEvents();
    // The new vehicle is now row 0, since А123ВС sorts before Б1. The card holder has moved down,
    // which is why the steps below look it up with rowOf(20).
    QCOMPARE(w->Grid->item(0, getCard)->text(), QStringLiteral("нет"));

    // The vehicle holding a card stays, with its question first.
    w->setCurrent(w->rowOf(20));
    m_messages.answers = {IMessages::Answer::Yes};
    w->NavDelete->click();
    // The refusal appears only after the question was answered with "Yes"; the reference check
    // comes second.
    QCOMPARE(m_messages.texts(),
             (QStringList{QStringLiteral("Удалить запись?"),
                          QStringLiteral(
                              "Найдены дочерние записи в списке транспортных карт! Удаление не возможно.")}));
    QCOMPARE(value(d, QStringLiteral("select count(*) from AUTO_BOOK")).toInt(), 2);
    // "Нет" keeps the other one.
    w->setCurrent(w->rowOf(20) == 0 ? 1 : 0);
    m_messages.answers = {IMessages::Answer::No};
    w->NavDelete->click();
    QCOMPARE(value(d, QStringLiteral("select count(*) from AUTO_BOOK")).toInt(), 2);
}

// The three vehicles stand in plate order, А100, В200, С300, at rows 0 to 2. The first and the
// last share the owner "ООО Ромашка".
void TstBookWindows::vehicleBookSearch()
{
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, FIO_OWN, F_NAME) values (20, 'А100', 'ООО "
                           "Ромашка', 'Иванов')"));
    exec(
        d,
        QStringLiteral(
            "insert into AUTO_BOOK (CODE, NUM, FIO_OWN, F_NAME) values (21, 'В200', 'ИП Петров', 'Петров')"));
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, FIO_OWN, F_NAME) values (22, 'С300', 'ООО "
                           "Ромашка', 'Сидоров')"));
    auto w = autoBook();
    // Before any search F3 moves to the next vehicle.
    w->NFindNext->trigger();
    QCOMPARE(w->current(), 1);
    // Stands in for running the search dialog: fills it in, clicks its button and returns the
    // result the window would have got from exec().
    w->execFind = [](TFFindAuto& f) {
        f.EOwn->setText(QStringLiteral("ооо"));
        f.BBFind->click();
        return f.result();
    };
    w->NFind->trigger();
    QCOMPARE(w->NF, 1);
    // The current row was 1, yet row 0 is found: a new search begins at the top, and only "find
    // next" goes on from the current row.
    QCOMPARE(w->current(), 0);
    // Row 1 belongs to "ИП Петров" and is passed over.
    w->NFindNext->trigger();
    QCOMPARE(w->current(), 2);
    w->NFindNext->trigger();
    // With no match left the current row stays where it is, and the message tells the operator
    // that the search is over.
    QCOMPARE(w->current(), 2);
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Поиск закончен!")});
    m_messages.clear();
    w->execFind = [](TFFindAuto& f) {
        f.RBNum->setChecked(true);
        // Typed key by key, so each character passes through the edit's own checks. All three are
        // dropped, which leaves the plate empty.
        QTest::keyClicks(f.ENum, QStringLiteral("%_'"));
        f.BBFind->click();
        return f.result();
    };
    // The plate edit drops "%": an empty text is refused in the dialog.
    w->NFind->trigger();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите номер транспортного средства!")});
    m_messages.clear();
    w->execFind = [](TFFindAuto& f) {
        f.EDriver->setText(QStringLiteral("Кузнецов"));
        f.BBFind->click();
        return f.result();
    };
    w->NFind->trigger();
    // A first search without a hit names what was not found; "Поиск закончен!" is kept for a
    // continued search that runs out.
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Водитель не найден!")});
    // The toolbar's plate search.
    w->EFind->setText(QStringLiteral("в2"));
    QCOMPARE(w->current(), 1);
}

void TstBookWindows::vehicleBookAsPicker_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("code"); // the vehicle current; 0: none
    // В2000 begins with the same text, but an exact plate wins over one that merely starts with
    // it. For "В20" both only begin with it, and В200 is taken.
    QTest::newRow("exact") << "В200" << 22;
    QTest::newRow("exact, other case") << "в200" << 22;
    QTest::newRow("lower case in the book") << "С300" << 23;
    QTest::newRow("beginning") << "В20" << 22;
    QTest::newRow("beginning, the longer one") << "в2000" << 21;
    QTest::newRow("beginning, other case") << "с3" << 23;
    QTest::newRow("none") << "Х999" << 0;
}

// Opens the vehicle book as a read-only picker with a plate already typed and checks which vehicle
// becomes current.
void TstBookWindows::vehicleBookAsPicker()
{
    QFETCH(QString, plate);
    QFETCH(int, code);
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM) values (20, 'А100')"));
    // В2000 has the smaller key, so a picker that simply took the first match by key would land on
    // 21 instead of 22.
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM) values (21, 'В2000')"));
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM) values (22, 'В200')"));
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM) values (23, 'с300')"));
    auto w = autoBook();
    // A plate found nowhere must leave the current row as it was before the picker was set.
    const int before = w->current();
    w->setPicker(plate, true);
    if (code == 0) {
        QCOMPARE(w->current(), before);
        return;
    }
    // Checked first, because the next line uses it as an index.
    QVERIFY(w->current() >= 0);
    QCOMPARE(w->rows().at(w->current()).code, code);
}

void TstBookWindows::vehicleBookTakesMakeFromModelBook()
{
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (20, 'А100', 3)"));
    auto w = autoBook();
    // Plays the operator in the make book: goes to make 6 and selects it. The same steps run
    // twice, so the only difference between the results is whether the vehicle is under edit.
    const auto pick = [](TFModel& m) {
        m.setCurrent(m.rowOf(6));
        m.BBSelect->click();
        return m.result();
    };
    w->execModel = pick;
    // Not under edit: the vehicle keeps its make.
    w->NModel->trigger();
    QVERIFY(!w->editing());
    QCOMPARE(w->value(0, "COD_MOD").toInt(), 3);
    // Changing the owner puts the vehicle under edit; from then on a picked make goes into its
    // row.
    w->setValue(0, "FIO_OWN", QStringLiteral("Владелец"));
    QVERIFY(w->editing());
    w->NModel->trigger();
    QCOMPARE(w->value(0, "COD_MOD").toInt(), 6);
    QVERIFY(w->post());
    // The picked make reaches the table only with the post; until then it is a value in the row
    // under edit.
    QCOMPARE(value(d, QStringLiteral("select COD_MOD from AUTO_BOOK")).toInt(), 6);
    // The filter by make keeps that make's vehicles.
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (21, 'Б200', 3)"));
    // The second vehicle was inserted past the window, which has to read the table again to know
    // of it.
    w->reload();
    // The filter dialog is confirmed with no make chosen, so it answers with its refusal.
    w->execFilter = [](TFFiltrAMod& f) {
        f.BBSetClick();
        return f.result();
    };
    w->NFilter->trigger();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите марку транспортного средства!")});
}

// Picks a computer for a checkpoint, stores it, calls off a delete, and then tries to enter the
// same computer twice.
void TstBookWindows::checkpointBookPicksComputer()
{
    netbrowse::ScriptedNetBrowser browser;
    browser.levels.insert(QString(), {netbrowse::Entry{true, QStringLiteral("\\\\KPP-NORTH"), {}}});
    TFKpp w(*m_db->d, m_messages, m_errors, browser);
    // Counts the runs of the picker, so that one hook can play both the empty choice and the good
    // one.
    int shown = 0;
    w.execNetComp = [&](TFNetComp& net) {
        ++shown;
        if (shown == 1) {
            net.BBSelectClick();
            return net.result();
        }
        net.Computers->setCurrentRow(0);
        net.BBSelectClick();
        return net.result();
    };
    w.SBNet->click();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Ни один компьютер не выбран!")});
    w.SBNet->click();
    // The book was empty, so the picked name went into a new row that the pick itself put under
    // edit. The two leading backslashes of the network name are gone.
    QVERIFY(w.editing());
    QCOMPARE(w.value(w.editRow(), "COMP").toString(), QStringLiteral("KPP-NORTH"));
    w.setValue(w.editRow(), "NUM", QStringLiteral("Северный"));
    QVERIFY(w.post());
    // The picker ran twice but the network was asked once, for the top level; the second run used
    // the list already gathered.
    QCOMPARE(browser.asked.size(), 1); // walked once
    QCOMPARE(rows(*m_db->d, QStringLiteral("select COMP, NUM from KPP")),
             (QList<QVariantList>{{QStringLiteral("KPP-NORTH"), QStringLiteral("Северный")}}));
    QCoreApplication::processEvents();
    m_messages.clear();
    m_messages.answers = {IMessages::Answer::No};
    w.setCurrent(0);
    w.NavDelete->click();
    // This book asks its own question in place of the general "Удалить запись?".
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Удалить КПП из справочника?")});
    QCOMPARE(value(*m_db->d, QStringLiteral("select count(*) from KPP")).toInt(), 1);
    // A second row of the same computer: the unique constraint, reported.
    w.NavInsert->click();
    w.setValue(w.editRow(), "COMP", QStringLiteral("KPP-NORTH"));
    // A duplicate is not caught by the book's own rules: the database refuses it, so it goes to
    // the error recorder and not to the messages.
    QVERIFY(!w.post());
    QCOMPARE(m_errors.reported.size(), 1);
}

// A refresh has to bring in rows written past the window, keep the operator's place, and lose no
// edit in progress.
void TstBookWindows::refreshInVehicleAndMakeBooks()
{
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (20, 'Б200', 3)"));
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (21, 'В300', 3)"));
    auto w = autoBook();
    QVERIFY(w->NavRefresh && !w->NavRefresh->isHidden());
    w->setCurrent(w->rowOf(21));
    // Rows written elsewhere show after the refresh; the current row stays.
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (22, 'А100', 6)"));
    exec(d, QStringLiteral("update AUTO_BOOK set FIO_OWN='Новый' where CODE=21"));
    w->NavRefresh->click();
    QCOMPARE(w->rows().size(), 3);
    // А100 sorts before the other plates, so vehicle 21 moves from row 1 to row 2. The place is
    // kept by key, not by row number.
    QCOMPARE(w->rows().at(w->current()).code, 21);
    QCOMPARE(w->value(w->current(), "FIO_OWN").toString(), QStringLiteral("Новый"));
    // A row under edit is posted first.
    w->setValue(w->current(), "FIO_OWN", QStringLiteral("Правка"));
    w->NavRefresh->click();
    QVERIFY(!w->editing());
    // The edit was still open when refresh was clicked; finding it in the table shows that it was
    // stored before the rows were read again.
    QCOMPARE(value(d, QStringLiteral("select FIO_OWN from AUTO_BOOK where CODE=21")).toString(),
             QStringLiteral("Правка"));
    // The read-only picker only moves.
    w->setPicker(QStringLiteral("Б200"), true);
    QVERIFY(w->NavRefresh->isHidden());

    TFModel models(d, m_messages, m_errors);
    QVERIFY(models.NavRefresh);
    // The make book already has rows of its own, so the test counts from what is there.
    const int before = int(models.rows().size());
    exec(d, QStringLiteral("insert into MODEL_BOOK (CODE, NAME) values (90, 'Урал')"));
    models.NavRefresh->click();
    QCOMPARE(int(models.rows().size()), before + 1);
    QVERIFY(models.rowOf(90) >= 0);
    // The goods, partner and document-type books have none.
    TFPartners partners(d, m_messages, m_errors, nullptr);
    // A null pointer here, where the picker above only hides its button: code shared by the books
    // has to check for both.
    QVERIFY(!partners.NavRefresh);
    QVERIFY(m_errors.reported.isEmpty());
}

void TstBookWindows::emptyNamesRefused_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name"); // emptied to this
    QTest::addColumn<QString>("refusal");
    // Builds the refusal from the column's title with the function the books' module provides, so
    // the wording is not repeated here.
    const auto empty = [](const char* title) { return vbook::emptyText(QString::fromUtf8(title)); };
    // A name of blanks counts as no name, just like an empty one.
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        const char* kind = name.isEmpty() ? "empty" : "blanks";
        QTest::addRow("makes, %s", kind) << "model"
                                         << "NAME" << name << empty("Наименование");
        QTest::addRow("goods, %s", kind) << "goods"
                                         << "NAME" << name << empty("Наименование ТМЦ");
        QTest::addRow("document types, %s", kind) << "tpdoc"
                                                  << "NAME" << name << empty("Наименование");
        // Partners have a refusal of their own in place of the general one made from a title.
        QTest::addRow("partners, %s", kind)
            << "partners"
            << "NAME" << name << QStringLiteral("Укажите наименование организации!");
        QTest::addRow("checkpoints, %s", kind) << "kpp"
                                               << "COMP" << name << empty("Имя компьютера");
    }
}

// Tries both ways to end up without a name, emptying a stored one and posting a new row that never
// had one. Both must show a single refusal, report no error and leave the table as it was.
void TstBookWindows::emptyNamesRefused()
{
    QFETCH(QString, book);
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QString table;
    netbrowse::ScriptedNetBrowser browser;
    std::unique_ptr<BookDialog> w;
    const auto open = [&] {
        if (book == QLatin1String("model"))
            w = std::make_unique<TFModel>(*m_db->d, m_messages, m_errors);
        else if (book == QLatin1String("goods"))
            w = std::make_unique<TFFreight>(*m_db->d, m_messages, m_errors);
        else if (book == QLatin1String("tpdoc"))
            w = std::make_unique<TFTpDoc>(*m_db->d, m_messages, m_errors);
        else if (book == QLatin1String("partners"))
            w = std::make_unique<TFPartners>(*m_db->d, m_messages, m_errors, nullptr);
        else
            w = std::make_unique<TFKpp>(*m_db->d, m_messages, m_errors, browser);
    };
    if (book == QLatin1String("model"))
        table = QStringLiteral("MODEL_BOOK");
    else if (book == QLatin1String("goods"))
        table = QStringLiteral("FREIGHT_BOOK");
    else if (book == QLatin1String("tpdoc"))
        table = QStringLiteral("TYPE_DOC");
    else if (book == QLatin1String("partners"))
        table = QStringLiteral("PARTNERS_BOOK");
    else
        table = QStringLiteral("KPP");
    exec(*m_db->d, QStringLiteral("insert into %1 (CODE, %2) values (901, 'Ааа')").arg(table, field));
    const QString all = QStringLiteral("select * from %1 order by CODE").arg(table);
    // Taken with every column and in key order, so any change to any row shows up, not only one to
    // the row being edited.
    const QList<QVariantList> before = rows(*m_db->d, all);
    open();
    const int r = w->rowOf(901);
    QVERIFY(r >= 0);
    // A stored name emptied.
    w->setCurrent(r);
    // The byte array made from the field name lives until the end of this statement, long enough
    // for the call.
    w->setValue(r, field.toLatin1().constData(), name);
    QVERIFY(w->editing());
    QVERIFY(!w->post());
    QCOMPARE(m_messages.texts(), QStringList{refusal});
    QVERIFY(m_errors.reported.isEmpty());
    QCOMPARE(rows(*m_db->d, all), before);
    // A new row left without one.
    w->cancel();
    // Drops the first refusal, so that the second is compared on its own.
    m_messages.clear();
    w->NavInsert->click();
    QVERIFY(w->inserting());
    w->setValue(w->editRow(), field.toLatin1().constData(), name);
    QVERIFY(!w->post());
    QCOMPARE(m_messages.texts(), QStringList{refusal});
    QVERIFY(m_errors.reported.isEmpty());
    QCOMPARE(rows(*m_db->d, all), before);
    w->cancel();
    exec(*m_db->d, QStringLiteral("delete from %1 where CODE=901").arg(table));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstBookWindows)
#include "tst_bookwindows.moc"
