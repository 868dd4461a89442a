#include "reports/orgs/TFRepOrg.h"

#include "core/TMainDM.h"
#include "core/session.h"
#include "core/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/reportwindowparts.h"
#include "shared/TFProgress.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 138;

} // namespace

TFRepOrg::TFRepOrg(TMainDM& dm, const TOperatorSession& session, IMessages& messages,
                   IErrorReporter& reporter, const IClock& clock, printing::SpreadsheetStarter& starter,
                   QWidget* parent)
    : QDialog(parent), m_dm(dm), m_session(session), m_messages(messages), m_reporter(reporter),
      m_clock(clock),
      m_excel(std::make_unique<printing::ExcelTemplateReport>(starter, reporg::report().release))
{
    setObjectName(QStringLiteral("FRepOrg"));
    formposition::keep(this, session.Ini, QStringLiteral("TFRepOrg"));
    setWindowTitle(QStringLiteral("Отчет по сторонним организациям"));
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);

    auto* group = new QGroupBox(QStringLiteral("Формировать"), this);
    group->setObjectName(QStringLiteral("RG"));
    auto* groupLayout = new QGridLayout(group);
    RBAll = new QRadioButton(QStringLiteral("по всем"), group);
    RBAll->setObjectName(QStringLiteral("RBAll"));
    RBOrg = new QRadioButton(QStringLiteral("по организации"), group);
    RBOrg->setObjectName(QStringLiteral("RBOrg"));
    ComboOrg = new QComboBox(group);
    ComboOrg->setObjectName(QStringLiteral("ComboOrg"));
    ComboOrg->setMinimumContentsLength(30);
    groupLayout->addWidget(RBAll, 0, 0);
    groupLayout->addWidget(RBOrg, 1, 0);
    groupLayout->addWidget(ComboOrg, 1, 1);
    groupLayout->setColumnStretch(1, 1);
    RBAll->setChecked(true);
    layout->addWidget(group);

    QDialogButtonBox* buttons = reportwindow::createExitButtons(this, QStringLiteral("BBNext"),
                                                                QStringLiteral("BBClose"), BBNext, BBClose);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFRepOrg::BBNextClick);

    db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr, QString::fromUtf8(mdmsql::QAlienOrg));
    q.exec();
    while (q.next())
        ComboOrg->addItem(q.value(QStringLiteral("NAME")).toString(),
                          q.value(QStringLiteral("ORG_ID")).toInt());
    q.close();
    tr.commit();
    ComboOrg->setCurrentIndex(-1);

    connect(ComboOrg, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            RBOrg->setChecked(true);
    });
    connect(RBAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboOrg->setCurrentIndex(-1);
    });
}

TFRepOrg::~TFRepOrg() = default;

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
    std::unique_ptr<TFProgress> progress;
    Progress p;
    p.start = [&](int maximum) {
        progress = std::make_unique<TFProgress>(this);
        progress->start(QStringLiteral("Идет формирование отчета ..."), maximum);
    };
    p.step = [&] { progress->stepIt(); };
    p.end = [&] { progress.reset(); };
    try {
        reporg::make(m_dm.database(), m_session, *m_excel, request(), m_clock.now().date(), m_messages, p);
    } catch (const std::exception& e) {
        reportwindow::reportFailure(m_reporter, *m_excel, e);
    }
}
