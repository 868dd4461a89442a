/*
 * Supplies the controls and the run sequence that department reports have in common. A derived
 * constructor places the controls through the protected helpers, then fills the department list; a
 * click on the next button then reaches the derived make() with hooks bound to the panel. The item
 * data of the department box holds the department code, and both the finder and the reports rely
 * on it.
 */
#include "reports/departmentwindow.h"

#include "core/data/TDMFirm.h"
#include "core/office/reportwindowparts.h"
#include "core/org/TFFindDep.h"
#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/progressbar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// The control pointers are not set here. Each one becomes valid only when its helper has run, so a
// derived constructor must call the helpers before it uses the controls.
DepartmentReportWindow::DepartmentReportWindow(const Services& services, TDMFirm& firm,
                                               const QTreeWidget* mainTree, printing::ReleaseKind release,
                                               QWidget* parent)
    : ReportWindow(services, release, parent), execFind([](TFFindDep& finder) { return finder.exec(); }),
      m_firm(firm), m_mainTree(mainTree)
{
}

DepartmentReportWindow::~DepartmentReportWindow() = default;

QComboBox* DepartmentReportWindow::departmentBox(QWidget* parent)
{
    ComboDep = bookBox(parent);
    ComboDep->setObjectName(QStringLiteral("ComboDep"));
    ComboDep->setMinimumContentsLength(30);
    return ComboDep;
}

QCheckBox* DepartmentReportWindow::withSubBox(QWidget* parent)
{
    ChIn = new QCheckBox(QStringLiteral("Включая вложенные"), parent);
    ChIn->setObjectName(QStringLiteral("ChIn"));
    return ChIn;
}

void DepartmentReportWindow::finderButton(QAbstractButton* button, const QString& name)
{
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    connect(button, &QAbstractButton::clicked, this, &DepartmentReportWindow::findDepartment);
}

void DepartmentReportWindow::addPanelAndButtons(const QString& panelName)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(panelName);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    LL = new QLabel(panel);
    LL->setObjectName(QStringLiteral("LL"));
    PBar = new QProgressBar(panel);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setValue(0);
    layout->addWidget(LL);
    layout->addWidget(PBar);
    column()->addWidget(panel);
    addButtons(QStringLiteral("BBNext"), QStringLiteral("BBClose"), BBNext, BBClose,
               [this] { BBNextClick(); });
}

void DepartmentReportWindow::fillDepartments(db::Transaction& tr, const QString& textColumn)
{
    // The box must already exist, so departmentBox comes before this call.
    reportwindow::fillCombo(ComboDep, tr, m_firm.QDep.sql(), m_firm.QDep.params(), textColumn,
                            QStringLiteral("CODE"));
}

void DepartmentReportWindow::findDepartment()
{
    TFFindDep finder(m_mainTree, m_messages, this);
    if (execFind(finder) != QDialog::Accepted)
        return;
    // The match is by code, not by name, so departments with equal names stay apart. With no match
    // findData gives -1, and the new item goes last: in a list of 5 it gets index 5.
    int i = ComboDep->findData(finder.CdDep);
    if (i < 0) {
        ComboDep->addItem(finder.NDep, finder.CdDep);
        i = ComboDep->count() - 1;
    }
    ComboDep->setCurrentIndex(i);
}

void DepartmentReportWindow::BBNextClick()
{
    try {
        // Standard exceptions from the report end here, so they do not escape into Qt's event
        // loop.
        make(progressbar::bind(PBar, LL));
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    // Placed after the handler so that the panel is cleared on success and on a reported failure
    // alike.
    progressbar::reset(PBar, LL);
}
