/*
 * Lets the operator choose all departments or one, with or without those below it, and the user
 * type counted as dismissed. The constructor builds the controls, fills both lists in one
 * transaction and only then connects the handlers that keep the radio buttons and the department
 * box in step. On a run, make() takes a snapshot of the controls through request() and hands it to
 * repdep::make, which does the checking and the work.
 */
#include "reports/deps/TFRepDep.h"

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/reportwindowparts.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 139;

} // namespace

TFRepDep::TFRepDep(const Services& services, TDMFirm& firm, const QTreeWidget* mainTree, QWidget* parent)
    : DepartmentReportWindow(services, firm, mainTree, repdep::report().release, parent)
{
    QVBoxLayout* layout =
        frame(QStringLiteral("FRepDep"), QStringLiteral("Отчет по штатным подразделениям"), HelpContext);

    auto* kinds = new QGroupBox(QStringLiteral("Формировать"), this);
    auto* kindLayout = new QGridLayout(kinds);
    RBAll = new QRadioButton(QStringLiteral("по всем подразделениям"), kinds);
    RBAll->setObjectName(QStringLiteral("RBAll"));
    RBDep = new QRadioButton(QStringLiteral("по подразделению"), kinds);
    RBDep->setObjectName(QStringLiteral("RBDep"));
    kindLayout->addWidget(RBAll, 0, 0, 1, 3);
    kindLayout->addWidget(RBDep, 1, 0);
    kindLayout->addWidget(departmentBox(kinds), 1, 1);
    SBFindDep = new QToolButton(kinds);
    finderButton(SBFindDep, QStringLiteral("SBFindDep"));
    kindLayout->addWidget(SBFindDep, 1, 2);
    kindLayout->addWidget(withSubBox(kinds), 2, 1);
    kindLayout->setColumnStretch(1, 1);
    RBAll->setChecked(true);
    layout->addWidget(kinds);

    auto* fired = new QGroupBox(QStringLiteral("Тип пользователя для уволенных сотрудников"), this);
    ComboTp = bookBox(fired);
    ComboTp->setObjectName(QStringLiteral("ComboTp"));
    (new QHBoxLayout(fired))->addWidget(ComboTp);
    layout->addWidget(fired);

    addPanelAndButtons(QStringLiteral("PanelB"));

    // Both lists are read in the same read-only transaction, after the boxes they fill have been
    // created.
    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    fillDepartments(tr, QStringLiteral("NAME"));
    reportwindow::fillCombo(ComboTp, tr, QString::fromUtf8(mdmsql::QCliTp), {}, QStringLiteral("KIND_OPIS"),
                            QStringLiteral("CLI_KIND"));
    tr.commit();
    // A stored type missing from the list gives index -1, so the box shows no choice and request()
    // falls back to DefaultFiredType.
    ComboTp->setCurrentIndex(
        ComboTp->findData(m_session.Ini ? repdep::firedType(*m_session.Ini) : repdep::DefaultFiredType));

    // Connected after filling, so index changes made while the lists load cannot switch the choice
    // away from RBAll. Picking a department, by hand or through the finder, selects RBDep.
    connect(ComboDep, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            RBDep->setChecked(true);
    });
    // Clearing the box sends index -1, which the handler above ignores, so the two do not chase
    // each other. Selecting RBDep turns RBAll off, and that signal is ignored here, so the chosen
    // department survives.
    connect(RBAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboDep->setCurrentIndex(-1);
    });
}

repdep::Request TFRepDep::request() const
{
    repdep::Request r;
    r.byDep = RBDep->isChecked();
    // With nothing selected the code and text keep the defaults of Request; repdep::make refuses a
    // single-department request whose code is not positive.
    if (ComboDep->currentIndex() >= 0) {
        r.depCode = ComboDep->currentData().toInt();
        r.depText = ComboDep->currentText();
    }
    r.withSub = ChIn->isChecked();
    r.firedType = ComboTp->currentIndex() >= 0 ? ComboTp->currentData().toInt() : repdep::DefaultFiredType;
    return r;
}

void TFRepDep::make(const Progress& progress)
{
    // The date is taken once per run, so the file name, the expiry checks and the sheets agree
    // even if midnight passes meanwhile. The settings pointer may be null.
    repdep::make(m_dm.database(), m_session, m_session.Ini, *m_excel, request(), m_firm.scope(),
                 m_clock.now().date(), m_messages, progress);
}
