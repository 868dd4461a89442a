/*
 * Builds the repair dialog and drives one repair per click. BSkriptClick checks the chosen date,
 * switches the run command off, hands run() to cards::run as its body, then turns the outcome into
 * either an emptied bar or a finished one with a message and the list of employees. m_running and
 * updateCommands keep the state of the command. The connection forms and table needs at the top
 * describe the two databases the window is later given by reference.
 */
#include "tools/hadrell/TFMain.h"

#include "cards/runner.h"
#include "core/cardchange/carddesk.h"
#include "shared/TFErrList.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/messages.h"
#include "shared/progressbar.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"
#include "tools/hadrell/repair.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hadrell
{

QList<connection::Form> connectionForms()
{
    // The order is a contract: new database first, old one second, as in databaseNeeds() and the
    // constructor. Swapped, the repair would aim its writes at the old database.
    return {toolconnection::form(settings::sectionLoginK(), settings::defaultDatabase(),
                                 connection::noConnectionText()),
            toolconnection::oldDatabaseForm()};
}

QList<toolstart::Needs> databaseNeeds()
{
    // The old database is asked for no HIST_PCARD, since QFCard joins just CLITAB and PERSONNEL
    // there.
    return {{{QStringLiteral("CLITAB"), QStringLiteral("PERSONNEL"), QStringLiteral("HIST_PCARD")}, true},
            {{QStringLiteral("CLITAB"), QStringLiteral("PERSONNEL")}, false}};
}

TFMain::TFMain(db::Database& newDb, db::Database& oldDb, IMessages& messages, const IClock& clock,
               QWidget* parent)
    : QDialog(parent), m_newDb(newDb), m_oldDb(oldDb), m_messages(messages), m_clock(clock)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Проверка истории выдачи карт"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    auto* caption = new QLabel(QStringLiteral("Укажите дату переноса БД в новый шаблон:"), this);
    DE = new QDateEdit(this);
    DE->setObjectName(QStringLiteral("DE"));
    DE->setCalendarPopup(true);
    DE->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Yesterday passes dateRefusal, which accepts today and earlier: on 7 June the field starts at
    // 6 June.
    DE->setDate(clock.now().date().addDays(-1));
    caption->setBuddy(DE);
    BSkript = new QPushButton(QStringLiteral("Выполнить"), this);
    BSkript->setObjectName(QStringLiteral("BSkript"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    // With a range of 0 to 0 Qt would draw a busy bar; 0 to 1 at value 0 stays empty until a run
    // begins.
    PBar->setRange(0, 1);
    PBar->setValue(0);

    auto* row = new QHBoxLayout;
    row->addWidget(DE);
    row->addStretch();
    row->addWidget(BSkript);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(caption);
    layout->addLayout(row);
    layout->addSpacing(12);
    layout->addWidget(Label1);
    layout->addWidget(PBar);
    setMinimumWidth(480);

    showList = [this](const QStringList& lines) { showErrList(lines); };
    m_run = addButtonCommand(this, BSkript, [this] { BSkriptClick(); });
    // Has to follow addButtonCommand, because it dereferences m_run.
    updateCommands();
}

void TFMain::updateCommands()
{
    m_run->setEnabled(!m_running);
}

void TFMain::showErrList(const QStringList& lines)
{
    TFErrList list(m_messages, this);
    list.setWindowTitle(
        QStringLiteral("Список сотрудников, в истории которых обнаружены и исправлены ошибки"));
    list.addLines(lines);
    list.exec();
}

void TFMain::BSkriptClick()
{
    // Read once, so the date checked here is the date the repair works with.
    const QDate d = DE->date();
    if (const std::optional<QString> refused = dateRefusal(d, m_clock)) {
        m_messages.error(*refused);
        return;
    }
    m_running = true;
    updateCommands();
    CardDesk desk{m_newDb, m_session, m_messages, m_clock, NoticeSender{}};
    QStringList lines;
    // The window paints during the run; input waits for its end.
    const Progress progress = progressbar::bind(PBar, nullptr, progressbar::Paint::Window);
    const cards::Outcome outcome = cards::run(
        desk,
        [](const QString& text) { return QStringLiteral("Ошибка при выполнении переиндексации: ") + text; },
        [&] {
            try {
                // lines is assigned when run() returns, which is after its commit; if run()
                // throws, it stays empty.
                lines = run(m_newDb, m_oldDb, d, m_clock, progress);
            } catch (const StopRequested&) {
                // Rolled back; the program ends.
                return false;
            }
            return true;
        });
    m_running = false;
    updateCommands();
    if (outcome != cards::Outcome::Done) {
        // A run that did not finish leaves no half-filled bar behind and shows no list.
        progressbar::reset(PBar);
        return;
    }
    progressbar::finished(PBar);
    m_messages.information(QStringLiteral("Переиндексация выполнена."));
    if (!lines.isEmpty())
        showList(lines);
}

} // namespace hadrell
