// The desk's goods tabs offscreen: a document typed, saved, given lines and
// confirmed through the boxes and keys; Clear answered No keeps it; the
// hexadecimal field converted on save; the card tab's "Перейти в ТМЦ"; the
// desk's closing questions per tab, a line typed in the editor kept by "Да";
// a quantity corrected in a grid cell still open taken by F9, F10, F12 and
// the closing, each answered "Да";
// card codes of either sign read and typed on the goods and withdrawal tabs.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "cards/cardpolling.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "printing/spreadsheet.h"
#include "shared/inifile.h"
#include "support/commandtable.h"
#include "support/opencelltable.h"
#include "vehicles/desk/TFInOutTM.h"
#include "vehicles/goods/goodslines.h"
#include "vehicles/goods/goodstab.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace desktest;
using goodsdoc::Direction;

// Lets the answers travel through QVariant as a column of test data, as closing_data() and
// closing() need. The macro has to stand outside any namespace and before that use.
Q_DECLARE_METATYPE(IMessages::Answer)

namespace
{

// The desk has to be given a starter, but no test here should need an office. One that asks for it
// gets an exception instead of a real process.
class NoOffice : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("нет офиса"));
    }
};

// One desk window with the objects it works on, built anew in each test over the shared Desk. w is
// declared last and so destroyed first, while the members it refers to still exist.
struct Window {
    explicit Window(Desk& f, const QString& letters = QStringLiteral("GHO"))
        : firm(f.dm), oper(f.dm), ini(f.t->folder() + "/Velcora.INI")
    {
        f.session.OperPriv = letters;
        // The session outlives this Window but now points at its member ini, so cleanup() sets the
        // pointer back to null once the test is over.
        f.session.Ini = &ini;
        // Made in the body, not the initialiser list, so that the session already has its letters
        // and Ini when the window's constructor runs. There is no reader; tests call cardRead()
        // themselves.
        w = std::make_unique<TFInOutTM>(TFInOutTM::Env{.dm = f.dm,
                                                       .firm = firm,
                                                       .oper = oper,
                                                       .autoDM = f.autoDM,
                                                       .errors = errors,
                                                       .clock = f.clock,
                                                       .desk = f.env(),
                                                       .reader = nullptr,
                                                       .starter = office});
    }
    TDMFirm firm;
    TDMOper oper;
    IniFile ini;
    RecordingReporter errors;
    NoOffice office;
    std::unique_ptr<TFInOutTM> w;
};

// A key at a box, the focus in it as the operator's would be.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    w->setFocus();
    QTest::keyClick(w, k, m);
}

// Focus and shortcuts need an active window, hence the wait. A failed QVERIFY returns from this
// helper alone: the test is marked failed, but its caller carries on.
void shown(QWidget& w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Sends each character as the text of an unknown key. QTest::keyClicks() works from Latin-1
// characters and would lose the Cyrillic letters of a plate such as А123ВС.
void type(QWidget* w, const QString& text)
{
    w->setFocus();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// findText() gives -1 for a text not in the list, which would leave the box without a choice. The
// check reports that here rather than later at the save.
void choose(QComboBox* c, const QString& text)
{
    c->setCurrentIndex(c->findText(text));
    QVERIFY(c->currentIndex() >= 0);
}

// A paper pass 7 of plate А123ВС in the journal.
void addPaperPass(db::Database& d)
{
    exec(d,
         QStringLiteral("insert into CARDLOG_AUTO (CODE, DT, TP, NUM, MARK, FIO_DR, NUMBER_, DT_END, COMM) "
                        "values (1, '2025-03-15 09:00', '0', 'А123ВС', 'КАМАЗ', 'Иванов Петр', '7', "
                        "'2025-03-16 18:00', 'рейс')"));
}

// The goods-in document typed and saved on a shown desk.
void typeAndSave(TFInOutTM& w, GoodsTab& g)
{
    // The order matters: the pass number, Ctrl+F to fill the vehicle from the journal, then the
    // document's number and type, and F9 to save. Nothing is checked here; callers look at cod,
    // which is non-zero once a document is saved.
    key(g.CENum, Qt::Key_7);
    key(g.CENum, Qt::Key_F, Qt::ControlModifier);
    type(g.ENumDoc, QStringLiteral("ТТН-1"));
    choose(g.ComboTDoc, QStringLiteral("накладная"));
    key(g.ENumDoc, Qt::Key_F9);
    Q_UNUSED(w);
}

} // namespace

// The Desk and its database are made once for the whole run, while each test has its own Window.
// init() removes the document headers, but changes to cards and the journal stay for later tests.
class TstGoodsTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tabsAndHelp();
    void commands_data();
    void commands();
    void documentThroughTheBoxes();
    void clearNoKeepsDocument();
    void lineCorrected();
    void openCellTakenByKeys_data();
    void openCellTakenByKeys();
    void hexConvertedOnSave();
    void cardTabToGoods();
    void closing_data();
    void closing();
    void closingPostsTypedLine();
    // Has to stay after hexConvertedOnSave() and cardTabToGoods(): it changes the code of card 5
    // for good, and they need that code to be 50. Qt Test runs the slots in the order of their
    // declaration.
    void cardCodes_data();
    void cardCodes();

private:
    std::unique_ptr<Desk> m_desk;
};

void TstGoodsTabs::initTestCase()
{
    m_desk = std::make_unique<Desk>();
    db::Database& d = m_desk->d();
    goodstest::addBooks(d);
    addPaperPass(d);
    addVehicle(d, 10);
    addCard(d, 5, 0, QStringLiteral("Т0005"));
    // Makes card 5 a vehicle's card: F_NAME holds the plate and M_NAME the driver, and
    // cardTabToGoods() expects both in the boxes of the goods tab.
    exec(d,
         QStringLiteral(
             "update CLITAB set CLI_KIND=?, LEVEL_KD=7, F_NAME='А123ВС', M_NAME='Иванов' where N=5"),
         {AutoType});
}

// Runs before each data row as well. Answers left unused by a case that failed early are dropped,
// or they would reply to the next case's questions.
void TstGoodsTabs::init()
{
    exec(m_desk->d(), QStringLiteral("delete from IMP_EXP_FREIGHT"));
    m_desk->messages.clear();
    m_desk->messages.answers.clear();
}

void TstGoodsTabs::cleanup()
{
    m_desk->session.Ini = nullptr;
}

void TstGoodsTabs::tabsAndHelp()
{
    Desk& f = *m_desk;
    Window win(f, QStringLiteral("O"));
    TFInOutTM& w = *win.w;
    QCOMPARE(w.PageControl1->currentWidget(), w.TSIn);
    QCOMPARE(w.TSIn->property("helpContext").toInt(), 160);
    QCOMPARE(w.TSOut->property("helpContext").toInt(), 161);
    QCOMPARE(w.PageControl1->tabText(w.PageControl1->indexOf(w.TSIn)), QStringLiteral("  Ввоз ТМЦ  "));
    QCOMPARE(w.PageControl1->tabText(w.PageControl1->indexOf(w.TSOut)), QStringLiteral("  Вывоз ТМЦ  "));
    QVERIFY(w.GO->SBAuto && !w.GI->SBAuto);
    // The grid is off while no document is saved, as a line needs a header to belong to.
    // documentThroughTheBoxes() sees it go on with the save and off again with the confirmation.
    QVERIFY(!w.GI->DBGridEh->isEnabled());
    QStringList items;
    for (const QAction* a : w.TSIn->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"Найти", "Сохранить", "Отправить в архив", "Очистить поля", "Выход"}));
}

// Five commands for each tab, without and with an open document. The keys are the same on both
// tabs, while the button actions of goods out have names ending in O. actExit has no button.
void TstGoodsTabs::commands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<bool>("in");
    QTest::addColumn<bool>("open"); // a document open on the tab
    for (const bool open : {false, true}) {
        testsupport::addCommandRows({{"BBFind", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти", "BBFind"},
                                     {"BBSave", Qt::Key_F9, "Сохранить", "BBSave"},
                                     {"BBArchI", Qt::Key_F10, "Отправить в архив", "BBArchI"},
                                     {"BBClearI", Qt::Key_F12, "Очистить поля", "BBClearI"},
                                     {"actExit", Qt::Key_Escape, "Выход"}},
                                    open ? "in, open" : "in", true, open);
        testsupport::addCommandRows({{"BBFindO", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти", "BBFindO"},
                                     {"BBSaveO", Qt::Key_F9, "Сохранить", "BBSaveO"},
                                     {"BBArchO", Qt::Key_F10, "Отправить в архив", "BBArchO"},
                                     {"BBClearO", Qt::Key_F12, "Очистить поля", "BBClearO"},
                                     {"actExit", Qt::Key_Escape, "Выход"}},
                                    open ? "out, open" : "out", false, open);
    }
}

void TstGoodsTabs::commands()
{
    QFETCH(bool, in);
    QFETCH(bool, open);
    Desk& f = *m_desk;
    Window win(f, QStringLiteral("O"));
    TFInOutTM& w = *win.w;
    GoodsTab& g = in ? *w.GI : *w.GO;
    shown(w);
    w.PageControl1->setCurrentWidget(&g);
    if (open) {
        // A paper pass found and the document saved: the tab holds it.
        typeAndSave(w, g);
        QVERIFY(g.cod != 0);
    }
    // The keys are tried from inside a text box, where they must work as well. Focus changes
    // through events, hence the wait.
    g.Memo->setFocus();
    QTRY_VERIFY(g.Memo->hasFocus());
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    testsupport::checkCommand(&g, action, key, caption, button, &f.messages);
    QCOMPARE(f.messages.shown.size(), 0);
}

void TstGoodsTabs::documentThroughTheBoxes()
{
    Desk& f = *m_desk;
    Window win(f);
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(w.TSIn);
    GoodsTab& g = *w.GI;
    typeAndSave(w, g);
    QCOMPARE(g.ENum->text(), QStringLiteral("А123ВС"));
    QCOMPARE(g.ComboMark->currentText(), QStringLiteral("КАМАЗ"));
    QCOMPARE(g.Memo->text(), QStringLiteral("рейс"));
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join('\n')));
    QVERIFY(w.GI->cod > 0);
    QVERIFY(g.DBGridEh->isEnabled());

    // A line added, then one left in the editor goes with the next save.
    choose(g.ComboFr, QStringLiteral("Цемент, т"));
    g.EQuantity->setValue(2.5);
    QTest::mouseClick(g.BBAddLine, Qt::LeftButton);
    choose(g.ComboFr, QStringLiteral("Кирпич, шт"));
    g.EQuantity->setValue(1000);
    key(g.ENumDoc, Qt::Key_F9);
    QCOMPARE(g.DBGridEh->rowCount(), 2);
    QCOMPARE(g.DBGridEh->item(0, 1)->text(), QStringLiteral("2,50"));
    QCOMPARE(g.DBGridEh->item(1, 2)->text(), QStringLiteral("шт"));
    const int doc = w.GI->cod;
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from POS_IMPEXP where COD_IE=?"), {doc}), 2);

    // Confirming releases the document from the tab: cod goes to 0, the boxes are emptied and the
    // grid is switched off. The code was kept in doc beforehand to find the row.
    key(g.ENumDoc, Qt::Key_F10);
    QCOMPARE(w.GI->cod, 0);
    QVERIFY(g.ENum->text().isEmpty());
    QVERIFY(!g.DBGridEh->isEnabled());
    // RATIFY is 1 after F10, the pass number 7 is stored as NUM_CARD, and type 1 is the накладная
    // chosen by name in the box.
    QCOMPARE(
        dump(f.d(), QStringLiteral("select CODE, RATIFY, NUM_CARD, NUM_DOC, COD_TYPE from IMP_EXP_FREIGHT")),
        QStringList{QStringLiteral("%1|1|7|ТТН-1|1").arg(doc)});
    // Confirm with no document.
    key(g.ENumDoc, Qt::Key_F10);
    QCOMPARE(f.messages.last(), QStringLiteral("Сначала сохраните документ!"));
}

void TstGoodsTabs::clearNoKeepsDocument()
{
    Desk& f = *m_desk;
    Window win(f);
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(w.TSIn);
    GoodsTab& g = *w.GI;
    typeAndSave(w, g);
    const int doc = w.GI->cod;
    QVERIFY(doc > 0);
    // Queued before the key, because the question is asked while the key is being handled.
    f.messages.answers = {IMessages::Answer::No};
    key(g.ENumDoc, Qt::Key_F12);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Отправить документ в архив?")});
    // No refuses the confirmation, not the clearing: the boxes are emptied, but cod and the grid
    // stay with the document. Saving again therefore updates that header, and the count remains 1.
    QCOMPARE(w.GI->cod, doc);
    QVERIFY(g.ENum->text().isEmpty());
    QVERIFY(g.DBGridEh->isEnabled());
    // The next save rewrites the same header.
    f.messages.clear();
    typeAndSave(w, g);
    QCOMPARE(w.GI->cod, doc);
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from IMP_EXP_FREIGHT")), 1);
}

// Corrects the goods and the quantity of a stored line through the grid's own editors. Both
// changes must reach POS_IMPEXP without a further save.
void TstGoodsTabs::lineCorrected()
{
    Desk& f = *m_desk;
    Window win(f);
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(w.TSIn);
    GoodsTab& g = *w.GI;
    typeAndSave(w, g);
    choose(g.ComboFr, QStringLiteral("Цемент, т"));
    g.EQuantity->setValue(40);
    // The box and the grid show one number form.
    QCOMPARE(g.EQuantity->text(), QStringLiteral("40,00"));
    QTest::mouseClick(g.BBAddLine, Qt::LeftButton);
    QCOMPARE(g.DBGridEh->item(0, 1)->text(), QStringLiteral("40,00"));

    // The goods changed in the grid: chosen in its box, taken on Enter.
    QTableWidgetItem* goodsItem = g.DBGridEh->item(0, goodslines::GoodsColumn);
    g.DBGridEh->setCurrentItem(goodsItem);
    g.DBGridEh->editItem(goodsItem);
    // The editor is a child of the viewport and exists just while the cell is edited, so it is
    // looked up after editItem(). The view deletes it through the event loop, which is why its
    // disappearance is waited for.
    auto* goodsBox = g.DBGridEh->viewport()->findChild<QComboBox*>();
    QVERIFY(goodsBox);
    QCOMPARE(goodsBox->currentText(), QStringLiteral("Цемент"));
    goodsBox->setCurrentIndex(goodsBox->findText(QStringLiteral("Кирпич")));
    QTest::keyClick(goodsBox, Qt::Key_Return);
    QTRY_VERIFY(!g.DBGridEh->viewport()->findChild<QComboBox*>());
    // The quantity typed in the grid, taken on leaving.
    QTableWidgetItem* quantityItem = g.DBGridEh->item(0, goodslines::QuantityColumn);
    g.DBGridEh->setCurrentItem(quantityItem);
    g.DBGridEh->editItem(quantityItem);
    auto* quantityBox = g.DBGridEh->viewport()->findChild<QuantityBox*>();
    QVERIFY(quantityBox);
    quantityBox->selectAll();
    QTest::keyClicks(quantityBox, QStringLiteral("1250,5"));
    QTest::keyClick(quantityBox, Qt::Key_Return);
    QTRY_VERIFY(!g.DBGridEh->viewport()->findChild<QuantityBox*>());

    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join('\n')));
    QVERIFY(win.errors.reported.isEmpty());
    // Goods 2 is Кирпич, so this one row carries both corrections. The database holds 1250.5 where
    // the grid shows 1250,50, and the unit has followed the goods from т to шт.
    QCOMPARE(
        dump(f.d(), QStringLiteral("select COD_FR, QUANTITY from POS_IMPEXP where COD_IE=?"), {w.GI->cod}),
        QStringList{QStringLiteral("2|1250.5")});
    QCOMPARE(g.DBGridEh->item(0, 0)->text(), QStringLiteral("Кирпич"));
    QCOMPARE(g.DBGridEh->item(0, 1)->text(), QStringLiteral("1250,50"));
    QCOMPARE(g.DBGridEh->item(0, 2)->text(), QStringLiteral("шт"));
    // Esc in the grid's editor drops the edit, not the desk.
    g.DBGridEh->editItem(quantityItem);
    quantityBox = g.DBGridEh->viewport()->findChild<QuantityBox*>();
    QVERIFY(quantityBox);
    QTest::keyClicks(quantityBox, QStringLiteral("7"));
    // Esc is also the key of the desk's actExit, so the editor has to use it up: the window stays
    // open and the typed 7 is dropped.
    QTest::keyClick(quantityBox, Qt::Key_Escape);
    QTRY_VERIFY(!g.DBGridEh->viewport()->findChild<QuantityBox*>());
    QVERIFY(w.isVisible());
    QCOMPARE(g.DBGridEh->item(0, 1)->text(), QStringLiteral("1250,50"));
    // Saved and confirmed, the corrected line stays.
    key(g.ENumDoc, Qt::Key_F10);
    QCOMPARE(
        count(f.d(), QStringLiteral("select count(*) from POS_IMPEXP where COD_FR=2 and QUANTITY=1250.5")),
        1);
}

// Four ways to leave the cell on each tab. F9 stores without confirming, F10 confirms without a
// question, F12 and closing ask first. The word in tab serves both the row name and the closing
// question.
void TstGoodsTabs::openCellTakenByKeys_data()
{
    QTest::addColumn<bool>("out");
    QTest::addColumn<int>("key"); // 0: the desk closed
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("confirmed");
    for (const bool out : {false, true}) {
        const char* tab = out ? "вывоз" : "ввоз";
        QTest::addRow("%s, F9 Сохранить", tab) << out << int(Qt::Key_F9) << QStringList{} << false;
        QTest::addRow("%s, F10 Отправить в архив", tab) << out << int(Qt::Key_F10) << QStringList{} << true;
        QTest::addRow("%s, F12 Очистить поля, Да", tab)
            << out << int(Qt::Key_F12) << QStringList{QStringLiteral("Отправить документ в архив?")} << true;
        QTest::addRow("%s, closing, Да", tab)
            << out << 0
            << QStringList{QStringLiteral("Документ на %1 ТМЦ не подтвержден! Отправить документ в архив?")
                               .arg(QString::fromUtf8(tab))}
            << true;
    }
}

// The quantity typed into the grid's cell, the cell left open and the
// command given by its key: the corrected quantity is stored, as a click on
// the button stores it.
void TstGoodsTabs::openCellTakenByKeys()
{
    QFETCH(bool, out);
    QFETCH(int, key);
    QFETCH(QStringList, asked);
    QFETCH(bool, confirmed);
    Desk& f = *m_desk;
    Window win(f, QStringLiteral("O"));
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(out ? w.TSOut : w.TSIn);
    GoodsTab& g = out ? *w.GO : *w.GI;
    typeAndSave(w, g);
    // Kept now, because confirming sets cod to 0 and the line could no longer be found through it.
    const int doc = g.cod;
    QVERIFY(doc > 0);
    choose(g.ComboFr, QStringLiteral("Цемент, т"));
    g.EQuantity->setValue(40);
    QTest::mouseClick(g.BBAddLine, Qt::LeftButton);

    // The line is stored as 40 and typed over with 1250,5; goods 1 with the new quantity reads
    // "1|1250.5". The stored line is passed as a function, so that the database can be read after
    // the command and not before it.
    testsupport::checkOpenCell(
        {.window = &w,
         .grid = g.DBGridEh,
         .cell = g.DBGridEh->model()->index(0, goodslines::QuantityColumn),
         .typed = QStringLiteral("1250,5"),
         .storedAs = QStringLiteral("1|1250.5"),
         .leave = key != 0 ? testsupport::leaving::key(key) : testsupport::leaving::close(&w),
         .stored =
             [&] {
                 return dump(f.d(), QStringLiteral("select COD_FR, QUANTITY from POS_IMPEXP where COD_IE=?"),
                             {doc})
                     .join(u';');
             },
         .messages = &f.messages,
         .closes = key == 0,
         .asked = asked});
    // A failure inside the helper returns from the helper alone, so the test has to stop here
    // itself; the checks below presume that the command went through.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(win.errors.reported.isEmpty());
    QCOMPARE(dump(f.d(), QStringLiteral("select RATIFY from IMP_EXP_FREIGHT where CODE=?"), {doc}),
             QStringList{confirmed ? QStringLiteral("1") : QStringLiteral("0")});
    QTRY_VERIFY(!g.DBGridEh->viewport()->findChild<QuantityBox*>());
    // Checked just while the document stays open: a confirmed one has left the tab, and item()
    // gives null for a row that is gone.
    if (!confirmed)
        QCOMPARE(g.DBGridEh->item(0, goodslines::QuantityColumn)->text(), QStringLiteral("1250,50"));
}

// F9 is pressed with the focus still in the hexadecimal box, so leaving the box has not converted
// it and the save has to. Hex 32 is 3 * 16 + 2 = 50, the code of card 5, whose number Т0005 then
// goes into the document.
void TstGoodsTabs::hexConvertedOnSave()
{
    Desk& f = *m_desk;
    Window win(f);
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(w.TSIn);
    GoodsTab& g = *w.GI;
    type(g.ENum, QStringLiteral("а123вс"));
    choose(g.ComboTDoc, QStringLiteral("письмо"));
    g.RBMulti->setChecked(true);
    type(g.EHex, QStringLiteral("32"));
    key(g.EHex, Qt::Key_F9);
    QVERIFY2(w.GI->cod > 0, qPrintable(f.messages.texts().join('\n')));
    QCOMPARE(g.EDec->text(), QStringLiteral("50"));
    QCOMPARE(dump(f.d(), QStringLiteral("select NUM_CARD, CLI_N from IMP_EXP_FREIGHT")),
             QStringList{QStringLiteral("Т0005|5")});
}

void TstGoodsTabs::cardTabToGoods()
{
    Desk& f = *m_desk;
    Window win(f);
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(w.TSCardP);
    w.cardRead({cardcode::toHex(50), 50, f.clock.now()});
    QCOMPARE(w.RCliN, 5);
    key(w.BBToTMCc, Qt::Key_F4);
    QCOMPARE(w.PageControl1->currentWidget(), w.TSIn);
    QVERIFY(w.GI->RBMulti->isChecked());
    QCOMPARE(w.GI->EDec->text(), QStringLiteral("50"));
    // Shown with eight digits: 50 is hex 32, padded with zeros.
    QCOMPARE(w.GI->EHex->text(), QStringLiteral("00000032"));
    QCOMPARE(w.GI->ECard->text(), QStringLiteral("Т0005"));
    QCOMPARE(w.GI->ENum->text(), QStringLiteral("А123ВС"));
    QCOMPARE(w.GI->EDriv->text(), QStringLiteral("Иванов"));
}

// left lists the remaining headers as type and RATIFY. Yes confirms a document, No removes it, and
// Cancel keeps the desk open with the documents not yet settled at 0. Goods in is asked about
// first, so its Yes stands even when goods out is cancelled.
void TstGoodsTabs::closing_data()
{
    QTest::addColumn<QList<IMessages::Answer>>("answers");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("left");
    using A = IMessages::Answer;
    QTest::newRow("yes, yes") << QList<A>{A::Yes, A::Yes} << false << QStringList{"0|1", "1|1"};
    QTest::newRow("no, no") << QList<A>{A::No, A::No} << false << QStringList{};
    QTest::newRow("no, yes") << QList<A>{A::No, A::Yes} << false << QStringList{"1|1"};
    QTest::newRow("cancel on goods in") << QList<A>{A::Cancel} << true << QStringList{"0|0", "1|0"};
    QTest::newRow("yes, cancel on goods out")
        << QList<A>{A::Yes, A::Cancel} << true << QStringList{"0|1", "1|0"};
}

void TstGoodsTabs::closing()
{
    QFETCH(QList<IMessages::Answer>, answers);
    QFETCH(bool, open);
    QFETCH(QStringList, left);
    Desk& f = *m_desk;
    Window win(f);
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(w.TSIn);
    typeAndSave(w, *w.GI);
    w.PageControl1->setCurrentWidget(w.TSOut);
    type(w.GO->ENum, QStringLiteral("А123ВС"));
    choose(w.GO->ComboTDoc, QStringLiteral("письмо"));
    key(w.GO->ENum, Qt::Key_F9);
    QVERIFY(w.GI->cod > 0 && w.GO->cod > 0);
    f.messages.clear();
    f.messages.answers = answers;
    w.reject();
    QCOMPARE(w.isVisible(), open);
    // As many questions as answers: after Cancel on goods in the desk must not go on to ask about
    // goods out.
    QCOMPARE(f.messages.shown.size(), answers.size());
    QCOMPARE(dump(f.d(), QStringLiteral("select TP, RATIFY from IMP_EXP_FREIGHT order by TP")), left);
    // On a desk kept open, "0|0" means the goods-in document is unconfirmed and cod still set;
    // "0|1" means its confirmation has cleared cod.
    if (open)
        QCOMPARE(w.GI->cod != 0, left.value(0) == QLatin1String("0|0"));
}

// Yes at closing has to store the typed line as well as confirm the document. The row read back is
// goods 1 with quantity 4.
void TstGoodsTabs::closingPostsTypedLine()
{
    Desk& f = *m_desk;
    Window win(f, QStringLiteral("O"));
    TFInOutTM& w = *win.w;
    shown(w);
    w.PageControl1->setCurrentWidget(w.TSIn);
    typeAndSave(w, *w.GI);
    const int doc = w.GI->cod;
    QVERIFY(doc > 0);
    // A line typed in the editor, not yet added.
    choose(w.GI->ComboFr, QStringLiteral("Цемент, т"));
    w.GI->EQuantity->setValue(4);
    f.messages.clear();
    f.messages.answers = {IMessages::Answer::Yes};
    w.reject();
    QVERIFY(!w.isVisible());
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Документ на ввоз ТМЦ не подтвержден! Отправить документ в архив?")});
    QCOMPARE(dump(f.d(), QStringLiteral("select RATIFY from IMP_EXP_FREIGHT where CODE=?"), {doc}),
             QStringList{QStringLiteral("1")});
    QCOMPARE(dump(f.d(), QStringLiteral("select COD_FR, QUANTITY from POS_IMPEXP where COD_IE=?"), {doc}),
             QStringList{QStringLiteral("1|4")});
}

// Codes on both sides of the sign: 7FFFFFFF is the largest 32-bit signed value, 80000000 the
// smallest, and FFFFFFFF is -1. 00000001 needs its leading zeros kept.
void TstGoodsTabs::cardCodes_data()
{
    QTest::addColumn<QString>("hex");
    for (const char* hex : {"00000001", "7FFFFFFF", "80000000", "A1B2C3D4", "FFFFFFFF"})
        QTest::newRow(hex) << QString::fromLatin1(hex);
}

void TstGoodsTabs::cardCodes()
{
    QFETCH(QString, hex);
    Desk& f = *m_desk;
    db::Database& d = f.d();
    // The code is held signed, so FFFFFFFF gives -1 and dec is "-1", while the same bits read
    // unsigned are 4294967295.
    const qint32 code = cardcode::fromHex(hex);
    const QString dec = QString::number(code);
    // Card 5 carries the code; a card pass of it is out.
    exec(d, QStringLiteral("update CLITAB set CODE=?, NUM_KD=? where N=5"), {code, hex});
    // Removes the card pass of the previous data row, since init() leaves the journal alone and
    // the insert uses CODE 2 again.
    exec(d, QStringLiteral("delete from CARDLOG_AUTO where TP='1'"));
    exec(
        d,
        QStringLiteral("insert into CARDLOG_AUTO (CODE, DT, TP, NUM, MARK, FIO_DR, CLI_N, CARDCODE, NUMBER_, "
                       "DT_END) values (2, '2025-03-15 09:30', '1', 'А123ВС', 'КАМАЗ', 'Иванов', 5, ?, "
                       "'Т0005', '2025-03-16 18:00')"),
        {code});
    Window win(f);
    TFInOutTM& w = *win.w;
    shown(w);
    GoodsTab& g = *w.GI;
    // Walks the same path for each way of giving the code. It ends with F10, so the tab is empty
    // before the next way begins and an earlier find cannot pass for a new one.
    auto findAndSave = [&](const QString& how) {
        key(g.ENumDoc, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(g.ENum->text(), QStringLiteral("А123ВС"));
        QCOMPARE(g.ECard->text(), QStringLiteral("Т0005"));
        choose(g.ComboTDoc, QStringLiteral("накладная"));
        key(g.ENumDoc, Qt::Key_F9);
        QVERIFY2(f.messages.shown.isEmpty(), qPrintable(how + ": " + f.messages.texts().join('\n')));
        QCOMPARE(
            dump(d, QStringLiteral("select NUM_CARD, CLI_N from IMP_EXP_FREIGHT where CODE=?"), {w.GI->cod}),
            QStringList{QStringLiteral("Т0005|5")});
        key(g.ENumDoc, Qt::Key_F10);
        QCOMPARE(w.GI->cod, 0);
    };

    // Goods in: the card read.
    w.PageControl1->setCurrentWidget(w.TSIn);
    w.cardRead({hex, code, f.clock.now()});
    QVERIFY(g.RBMulti->isChecked());
    QCOMPARE(g.EDec->text(), dec);
    QCOMPARE(g.EHex->text(), hex);
    findAndSave(QStringLiteral("read"));
    // Typed in hex, in lower case, and the box left.
    type(g.EHex, hex.toLower());
    key(g.EHex, Qt::Key_Tab);
    QCOMPARE(g.EHex->text(), hex);
    QCOMPARE(g.EDec->text(), dec);
    QVERIFY(g.RBMulti->isChecked());
    findAndSave(QStringLiteral("hex"));
    // Typed in decimal, unsigned as the card's label may give it.
    type(g.EDec, QString::number(quint32(code)));
    QCOMPARE(g.EHex->text(), hex);
    QVERIFY(g.RBMulti->isChecked());
    findAndSave(QStringLiteral("unsigned dec"));

    // Withdrawal: the card read, then its hex typed.
    w.PageControl1->setCurrentWidget(w.TSReturn);
    // The same call that filled the goods-in boxes now fills these, because the withdrawal tab is
    // the current one.
    w.cardRead({hex, code, f.clock.now()});
    QCOMPARE(w.ERetDec->text(), dec);
    QCOMPARE(w.ERetHex->text(), hex);
    key(w.ERetDec, Qt::Key_F, Qt::ControlModifier);
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join('\n')));
    QVERIFY(w.MRes->toPlainText().startsWith(QStringLiteral("Карточка-пропуск № Т0005")));
    // Emptied so that the second search cannot pass on what the first one left.
    w.ECRet->clear();
    w.ERetDec->clear();
    w.MRes->clear();
    type(w.ERetHex, hex.toLower());
    key(w.ERetHex, Qt::Key_Tab);
    QCOMPARE(w.ERetHex->text(), hex);
    QCOMPARE(w.ERetDec->text(), dec);
    QVERIFY(w.RBCard->isChecked());
    key(w.ERetHex, Qt::Key_F, Qt::ControlModifier);
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join('\n')));
    QVERIFY(w.MRes->toPlainText().startsWith(QStringLiteral("Карточка-пропуск № Т0005")));
    QCOMPARE(w.ECRet->text(), QStringLiteral("Т0005"));
    QVERIFY(win.errors.reported.isEmpty());
}

QTEST_MAIN(TstGoodsTabs)
#include "tst_goodstabs.moc"
