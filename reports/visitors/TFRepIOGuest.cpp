#include "reports/visitors/TFRepIOGuest.h"

#include "core/TDMOper.h"
#include "core/TMainDM.h"
#include "core/session.h"
#include "core/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/reportwindowparts.h"
#include "reports/visitors/guestwindow.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 142;

} // namespace

TFRepIOGuest::TFRepIOGuest(TMainDM& dm, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
                           IErrorReporter& reporter, const IClock& clock,
                           printing::SpreadsheetStarter& starter, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_reporter(reporter),
      m_excel(std::make_unique<printing::ExcelTemplateReport>(starter, repioguest::report().release))
{
    setObjectName(QStringLiteral("FRepIOGuest"));
    formposition::keep(this, session.Ini, QStringLiteral("TFRepIOGuest"));
    setWindowTitle(QStringLiteral("Отчет о входах-выходах посетителей"));
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);

    const QDate today = clock.now().date();
    period = new guestwindow::PeriodGroup(QStringLiteral("По гостевым картам, выданным в период"),
                                          today.addDays(-1), today.addDays(-1), this);
    DE1 = period->DE1;
    METime1 = period->METime1;
    DE2 = period->DE2;
    METime2 = period->METime2;
    layout->addWidget(period);

    auto* endBox = new QGroupBox(QStringLiteral("Искать входы-выходы до"), this);
    auto* endLayout = new QHBoxLayout(endBox);
    DEEnd = guestwindow::dateEdit(endBox, QStringLiteral("DEEnd"), today);
    MEEnd = guestwindow::timeEdit(endBox, QStringLiteral("MEEnd"), QStringLiteral("23:59"));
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
    RBDat->setChecked(true);
    sortLayout->addWidget(RBDat);
    sortLayout->addWidget(RBFio);
    sortLayout->addStretch();
    layout->addWidget(sortBox);

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setValue(0);
    layout->addWidget(PBar);

    QDialogButtonBox* buttons = reportwindow::createExitButtons(this, QStringLiteral("BBNext"),
                                                                QStringLiteral("BBExit"), BBNext, BBExit);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFRepIOGuest::BBNextClick);
    connect(DE2, &QDateEdit::editingFinished, this, &TFRepIOGuest::DE2Exit);

    const QList<guestlog::Plant> plants = guestwindow::myPlants(dm.database(), oper);
    guestwindow::fillPlants(ComboPlant, plants);
    m_journal = std::make_unique<guestlog::VisitorJournal>(dm.database(), session, plants);
}

TFRepIOGuest::~TFRepIOGuest() = default;

void TFRepIOGuest::DE2Exit()
{
    DE1->setDate(guestlog::de1AfterDe2Exit(DE1->date(), DE2->date()));
    DEEnd->setDate(repioguest::deEndAfterDe2Exit(DEEnd->date(), DE2->date()));
}

repioguest::Request TFRepIOGuest::request() const
{
    repioguest::Request r;
    r.d1 = DE1->date();
    r.t1 = METime1->text();
    r.d2 = DE2->date();
    r.t2 = METime2->text();
    r.dEnd = DEEnd->date();
    r.tEnd = MEEnd->text();
    r.plant = guestwindow::chosenKey(ComboPlant);
    r.byFio = RBFio->isChecked();
    return r;
}

void TFRepIOGuest::BBNextClick()
{
    BBNext->setEnabled(false);
    Progress hooks;
    hooks.start = [this](int total) {
        PBar->setMaximum(total);
        PBar->setValue(0);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.step = [this] {
        PBar->setValue(PBar->value() + 1);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        repioguest::make(*m_journal, *m_excel, request(), m_messages, hooks);
    } catch (const std::exception& e) {
        m_reporter.report(e);
    }
    PBar->setValue(0);
    BBNext->setEnabled(true);
}
