// The main window's menu and tool bar: every item and button with its
// caption, shortcut and help context, and the letters or flags that enable
// it, as the rights table gives them; the openers registry; menu help.

#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

namespace
{

// What enables an entry: its letters, "1" operator 1, "*" a superadmin,
// "!" always.
struct Entry {
    const char* name;
    const char* top; // the top item it is under; "" for a top item
    const char* caption;
    // A Qt key without modifiers, or 0 for an item with no shortcut.
    int key;
    // Compared with the action's helpContext property; 0 is what an item without a page of its own
    // has.
    int help;
    // The characters are alternatives, one match is enough: with "WD" either W or D enables the
    // entry. Cyrillic letters take two bytes in UTF-8, so the text must be decoded before it is
    // searched.
    const char* rule;
};

// Typed from the rights and menu tables.
const Entry kMenu[] = {
    {"NRegOp", "", "Регистрация оператора ", 0, 50, "!"},
    {"NCard", "", " Пропуска ", 0, 0, "FVZKЖ"},
    {"NFree", "NCard", "Свободные карты", 0, 38, "F"},
    {"NGCards", "NCard", "Гостевые карты", 0, 0, "F"},
    {"NTermin", "NCard", "Проверка срока действия карт", 0, 0, "VZ"},
    {"NNewDoor", "NCard", "Добавление новой двери в маску турникетов", 0, 0, "VZ"},
    {"NRegCard", "NCard", "Регистрация карт", Qt::Key_F2, 23, "KЖ"},
    {"NUser", "", " Сотрудники ", 0, 0, "UAPЧBE"},
    {"NUsers", "NUser", "Работа со списком пользователей", Qt::Key_F3, 24, "UAPЧ"},
    {"NBlack", "NUser", "Черный список", 0, 37, "BE"},
    {"NGuest", "", " Посетители ", 0, 39, "QLWD"},
    {"NVList", "NGuest", "Выдача гостевых карт по списку", Qt::Key_F5, 44, "D"},
    {"NVReq", "NGuest", "Выдача гостевых карт по заявке", Qt::Key_F7, 41, "W"},
    {"NRetG", "NGuest", "Изъятие гостевого пропуска", Qt::Key_F8, 45, "WD"},
    {"NList", "NGuest", "Список постоянных посетителей", 0, 42, "L"},
    {"NReq", "NGuest", "Подготовка заявок", Qt::Key_F6, 39, "Q"},
    {"NBlGuest", "NGuest", "Черный список", 0, 37, "BE"},
    {"NRep", "", " Отчеты ", 0, 0, "RJ"},
    {"NDouble", "NRep", "Список дубликатов", 0, 47, "R"},
    {"NAlien", "NRep", "Отчет по сторонним организациям", 0, 48, "R"},
    {"NRepDep", "NRep", "Отчет по штатным подразделениям", 0, 0, "R"},
    {"NRUsers", "NRep", "Отчет о пользователях системы", 0, 56, "R"},
    {"NGuestRep", "NRep", "Отчет по посетителям", 0, 49, "J"},
    {"NGuestRepV", "NRep", "Выборочный отчет по посетителям", 0, 55, "J"},
    {"NGuestIO", "NRep", "Входы-выходы посетителей", 0, 0, "J"},
    {"NInOut", "NRep", "Отчет о входах-выходах", 0, 0, "R"},
    {"NTravel", "NRep", "Информация о входах-выходах человека", 0, 0, "R"},
    {"NAuto", "", " Учет ввоза-вывоза ", 0, 57, "NOGHYMTX"},
    {"NImpExp", "NAuto", "Ввоз-вывоз ТМЦ", Qt::Key_F9, 71, "OGH"},
    {"NTrCard", "NAuto", "Список транспортных карт-пропусков", 0, 65, "H"},
    {"NKpp", "NAuto", "Справочник КПП", 0, 58, "N"},
    {"NSch", "NAuto", "Схемы проезда", 0, 59, "N"},
    {"NModel", "NAuto", "Справочник марок автомобилей", 0, 60, "N"},
    {"NSprA", "NAuto", "Справочник автомобилей", 0, 61, "N"},
    {"NFreight", "NAuto", "Справочник грузов", 0, 62, "N"},
    {"NPartn", "NAuto", "Справочник контрагентов", 0, 63, "N"},
    {"NTDoc", "NAuto", "Справочник типов документов", 0, 64, "N"},
    {"NLogT", "NAuto", "Просмотр журнала выдачи пропусков", 0, 76, "Y"},
    {"NLogIE", "NAuto", "Просмотр журнала ввоза-вывоза ТМЦ", 0, 77, "Y"},
    {"NAbl", "NAuto", "Черный список автомобилей", 0, 78, "M"},
    {"NRep1", "NAuto", "Отчет по выданным пропускам", 0, 79, "T"},
    {"NRep2", "NAuto", "Отчет по ввозу-вывозу ТМЦ", 0, 80, "X"},
    {"N2", "", " Пароль ", 0, 51, "!"},
    {"NNastr", "", " Настройки ", 0, 4, "NД1"},
    {"NPar", "NNastr", "Настройки считывателя", 0, 5, "N"},
    {"NFactors", "NNastr", "Параметры", 0, 6, "N"},
    {"NPlant", "NNastr", "Справочник предприятий", 0, 0, "*"},
    {"NDep", "NNastr", "Справочник подразделений", 0, 14, "N"},
    {"NJob", "NNastr", "Справочник должностей", 0, 15, "N"},
    {"NStruct", "NNastr", "Структура предприятия", 0, 16, "N"},
    {"NTurn", "NNastr", "Турникеты для подразделений по умолчанию", 0, 19, "Д1"},
    {"NNState", "NNastr", "Настройки для штатного расписания", 0, 20, "Д1"},
    {"NCReturn", "NNastr", "Устройства возврата карт посетителями", 0, 0, "N"},
    {"NOrg", "NNastr", "Справочник сторонних организаций", 0, 10, "N"},
    {"NOper", "NNastr", "Операторы", 0, 11, "N"},
    {"NProto", "", " Протокол ", 0, 0, "Л1"},
    {"mnuHelp", "", "Справка", Qt::Key_F1, 0, "!"},
    {"NExit", "", " Выход ", 0, 0, "!"},
};

// The tool bar's counterpart of Entry, with the same notation in rule. A button has a tool tip
// where the item has a caption.
struct ButtonEntry {
    const char* name;
    const char* panel; // "" for the exit button
    const char* hint;
    const char* rule;
};

// Where a button opens the same window as a menu item, the two rules must agree: SBBlack and
// NBlack both have BE. A change to one table therefore usually means a change to the other.
const ButtonEntry kButtons[] = {
    {"SBOper", "PReg", "Регистрация оператора", "!"},
    {"SBRegCard", "PCard", "Регистрация карт", "KЖ"},
    {"SBFree", "PCard", "Свободные карты", "F"},
    {"SBGuest", "PCard", "Гостевые карты", "F"},
    {"SBUsers", "PUser", "Работа со списком пользователей", "UAPЧ"},
    {"SBBlack", "PUser", "Черный список", "BE"},
    {"SBList", "PBuro", "Список постоянных посетителей", "L"},
    {"SBReq", "PBuro", "Подготовка заявок", "Q"},
    {"SBVList", "PBuro", "Выдача гостевых карт по списку", "D"},
    {"SBVReq", "PBuro", "Выдача гостевых карт по заявке", "W"},
    {"SBReturn", "PBuro", "Изъятие гостевого пропуска", "WD"},
    {"SBLogT", "PAuto", "Просмотр журнала выдачи пропусков", "Y"},
    {"SBImpExp", "PAuto", "Ввоз-вывоз ТМЦ", "OGH"},
    {"SBLogIE", "PAuto", "Просмотр журнала ввоза-вывоза ТМЦ", "Y"},
    {"SBExit", "", "Выход", "!"},
};

const struct {
    // A panel's rule joins the rules of its buttons: PCard has KЖ from SBRegCard and F from SBFree
    // and SBGuest. The panel is thus shown as soon as one button on it can be used. A new button
    // with another letter has to extend the rule here.
    const char* name;
    const char* rule;
} kPanels[] = {
    {"PReg", "!"}, {"PCard", "KЖF"}, {"PUser", "UAPЧBE"}, {"PBuro", "QLWD"}, {"PAuto", "OGHY"},
};

// One input of the table: a single letter, operator 1, a superadmin, or
// nothing.
struct Input {
    QString letter; // "" when none
    bool admin = false;
    bool superAdmin = false;
    // Names the input in a failure message. It is empty for the operator who has no rights at all.
    QString label() const
    {
        return admin ? QStringLiteral("operator 1") : superAdmin ? QStringLiteral("superadmin") : letter;
    }
};

QList<Input> inputs()
{
    // The first three are no rights, operator 1 and a superadmin, the last two without letters so
    // that their special rules are tested alone.
    QList<Input> list{{}, {QString(), true, false}, {QString(), false, true}};
    // One letter at a time, so an item that reacts to a wrong letter is not hidden by a right one.
    // Letters found in no rule, such as S and C, are included and must enable no more than an
    // operator without rights has.
    for (const QChar c : QStringLiteral("NKPUAVZRSIBEFQLWDJCGHOYTXMЧЖЗУДЛ"))
        list.append({QString(c), false, false});
    return list;
}

bool matches(const char* rule, const Input& in)
{
    const QString r = QString::fromUtf8(rule);
    // The test for an empty letter is needed because QString::contains answers true for an empty
    // string, which would make an operator without letters match every rule. For the rule "KЖ" the
    // input K matches, F does not, and neither does operator 1.
    return r.contains(QLatin1Char('!')) || (in.admin && r.contains(QLatin1Char('1'))) ||
           (in.superAdmin && r.contains(QLatin1Char('*'))) || (!in.letter.isEmpty() && r.contains(in.letter));
}

} // namespace

// Builds a main window for each test on a data module that is not connected to a database, sets an
// operator through setOperator and compares the window with the tables above. Rights live in
// m_session, but the window takes them over in SetRights, so a test that changes the session must
// call it before looking at the window.
class TstMainMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuLayout();
    void buttons();
    void rightsEnableExactly();
    void paperPassesCaption();
    void openersByItemOrWindow();
    void unregisteredItemOpensNothing();
    void registryChecksTheRightAndReportsFailures();
    void helpItemAndItemHelp();

private:
    void setOperator(const Input& in);

    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    FixedClock m_clock;
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMFirm> m_firm;
    std::unique_ptr<TDMOper> m_oper;
    std::unique_ptr<TFMain> m_window;
};

void TstMainMenu::init()
{
    // The session is a member shared by the tests, so the previous operator has to be wiped before
    // a new window reads it.
    m_session = TOperatorSession();
    // No such folder exists, so help is certain to be missing; helpItemAndItemHelp relies on that
    // for its messages.
    m_session.ExeDir = QStringLiteral("/nonexistent/");
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_firm = std::make_unique<TDMFirm>(*m_dm);
    m_oper = std::make_unique<TDMOper>(*m_dm);
    m_window = std::make_unique<TFMain>(*m_dm, *m_firm, *m_oper, m_session, m_messages, m_launcher, m_clock);
    // Drops whatever was shown while the window was being built, so that a test counts its own
    // messages.
    m_messages.clear();
}

void TstMainMenu::cleanup()
{
    // The reverse of the order in init: the window was given references to the three data modules,
    // and the other two were built on m_dm, so m_dm has to go last.
    m_window.reset();
    m_oper.reset();
    m_firm.reset();
    m_dm.reset();
}

void TstMainMenu::setOperator(const Input& in)
{
    // 7 stands for an ordinary operator; the number matters only in not being 1, which has rights
    // of its own.
    m_session.OperId = in.admin ? 1 : 7;
    m_session.OperPriv = in.letter;
    m_session.IsSuperAdmin = in.superAdmin;
    // With plant 0 the status text reads "не определено", which rightsEnableExactly compares
    // literally.
    m_session.OperPlantId = 0;
    m_session.OperNick = QStringLiteral("петров");
    // Has to come after the fields are set, as it turns them into enabled, disabled and hidden
    // entries.
    m_window->SetRights();
}

void TstMainMenu::menuLayout()
{
    // Top items in order.
    QStringList tops;
    // An entry with an empty top belongs on the menu bar itself, so the table order gives the
    // order of the bar.
    for (const Entry& e : kMenu)
        if (!*e.top)
            tops << QString::fromLatin1(e.name);
    QStringList barItems;
    for (QAction* a : m_window->MainMenu1->actions())
        barItems << a->objectName();
    // Comparing the whole lists also catches a missing, extra or misplaced top item, which looking
    // up single names would not.
    QCOMPARE(barItems, tops);

    for (const Entry& e : kMenu) {
        const QString name = QString::fromLatin1(e.name);
        QAction* a = m_window->item(name);
        QVERIFY2(a, e.name);
        QCOMPARE(a->text(), QString::fromUtf8(e.caption));
        QCOMPARE(a->shortcut(), e.key ? QKeySequence(e.key) : QKeySequence());
        QCOMPARE(a->property("helpContext").toInt(), e.help);
        if (*e.top) {
            // Under its top menu, in the table's order.
            QMenu* top = m_window->item(QString::fromLatin1(e.top))->menu();
            QVERIFY2(top && top->actions().contains(a), e.name);
        }
    }
    // The loop above asks whether the listed items are present. This one compares the complete
    // contents of each drop-down, so an item absent from the table or in the wrong place fails
    // too. Separators are skipped because the table does not list them.
    for (const char* top : {"NCard", "NUser", "NGuest", "NRep", "NAuto", "NNastr"}) {
        QStringList expected;
        for (const Entry& e : kMenu)
            if (QLatin1String(e.top) == QLatin1String(top))
                expected << QString::fromLatin1(e.name);
        QStringList shown;
        for (QAction* a : m_window->item(QString::fromLatin1(top))->menu()->actions())
            if (!a->isSeparator())
                shown << a->objectName();
        QCOMPARE(shown, expected);
    }
}

void TstMainMenu::buttons()
{
    for (const ButtonEntry& b : kButtons) {
        QToolButton* button = m_window->button(QString::fromLatin1(b.name));
        QVERIFY2(button, b.name);
        QCOMPARE(button->toolTip(), QString::fromUtf8(b.hint));
        // The exit button has no panel and sits directly on the window, which keeps it visible
        // when the panels are hidden.
        if (*b.panel)
            QCOMPARE(button->parentWidget(), m_window->panel(QString::fromLatin1(b.panel)));
        else
            QCOMPARE(button->parentWidget(), static_cast<QWidget*>(m_window.get()));
    }
    // The trailing blank belongs to the caption.
    QCOMPARE(m_window->SBExit->text(), QStringLiteral("Выход "));
}

void TstMainMenu::rightsEnableExactly()
{
    // isVisible() is false for a child of a window that is not shown, so the panel checks below
    // need the window on screen first.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    for (const Input& in : inputs()) {
        setOperator(in);
        for (const Entry& e : kMenu) {
            QAction* a = m_window->item(QString::fromLatin1(e.name));
            const bool expected = matches(e.rule, in);
            // Rights act in two ways: an item inside a drop-down stays visible and is greyed out,
            // while a top item disappears from the bar. For input F, NFree is enabled, NRegCard is
            // grey and NUser is hidden.
            const bool actual = *e.top ? a->isEnabled() : a->isVisible();
            // A top command shown is also usable.
            if (!*e.top && !a->menu())
                QVERIFY2(a->isEnabled() == expected, e.name);
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("%1 for %2").arg(QString::fromLatin1(e.name), in.label())));
        }
        // Buttons are checked by being enabled, not by being visible, because hiding is done for a
        // whole panel.
        for (const ButtonEntry& b : kButtons)
            QVERIFY2(m_window->button(QString::fromLatin1(b.name))->isEnabled() == matches(b.rule, in),
                     qPrintable(QStringLiteral("%1 for %2").arg(QString::fromLatin1(b.name), in.label())));
        for (const auto& p : kPanels)
            QVERIFY2(m_window->panel(QString::fromLatin1(p.name))->isVisible() == matches(p.rule, in),
                     qPrintable(QStringLiteral("%1 for %2").arg(QString::fromLatin1(p.name), in.label())));
        QVERIFY(m_window->SBExit->isVisible());
        // A superadmin is not tied to one plant, so that part of the text is left out for him.
        QCOMPARE(m_window->Panel3->text(),
                 QStringLiteral("  Оператор: петров") +
                     (in.superAdmin ? QString() : QStringLiteral("        Предприятие: не определено")));
    }
}

void TstMainMenu::paperPassesCaption()
{
    // With G but not O the import and export item serves for issuing transport passes only, and
    // both its caption and the button's tool tip must say so.
    setOperator({QStringLiteral("G"), false, false});
    QCOMPARE(m_window->item(QStringLiteral("NImpExp"))->text(),
             QStringLiteral("Выдача транспортных пропусков"));
    QCOMPARE(m_window->button(QStringLiteral("SBImpExp"))->toolTip(),
             QStringLiteral("Выдача транспортных пропусков"));
    // Adding O in the same window has to bring the ordinary caption back, so SetRights must write
    // the text in both cases and not just when it differs from the default.
    m_session.OperPriv = QStringLiteral("GO");
    m_window->SetRights();
    QCOMPARE(m_window->item(QStringLiteral("NImpExp"))->text(), QStringLiteral("Ввоз-вывоз ТМЦ"));
    QCOMPARE(m_window->button(QStringLiteral("SBImpExp"))->toolTip(), QStringLiteral("Ввоз-вывоз ТМЦ"));
}

void TstMainMenu::openersByItemOrWindow()
{
    setOperator({QStringLiteral("F"), false, false});
    QStringList opened;
    m_window->openers().set(QStringLiteral("NFree"), [&](QWidget* owner) {
        // The opener receives the main window as owner, whether the call came from the menu or
        // from a button.
        QCOMPARE(owner, static_cast<QWidget*>(m_window.get()));
        opened << QStringLiteral("free");
    });
    // Registered by window class: every item of that window opens it.
    setOperator({QStringLiteral("B"), false, false});
    m_window->openers().set(QStringLiteral("TFVisBlackL"),
                            [&](QWidget*) { opened << QStringLiteral("black"); });
    // None of these three has an opener under its own name. Two menu items and a button reach the
    // one registered for the window class, which gives three entries.
    m_window->item(QStringLiteral("NBlack"))->trigger();
    m_window->item(QStringLiteral("NBlGuest"))->trigger();
    m_window->button(QStringLiteral("SBBlack"))->click();
    setOperator({QStringLiteral("F"), false, false});
    m_window->item(QStringLiteral("NFree"))->trigger();
    m_window->button(QStringLiteral("SBFree"))->click();
    // Three openings under B, then two under F. The order shows that the openers registered
    // earlier stay in place when the rights change.
    QCOMPARE(opened, (QStringList{QStringLiteral("black"), QStringLiteral("black"), QStringLiteral("black"),
                                  QStringLiteral("free"), QStringLiteral("free")}));
    // A disabled item does nothing.
    m_window->item(QStringLiteral("NBlack"))->trigger();
    // The operator now has F, which NBlack's rule BE does not contain, so the count stays at 3 +
    // 2.
    QCOMPARE(opened.size(), 5);
}

void TstMainMenu::unregisteredItemOpensNothing()
{
    // R enables all six items below, so when nothing opens, the reason is the missing opener and
    // not a missing right.
    setOperator({QStringLiteral("R"), false, false});
    for (const char* name : {"NAlien", "NRepDep", "NRUsers", "NInOut", "NTravel", "NDouble"}) {
        QVERIFY(!m_window->openers().find(QString::fromLatin1(name)));
        m_window->item(QString::fromLatin1(name))->trigger();
    }
    // An item without an opener stays silent: no message, and nothing is passed to the launcher.
    QVERIFY(m_messages.shown.isEmpty());
    QVERIFY(m_launcher.opened.isEmpty());
}

void TstMainMenu::registryChecksTheRightAndReportsFailures()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    setOperator({QStringLiteral("F"), false, false});
    QStringList opened;
    // Registering is possible without the right; F does not satisfy BE, so the check has to come
    // when the opener is called.
    m_window->openers().set(QStringLiteral("NBlack"), [&](QWidget*) { opened << QStringLiteral("black"); });
    m_window->openers().set(QStringLiteral("NFree"), [&](QWidget*) {
        opened << QStringLiteral("free");
        throw std::runtime_error("окно не открылось");
    });
    // A right the operator lacks opens nothing, by whatever path.
    QVERIFY(m_window->openers().open(QStringLiteral("NBlack"), m_window.get()));
    // Calls what find() returns directly, bypassing both the menu item and open(). It must refuse
    // as well, so the right is checked in the stored function itself. The true from open() above
    // therefore means that an opener was found, not that a window appeared.
    m_window->openers().find(QStringLiteral("NBlack"))(m_window.get());
    QVERIFY(opened.isEmpty());
    // A failed opening is told once; the main window stays.
    m_window->item(QStringLiteral("NFree"))->trigger();
    QCOMPARE(opened, QStringList{QStringLiteral("free")});
    // The exception's own text is shown, once, and it does not leave trigger().
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("окно не открылось")});
    QVERIFY(m_window->isVisible());
}

void TstMainMenu::helpItemAndItemHelp()
{
    setOperator({QStringLiteral("F"), false, false});
    m_window->item(QStringLiteral("mnuHelp"))->trigger();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Файл помощи не найден!")});
    // F1 in the main window is the same item.
    m_window->show();
    // A shortcut reaches its action only in the active window, so being shown is not enough before
    // the key is sent.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    // Two equal messages, one from the trigger and one from the key. More would mean that F1 was
    // handled twice.
    QCOMPARE(m_messages.texts(), QStringList(2, QStringLiteral("Файл помощи не найден!")));

    // F1 on an item of an open menu opens its own page.
    QMenu* cards = m_window->item(QStringLiteral("NCard"))->menu();
    // Marks the item as highlighted without opening the menu on screen; the key event is then sent
    // straight to the menu.
    cards->setActiveAction(m_window->item(QStringLiteral("NFree")));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(cards, &f1);
    // NFree has help page 38, so a topic is looked up, and the answer differs from the one the
    // general help item gives.
    QCOMPARE(m_messages.last(), QStringLiteral("Топик не найден!"));
    // Two messages from before and one for the topic, so the key press in the menu did not also
    // start the general help.
    QCOMPARE(m_messages.shown.size(), 3);
}

QTEST_MAIN(TstMainMenu)
#include "tst_mainmenu.moc"
