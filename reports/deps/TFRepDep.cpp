#include "reports/deps/TFRepDep.h"

#include "core/TDMFirm.h"
#include "core/TMainDM.h"
#include "core/org/TFFindDep.h"
#include "core/session.h"
#include "core/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/reportwindowparts.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 139;

} // namespace

TFRepDep::TFRepDep(TMainDM& dm, TDMFirm& firm, const QTreeWidget* mainTree, const TOperatorSession& session,
                   IMessages& messages, IErrorReporter& reporter, const IClock& clock,
                   printing::SpreadsheetStarter& starter, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_firm(firm), m_mainTree(mainTree), m_session(session), m_messages(messages),
      m_reporter(reporter), m_clock(clock),
      m_excel(std::make_unique<printing::ExcelTemplateReport>(starter, repdep::report().release))
{
    setObjectName(QStringLiteral("FRepDep"));
    setWindowTitle(QStringLiteral("Отчет по штатным подразделениям"));
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);

    auto* kinds = new QGroupBox(QStringLiteral("Формировать"), this);
    auto* kindLayout = new QGridLayout(kinds);
    RBAll = new QRadioButton(QStringLiteral("по всем подразделениям"), kinds);
    RBAll->setObjectName(QStringLiteral("RBAll"));
    RBDep = new QRadioButton(QStringLiteral("по подразделению"), kinds);
    RBDep->setObjectName(QStringLiteral("RBDep"));
    ComboDep = new QComboBox(kinds);
    ComboDep->setObjectName(QStringLiteral("ComboDep"));
    ComboDep->setMinimumContentsLength(30);
    SBFindDep = new QToolButton(kinds);
    SBFindDep->setObjectName(QStringLiteral("SBFindDep"));
    SBFindDep->setText(QStringLiteral("..."));
    SBFindDep->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    ChIn = new QCheckBox(QStringLiteral("Включая вложенные"), kinds);
    ChIn->setObjectName(QStringLiteral("ChIn"));
    kindLayout->addWidget(RBAll, 0, 0, 1, 3);
    kindLayout->addWidget(RBDep, 1, 0);
    kindLayout->addWidget(ComboDep, 1, 1);
    kindLayout->addWidget(SBFindDep, 1, 2);
    kindLayout->addWidget(ChIn, 2, 1);
    kindLayout->setColumnStretch(1, 1);
    RBAll->setChecked(true);
    layout->addWidget(kinds);

    auto* fired = new QGroupBox(QStringLiteral("Тип пользователя для уволенных сотрудников"), this);
    auto* firedLayout = new QHBoxLayout(fired);
    ComboTp = new QComboBox(fired);
    ComboTp->setObjectName(QStringLiteral("ComboTp"));
    firedLayout->addWidget(ComboTp);
    layout->addWidget(fired);

    const reportwindow::Panel panel = reportwindow::progressPanel(this, QStringLiteral("PanelB"));
    LL = panel.LL;
    PBar = panel.PBar;
    layout->addWidget(panel.panel);

    QDialogButtonBox* buttons = reportwindow::createExitButtons(this, QStringLiteral("BBNext"),
                                                                QStringLiteral("BBClose"), BBNext, BBClose);
    layout->addWidget(buttons);

    execFind = [](TFFindDep& finder) { return finder.exec(); };
    connect(buttons, &QDialogButtonBox::accepted, this, &TFRepDep::BBNextClick);
    connect(SBFindDep, &QToolButton::clicked, this, &TFRepDep::SBFindDepClick);

    db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr, firm.QDep.sql());
    q.exec(firm.QDep.params());
    while (q.next())
        ComboDep->addItem(q.value(QStringLiteral("NAME")).toString(),
                          q.value(QStringLiteral("CODE")).toInt());
    q.close();
    q.setSql(QString::fromUtf8(mdmsql::QCliTp));
    q.exec();
    while (q.next())
        ComboTp->addItem(q.value(QStringLiteral("KIND_OPIS")).toString(),
                         q.value(QStringLiteral("CLI_KIND")).toInt());
    q.close();
    tr.commit();
    ComboDep->setCurrentIndex(-1);
    ComboTp->setCurrentIndex(
        ComboTp->findData(session.Ini ? repdep::firedType(*session.Ini) : repdep::DefaultFiredType));

    connect(ComboDep, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            RBDep->setChecked(true);
    });
    connect(RBAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboDep->setCurrentIndex(-1);
    });
}

TFRepDep::~TFRepDep() = default;

void TFRepDep::SBFindDepClick()
{
    TFFindDep finder(m_mainTree, m_messages, this);
    if (execFind(finder) != QDialog::Accepted)
        return;
    reportwindow::chooseDepartment(ComboDep, finder.CdDep, finder.NDep);
}

repdep::Request TFRepDep::request() const
{
    repdep::Request r;
    r.byDep = RBDep->isChecked();
    if (ComboDep->currentIndex() >= 0) {
        r.depCode = ComboDep->currentData().toInt();
        r.depText = ComboDep->currentText();
    }
    r.withSub = ChIn->isChecked();
    r.firedType = ComboTp->currentIndex() >= 0 ? ComboTp->currentData().toInt() : repdep::DefaultFiredType;
    return r;
}

void TFRepDep::BBNextClick()
{
    const Progress progress = reportwindow::hooks({nullptr, LL, PBar});
    try {
        repdep::make(m_dm.database(), m_session, m_session.Ini, *m_excel, request(), m_firm.scope(),
                     m_clock.now().date(), m_messages, progress);
    } catch (const std::exception& e) {
        reportwindow::reportFailure(m_reporter, *m_excel, e);
    }
    progress.label(QString());
    progress.start(0);
}
