/*
 * Builds the main window and ties it to the start-up, the server link and the closing question.
 * The constructor creates the widgets and then fills the hooks of m_startup, through which the
 * start-up shows its dialogs, wait and progress windows; FormCreate runs it afterwards.
 * setServerLink adds the connecting hook, so it has to come before FormCreate if the start-up is
 * to use the link. ipnsend and FormClose later work with the same link and the handle in
 * m_session.
 */
#include "core/TFMain.h"

#include "core/TMainDM.h"
#include "core/appexception.h"
#include "core/histuser.h"
#include "core/serverlink.h"
#include "core/session.h"
#include "shared/TFErrList.h"
#include "shared/TFProgress.h"
#include "shared/TFWait.h"
#include "shared/clock.h"
#include "shared/connection.h"
#include "shared/messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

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

// An exception handler passed in is used as it is; otherwise the window owns one. Members are
// initialised in the order of their declaration, not as listed here, so m_ownAppException must be
// declared before m_appException, and that before m_startup, which receives the dereferenced
// pointer.
TFMain::TFMain(TMainDM& dm, TDMFirm& firm, TDMOper& oper, TOperatorSession& session, IMessages& messages,
               ILauncher& launcher, IClock& clock, TAppException* appException, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_firm(firm), m_oper(oper), m_session(session), m_messages(messages),
      m_clock(clock),
      m_ownAppException(appException ? nullptr : std::make_unique<TAppException>(messages, &dm)),
      m_appException(appException ? appException : m_ownAppException.get()),
      m_startup(dm, session, messages, launcher, *m_appException)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Арвелит"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    resize(1024, 700);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    NExit = MainMenu1->addAction(QStringLiteral(" Выход "));
    NExit->setObjectName(QStringLiteral("NExit"));
    connect(NExit, &QAction::triggered, this, &TFMain::SBExitClick);

    auto* toolBar = new QHBoxLayout;
    toolBar->setSpacing(4);
    PReg = toolPanel(QStringLiteral("PReg"), this);
    PCard = toolPanel(QStringLiteral("PCard"), this);
    PUser = toolPanel(QStringLiteral("PUser"), this);
    PBuro = toolPanel(QStringLiteral("PBuro"), this);
    PAuto = toolPanel(QStringLiteral("PAuto"), this);
    for (QFrame* p : {PReg, PCard, PUser, PBuro, PAuto}) {
        p->setVisible(false); // shown once its buttons are there
        toolBar->addWidget(p);
    }
    toolBar->addStretch();
    SBExit = new QToolButton(this);
    SBExit->setObjectName(QStringLiteral("SBExit"));
    SBExit->setText(QStringLiteral("Выход "));
    SBExit->setToolTip(QStringLiteral("Выход"));
    SBExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SBExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(SBExit, &QToolButton::clicked, this, &TFMain::SBExitClick);
    toolBar->addWidget(SBExit);

    TreeDep = new QTreeWidget(this);
    TreeDep->setObjectName(QStringLiteral("TreeDep"));
    TreeDep->setHeaderHidden(true);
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
    // The layout carries the menu bar, because a QDialog has no place of its own for one as a
    // QMainWindow has.
    layout->setMenuBar(MainMenu1);
    layout->addLayout(toolBar);
    layout->addWidget(work, 1);
    layout->addLayout(statusBar);

    auto* clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, &TFMain::updateClock);
    clockTimer->start(1000);
    // The timer first fires after a second; this call fills the panel until then.
    updateClock();

    // Help: F1 opens the contents of the help pages.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        bool callHelp = true;
        m_dm.HH(0, 0, callHelp);
    });

    TStartup::Hooks& h = m_startup.hooks();
    // ini() is dereferenced when the dialog is asked for, not now, so the start-up must have its
    // settings object by then.
    h.connectionDialog = [this] { return connection::askConnection(*m_startup.ini(), m_messages, this); };
    h.withWait = [this](const QString& caption, const std::function<void()>& work) {
        // A local object, so the wait window goes away when work returns and also when it throws.
        TFWait wait(this);
        wait.showWith(caption);
        work();
    };
    h.showVersion = [this](const QString& text) { PanelVer->setText(text); };
    h.installAppException = [this] { m_appException->install(); };
    h.updateUi.progressStart = [this](const QString& caption, int maximum) {
        // The assignment drops a progress window left from an earlier run. A step before a start
        // or after an end finds m_progress null and does nothing.
        m_progress = std::make_unique<TFProgress>(this);
        m_progress->start(caption, maximum);
    };
    h.updateUi.progressStep = [this] {
        if (m_progress)
            m_progress->stepIt();
    };
    h.updateUi.progressEnd = [this] { m_progress.reset(); };
    h.updateUi.showErrorList = [this](const QStringList& lines) {
        TFErrList list(m_messages, this);
        list.ExeDir = m_session.ExeDir;
        list.addLines(lines);
        list.exec();
    };
}

TFMain::~TFMain() = default;

bool TFMain::FormCreate(const QString& exeDir)
{
    return m_startup.run(exeDir) != TStartup::Outcome::EndProgram;
}

void TFMain::updateClock()
{
    RxClock1->setText(m_clock.now().toString(QStringLiteral("hh:mm:ss")));
}

void TFMain::SBExitClick()
{
    close();
}

// The row is written in the caller's transaction, so it is kept or rolled back with the caller's
// other work; the window adds only the session and the clock.
void TFMain::InsHistUser(db::Transaction& tr, const histuser::Row& row)
{
    histuser::InsHistUser(tr, m_session, m_clock, row);
}

// Only the address is kept, so link must outlive its use by the window. The callbacks read
// m_serverLink when they are called, so a second call of this method redirects them as well.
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
        // Zero stands for no connection: FormClose tests it, so a link closed here is not closed a
        // second time.
        m_session.LinkHandle = 0;
    };
}

// Without a link the result is 0, and the operator is told unless TestMode is set.
int TFMain::ipnsend(int CliN)
{
    if (!m_serverLink) {
        if (!m_session.TestMode)
            m_messages.error(serverlink::noLinkText());
        return 0;
    }
    // The leading :: selects the free function; the bare name would find this member.
    return ::ipnsend(*m_serverLink, m_session, m_messages, CliN);
}

// The link is closed only after the operator agrees, so answering no leaves the program connected.
// Without a handle or a setServerLink call there is nothing to close.
bool TFMain::FormClose()
{
    if (!m_messages.question(QStringLiteral("Завершить работу программы?")))
        return false;
    if (m_session.LinkHandle != 0 && closeServerLink)
        closeServerLink();
    return true;
}

// FormClose alone decides. QDialog::closeEvent is not called, since it calls reject, which here
// leads back to close().
void TFMain::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// QDialog::reject would hide the window without a close event, and so without the question in
// FormClose.
void TFMain::reject()
{
    // Esc closes the window the same way as the close button.
    close();
}
