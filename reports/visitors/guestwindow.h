#pragma once
// The frame of the visitor report windows (TFRepGuest, TFRepVGuest,
// TFRepIOGuest): their place kept in the settings file, the period group of
// shared/ under the window's own title (DE1, METime1, DE2, METime2: date
// fields and time boxes starting at 00:00 and 23:59; leaving DE2 moves DE1
// back to it), "Создать" and "Выход", and the guest journal of the
// operator's enterprises. Beside it the enterprise and sort groups the
// windows show. The combos filled from a statement are those of every report
// window (core/office/reportwindowparts.h).

#include "core/office/reportwindow.h"
#include "reports/visitors/visitorjournal.h"
#include "shared/progress.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DateField;
class PeriodGroup;
class QAction;
class QComboBox;
class QGroupBox;
class QToolButton;
class TDMOper;
class TimeField;

class GuestReportWindow : public ReportWindow
{
    Q_OBJECT
public:
    ~GuestReportWindow() override;

    PeriodGroup* period;
    DateField* DE1;
    TimeField* METime1;
    DateField* DE2;
    TimeField* METime2;
    QPushButton* BBNext;
    QPushButton* BBExit;
    QAction* NNext = nullptr; // "Создать", BBNext's command

    // "Создать".
    virtual void BBNextClick() = 0;
    virtual void DE2Exit();

protected:
    GuestReportWindow(const Services& services, printing::ReleaseKind release, QWidget* parent);

    // The frame with the period group titled periodTitle, from d1 to d2; the
    // column below it.
    QVBoxLayout* periodFrame(const QString& name, const QString& title, int helpContext,
                             const QString& periodTitle, const QDate& d1, const QDate& d2);
    // "Создать" (BBNext) and "Выход" (BBExit) at the foot of the column.
    QDialogButtonBox* addNextExit();
    // Fills plantBox with the enterprises of TDMOper.QMyPlant and opens the
    // journal over them.
    void openJournal(TDMOper& oper, QComboBox* plantBox);
    // The period as typed into a request.
    void readPeriod(guestlog::TypedPeriod& request) const;
    // A run under the progress window, shown with the report's caption at its
    // start; a failure reported after it is hidden. A date field that holds
    // no date is told first and nothing runs.
    void runWithProgress(const std::function<void(const Progress&)>& make);

    std::unique_ptr<guestlog::VisitorJournal> m_journal;
};

namespace guestwindow
{

// A group with the enterprise box and its clearing button (hint "Очистить").
QGroupBox* plantGroup(QWidget* parent, const QString& title, QComboBox*& combo, QToolButton*& clear);
// "Сортировка по" with the first items of the journal's orders.
QGroupBox* sortGroup(QWidget* parent, int items, QComboBox*& combo);
// The selected item's key; empty when the text is empty or none is chosen.
std::optional<int> chosenKey(const QComboBox* combo);

} // namespace guestwindow
