/*
 * Builds the main window from the tables of mainmenu, keeps its menu and tool bar matched to the
 * operator in the session, and sends each command on to whatever carries it out. The constructor
 * lays out the window for nobody logged in and fills the start-up's hooks; FormCreate then runs
 * the start-up. SetRights turns the session into a menu state, a status text and a data scope,
 * both at login and after a change of operator. Menu clicks meet in menuClick, which handles three
 * names itself and passes the rest to the openers. Call setServerLink before FormCreate, because
 * it installs the hook that connects to the server.
 */
#include "core/mainwindow/TFMain.h"

#include "core/base/appexception.h"
#include "core/cardchange/serverlink.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/operators/TFInitCli.h"
#include "core/operators/login.h"
#include "core/operators/menuright.h"
#include "core/operators/operators.h"
#include "shared/TFErrList.h"
#include "shared/TFProgress.h"
#include "shared/TFWait.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/connection.h"
#include "shared/help.h"
#include "shared/messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// The layout is created here because buildMenu later adds buttons through the panel's layout().
QFrame* toolPanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return panel;
}

QLabel* statusPanel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

} // namespace

// Without a handler from outside the window creates and owns its own, and m_appException points to
// whichever is in use. Members are initialised in the order the class declares them, so
// m_ownAppException has to be declared before m_appException, and that before m_startup. The
// openers' first callback reads m_session at each call, so it judges by the operator of that
// moment.
TFMain::TFMain(TMainDM& dm, TDMFirm& firm, TDMOper& oper, TOperatorSession& session, IMessages& messages,
               ILauncher& launcher, IClock& clock, TAppException* appException, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_firm(firm), m_oper(oper), m_session(session), m_messages(messages),
      m_clock(clock),
      m_ownAppException(appException ? nullptr : std::make_unique<TAppException>(messages, &dm)),
      m_appException(appException ? appException : m_ownAppException.get()),
      m_startup(dm, session, messages, launcher, *m_appException),
      m_openers([this](const QString& item) { return menuItemAllowed(m_session, item); },
                [this](const std::exception& e) { m_appException->report(e); })
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Арвелит"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    resize(1024, 700);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto* toolBar = new QHBoxLayout;
    toolBar->setSpacing(4);
    // Has to come before the lookups by name below and before applyMenu, since it fills the maps
    // of items, panels and buttons.
    buildMenu(toolBar);
    NExit = item(QStringLiteral("NExit"));
    PReg = panel(QStringLiteral("PReg"));
    PCard = panel(QStringLiteral("PCard"));
    PUser = panel(QStringLiteral("PUser"));
    PBuro = panel(QStringLiteral("PBuro"));
    PAuto = panel(QStringLiteral("PAuto"));
    SBExit = button(QStringLiteral("SBExit"));
    // Nobody is logged in yet: only the commands.
    applyMenu(rights::SetRights({}));

    TreeDep = new QTreeWidget(this);
    TreeDep->setObjectName(QStringLiteral("TreeDep"));
    TreeDep->setHeaderHidden(true);
    // The tree is a child of the window but is not added to the layout below, so showing it also
    // means placing it.
    TreeDep->hide();

    auto* work = new QWidget(this);
    work->setObjectName(QStringLiteral("Work"));
    work->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    Panel3 = statusPanel(QStringLiteral("Panel3"), QStringLiteral("  Оператор:"), this);
    Panel3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    RxClock1 = statusPanel(QStringLiteral("RxClock1"), QString(), this);
    RxClock1->setAlignment(Qt::AlignCenter);
    RxClock1->setMinimumWidth(80);
    PanelVer =
        statusPanel(QStringLiteral("PanelVer"), QStringLiteral("Версия ") + m_startup.version().text(), this);
    auto* statusBar = new QHBoxLayout;
    statusBar->setSpacing(2);
    statusBar->addWidget(Panel3);
    statusBar->addWidget(RxClock1);
    statusBar->addWidget(PanelVer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setMenuBar(MainMenu1);
    layout->addLayout(toolBar);
    // Stretch 1 gives the work area the spare height; the tool bar and the status line keep their
    // own.
    layout->addWidget(work, 1);
    layout->addLayout(statusBar);

    auto* clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, &TFMain::updateClock);
    clockTimer->start(1000);
    // Fills the clock at once; otherwise the panel would stay blank until the first tick, a second
    // later.
    updateClock();

    // The application's help handler: F1 in any window opens that window's
    // help page, or the contents when it has none.
    help::installF1(
        [this](int context) {
            // In the main window itself F1 is its help item's key.
            if (context == 0 && QApplication::activeWindow() == this) {
                item(QStringLiteral("mnuHelp"))->trigger();
                return;
            }
            bool callHelp = true;
            // A window with context 12 gives HH(1, 12, ...), one without a context gives HH(0, 0,
            // ...), the same call as the help item in menuClick.
            m_dm.HH(context > 0 ? 1 : 0, context, callHelp);
        },
        this);

    // The hooks are only stored here and run later. They capture this, so they read the session
    // and the members as they are at the time of the call.
    TStartup::Hooks& h = m_startup.hooks();
    h.connectionDialog = [this](const QString& reason) {
        return connection::askConnection(*m_startup.ini(), m_messages, this,
                                         connection::withReason(connection::Form{}, reason));
    };
    h.withWait = [this](const QString& caption, const std::function<void()>& work) {
        // The wait window lives exactly as long as the work: it is destroyed on leaving the
        // lambda, also when work() throws.
        TFWait wait(this);
        wait.showWith(caption);
        work();
    };
    h.showVersion = [this](const QString& text) { PanelVer->setText(text); };
    h.installAppException = [this] { m_appException->install(); };
    h.updateUi.progress = TFProgress::shownWhileRunning(this);
    h.updateUi.showErrorList = [this](const QStringList& lines) {
        TFErrList list(m_messages, this);
        list.ExeDir = m_session.ExeDir;
        list.addLines(lines);
        list.exec();
    };
}

TFMain::~TFMain() = default;

// Walks the item table once. A parent is only tested for being present, not looked up: a child
// goes into the submenu created last, so the table must list each submenu directly before its own
// children. Panels are created before the buttons, which are placed into them by name.
void TFMain::buildMenu(QHBoxLayout* toolBar)
{
    QMenu* menu = nullptr;
    for (const mainmenu::Item& i : mainmenu::items()) {
        const QString name = QString::fromLatin1(i.name);
        QAction* a = nullptr;
        if (!i.parent && mainmenu::isSubmenu(name)) {
            menu = MainMenu1->addMenu(mainmenu::caption(i));
            menu->setObjectName(name);
            // The submenu is registered through its action, so applyMenu can hide the whole
            // submenu like any other top-level item.
            a = menu->menuAction();
        } else {
            QWidget* owner = i.parent ? static_cast<QWidget*>(menu) : MainMenu1;
            if (i.parent && i.separatorBefore)
                menu->addSeparator();
            // The name is captured by value because the loop variable is gone by the time of the
            // click.
            a = addCommand(owner, mainmenu::caption(i), mainmenu::shortcut(i),
                           [this, name] { menuClick(name); });
        }
        a->setObjectName(name);
        a->setProperty("helpContext", i.help);
        m_items.insert(name, a);
    }

    for (const QString& name : mainmenu::panels()) {
        QFrame* p = toolPanel(name, this);
        toolBar->addWidget(p);
        m_panels.insert(name, p);
    }
    // Pushes whatever is added to the bar afterwards, that is the buttons without a panel, to the
    // right edge.
    toolBar->addStretch();
    const QHash<QString, QStyle::StandardPixmap> icons{
        {QStringLiteral("SBOper"), QStyle::SP_DialogYesButton},
        {QStringLiteral("SBRegCard"), QStyle::SP_DriveFDIcon},
        {QStringLiteral("SBFree"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("SBGuest"), QStyle::SP_DirLinkIcon},
        {QStringLiteral("SBUsers"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("SBBlack"), QStyle::SP_MessageBoxCritical},
        {QStringLiteral("SBList"), QStyle::SP_FileDialogListView},
        {QStringLiteral("SBReq"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("SBVList"), QStyle::SP_ArrowRight},
        {QStringLiteral("SBVReq"), QStyle::SP_ArrowForward},
        {QStringLiteral("SBReturn"), QStyle::SP_ArrowBack},
        {QStringLiteral("SBLogT"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("SBImpExp"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("SBLogIE"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("SBExit"), QStyle::SP_DialogCloseButton},
    };
    for (const mainmenu::Button& b : mainmenu::buttons()) {
        const QString name = QString::fromLatin1(b.name);
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolTip(mainmenu::hint(b));
        button->setText(mainmenu::hint(b));
        // A button missing from the table above gets the plain file icon.
        button->setIcon(style()->standardIcon(icons.value(name, QStyle::SP_FileIcon)));
        button->setIconSize(QSize(24, 24));
        if (b.panel) {
            m_panels.value(QString::fromLatin1(b.panel))->layout()->addWidget(button);
        } else {
            // Replaces the hint set above: a button without a panel shows this text beside its
            // icon.
            button->setText(QStringLiteral("Выход "));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            toolBar->addWidget(button);
        }
        // The button stands for its item: the item's command and state.
        followAction(button, m_items.value(QString::fromLatin1(b.item)));
        m_buttons.insert(name, button);
    }
}

// Items inside a submenu stay visible and are only enabled or disabled, while top-level items and
// panels are shown or hidden. The state is asked by the same names that buildMenu used as keys.
void TFMain::applyMenu(const rights::MenuState& state)
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const mainmenu::Item* i = mainmenu::item(it.key());
        if (i->parent) {
            it.value()->setEnabled(state.isEnabled(it.key()));
        } else {
            it.value()->setVisible(state.isShown(it.key()));
            // A top-level item that is a command itself also needs its enabled state; a submenu is
            // governed by its visibility alone.
            if (!mainmenu::isSubmenu(it.key()))
                it.value()->setEnabled(state.isEnabled(it.key()));
        }
    }
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
        it.value()->setVisible(state.isShown(it.key()));
    item(QStringLiteral("NImpExp"))->setText(state.impExpCaption);
    button(QStringLiteral("SBImpExp"))->setToolTip(state.impExpCaption);
}

// The plant name is read before anything is changed, so a database error there leaves the previous
// menu, status and scope in place.
void TFMain::SetRights()
{
    rights::Operator op;
    op.letters = m_session.OperPriv;
    op.nick = m_session.OperNick;
    op.operId = m_session.OperId;
    op.superAdmin = m_session.IsSuperAdmin;
    op.plantId = m_session.OperPlantId;
    op.testMode = m_session.TestMode;
    // Only an operator who is bound to a plant and is not a super administrator costs a query; for
    // others the name keeps its default.
    if (!op.superAdmin && op.plantId != 0)
        op.plantName = rights::plantName(m_dm.database(), op.plantId);
    const rights::MenuState state = rights::SetRights(op);
    applyMenu(state);
    Panel3->setText(state.status);
    // Paints the new status at once, without waiting for the event loop, which a caller may hold
    // up with further work.
    Panel3->repaint();
    rights::applyScope(state.scope, m_dm, m_firm, m_oper);
}

// True only when the dialog was accepted. The rights are applied from the dialog's afterLogin
// callback, not from its result.
bool TFMain::runLogin()
{
    TFInitCli dialog(m_dm.database(), m_session, m_messages, this);
    dialog.afterLogin = [this] {
        SetRights();
        login::GetExcel(m_session);
    };
    // execInitCli, when set, runs the dialog in place of the modal exec().
    const int result = execInitCli ? execInitCli(dialog) : dialog.exec();
    return result == QDialog::Accepted;
}

// A cancelled login ends here with nothing rebuilt. Otherwise the rights are applied again and the
// organisation tree is rebuilt if its hook is set, under the wait window when there is one.
void TFMain::NRegOpClick()
{
    try {
        if (!runLogin())
            return;
        const TStartup::Hooks& h = m_startup.hooks();
        auto rebuild = [this, &h] {
            SetRights();
            if (h.buildOrgTree)
                h.buildOrgTree();
        };
        if (h.withWait)
            h.withWait(QStringLiteral("Идет подготовка программы к работе..."), rebuild);
        else
            rebuild();
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
    }
}

void TFMain::menuClick(const QString& name)
{
    if (name == QLatin1String("NRegOp")) {
        NRegOpClick();
    } else if (name == QLatin1String("mnuHelp")) {
        bool callHelp = true;
        m_dm.HH(0, 0, callHelp);
    } else if (name == QLatin1String("NExit")) {
        SBExitClick();
    } else {
        m_openers.open(name, this);
    }
}

// False tells the caller to end the program; any other outcome of the start-up counts as success.
bool TFMain::FormCreate(const QString& exeDir)
{
    return m_startup.run(exeDir) != TStartup::Outcome::EndProgram;
}

void TFMain::updateClock()
{
    RxClock1->setText(m_clock.now().toString(QStringLiteral("hh:mm:ss")));
}

// Goes through close(), so the question in FormClose is asked here too.
void TFMain::SBExitClick()
{
    close();
}

void TFMain::InsHistUser(db::Transaction& tr, const histuser::Row& row)
{
    histuser::InsHistUser(tr, m_session, m_clock, row);
}

// Only the address of the link is kept, so the link must outlive its use by this window. A failed
// connection becomes handle 0, the value FormClose takes as nothing to close.
void TFMain::setServerLink(ServerLink& link)
{
    m_serverLink = &link;
    m_startup.hooks().connectServer = [this] {
        try {
            return ConnectServer(*m_serverLink, m_session);
        } catch (const std::exception&) {
            return 0; // told by the start-up as a link that is not there
        }
    };
    closeServerLink = [this] {
        m_serverLink->close(m_session.LinkHandle);
        // Cleared after the close, which needs the handle, so that a later FormClose does not
        // close the link again.
        m_session.LinkHandle = 0;
    };
}

// The callbacks capture this window, so the returned desk must not be used after the window is
// gone.
CardDesk TFMain::cardDesk()
{
    return {m_dm.database(),
            m_session,
            m_messages,
            m_clock,
            [this](int cliN) { return ipnsend(cliN); },
            [this](const db::Error& e) { return m_dm.handleLostConnection(e); }};
}

// Without a link nothing is sent and the result is 0; the operator is told so except in test mode.
int TFMain::ipnsend(int CliN)
{
    if (!m_serverLink) {
        if (!m_session.TestMode)
            m_messages.error(serverlink::noLinkText());
        return 0;
    }
    // The leading :: selects the free function; without it the name would find this method.
    return ::ipnsend(*m_serverLink, m_session, m_messages, CliN);
}

// The question comes first, so a refusal leaves the server link open and the session as it was.
bool TFMain::FormClose()
{
    if (!m_messages.question(QStringLiteral("Завершить работу программы?")))
        return false;
    if (m_session.LinkHandle != 0 && closeServerLink)
        closeServerLink();
    return true;
}

// Does not pass the event to QDialog::closeEvent, which calls reject() for a visible dialog and
// would lead back to close().
void TFMain::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void TFMain::reject()
{
    // Esc closes the window the same way as the close button.
    close();
}
