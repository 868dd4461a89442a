/*
 * Supplies what the visitor report windows share: the period fields, the buttons, the enterprise
 * list with the journal, and the run of a report under a progress window. A derived constructor
 * calls periodFrame first, adds its groups to the returned layout, then calls addNextExit, and
 * calls openJournal once its enterprise box exists. The helpers in guestwindow build the repeated
 * groups and read a combo box back as an optional key.
 */
#include "reports/visitors/guestwindow.h"

#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/TFProgress.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/periodgroup.h"
#include "shared/timefield.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

GuestReportWindow::GuestReportWindow(const Services& services, printing::ReleaseKind release, QWidget* parent)
    : ReportWindow(services, release, parent)
{
}

GuestReportWindow::~GuestReportWindow() = default;

QVBoxLayout* GuestReportWindow::periodFrame(const QString& name, const QString& title, int helpContext,
                                            const QString& periodTitle, const QDate& d1, const QDate& d2)
{
    QVBoxLayout* layout = frame(name, title, helpContext, Place::Kept);
    auto* box = new QGroupBox(periodTitle, this);
    // The times 00:00 and 23:59 go with the dates, so a period covers whole days unless the
    // operator narrows it.
    period = new PeriodGroup(QTime(0, 0), QTime(23, 59), box);
    // These members point at the fields inside the period group, so reading DE1 or METime1 reads
    // what the operator sees there.
    DE1 = period->fromDate;
    METime1 = period->fromTime;
    DE2 = period->toDate;
    METime2 = period->toTime;
    DE1->setObjectName(QStringLiteral("DE1"));
    METime1->setObjectName(QStringLiteral("METime1"));
    DE2->setObjectName(QStringLiteral("DE2"));
    METime2->setObjectName(QStringLiteral("METime2"));
    // The date is taken from the clock at each call, not fixed when the window is built.
    for (DateField* d : {DE1, DE2})
        d->today = [this] { return m_clock.now().date(); };
    period->reset(d1, d2);
    (new QHBoxLayout(box))->addWidget(period);
    layout->addWidget(box);
    // The lambda makes a virtual call, so a derived window can extend the step, as TFRepIOGuest
    // does for its third date.
    connect(DE2, &QLineEdit::editingFinished, this, [this] { DE2Exit(); });
    return layout;
}

QDialogButtonBox* GuestReportWindow::addNextExit()
{
    QDialogButtonBox* buttons = addButtons(QStringLiteral("BBNext"), QStringLiteral("BBExit"), BBNext, BBExit,
                                           [this] { BBNextClick(); });
    // The action behind the button is kept so that a window can disable the command while a report
    // runs. It is null-free only after this call, so code that uses NNext has to come later.
    NNext = buttonAction(BBNext);
    return buttons;
}

void GuestReportWindow::DE2Exit()
{
    DE1->setDate(guestlog::de1AfterDe2Exit(DE1->date(), DE2->date()));
}

// Reads the enterprises once and uses the same list for the box and the journal, so an offered
// enterprise is also one the journal was given. The rows are copied out and the transaction is
// committed before either is filled.
void GuestReportWindow::openJournal(TDMOper& oper, QComboBox* plantBox)
{
    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr, oper.QMyPlant.sql());
    q.exec(oper.QMyPlant.params());
    QList<guestlog::Plant> plants;
    while (q.next())
        plants.append(
            {q.value(QStringLiteral("PLANT_ID")).toInt(), q.value(QStringLiteral("NAME")).toString()});
    q.close();
    tr.commit();
    for (const guestlog::Plant& p : plants)
        plantBox->addItem(p.name, p.id);
    // Adding the first item selects it, so the choice is taken back: the window opens without an
    // enterprise, and chosenKey returns nothing.
    plantBox->setCurrentIndex(-1);
    m_journal = std::make_unique<guestlog::VisitorJournal>(m_dm.database(), m_session, plants);
}

// Takes the part common to the requests of the different reports, so each window fills the dates
// and times the same way.
void GuestReportWindow::readPeriod(guestlog::TypedPeriod& request) const
{
    request.d1 = DE1->date();
    request.t1 = METime1->time();
    request.d2 = DE2->date();
    request.t2 = METime2->time();
}

// A refused period ends the call before a progress window appears. The hooks refer to the local
// progress object, so make must not keep them after it returns. An exception derived from
// std::exception ends here, and the caller carries on normally.
void GuestReportWindow::runWithProgress(const std::function<void(const Progress&)>& make)
{
    if (!checkDates(m_messages, {DE1, DE2}))
        return;
    TFProgress progress(this);
    Progress hooks;
    hooks.start = [&progress](int total) {
        progress.start(QStringLiteral("Идет формирование отчета ..."), total);
    };
    hooks.step = [&progress] { progress.stepIt(); };
    // A read without a count: the bar only shows work under its label.
    hooks.label = [&progress](const QString& text) { progress.start(text, 0); };
    try {
        make(hooks);
    } catch (const std::exception& e) {
        // The progress window goes first so that it does not stand over the message about the
        // failure.
        progress.hide();
        reportFailure(e);
    }
}

namespace guestwindow
{

// combo and clear are references to the window's own members and are set here; the group box
// becomes the Qt parent of both widgets.
QGroupBox* plantGroup(QWidget* parent, const QString& title, QComboBox*& combo, QToolButton*& clear)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    combo = bookBox(box);
    combo->setObjectName(QStringLiteral("ComboPlant"));
    combo->setMinimumContentsLength(30);
    clear = new QToolButton(box);
    clear->setObjectName(QStringLiteral("SB1"));
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Очистить"));
    layout->addWidget(combo, 1);
    layout->addWidget(clear);
    // The lambda needs the pointer itself, not the reference to the caller's variable, hence the
    // copy.
    QComboBox* c = combo;
    QObject::connect(clear, &QToolButton::clicked, combo, [c] { c->setCurrentIndex(-1); });
    return box;
}

// Offers the first items entries of one fixed list, so an index means the same order in each
// window: 3 is the destination whether seven or eight entries are shown. New texts belong at the
// end, or the existing indexes shift.
QGroupBox* sortGroup(QWidget* parent, int items, QComboBox*& combo)
{
    auto* box = new QGroupBox(QStringLiteral("Сортировка по"), parent);
    auto* layout = new QHBoxLayout(box);
    combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("ComboSort"));
    const QStringList texts{QStringLiteral("Дата и время выдачи карты"),
                            QStringLiteral("ФИО посетителя"),
                            QStringLiteral("Из какой организации"),
                            QStringLiteral("Куда"),
                            QStringLiteral("Номер выданной карты"),
                            QStringLiteral("Оператор, выполнивший выдачу"),
                            QStringLiteral("Номер бланка"),
                            QStringLiteral("Дата и время изъятия пропуска")};
    combo->addItems(texts.mid(0, items));
    combo->setCurrentIndex(0);
    layout->addWidget(combo);
    return box;
}

// Returns the key stored with the selected entry, or nothing when no entry is selected or its text
// is empty. An enterprise added with id 12 comes back as 12; after clearing, the index is -1 and
// the result is empty, not 0.
std::optional<int> chosenKey(const QComboBox* combo)
{
    if (combo->currentIndex() < 0 || combo->currentText().isEmpty())
        return std::nullopt;
    return combo->currentData().toInt();
}

} // namespace guestwindow
