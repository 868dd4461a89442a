/*
 * Runs the log copy on a worker thread and mirrors its progress in the window. The worker touches
 * no widget: its hooks and messages post closures to the window's thread, and the last one posted,
 * copyEnded, joins the thread and frees the buttons. m_thread doubles as the "copy running" state,
 * and the two atomic flags carry the stop request in and the lost connection out. The end step
 * started by the second button runs on the window's own thread, so it must not overlap a copy.
 */
#include "tools/yselde/TFMain.h"

#include "shared/acslog.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/progressbar.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"
#include "tools/yselde/logmove.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace yselde
{

QList<connection::Form> connectionForms()
{
    return {toolconnection::form(settings::sectionLoginK(), settings::defaultDatabase(),
                                 QStringLiteral("Нет соединения с новой БД!"), false, QStringLiteral(" ")),
            toolconnection::oldDatabaseForm()};
}

QList<toolstart::Needs> databaseNeeds()
{
    return {{{QStringLiteral("LOGTAB")}, true}, {{QStringLiteral("LOGTAB")}, false}};
}

namespace
{

// Messages of the copy's thread, shown by the window's thread in order.
class QueuedMessages : public IMessages
{
public:
    QueuedMessages(QObject* context, IMessages& messages) : m_context(context), m_messages(messages) {}
    void information(const QString& text) override
    {
        post([text](IMessages& m) { m.information(text); });
    }
    void warning(const QString& text) override
    {
        post([text](IMessages& m) { m.warning(text); });
    }
    void error(const QString& text) override
    {
        post([text](IMessages& m) { m.error(text); });
    }
    // The copy asks nothing.
    bool question(const QString&) override { return false; }
    Answer ask(const QString&) override { return Answer::Cancel; }

private:
    template <typename F> void post(F f)
    {
        // The closure takes the window's IMessages and not this: the QueuedMessages object lives
        // on the copy's stack and may be gone when the call is delivered. Texts are captured by
        // value for the same reason.
        IMessages& m = m_messages;
        QMetaObject::invokeMethod(
            m_context, [f, &m] { f(m); }, Qt::QueuedConnection);
    }
    QObject* m_context;
    IMessages& m_messages;
};

// Rows between two moves of the bar.
constexpr int kShownRows = 250;

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(200);
    return b;
}

} // namespace

TFMain::TFMain(db::Database& target, db::Database& source, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_target(target), m_source(source), m_messages(messages)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Перенос LOGTAB FB-FB"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Button1 = button(QStringLiteral("Выполнить"), "Button1", this);
    Button2 = button(QStringLiteral("Восстановить триггер"), "Button2", this);
    RE = new QTextEdit(this);
    RE->setObjectName(QStringLiteral("RE"));
    RE->setReadOnly(true);
    RE->setTabChangesFocus(true);
    RE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RE->setMinimumSize(300, 220);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    L = new QLabel(Panel2);
    L->setObjectName(QStringLiteral("L"));
    QPalette navy = L->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    L->setPalette(navy);
    L->setMinimumWidth(320);
    PBar1 = new QProgressBar(Panel2);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    PBar1->setRange(0, static_cast<int>(kWindow));
    PBar1->setValue(0);
    auto* panel = new QVBoxLayout(Panel2);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(L);
    panel->addWidget(PBar1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(buttons);
    top->addWidget(RE, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Panel2);

    m_copy = addButtonCommand(this, Button1, [this] { Button1Click(); });
    m_restore = addButtonCommand(this, Button2, [this] { Button2Click(); });
    updateCommands();
}

void TFMain::updateCommands()
{
    // Both wait for a copy to end.
    m_copy->setEnabled(!copying());
    m_restore->setEnabled(!copying());
}

TFMain::~TFMain()
{
    // The flag goes first, or wait() would last until the whole log is copied. The wait is needed
    // because the worker uses this object and a running QThread must not be destroyed. Calls still
    // queued for the window are dropped with it, so copyEnded does not run after this.
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
    }
}

void TFMain::Button1Click()
{
    if (copying())
        return;
    RE->clear();
    // An earlier run may have left the flag set; it has to be cleared before the thread starts, or
    // the new copy would stop at once.
    m_stop = false;

    MoveHooks hooks;
    // The bar follows every kShownRows rows; the count is the copy's thread's.
    auto rows = std::make_shared<int>(0);
    hooks.progress.start = [this, rows](int maximum) {
        *rows = 0;
        QMetaObject::invokeMethod(
            this,
            [this, maximum] {
                PBar1->setRange(0, maximum);
                PBar1->setValue(0);
            },
            Qt::QueuedConnection);
    };
    hooks.progress.label = [this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { L->setText(text); }, Qt::QueuedConnection);
    };
    // Runs on the copy's thread and posts a copy of the count, as the counter moves on before the
    // call is delivered. With 600 rows the bar moves at 250 and 500; the last 100 are not shown.
    hooks.progress.step = [this, rows] {
        const int n = ++*rows;
        if (n % kShownRows == 0)
            QMetaObject::invokeMethod(
                this, [this, n] { PBar1->setValue(n); }, Qt::QueuedConnection);
    };
    hooks.windowCommitted = [this](qint64 p) {
        QMetaObject::invokeMethod(
            this,
            [this, p] {
                RE->append(windowDoneText(p));
                PBar1->setValue(0);
                L->clear();
            },
            Qt::QueuedConnection);
    };
    // Asked from the copy's thread while done() or the destructor may be setting the flag, hence
    // the atomic.
    hooks.stopRequested = [this] { return m_stop.load() || terminationRequested(); };
    // Nothing clears m_lost again, so one lost connection marks the window until it is destroyed.
    hooks.connectionLost = [this] { m_lost = true; };

    // The thread's function holds its own copy of the hooks, which keeps them and the shared
    // counter alive after this method returns.
    m_thread.reset(QThread::create([this, hooks] {
        QueuedMessages messages(this, m_messages);
        const bool done = moveLog(m_target, m_source, messages, hooks) == MoveResult::Done;
        // Posted last from the same thread, so it is delivered after the progress and message
        // calls of the run.
        QMetaObject::invokeMethod(
            this, [this, done] { copyEnded(done); }, Qt::QueuedConnection);
    }));
    m_thread->start();
    updateCommands();
}

void TFMain::copyEnded(bool done)
{
    // The call was posted from inside the thread, which may still be finishing; a QThread is
    // deleted only once it has ended. The reset makes copying() false, which updateCommands and a
    // later done() rely on.
    m_thread->wait();
    m_thread.reset();
    // A finished run shows it finished.
    if (done)
        progressbar::finished(PBar1, L);
    else
        progressbar::reset(PBar1, L);
    updateCommands();
    emit copyFinished();
    // The close that done() put off. QDialog's version is named in full because the parameter
    // hides the override.
    if (m_closeAfterCopy)
        QDialog::done(m_closeResult);
}

void TFMain::Button2Click()
{
    // The copy has both connections to itself, and this method can be called without the button,
    // so the disabled command alone is not enough.
    if (copying())
        return;
    MoveHooks hooks;
    hooks.connectionLost = [this] { m_lost = true; };
    restoreTrigger(m_target, m_source, m_messages, hooks);
}

void TFMain::checkTriggerAtStart()
{
    MoveState state;
    try {
        // With the trigger on there is nothing to offer, and neither log is read.
        if (!acslog::numberingOff(m_target))
            return;
        state = moveState(m_target, m_source);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            m_lost = true;
        m_messages.error(e.text());
        return;
    }
    // Unfinished means that the old log still holds an event of kinds 7 to 10 above the copied
    // number. With 5000 copied and a top of 9000, but no such event between them, only the trigger
    // question below is asked. Refusing both questions here leaves the trigger off.
    if (state.unfinished) {
        if (m_messages.question(unfinishedText(state.copied, state.sourceTop)))
            Button1Click();
        else if (m_messages.question(restoreOnlyText()))
            Button2Click();
        return;
    }
    if (m_messages.question(triggerOffText()))
        Button2Click();
}

void TFMain::done(int result)
{
    // QDialog sends accept, reject and the closing of a visible window through here. During a copy
    // the window stays open and only the wish is noted; copyEnded closes it. A second close before
    // that just replaces the result code.
    if (copying()) {
        m_stop = true;
        m_closeAfterCopy = true;
        m_closeResult = result;
        return;
    }
    QDialog::done(result);
}

} // namespace yselde
