/*
 * Turns the choices of a form into the request of the entries and exits report and runs the report
 * on it. The constructor builds the widgets, loads the department and organisation boxes in one
 * read-only transaction and connects the boxes' handlers only after that, so filling them cannot
 * switch the radio buttons. From then on a pick in one box selects its radio button and clears the
 * other box, and leaving a date field drags the other date along when the period would be
 * reversed. The widgets are the only store of the choices: request() reads them afresh for a run.
 */
#include "reports/inout/TFRepInOut.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/reportwindowparts.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/periodgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 166;

} // namespace

TFRepInOut::TFRepInOut(const Services& services, TDMFirm& firm, const QTreeWidget* mainTree, QWidget* parent)
    : DepartmentReportWindow(services, firm, mainTree, inout::report().release, parent)
{
    QVBoxLayout* layout =
        frame(QStringLiteral("FRepInOut"), QStringLiteral("Отчет о входах-выходах"), HelpContext);

    auto* kinds = new QGroupBox(QStringLiteral("Формировать"), this);
    auto* kindLayout = new QGridLayout(kinds);
    RBDep = new QRadioButton(QStringLiteral("по подразделению"), kinds);
    RBDep->setObjectName(QStringLiteral("RBDep"));
    RBOrg = new QRadioButton(QStringLiteral("по организации"), kinds);
    RBOrg->setObjectName(QStringLiteral("RBOrg"));
    departmentBox(kinds);
    ComboOrg = bookBox(kinds);
    ComboOrg->setObjectName(QStringLiteral("ComboOrg"));
    ComboOrg->setMinimumContentsLength(30);
    BBFind = new QPushButton(kinds);
    finderButton(BBFind, QStringLiteral("BBFind"));
    BBFind->setAutoDefault(false);
    withSubBox(kinds);
    kindLayout->addWidget(RBDep, 0, 0);
    kindLayout->addWidget(ComboDep, 0, 1);
    kindLayout->addWidget(BBFind, 0, 2);
    kindLayout->addWidget(ChIn, 1, 1);
    kindLayout->addWidget(RBOrg, 2, 0);
    kindLayout->addWidget(ComboOrg, 2, 1);
    kindLayout->setColumnStretch(1, 1);
    RBDep->setChecked(true);
    layout->addWidget(kinds);

    auto* period = new QGroupBox(QStringLiteral("За период"), this);
    auto* periodLayout = new QHBoxLayout(period);
    // The period opens as one whole day, the day before today: on 10 March both fields show 9
    // March.
    const QDate yesterday = m_clock.now().date().addDays(-1);
    auto* dates = new PeriodGroup(period);
    DE1 = dates->fromDate;
    DE1->setObjectName(QStringLiteral("DE1"));
    DE2 = dates->toDate;
    DE2->setObjectName(QStringLiteral("DE2"));
    dates->reset(yesterday, yesterday);
    periodLayout->addWidget(dates);
    layout->addWidget(period);

    ChIO = new QCheckBox(QStringLiteral("Показывать только тех людей, у которых были входы-выходы"), this);
    ChIO->setObjectName(QStringLiteral("ChIO"));
    ChLvrd = new QCheckBox(QStringLiteral("Использовать историю перемещений из ПО \"Ливарден\""), this);
    ChLvrd->setObjectName(QStringLiteral("ChLvrd"));
    layout->addWidget(ChIO);
    layout->addWidget(ChLvrd);

    addPanelAndButtons(QStringLiteral("PanelPr"));

    connect(DE1, &QLineEdit::editingFinished, this, &TFRepInOut::DE1Exit);
    connect(DE2, &QLineEdit::editingFinished, this, &TFRepInOut::DE2Exit);

    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    fillDepartments(tr, m_session.FullDepNames ? QStringLiteral("FULL_NAME") : QStringLiteral("NAME"));
    reportwindow::fillCombo(ComboOrg, tr, QString::fromUtf8(mdmsql::QAlienOrg), {}, QStringLiteral("NAME"),
                            QStringLiteral("ORG_ID"));
    tr.commit();

    // Clearing the other box fires that box's handler with -1, which its own i >= 0 test drops, so
    // the two handlers cannot undo each other.
    connect(ComboDep, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            RBDep->setChecked(true);
            ComboOrg->setCurrentIndex(-1);
        }
    });
    connect(ComboOrg, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            RBOrg->setChecked(true);
            ComboDep->setCurrentIndex(-1);
        }
    });
}

// The date just edited wins. With 5 to 9 March shown, a start changed to 12 March moves the end to
// 12 March as well; an invalid end is replaced in the same way. An invalid start moves nothing and
// is left for inout::check to refuse.
void TFRepInOut::DE1Exit()
{
    if (DE1->date().isValid() && (!DE2->date().isValid() || DE2->date() < DE1->date()))
        DE2->setDate(DE1->date());
}

// The mirror of DE1Exit: an end set before the start pulls the start back to it, so 5 to 9 March
// with the end changed to 2 March becomes 2 to 2 March.
void TFRepInOut::DE2Exit()
{
    if (DE2->date().isValid() && (!DE1->date().isValid() || DE1->date() > DE2->date()))
        DE1->setDate(DE2->date());
}

// A box without a selection leaves its code at 0, which inout::check refuses when that side is the
// chosen one. Dates are passed on as they stand, invalid ones included, for the same check.
inout::Request TFRepInOut::request() const
{
    inout::Request r;
    r.byOrg = RBOrg->isChecked();
    if (ComboDep->currentIndex() >= 0) {
        r.depCode = ComboDep->currentData().toInt();
        r.depText = ComboDep->currentText();
    }
    if (ComboOrg->currentIndex() >= 0) {
        r.orgId = ComboOrg->currentData().toInt();
        r.orgText = ComboOrg->currentText();
    }
    r.d1 = DE1->date();
    r.d2 = DE2->date();
    r.withSub = ChIn->isChecked();
    r.onlyMoves = ChIO->isChecked();
    r.history = ChLvrd->isChecked();
    return r;
}

void TFRepInOut::make(const Progress& progress)
{
    inout::make(m_dm.database(), m_session, *m_excel, request(), m_firm.scope(), m_messages, progress);
}
