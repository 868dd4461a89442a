/*
 * Lets the user report on one outside organisation or on them all, and runs the report from a
 * button. The organisation box is filled before its handler is connected, so loading it leaves the
 * choice of "all" alone. Afterwards a pick in the box switches to the single report, and going
 * back to "all" empties the box. During a run the report's progress calls drive a window that
 * exists from the start call to the end call.
 */
#include "reports/orgs/TFRepOrg.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/reportwindowparts.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/TFProgress.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/db.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 138;

} // namespace

TFRepOrg::TFRepOrg(const Services& services, QWidget* parent)
    : ReportWindow(services, reporg::report().release, parent)
{
    QVBoxLayout* layout = frame(QStringLiteral("FRepOrg"), QStringLiteral("Отчет по сторонним организациям"),
                                HelpContext, Place::Kept);

    auto* group = new QGroupBox(QStringLiteral("Формировать"), this);
    group->setObjectName(QStringLiteral("RG"));
    auto* groupLayout = new QGridLayout(group);
    RBAll = new QRadioButton(QStringLiteral("по всем"), group);
    RBAll->setObjectName(QStringLiteral("RBAll"));
    RBOrg = new QRadioButton(QStringLiteral("по организации"), group);
    RBOrg->setObjectName(QStringLiteral("RBOrg"));
    ComboOrg = bookBox(group);
    ComboOrg->setObjectName(QStringLiteral("ComboOrg"));
    ComboOrg->setMinimumContentsLength(30);
    groupLayout->addWidget(RBAll, 0, 0);
    groupLayout->addWidget(RBOrg, 1, 0);
    groupLayout->addWidget(ComboOrg, 1, 1);
    groupLayout->setColumnStretch(1, 1);
    RBAll->setChecked(true);
    layout->addWidget(group);

    addButtons(QStringLiteral("BBNext"), QStringLiteral("BBClose"), BBNext, BBClose,
               [this] { BBNextClick(); });

    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    reportwindow::fillCombo(ComboOrg, tr, QString::fromUtf8(mdmsql::QAlienOrg), {}, QStringLiteral("NAME"),
                            QStringLiteral("ORG_ID"));
    tr.commit();

    connect(ComboOrg, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            RBOrg->setChecked(true);
    });
    // toggled also fires when the button goes off, and only switching on may clear the box. The -1
    // this sends to the box's handler is ignored there, so the clearing does not select RBOrg
    // again.
    connect(RBAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboOrg->setCurrentIndex(-1);
    });
}

// Choosing "one organisation" without picking any leaves orgId at 0, which reporg::check refuses.
reporg::Request TFRepOrg::request() const
{
    reporg::Request r;
    r.single = RBOrg->isChecked();
    if (ComboOrg->currentIndex() >= 0) {
        r.orgId = ComboOrg->currentData().toInt();
        r.orgName = ComboOrg->currentText();
    }
    return r;
}

void TFRepOrg::BBNextClick()
{
    // Declared outside the try block and captured by reference, so the pointer outlives the whole
    // run.
    std::unique_ptr<TFProgress> progress;
    Progress p;
    p.start = [&](int maximum) {
        progress = std::make_unique<TFProgress>(this);
        progress->start(QStringLiteral("Идет формирование отчета ..."), maximum);
    };
    // step uses the window that start creates, so start has to come first; reporg::make keeps that
    // order by beginning the progress before it reads any rows.
    p.step = [&] { progress->stepIt(); };
    p.end = [&] { progress.reset(); };
    try {
        reporg::make(m_dm.database(), m_session, *m_excel, request(), m_clock.now().date(), m_messages, p);
    } catch (const std::exception& e) {
        // By now the guard in reporg::make has been unwound and has finished any progress that had
        // begun.
        reportwindow::reportFailure(m_reporter, *m_excel, e);
    }
}
