/*
 * Builds the tool's main window and turns its buttons into runs of the script, the diagnosis, the
 * card conversion and the photo transfer. The constructor fills the hooks of m_run, through which
 * the work asks for dialogs, progress and the end of the program; startUp() then connects and
 * fills the type list, so it comes before the buttons are of use. The runs share one progress
 * object, and each reports its outcome through settle(). A stop request ends a card or photo run
 * as an exception, which is caught at the button.
 */
#include "firstrun/TFMain.h"

#include "firstrun/TFFactors.h"
#include "firstrun/TFHelp.h"
#include "firstrun/TMData.h"
#include "firstrun/diagnosis.h"
#include "shared/TFCParam.h"
#include "shared/TFErrList.h"
#include "shared/TFWait.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/connection.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/progressbar.h"
#include "shared/termination.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace firstrun
{

QString TFMain::titleText()
{
    return QStringLiteral("Начальный запуск \"Арвелит\" версии 2.2 (FireBird)");
}

// The window keeps references to data and messages, and m_run works on the connection inside data,
// so both must outlive the window.
TFMain::TFMain(TMData& data, IMessages& messages, const QString& exeDir, QWidget* parent)
    : QDialog(parent), m_data(data), m_messages(messages), m_exeDir(exeDir),
      m_run(data.pFIBDatabase1, messages)
{
    // Points at the window's own member by default; BBCardClick reads the pointer at each click,
    // so a replacement counts from the next run.
    clock = &m_systemClock;
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(titleText());
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

    Label2 = new QLabel(QStringLiteral("Тип пользователя для уволенных"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboTip = bookBox(this);
    ComboTip->setObjectName(QStringLiteral("ComboTip"));
    ChFire = new QCheckBox(QStringLiteral("Очищать ненулевые карты выбывших сотрудников"), this);
    ChFire->setObjectName(QStringLiteral("ChFire"));
    BSkript = new QPushButton(QStringLiteral("Выполнить скрипт"), this);
    BSkript->setObjectName(QStringLiteral("BSkript"));
    BBTp = new QPushButton(QStringLiteral("Настройка типов пользователей"), this);
    BBTp->setObjectName(QStringLiteral("BBTp"));
    BDiagnoz = new QPushButton(QStringLiteral("Диагностика БД"), this);
    BDiagnoz->setObjectName(QStringLiteral("BDiagnoz"));
    BBCard = new QPushButton(QStringLiteral("Перенос карточек сотрудников"), this);
    BBCard->setObjectName(QStringLiteral("BBCard"));
    BBFoto = new QPushButton(QStringLiteral("Перенос фотографий"), this);
    BBFoto->setObjectName(QStringLiteral("BBFoto"));
    Button1 = new QPushButton(QStringLiteral("Инструкция"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setValue(0);

    auto* layout = new QVBoxLayout(this);
    auto* tip = new QHBoxLayout;
    tip->addWidget(Label2);
    tip->addWidget(ComboTip, 1);
    layout->addLayout(tip);
    layout->addWidget(ChFire);
    layout->addWidget(BSkript);
    layout->addWidget(BBTp);
    layout->addWidget(BDiagnoz);
    layout->addWidget(BBCard);
    layout->addWidget(BBFoto);
    layout->addWidget(Button1);
    layout->addStretch();
    layout->addWidget(Label1);
    layout->addWidget(PBar);
    resize(460, 300);

    FHelp = new TFHelp(this);
    // As a window of its own the instruction can stay open beside the main one, while the parent
    // still owns and frees it.
    FHelp->setWindowFlag(Qt::Window);

    // These three are looked up when a hook or button uses them, not copied into the hooks, so
    // they can still be replaced after construction.
    runConnectionDialog = [](TFCParam& dlg) { return dlg.exec() == QDialog::Accepted; };
    showErrorList = [](TFErrList& list) { list.exec(); };
    runUserTypes = [](QDialog& dlg) { dlg.exec(); };

    TFirstRun::Hooks& h = m_run.hooks();
    h.connectionDialog = [this](const QString& reason) {
        return connection::askConnection(*m_run.ini(), m_messages, this,
                                         connection::withReason(connection::Form{}, reason),
                                         runConnectionDialog);
    };
    // The wait window is a local object: it goes away when the work returns and also when the work
    // throws.
    h.withWait = [this](const std::function<void()>& work) {
        TFWait wait(this);
        wait.showWith(wait.windowTitle());
        work();
    };
    // The runs hold the event loop: the window paints at each change.
    m_progress = progressbar::bind(PBar, Label1, progressbar::Paint::Window);
    h.progress = m_progress;
    h.showErrorList = [this](const QStringList& lines) {
        TFErrList list(m_messages, this);
        list.ExeDir = m_exeDir;
        list.addLines(lines);
        showErrorList(list);
    };
    h.endProgram = [this] {
        // The instruction is a separate top-level window, so it is closed explicitly before the
        // main dialog ends.
        FHelp->close();
        done(QDialog::Rejected);
    };
    addButtonCommand(this, BSkript, [this] { BSkriptClick(); });
    addButtonCommand(this, BBTp, [this] { BBTpClick(); });
    addButtonCommand(this, BDiagnoz, [this] { BDiagnozClick(); });
    addButtonCommand(this, BBCard, [this] { BBCardClick(); });
    addButtonCommand(this, BBFoto, [this] { BBFotoClick(); });
    // The action is kept so that F1 and the button run the same command.
    QAction* instruction = addButtonCommand(this, Button1, [this] { Button1Click(); });
    // The tool's help is its instruction: F1 in any of its windows shows it.
    help::installF1([instruction](int) { instruction->trigger(); }, this);
}

TFMain::~TFMain() = default;

bool TFMain::startUp()
{
    if (!m_run.startUp(m_exeDir))
        return false;
    ComboTip->clear();
    for (const UserType& t : m_run.UserTypes)
        ComboTip->addItem(t.name, t.cliKind);
    // findData gives -1 when TFire is not among the types. The box then shows no choice,
    // dismissedType() returns -1, and the card conversion refuses to start until a type is picked.
    ComboTip->setCurrentIndex(ComboTip->findData(m_run.TFire));
    return true;
}

int TFMain::dismissedType() const
{
    return ComboTip->currentIndex() < 0 ? -1 : ComboTip->currentData().toInt();
}

void TFMain::BSkriptClick()
{
    settle(m_run.runScript());
}

void TFMain::Skript()
{
    settle(m_run.Skript());
}

void TFMain::settle(bool finished)
{
    if (finished)
        progressbar::finished(PBar, Label1);
    else
        progressbar::reset(PBar, Label1);
}

void TFMain::BDiagnozClick()
{
    settle(runDiagnosis(
        m_data.pFIBDatabase1, m_messages,
        [this](const QStringList& lines) {
            // Calling an empty std::function throws, so an unset hook is passed over.
            if (m_run.hooks().showErrorList)
                m_run.hooks().showErrorList(lines);
        },
        m_progress));
}

void TFMain::BBCardClick()
{
    ConvertOptions options;
    options.TFire = dismissedType();
    options.ChFire = ChFire->isChecked();
    options.PerDoorRows = m_run.PerDoorRows;
    // Only a real choice is remembered in m_run; -1 still goes to convertCards, which answers it
    // with a message.
    if (options.TFire >= 0)
        m_run.TFire = options.TFire;
    // Stays false when a stop leaves convertCards by exception, so settle() puts the bar back to
    // rest.
    bool converted = false;
    try {
        converted = convertCards(m_data.pFIBDatabase1, options, m_messages, *clock, m_progress);
    } catch (const StopRequested&) {
        // The program is ending; the conversion left nothing.
    }
    settle(converted);
}

void TFMain::BBFotoClick()
{
    bool transferred = false;
    try {
        transferred = transferPhotos(m_data.pFIBDatabase1, m_messages, m_progress);
    } catch (const StopRequested&) {
        // The program is ending; the transfer left nothing.
    }
    settle(transferred);
}

void TFMain::ExecQ1(const QString& sql)
{
    // The qualifier is needed: inside the class the plain name finds this one-argument method
    // first and hides the free function.
    firstrun::ExecQ1(m_data.pFIBDatabase1, sql);
}

void TFMain::BBTpClick()
{
    TFFactors dlg(m_data.pFIBDatabase1, m_messages, this);
    runUserTypes(dlg);
}

void TFMain::Button1Click()
{
    FHelp->show();
    // show() alone would leave an instruction that is already open behind other windows.
    FHelp->raise();
}

} // namespace firstrun
