#include "reports/visitors/TFRepGuest.h"

#include "core/TDMOper.h"
#include "core/TMainDM.h"
#include "core/session.h"
#include "core/templatereport.h"
#include "printing/spreadsheet.h"
#include "reports/reportwindowparts.h"
#include "reports/visitors/guestwindow.h"
#include "shared/TFProgress.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 140;

QButtonGroup* radioGroup(QGroupBox* box, const QStringList& texts)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QRadioButton(texts[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

TFRepGuest::TFRepGuest(TMainDM& dm, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
                       IErrorReporter& reporter, const IClock& clock, printing::SpreadsheetStarter& starter,
                       QWidget* parent)
    : QDialog(parent), m_session(session), m_messages(messages), m_reporter(reporter),
      m_excel(std::make_unique<printing::ExcelTemplateReport>(starter, repguest::report().release))
{
    setObjectName(QStringLiteral("FRepGuest"));
    formposition::keep(this, session.Ini, QStringLiteral("TFRepGuest"));
    setWindowTitle(QStringLiteral("Отчет о посетителях"));
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);

    const QDate today = clock.now().date();
    period = new guestwindow::PeriodGroup(QStringLiteral("Укажите отчётный период"), today.addDays(-1), today,
                                          this);
    DE1 = period->DE1;
    METime1 = period->METime1;
    DE2 = period->DE2;
    METime2 = period->METime2;
    layout->addWidget(period);

    layout->addWidget(guestwindow::plantGroup(this, QStringLiteral("Предприятие"), ComboPlant, SB1));

    auto* choices = new QHBoxLayout;
    auto* zlBox = new QGroupBox(QStringLiteral("Формировать"), this);
    RGZL = radioGroup(zlBox,
                      {QStringLiteral("по всем"), QStringLiteral("только по списку постоянных посетителей"),
                       QStringLiteral("только по заявкам")});
    auto* tipBox = new QGroupBox(QStringLiteral("Учитывать приходивших"), this);
    RGTip = radioGroup(tipBox, {QStringLiteral("ко всем"), QStringLiteral("только к штатным"),
                                QStringLiteral("только к арендаторам и подрядчикам")});
    choices->addWidget(zlBox);
    choices->addWidget(tipBox);
    layout->addLayout(choices);

    layout->addWidget(guestwindow::sortGroup(this, 7, ComboSort));

    auto* fields = new QGroupBox(QStringLiteral("Список полей отчета"), this);
    auto* fieldLayout = new QGridLayout(fields);
    static const char* const names[] = {"ChDT",    "ChFIO", "ChPass", "ChOrg", "ChJob",   "ChDep",
                                        "ChAppl",  "ChNum", "ChOper", "ChOsn", "ChBlank", "ChDtR",
                                        "ChOperR", "ChIn",  "ChOut",  "ChComm"};
    const QStringList texts{QStringLiteral("Дата и время выдачи карты"),
                            QStringLiteral("ФИО посетителя"),
                            QStringLiteral("Паспортные данные посетителя"),
                            QStringLiteral("Из какой организации"),
                            QStringLiteral("Должность"),
                            QStringLiteral("Куда"),
                            QStringLiteral("К кому"),
                            QStringLiteral("Номер выданной карты"),
                            QStringLiteral("Оператор, выполнивший выдачу"),
                            QStringLiteral("Как заказан пропуск"),
                            QStringLiteral("Номер бланка"),
                            QStringLiteral("Дата и время изъятия пропуска"),
                            QStringLiteral("Оператор, выполнивший изъятие"),
                            QStringLiteral("Первый вход"),
                            QStringLiteral("Последний выход"),
                            QStringLiteral("Примечание")};
    for (int i = 0; i < repguest::ColumnCount; ++i) {
        auto* box = new QCheckBox(texts[i], fields);
        box->setObjectName(QString::fromLatin1(names[i]));
        box->setChecked(true);
        fieldLayout->addWidget(box, i % 8, i / 8);
        columnBoxes[i] = box;
    }
    layout->addWidget(fields);

    QDialogButtonBox* buttons = reportwindow::createExitButtons(this, QStringLiteral("BBNext"),
                                                                QStringLiteral("BBExit"), BBNext, BBExit);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFRepGuest::BBNextClick);
    connect(DE2, &QDateEdit::editingFinished, this, &TFRepGuest::DE2Exit);

    const QList<guestlog::Plant> plants = guestwindow::myPlants(dm.database(), oper);
    guestwindow::fillPlants(ComboPlant, plants);
    m_journal = std::make_unique<guestlog::VisitorJournal>(dm.database(), session, plants);
}

TFRepGuest::~TFRepGuest() = default;

void TFRepGuest::DE2Exit()
{
    DE1->setDate(guestlog::de1AfterDe2Exit(DE1->date(), DE2->date()));
}

repguest::Request TFRepGuest::request() const
{
    repguest::Request r;
    r.d1 = DE1->date();
    r.t1 = METime1->text();
    r.d2 = DE2->date();
    r.t2 = METime2->text();
    r.plant = guestwindow::chosenKey(ComboPlant);
    r.zl = RGZL->checkedId();
    r.tip = RGTip->checkedId();
    r.sort = ComboSort->currentIndex();
    for (int i = 0; i < repguest::ColumnCount; ++i)
        r.columns[i] = columnBoxes[i]->isChecked();
    return r;
}

void TFRepGuest::BBNextClick()
{
    TFProgress progress(this);
    const Progress hooks = guestwindow::progressHooks(progress);
    try {
        repguest::make(*m_journal, *m_excel, request(), m_messages, hooks);
    } catch (const std::exception& e) {
        progress.hide();
        m_reporter.report(e);
    }
}
