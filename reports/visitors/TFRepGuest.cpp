/*
 * Builds the window where the operator sets up the visitor report and turns its state into one
 * repguest::Request. The constructor starts with periodFrame, whose layout takes the other groups
 * in turn, and ends with openJournal, which fills ComboPlant and creates the m_journal that a
 * report reads from. BBNextClick hands request() to repguest::make inside runWithProgress of the
 * base window, so date checks, progress and failures are dealt with there.
 */
#include "reports/visitors/TFRepGuest.h"

#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 140;

// Gives each radio button its position in texts as its id, so checkedId() can go straight into the
// request. The first button starts checked and the group is exclusive, so an id from 0 up is there
// from the start. texts must hold at least one entry, because button(0) is used without a test.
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

TFRepGuest::TFRepGuest(const Services& services, TDMOper& oper, QWidget* parent)
    : GuestReportWindow(services, repguest::report().release, parent)
{
    // The offered period runs from yesterday to today by m_clock, the clock that the date fields
    // ask as well.
    const QDate today = m_clock.now().date();
    QVBoxLayout* layout =
        periodFrame(QStringLiteral("FRepGuest"), QStringLiteral("Отчет о посетителях"), HelpContext,
                    QStringLiteral("Укажите отчётный период"), today.addDays(-1), today);

    layout->addWidget(guestwindow::plantGroup(this, QStringLiteral("Предприятие"), ComboPlant, SB1));

    auto* choices = new QHBoxLayout;
    auto* zlBox = new QGroupBox(QStringLiteral("Формировать"), this);
    // The ids follow the order of the texts: 0 for everyone, 1 for the list of permanent visitors,
    // 2 for the applications. Moving a text changes the number that request() reports.
    RGZL = radioGroup(zlBox,
                      {QStringLiteral("по всем"), QStringLiteral("только по списку постоянных посетителей"),
                       QStringLiteral("только по заявкам")});
    auto* tipBox = new QGroupBox(QStringLiteral("Учитывать приходивших"), this);
    RGTip = radioGroup(tipBox, {QStringLiteral("ко всем"), QStringLiteral("только к штатным"),
                                QStringLiteral("только к арендаторам и подрядчикам")});
    choices->addWidget(zlBox);
    choices->addWidget(tipBox);
    layout->addLayout(choices);

    // Seven of the eight shared sort texts are offered; the last one, the date and time of taking
    // the pass back, is left out.
    layout->addWidget(guestwindow::sortGroup(this, 7, ComboSort));

    auto* fields = new QGroupBox(QStringLiteral("Список полей отчета"), this);
    auto* fieldLayout = new QGridLayout(fields);
    // names and texts run in parallel, and their order is that of repguest::Column. A new column
    // needs an entry at the same place in both, or a box gets the wrong name or label.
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
        // The boxes fill the grid downwards, eight to a column: box 7 lands in row 7 of column 0,
        // box 9 in row 1 of column 1.
        fieldLayout->addWidget(box, i % 8, i / 8);
        columnBoxes[i] = box;
    }
    layout->addWidget(fields);

    addNextExit();
    openJournal(oper, ComboPlant);
}

repguest::Request TFRepGuest::request() const
{
    repguest::Request r;
    readPeriod(r);
    // Empty when no enterprise is chosen, which differs from an enterprise with key 0.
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
    // request() is called inside the lambda, so the fields are read only after runWithProgress has
    // accepted the dates.
    runWithProgress([this](const Progress& progress) {
        repguest::make(*m_journal, *m_excel, request(), m_messages, progress);
    });
}
