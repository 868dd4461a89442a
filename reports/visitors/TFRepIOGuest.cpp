/*
 * Builds the window for the report on visitors' entries and exits, where the card issue period is
 * joined by a separate moment up to which passages are searched. It shows progress in its own bar,
 * so BBNextClick does the date check, the failure handling and the locking of the start button
 * itself instead of calling runWithProgress. m_running is the one state behind that lock, and
 * updateCommands carries it over to the button.
 */
#include "reports/visitors/TFRepIOGuest.h"

#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/errorreport.h"
#include "shared/progressbar.h"
#include "shared/timefield.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 142;

} // namespace

TFRepIOGuest::TFRepIOGuest(const Services& services, TDMOper& oper, QWidget* parent)
    : GuestReportWindow(services, repioguest::report().release, parent)
{
    // The issue period starts as yesterday alone, while the search for passages goes on until
    // today 23:59, so a card issued late yesterday and used today is still covered.
    const QDate today = m_clock.now().date();
    QVBoxLayout* layout = periodFrame(
        QStringLiteral("FRepIOGuest"), QStringLiteral("Отчет о входах-выходах посетителей"), HelpContext,
        QStringLiteral("По гостевым картам, выданным в период"), today.addDays(-1), today.addDays(-1));

    auto* endBox = new QGroupBox(QStringLiteral("Искать входы-выходы до"), this);
    auto* endLayout = new QHBoxLayout(endBox);
    DEEnd = new DateField(endBox);
    DEEnd->setObjectName(QStringLiteral("DEEnd"));
    DEEnd->setDate(today);
    // Asks the clock at each call instead of keeping the local today, so a window left open past
    // midnight gets the new date.
    DEEnd->today = [this] { return m_clock.now().date(); };
    MEEnd = new TimeField(endBox);
    MEEnd->setObjectName(QStringLiteral("MEEnd"));
    MEEnd->setTime(QTime(23, 59));
    endLayout->addWidget(DEEnd);
    endLayout->addWidget(MEEnd);
    endLayout->addStretch();
    layout->addWidget(endBox);

    layout->addWidget(guestwindow::plantGroup(this, QStringLiteral("На предприятии"), ComboPlant, SB1));

    auto* sortBox = new QGroupBox(QStringLiteral("Сортировка по"), this);
    auto* sortLayout = new QHBoxLayout(sortBox);
    RBDat = new QRadioButton(QStringLiteral("Дате выдачи пропуска"), sortBox);
    RBDat->setObjectName(QStringLiteral("RBDat"));
    RBFio = new QRadioButton(QStringLiteral("ФИО посетителя"), sortBox);
    RBFio->setObjectName(QStringLiteral("RBFio"));
    // The two buttons share a parent and so exclude each other. With one checked from the start,
    // request() needs to read only RBFio.
    RBDat->setChecked(true);
    sortLayout->addWidget(RBDat);
    sortLayout->addWidget(RBFio);
    sortLayout->addStretch();
    layout->addWidget(sortBox);

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setValue(0);
    layout->addWidget(PBar);

    // Must come before updateCommands, which uses the NNext action set here.
    addNextExit();
    updateCommands();
    openJournal(oper, ComboPlant);
}

// Reached through the virtual call that periodFrame connects to the end of editing in DE2. The
// base step adjusts DE1 first, then the end of the search is fitted to the same DE2.
void TFRepIOGuest::DE2Exit()
{
    GuestReportWindow::DE2Exit();
    DEEnd->setDate(repioguest::deEndAfterDe2Exit(DEEnd->date(), DE2->date()));
}

repioguest::Request TFRepIOGuest::request() const
{
    repioguest::Request r;
    readPeriod(r);
    r.dEnd = DEEnd->date();
    r.tEnd = MEEnd->time();
    r.plant = guestwindow::chosenKey(ComboPlant);
    r.byFio = RBFio->isChecked();
    return r;
}

void TFRepIOGuest::BBNextClick()
{
    // DEEnd is checked along with the period. A refusal returns before m_running is set, so the
    // button stays enabled.
    if (!checkDates(m_messages, {DE1, DE2, DEEnd}))
        return;
    m_running = true;
    updateCommands();
    // The label stands in the bar while the passages are read.
    const Progress hooks = progressbar::bind(PBar, nullptr, progressbar::Paint::Window);
    // The exception is reported here and goes no further, so the bar is reset and the button
    // enabled again after a failed report just as after a finished one.
    try {
        repioguest::make(*m_journal, *m_excel, request(), m_messages, hooks);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    progressbar::reset(PBar);
    m_running = false;
    updateCommands();
}

void TFRepIOGuest::updateCommands()
{
    NNext->setEnabled(!m_running);
}
