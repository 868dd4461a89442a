// The vehicle pass desk window offscreen: tabs by letters, the reader's
// code on each tab, a card pass issued and withdrawn through the boxes, the
// withdrawal boxes without a stray 0, the hold time, and the paper tab's way
// to the template.

#include "desksupport.h"

#include "../vehiclesupport.h"
#include "cards/cardpolling.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "passprint/printer.h"
#include "printing/spreadsheet.h"
#include "shared/datefield.h"
#include "shared/inifile.h"
#include "shared/timefield.h"
#include "support/commandtable.h"
#include "vehicles/desk/TFInOutTM.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace desktest;

namespace
{

// A starter that refuses: start() throws, so a window built with it cannot open a real office
// program during a test.
class NoOffice : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("нет офиса"));
    }
};

// The desk window together with what it is built from, on the database and session of a Desk that
// must outlive it. w is declared last and therefore destroyed first, while the objects passed in
// its Env still exist. The session is left pointing to this object's ini, so a Desk that goes on
// after the Window needs that pointer cleared, as commands() does.
struct Window {
    explicit Window(Desk& f, const QString& letters)
        : firm(f.dm), oper(f.dm), ini(f.t->folder() + "/Velcora.INI")
    {
        // The letters have to be in the session before the window is built, because the set of
        // tabs is already settled when the constructor returns.
        f.session.OperPriv = letters;
        f.session.Ini = &ini;
        // There is no reader: the tests pass codes in by calling cardRead themselves.
        w = std::make_unique<TFInOutTM>(TFInOutTM::Env{.dm = f.dm,
                                                       .firm = firm,
                                                       .oper = oper,
                                                       .autoDM = f.autoDM,
                                                       .errors = errors,
                                                       .clock = f.clock,
                                                       .desk = f.env(),
                                                       .reader = nullptr,
                                                       .starter = office});
        // Put in place before a test can press a button, so that a paper pass does not go to a
        // real printer.
        w->paperPrinter = std::make_unique<passprint::RecordingPassPrinter>();
    }
    TDMFirm firm;
    TDMOper oper;
    IniFile ini;
    RecordingReporter errors;
    NoOffice office;
    std::unique_ptr<TFInOutTM> w;
};

// Gives the object names of the pages in the order shown, so the tests do not depend on the tabs'
// captions.
QStringList tabNames(const QTabWidget* t)
{
    QStringList names;
    for (int i = 0; i < t->count(); ++i)
        names << t->widget(i)->objectName();
    return names;
}

// Types text key by key, Cyrillic included.
void type(QWidget* w, const QString& text)
{
    // Each character travels as the text of a key event without a key code, since QTest::keyClicks
    // cannot map Cyrillic letters to keys. Unlike setText, this goes through the box's own key
    // handling, so filters on typed keys take effect and textEdited is emitted.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A text that is not in the list gives index -1 and leaves the box without a choice.
// setCurrentIndex does not emit activated, the signal of a user's own choice.
void choose(QComboBox* c, const QString& text)
{
    c->setCurrentIndex(c->findText(text));
}

} // namespace

// Each test builds a Desk, prepares its tables and session, and then puts a Window on it, because
// the window reads rights, doors and default times while it is being built. The test then fills
// boxes, sends keys or calls the button handlers directly, and reads the outcome from the recorded
// messages, the boxes and the database. Messages are answered by defaultAnswer, so no operator is
// needed; a real dialog has to be closed by the test, as in driverOnBlackList.
class TstInOutTM : public QObject
{
    Q_OBJECT

private slots:
    void tabsByLetters_data();
    void tabsByLetters();
    void noTransportType();
    void readerCodeOnEachTab();
    void cardPassIssuedAndWithdrawn();
    void holdExpiredAsksForCard();
    void returnBoxesShowNoZero();
    void paperTabRefusals();
    void paperTimeBoxes_data();
    void paperTimeBoxes();
    void driverOnBlackList();
    void popupMenus_data();
    void popupMenus();
    void dateHintNamesItsTabsF4_data();
    void dateHintNamesItsTabsF4();
    void commands_data();
    void commands();
    void typedCodeTakenOnLeaving_data();
    void typedCodeTakenOnLeaving();
    void defaultEndTime_data();
    void defaultEndTime();
    void typedDates_data();
    void typedDates();
    void ownerBoxLists();
    void cardTabListShowsRows();

private:
    std::unique_ptr<Desk> m_commandsDesk; // one database for the command rows
};

// TSCard is the paper pass tab and TSCardP the card pass tab, as the letters G and H show. The
// first tab present is the current one.
void TstInOutTM::tabsByLetters_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("current");
    QTest::newRow("G") << "G" << QStringList{QStringLiteral("TSCard"), QStringLiteral("TSReturn")}
                       << "TSCard";
    QTest::newRow("H") << "H" << QStringList{QStringLiteral("TSCardP"), QStringLiteral("TSReturn")}
                       << "TSCardP";
    QTest::newRow("GH") << "GH"
                        << QStringList{QStringLiteral("TSCard"), QStringLiteral("TSCardP"),
                                       QStringLiteral("TSReturn")}
                        << "TSCard";
    QTest::newRow("O") << "O" << QStringList{QStringLiteral("TSIn"), QStringLiteral("TSOut")} << "TSIn";
    QTest::newRow("GHO") << "GHO"
                         << QStringList{QStringLiteral("TSCard"), QStringLiteral("TSCardP"),
                                        QStringLiteral("TSIn"), QStringLiteral("TSOut"),
                                        QStringLiteral("TSReturn")}
                         << "TSCard";
}

void TstInOutTM::tabsByLetters()
{
    QFETCH(QString, letters);
    QFETCH(QStringList, tabs);
    QFETCH(QString, current);
    Desk f;
    Window win(f, letters);
    QCOMPARE(tabNames(win.w->PageControl1), tabs);
    // currentWidget() is null when there are no tabs; the empty string then makes the comparison
    // fail instead of the test crashing.
    QCOMPARE(win.w->PageControl1->currentWidget() ? win.w->PageControl1->currentWidget()->objectName()
                                                  : QString(),
             current);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(win.w->TAuto, AutoType);
    // The doors depend on the transport user type in the test data: noTransportType deletes that
    // type and gets an empty list.
    QCOMPARE(win.w->ChDoors->ChDoors->count(), 3);
    QCOMPARE(win.w->SELevel->maximum(), 32);
}

// The type is deleted before the window is built, since the lookup, with its message, happens
// during construction.
void TstInOutTM::noTransportType()
{
    Desk f;
    exec(f.d(), QStringLiteral("delete from CLITYPES where INDICATION='3'"));
    Window win(f, QStringLiteral("GH"));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral(
                                     "Укажите в режиме \"Настройки\" на закладке \"Типы пользователей\" тип "
                                     "пользователя для транспорта!")});
    QCOMPARE(win.w->ChDoors->ChDoors->count(), 0);
}

// The same code is delivered with each tab in front, and the current tab decides what becomes of
// it. The paper tab ignores a registered card, the card tab takes it for an issue through RCliN,
// and the withdrawal tab fills its search boxes. A code not in the database is reported even on
// the paper tab.
void TstInOutTM::readerCodeOnEachTab()
{
    Desk f;
    addCard(f.d(), 5, 0, QStringLiteral("Т0042"));
    Window win(f, QStringLiteral("GH"));
    TFInOutTM& w = *win.w;
    const CardRead read{cardcode::toHex(50), 50, f.clock.now()};

    w.PageControl1->setCurrentWidget(w.TSCard);
    w.cardRead(read);
    QCOMPARE(w.RCliN, 0);
    QVERIFY(f.messages.shown.isEmpty());

    w.PageControl1->setCurrentWidget(w.TSCardP);
    w.cardRead(read);
    QCOMPARE(w.RCliN, 5);
    QCOMPARE(w.ECardNum->text(), QStringLiteral("Т0042"));
    QCOMPARE(w.EHex->text(), QStringLiteral("00000032"));
    QCOMPARE(w.EDec->text(), QStringLiteral("50"));

    w.PageControl1->setCurrentWidget(w.TSReturn);
    w.cardRead(read);
    QCOMPARE(w.ECRet->text(), QStringLiteral("Т0042"));
    QCOMPARE(w.ERetDec->text(), QStringLiteral("50"));

    w.PageControl1->setCurrentWidget(w.TSCard);
    w.cardRead({cardcode::toHex(999), 999, f.clock.now()});
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Не зарегистрированная карта!")});
}

// Follows one card from issue to withdrawal. The steps build on each other: the preset gives the
// level that is stored, the card read gives RCliN, the issue creates the pass, and the search has
// to find it before it can be withdrawn.
void TstInOutTM::cardPassIssuedAndWithdrawn()
{
    Desk f;
    addCard(f.d(), 5);
    Window win(f, QStringLiteral("GH"));
    TFInOutTM& w = *win.w;
    // The scheme preset ticks its doors and sets its level.
    choose(w.ComboSchC, QStringLiteral("Основная"));
    w.ComboCardSchChange();
    QCOMPARE(w.SELevel->value(), 7);
    QCOMPARE(w.ChDoors->ticks(), (QList<bool>{true, false, true}));

    w.PageControl1->setCurrentWidget(w.TSCardP);
    w.cardRead({cardcode::toHex(50), 50, f.clock.now()});
    w.C.ENum->setText(QStringLiteral("а123вс"));
    choose(w.C.ComboMod, QStringLiteral("КАМАЗ"));
    w.C.EF->setText(QStringLiteral("иВАНОВ"));
    w.C.EI->setText(QStringLiteral("пЕТР"));
    w.DEEndC->setDate(QDate(2025, 3, 16));
    w.ETEndC->setText(QStringLiteral("18:00"));
    // Boxes left empty raise questions before the issue. Yes lets it go on, and the check looks at
    // the last message so that it passes over those questions.
    f.messages.defaultAnswer = IMessages::Answer::Yes;
    w.BBGetClick();
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Карта выдана."));
    // Issuing writes the corrected values back to the boxes, so the operator sees what was stored:
    // а123вс becomes А123ВС and иВАНОВ becomes Иванов.
    QCOMPARE(w.C.ENum->text(), QStringLiteral("А123ВС"));
    QCOMPARE(w.C.EF->text(), QStringLiteral("Иванов"));
    // F_NAME now holds the plate instead of the state name of a free card, M_NAME holds the
    // driver, and level 7 is the one set by the preset.
    QCOMPARE(dump(f.d(), QStringLiteral("select F_NAME, M_NAME, NUMBER_, LEVEL_KD from CLITAB where N=5")),
             QStringList{QStringLiteral("А123ВС|Иванов Петр|Т0001|7")});
    // The fallback is 0, so reading 1 proves that the choice of scheme was written to the
    // settings.
    QCOMPARE(win.ini.readInteger(QStringLiteral("FInOutTM"), QStringLiteral("Схема для карты"), 0), 1);
    QCOMPARE(f.sent, QList<int>{5});

    w.PageControl1->setCurrentWidget(w.TSReturn);
    w.BBReturnClick(); // no search yet: nothing
    // Entering a code selects the search by card and fills in the hex box: 50 is 0x32, padded to
    // eight digits.
    w.ERetDec->setText(QStringLiteral("50"));
    QVERIFY(w.RBCard->isChecked());
    QCOMPARE(w.ERetHex->text(), QStringLiteral("00000032"));
    w.BBFindCardClick();
    QVERIFY(w.MRes->toPlainText().startsWith(QStringLiteral("Карточка-пропуск № Т0001")));
    QCOMPARE(w.ECRet->text(), QStringLiteral("Т0001"));
    // The pass found stays known, but it is withdrawn only while the boxes still point to it. With
    // the code changed to 0, the button asks for a search; once 50 is back, the withdrawal goes
    // through without a second one.
    w.ERetB->setText(QStringLiteral("7"));
    w.ERetDec->setText(QStringLiteral("0"));
    f.messages.clear();
    w.BBReturnClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Сначала найдите пропуск!")});
    w.ERetDec->setText(QStringLiteral("50"));
    w.BBReturnClick();
    QVERIFY(w.MRes->toPlainText().endsWith(QStringLiteral("Пропуск изъят")));
    // The date and time of withdrawal come from the test's fixed clock, so they can be compared
    // exactly.
    QCOMPARE(w.DERet->date(), QDate(2025, 3, 15));
    QCOMPARE(w.ETRet->text(), QStringLiteral("10:20"));
    QCOMPARE(value(f.d(), QStringLiteral("select F_NAME from CLITAB where N=5")).toString(),
             QStringLiteral("Свободная карта"));
    // The card's number is sent a second time, so the withdrawal is passed on just as the issue
    // was.
    QCOMPARE(f.sent, (QList<int>{5, 5}));
}

// Calls holdExpired directly instead of waiting for the hold time to run out. The card read before
// is then forgotten, and an attempt to issue asks for a card again.
void TstInOutTM::holdExpiredAsksForCard()
{
    Desk f;
    addCard(f.d(), 5);
    Window win(f, QStringLiteral("H"));
    TFInOutTM& w = *win.w;
    w.cardRead({cardcode::toHex(50), 50, f.clock.now()});
    QCOMPARE(w.RCliN, 5);
    w.holdExpired();
    QCOMPARE(w.ECardNum->text(), QStringLiteral("нет карты"));
    QCOMPARE(w.RCliN, 0);
    w.BBGetClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Поднесите карту к считывателю!")});
}

// The withdrawal tab's boxes: a number or code that the coupling sets to 0
// is an empty box, before and after a find.
void TstInOutTM::returnBoxesShowNoZero()
{
    Desk f;
    addCard(f.d(), 5);
    Window win(f, QStringLiteral("G"));
    TFInOutTM& w = *win.w;
    w.PageControl1->setCurrentWidget(w.TSReturn);
    w.ERetDec->setText(QStringLiteral("50"));
    // Typing a paper pass number switches the search to paper and must empty the code boxes, not
    // leave a 0 in them.
    type(w.ERetB, QStringLiteral("7"));
    QVERIFY(w.RBPaper->isChecked());
    QCOMPARE(w.ERetDec->text(), QString());
    QCOMPARE(w.ERetHex->text(), QString());
    w.BBFindCardClick();
    // A search without a result reports in the memo, not in a message.
    QCOMPARE(w.MRes->toPlainText(), QStringLiteral("Пропуск с таким номером не выдавался!"));
    QCOMPARE(w.ERetDec->text(), QString());
    QCOMPARE(w.ECRet->text(), QString());

    // The card's printed number is a third way to search: it selects the card side and empties
    // both the paper number and the code.
    type(w.ECRet, QStringLiteral("Т0001"));
    QVERIFY(w.RBCard->isChecked());
    QCOMPARE(w.ERetB->text(), QString());
    QCOMPARE(w.ERetDec->text(), QString());

    // The box filled last decides: the code entered after the paper number clears that number, and
    // the search leaves both boxes as they are.
    w.ERetB->setText(QStringLiteral("7"));
    w.ERetDec->setText(QStringLiteral("50"));
    QCOMPARE(w.ERetB->text(), QString());
    w.BBFindCardClick();
    QCOMPARE(w.ERetDec->text(), QStringLiteral("50"));
    QCOMPARE(w.ERetB->text(), QString());

    // A text that is no code, left: no code at all.
    w.ERetHex->setText(QStringLiteral("XYZ"));
    // setText does not emit editingFinished, so the signal is sent by hand to stand for leaving
    // the box.
    emit w.ERetHex->editingFinished();
    QCOMPARE(w.ERetHex->text(), QString());
    QCOMPARE(w.ERetDec->text(), QString());
}

// Goes through the refusals in the order in which BBImitClick raises them: plate, make, period,
// template. Each step supplies just what the previous refusal asked for, so a change in the order
// of the checks shows up here.
void TstInOutTM::paperTabRefusals()
{
    Desk f;
    Window win(f, QStringLiteral("G"));
    TFInOutTM& w = *win.w;
    w.BBImitClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Укажите номер транспортного средства!")});
    w.P.ENum->setText(QStringLiteral("А1"));
    f.messages.clear();
    w.BBImitClick();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Вы не указали марку транспортного средства!")});
    choose(w.P.ComboMod, QStringLiteral("ЗИЛ"));
    w.P.EF->setText(QStringLiteral("Петров"));
    w.DEEnd->setDate(QDate(2025, 3, 15));
    w.ETStart->setText(QStringLiteral("12:00"));
    // One minute before the start on the same day, the smallest step that puts the period in the
    // wrong order.
    w.ETEnd->setText(QStringLiteral("11:59"));
    f.messages.clear();
    f.messages.defaultAnswer = IMessages::Answer::Yes;
    w.BBImitClick();
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Некорректно задан период действия пропуска!"));
    // The form number box takes digits only.
    type(w.EBlank, QStringLiteral("1a2"));
    QCOMPARE(w.EBlank->text(), QStringLiteral("12"));
    // Keys outside the plate rule are dropped.
    w.P.ENum->clear();
    // The hyphen, the blank and ё are dropped; the letter keeps its lower case while it is being
    // typed.
    type(w.P.ENum, QStringLiteral("а-1 ё"));
    QCOMPARE(w.P.ENum->text(), QStringLiteral("а1"));
    w.ETEnd->setText(QStringLiteral("18:00"));
    f.messages.clear();
    w.BBImitClick();
    // With everything filled in, the run gets as far as the template, which the test does not
    // provide. The journal must still be empty then, so a pass that cannot be printed leaves no
    // row.
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Шаблон пропуска (Template_AutoCard.xls) не найден!"));
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
}

// A time box that holds no time refuses the pass with its own message, at its
// place after the questions; nothing is journalled.
void TstInOutTM::paperTimeBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString start = QStringLiteral("Некорректно указано время начала срока действия!");
    const QString end = QStringLiteral("Некорректно указано время окончания срока действия!");
    // 24:00 is refused and not read as midnight of the next day.
    QTest::newRow("start 24:00") << "ETStart"
                                 << "24:00" << start;
    QTest::newRow("start empty") << "ETStart"
                                 << "" << start;
    QTest::newRow("end 25:99") << "ETEnd"
                               << "25:99" << end;
    QTest::newRow("end half typed") << "ETEnd"
                                    << "1" << end;
    // The counterpart to the refusals: the last minute of the day is accepted, and the run goes on
    // until the template is missing.
    QTest::newRow("end 23:59") << "ETEnd"
                               << "23:59"
                               << "Шаблон пропуска (Template_AutoCard.xls) не найден!";
}

// The pass is complete and valid first, and then one box is overwritten with the row's text, so
// the last message can be put down to that box. The questions before it are answered with Yes.
void TstInOutTM::paperTimeBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Desk f;
    Window win(f, QStringLiteral("G"));
    TFInOutTM& w = *win.w;
    w.P.ENum->setText(QStringLiteral("А1"));
    choose(w.P.ComboMod, QStringLiteral("ЗИЛ"));
    w.P.EF->setText(QStringLiteral("Петров"));
    w.DEEnd->setDate(QDate(2025, 3, 15));
    w.ETStart->setText(QStringLiteral("12:00"));
    w.ETEnd->setText(QStringLiteral("18:00"));
    (box == QLatin1String("ETStart") ? w.ETStart : w.ETEnd)->setText(text);
    f.messages.defaultAnswer = IMessages::Answer::Yes;
    w.BBImitClick();
    QCOMPARE(f.messages.texts().last(), message);
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
}

// The table holds the name in capitals and the check is given mixed case, so the match must ignore
// case; an empty patronymic fits the empty one stored. The second driver has the same first name
// but another surname and must pass without a dialog, which the single caption confirms.
void TstInOutTM::driverOnBlackList()
{
    Desk f;
    exec(f.d(), QStringLiteral("insert into BP_Black_List (F_NAME, S_NAME, M_NAME) values "
                               "('ИВАНОВ', 'ПЕТР', '')"));
    Window win(f, QStringLiteral("G"));
    QStringList captions;
    QTimer closer;
    // checkPerson blocks in the dialog's own event loop, so the dialog has to be closed from a
    // timer that fires inside that loop; without it the test would hang. The cast skips the ticks
    // at which no dialog is open.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            captions << d->windowTitle();
            d->reject();
        }
    });
    closer.start(0);
    QVERIFY(!win.w->checkPerson(QStringLiteral("Иванов"), QStringLiteral("Петр"), QString()));
    QVERIFY(win.w->checkPerson(QStringLiteral("Сидоров"), QStringLiteral("Петр"), QString()));
    closer.stop();
    QCOMPARE(captions, QStringList{QStringLiteral("Проверка водителя по \"чёрному списку\"")});
}

// The letter O decides whether the F4 item that leads to goods is listed: "GO" has it on the paper
// tab and "G" does not, while the other items stay the same.
void TstInOutTM::popupMenus_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("paper") << "GO"
                           << "TSCard"
                           << QStringList{"Выдать бумажный пропуск", "Выдать БП и перейти в ТМЦ",
                                          "Заполнить поля", "Очистить поля", "Выход"}
                           << QStringList{"F3", "F4", "F7", "F12", "Esc"};
    QTest::newRow("paper without goods")
        << "G"
        << "TSCard" << QStringList{"Выдать бумажный пропуск", "Заполнить поля", "Очистить поля", "Выход"}
        << QStringList{"F3", "F7", "F12", "Esc"};
    QTest::newRow("card") << "HO"
                          << "TSCardP"
                          << QStringList{"Выдать карту", "Перейти в ТМЦ", "Заполнить поля", "Очистить поля",
                                         "Выход"}
                          << QStringList{"F2", "F4", "F7", "F12", "Esc"};
    QTest::newRow("withdrawal") << "H"
                                << "TSReturn" << QStringList{"Найти", "Изъять", "Выход"}
                                << QStringList{"Ctrl+F", "F6", "Esc"};
    QTest::newRow("goods in") << "O"
                              << "TSIn"
                              << QStringList{"Найти", "Сохранить", "Отправить в архив", "Очистить поля",
                                             "Выход"}
                              << QStringList{"Ctrl+F", "F9", "F10", "F12", "Esc"};
}

void TstInOutTM::popupMenus()
{
    QFETCH(QString, letters);
    QFETCH(QString, tab);
    QFETCH(QStringList, items);
    QFETCH(QStringList, keys);
    Desk f;
    Window win(f, letters);
    TFInOutTM& w = *win.w;
    auto* page = w.findChild<QWidget*>(tab);
    QVERIFY(page);
    QCOMPARE(page->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList shownItems, shownKeys;
    // With this menu policy the page's own actions form its popup menu, in their order. Commands
    // that the operator's rights do not allow are still among them but invisible, so they are
    // skipped.
    for (const QAction* a : page->actions())
        if (a->isVisible()) {
            shownItems << a->text();
            shownKeys << a->shortcut().toString();
        }
    QCOMPARE(shownItems, items);
    QCOMPARE(shownKeys, keys);
    // "Выход" (Esc) from inside the tab closes the desk.
    w.show();
    // Focus and shortcuts need an active window, so the key must not be sent earlier.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.PageControl1->setCurrentWidget(page);
    auto* box = page->findChild<QLineEdit*>();
    QVERIFY(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    // Waits with the event loop running instead of checking once, as the window may close a moment
    // after the key.
    QTRY_VERIFY(!w.isVisible());
}

// On the paper and card tabs F4 belongs to the way to goods, so the calendar is offered on
// Alt+Down; the withdrawal tab has no such command, and there F4 opens the calendar.
void TstInOutTM::dateHintNamesItsTabsF4_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("calendar");
    const QString own = QStringLiteral("Календарь (F4)");
    const QString paper = QStringLiteral("Календарь (Alt+Вниз); F4: Выдать БП и перейти в ТМЦ");
    QTest::newRow("paper, start") << "DEStart" << paper << false;
    QTest::newRow("paper, end") << "DEEnd" << paper << false;
    QTest::newRow("card, end") << "DEEndC" << QStringLiteral("Календарь (Alt+Вниз); F4: Перейти в ТМЦ")
                               << false;
    QTest::newRow("withdrawal") << "DERet" << own << true;
}

// A date box's hint names what F4 does in its own tab: the tab's command,
// or the calendar where the tab has none.
void TstInOutTM::dateHintNamesItsTabsF4()
{
    QFETCH(QString, field);
    QFETCH(QString, hint);
    QFETCH(bool, calendar);
    Desk f;
    Window win(f, QStringLiteral("GHO"));
    TFInOutTM& w = *win.w;
    auto* box = w.findChild<DateField*>(field);
    QVERIFY(box);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The box may sit several levels below its page, so the loop climbs through the parents until
    // it meets one that the tab control knows. That page must be in front, or the box could not
    // take the focus.
    for (QWidget* tab = box->parentWidget(); tab; tab = tab->parentWidget())
        if (w.PageControl1->indexOf(tab) >= 0)
            w.PageControl1->setCurrentWidget(tab);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->calendarHint(), hint);
    if (calendar) {
        QTest::keyClick(box, Qt::Key_F4);
        QVERIFY(box->calendar() && box->calendar()->isVisible());
        box->calendar()->hide();
    }
}

void TstInOutTM::commands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("shown");
    // Adds a group of commands for one mode. shown holds for the whole group, which is why the F4
    // commands have calls of their own. The letters, tab and shown values must follow the order in
    // which the extra columns were added above.
    const auto rows = [](const char* mode, const char* letters, const char* tab,
                         std::initializer_list<testsupport::Command> commands, bool shown = true) {
        testsupport::addCommandRows(commands, mode, QString::fromLatin1(letters), QString::fromLatin1(tab),
                                    shown);
    };
    // Every paper and card command is tested with and without the letter O. Without it the F4 rows
    // remain, with shown false, so the command must still exist but be hidden.
    for (const bool goods : {true, false}) {
        const char* paper = goods ? "paper" : "paper without goods";
        const char* card = goods ? "card" : "card without goods";
        const char* paperLetters = goods ? "GO" : "G";
        const char* cardLetters = goods ? "HO" : "H";
        rows(paper, paperLetters, "TSCard", {{"BBImit", Qt::Key_F3, "Выдать бумажный пропуск", "BBImit"}});
        rows(paper, paperLetters, "TSCard", {{"BBtoTMC", Qt::Key_F4, "Выдать БП и перейти в ТМЦ", "BBtoTMC"}},
             goods);
        rows(paper, paperLetters, "TSCard",
             {{"BBFill", Qt::Key_F7, "Заполнить поля", "BBFill"},
              {"BBClear", Qt::Key_F12, "Очистить поля", "BBClear"},
              {"actExit", Qt::Key_Escape, "Выход"}});
        rows(card, cardLetters, "TSCardP", {{"BBGet", Qt::Key_F2, "Выдать карту", "BBGet"}});
        rows(card, cardLetters, "TSCardP", {{"BBToTMCc", Qt::Key_F4, "Перейти в ТМЦ", "BBToTMCc"}}, goods);
        rows(card, cardLetters, "TSCardP",
             {{"BBFill", Qt::Key_F7, "Заполнить поля", "BBFill"},
              {"BBClear", Qt::Key_F12, "Очистить поля", "BBClear"},
              {"actExit", Qt::Key_Escape, "Выход"}});
    }
    rows("withdrawal", "H", "TSReturn",
         {{"BBFindCard", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти", "BBFindCard"},
          {"BBReturn", Qt::Key_F6, "Изъять", "BBReturn"},
          {"actExit", Qt::Key_Escape, "Выход"}});
}

void TstInOutTM::commands()
{
    QFETCH(QString, letters);
    QFETCH(QString, tab);
    QFETCH(bool, shown);
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    // The first row makes the Desk and the later ones reuse it; the Window is new for each row
    // because the letters differ.
    if (!m_commandsDesk)
        m_commandsDesk = std::make_unique<Desk>();
    Window win(*m_commandsDesk, letters);
    TFInOutTM& w = *win.w;
    auto* page = w.findChild<QWidget*>(tab);
    QVERIFY(page);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.PageControl1->setCurrentWidget(page);
    // A text box of its own: a date field opens its calendar on F4 when no
    // command takes the key.
    QLineEdit* box = nullptr;
    // findChildren also returns the date fields, which are line edits too; the first box that is
    // not one of them is kept.
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        if (!qobject_cast<DateField*>(e) && !box)
            box = e;
    QVERIFY(box);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // The tab's own command: the same name on another tab is another command.
    const QAction* command = testsupport::findCommand(page, action);
    QVERIFY(command);
    QCOMPARE(command->isVisible(), shown);
    testsupport::checkCommand(page, action, key, caption, button, &m_commandsDesk->messages);
    // The session points to the ini inside win, which ends with this row while the Desk lives on
    // for the next.
    m_commandsDesk->session.Ini = nullptr;
}

void TstInOutTM::typedCodeTakenOnLeaving_data()
{
    QTest::addColumn<bool>("inHex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rCliN");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("message");
    const int tab = Qt::Key_Tab;
    const int enter = Qt::Key_Return;
    // The code 0xA1B2C3D4 does not fit a signed 32-bit number: 2712847316 - 4294967296 gives
    // -1582119980. Both spellings must lead to card 7, and the box then shows the signed one.
    const QString highBit = QString::number(qint32(0xA1B2C3D4u));
    QTest::newRow("dec, Tab") << false << "50" << tab << 5 << "00000032"
                              << "50"
                              << "";
    QTest::newRow("dec, Enter") << false << "50" << enter << 5 << "00000032"
                                << "50"
                                << "";
    QTest::newRow("hex, Tab") << true << "32" << tab << 5 << "00000032"
                              << "50"
                              << "";
    QTest::newRow("hex with the high bit, lower case")
        << true << "a1b2c3d4" << tab << 7 << "A1B2C3D4" << highBit << "";
    QTest::newRow("dec with the high bit, unsigned")
        << false << "2712847316" << tab << 7 << "A1B2C3D4" << highBit << "";
    QTest::newRow("dec with the high bit, signed")
        << false << highBit << tab << 7 << "A1B2C3D4" << highBit << "";
    QTest::newRow("FFFFFFFF") << true << "FFFFFFFF" << tab << 8 << "FFFFFFFF"
                              << "-1"
                              << "";
    QTest::newRow("not registered") << false << "51" << tab << 0 << ""
                                    << ""
                                    << "Не зарегистрированная карта!";
    // This is 2 to the power of 32, one above the largest code allowed. It must be refused and not
    // wrap round to 0.
    QTest::newRow("beyond 32 bits") << false << "4294967296" << tab << 0 << ""
                                    << ""
                                    << "Код карты вне допустимых пределов (от -2147483648 до 4294967295)!";
}

void TstInOutTM::typedCodeTakenOnLeaving()
{
    QFETCH(bool, inHex);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, rCliN);
    QFETCH(QString, message);
    Desk f;
    // Must be set before the window is built; the check further down relies on it to find the code
    // boxes open for typing.
    f.session.ManualCardEntry = true;
    addCard(f.d(), 5, 0, QStringLiteral("Т0042"));
    // Cards 7 and 8 are inserted by hand with their codes in signed form, next to the same bits in
    // hex: the high-bit code for card 7 and -1 with FFFFFFFF for card 8.
    exec(f.d(),
         QStringLiteral(
             "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, FIRM_ID) values (?, ?, ?, ?, 32, 0)"),
         {7, qint32(0xA1B2C3D4u), QStringLiteral("A1B2C3D4"), CardStateName(CardState::Free)});
    exec(f.d(),
         QStringLiteral(
             "insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, FIRM_ID) values (?, ?, ?, ?, 32, 0)"),
         {8, -1, QStringLiteral("FFFFFFFF"), CardStateName(CardState::Free)});
    Window win(f, QStringLiteral("H"));
    TFInOutTM& w = *win.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit* box = inHex ? w.EHex : w.EDec;
    QVERIFY(!box->isReadOnly());
    box->setFocus();
    QTest::keyClicks(box, typed);
    // Both Tab, by moving the focus away, and Enter make a line edit finish editing, and that is
    // when the code is taken.
    QTest::keyClick(box, Qt::Key(key));
    QCOMPARE(f.messages.texts().join(u'\n'), message);
    QCOMPARE(w.RCliN, rCliN);
    // After a refusal there is no card, so the two code boxes are compared only when one was
    // found.
    if (rCliN) {
        QTEST(w.EHex->text(), "hex");
        QTEST(w.EDec->text(), "dec");
    }
    // Taken once: leaving the other box does not read it again.
    f.messages.clear();
    (inHex ? w.EDec : w.EHex)->setFocus();
    w.C.ENum->setFocus();
    QVERIFY(f.messages.shown.isEmpty());
}

void TstInOutTM::defaultEndTime_data()
{
    QTest::addColumn<QVariant>("guestEnd");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none set") << QVariant() << "19:00";
    // Only the time of the stored value counts; its date plays no part in what the boxes show.
    QTest::newRow("set") << QVariant(QDateTime(QDate(2000, 1, 1), QTime(17, 30))) << "17:30";
}

// The settings row is replaced before the window is built, because the end times are filled in
// during construction. A null value falls back to 19:00, and the paper and card tabs must show the
// same time.
void TstInOutTM::defaultEndTime()
{
    QFETCH(QVariant, guestEnd);
    Desk f;
    exec(f.d(), QStringLiteral("delete from OperFactors"));
    exec(f.d(), QStringLiteral("insert into OperFactors (GUEST_END) values (?)"), {guestEnd});
    Window win(f, QStringLiteral("GH"));
    QTEST(win.w->ETEnd->text(), "shown");
    QTEST(win.w->ETEndC->text(), "shown");
}

void TstInOutTM::typedDates_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("paper start empty") << "DEStart"
                                       << ""
                                       << "Некорректная дата \"\"";
    QTest::newRow("paper end no such day") << "DEEnd"
                                           << "30.02.2025"
                                           << "Некорректная дата \"30.02.2025\"";
    // A year of two digits is refused and not completed to 2025.
    QTest::newRow("card end cut short") << "DEEndC"
                                        << "16.03.25"
                                        << "Некорректная дата \"16.03.25\"";
    QTest::newRow("withdrawal no such day") << "DERet"
                                            << "32.03.2025"
                                            << "Некорректная дата \"32.03.2025\"";
}

// A paper pass, a card pass and a withdrawal are all made ready first, so the date under test is
// the one thing wrong, whichever button is pressed. The refusal must quote the text as typed, and
// the database must stay as it was.
void TstInOutTM::typedDates()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Desk f;
    addCard(f.d(), 5);
    Window win(f, QStringLiteral("GH"));
    TFInOutTM& w = *win.w;
    auto* date = w.findChild<DateField*>(field);
    QVERIFY(date);
    // A paper pass ready but for its date.
    w.P.ENum->setText(QStringLiteral("А1"));
    choose(w.P.ComboMod, QStringLiteral("ЗИЛ"));
    w.P.EF->setText(QStringLiteral("Петров"));
    // A card pass likewise.
    w.PageControl1->setCurrentWidget(w.TSCardP);
    w.cardRead({cardcode::toHex(50), 50, f.clock.now()});
    w.C.ENum->setText(QStringLiteral("А1"));
    choose(w.C.ComboMod, QStringLiteral("ЗИЛ"));
    w.C.EF->setText(QStringLiteral("Петров"));
    // A paper pass out, found on the withdrawal tab.
    exec(f.d(), QStringLiteral("insert into CARDLOG_AUTO (CODE, TP, NUMBER_, NUM, DT, DT_END) values "
                               "(1, '0', '7', 'А1', '15.03.2025 09:00', '15.03.2025 19:00')"));
    w.ERetB->setText(QStringLiteral("7"));
    w.BBFindCardClick();
    // Without a pass found, the withdrawal would stop at the request to search first and never
    // reach the date.
    QVERIFY(w.found() && w.found()->pass);
    date->setText(typed);
    f.messages.clear();
    f.messages.defaultAnswer = IMessages::Answer::Yes;
    if (date == w.DERet)
        w.BBReturnClick();
    else if (date == w.DEEndC)
        w.BBGetClick();
    else
        w.BBImitClick();
    // The paper and card passes first ask about their destination.
    QCOMPARE(f.messages.texts().value(f.messages.texts().size() - 1), message);
    QVERIFY(date->hasFocus() || !w.isVisible());
    // The one row is the pass inserted above: nothing was issued, and the next check shows that it
    // was not withdrawn either.
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 1);
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO where DT_RETURN is not null")),
             0);
}

// Enterprise 2 belongs to the operator's firm and is the operator's own, while enterprise 4
// belongs to another firm. Both have to be in the table, and the operator's numbers in the
// session, before the window fills its boxes.
void TstInOutTM::ownerBoxLists()
{
    Desk f;
    exec(f.d(), QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Свой завод', 3)"));
    exec(f.d(), QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (4, 'Чужой завод', 4)"));
    f.session.OperFirmId = 3;
    f.session.OperPlantId = 2;
    Window win(f, QStringLiteral("GHO"));
    // Sorting the names keeps the comparison independent of the order in which a box lists them.
    auto names = [](const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        out.sort();
        return out;
    };
    // "Владелец карты:" lists enterprise 0 and the operator's own only; the
    // paper pass's enterprise box lists every one.
    QCOMPARE(names(win.w->ComboPlantC), (QStringList{"Не определено", "Свой завод"}));
    QCOMPARE(names(win.w->ComboPlant), (QStringList{"Не определено", "Свой завод", "Чужой завод"}));
}

// The card tab's groups are tall; its vehicle list still shows several rows
// at the window's own size.
void TstInOutTM::cardTabListShowsRows()
{
    Desk f;
    Window win(f, QStringLiteral("GH"));
    TFInOutTM& w = *win.w;
    w.PageControl1->setCurrentWidget(w.TSCardP);
    w.show();
    // The layout gives the grids their real height only once the window has been shown, so
    // measuring has to wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QTableWidget* grid = w.C.DBGridAuto;
    // Room for six rows is measured with the header's default row height, so the test does not
    // depend on font size or on how many vehicles are listed.
    QVERIFY(grid->viewport()->height() >= 6 * grid->verticalHeader()->defaultSectionSize());
    // The paper tab's grid is measured only after its page has been brought to the front, as a
    // hidden page need not be laid out yet.
    w.PageControl1->setCurrentWidget(w.TSCard);
    QVERIFY(w.P.DBGridAuto->viewport()->height() >=
            6 * w.P.DBGridAuto->verticalHeader()->defaultSectionSize());
}

// The window needs a full QApplication, which this macro creates; the other two tests of the desk
// have no widgets and do without one.
QTEST_MAIN(TstInOutTM)
#include "tst_inouttm.moc"
