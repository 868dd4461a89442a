#pragma once
// The date field of the windows whose dates may stay empty.
//
// The operator types "dd.mm.yyyy" or "ddmmyyyy" (digits and points only; the
// field shows "dd.mm.yyyy" once left) or picks the date in the calendar,
// which opens at the date shown, else at today (F4, Alt+Down or the button).
// Where the window runs a command of its own on F4, F4 runs that command and
// the button's hint says so, naming Alt+Down for the calendar.
// Empty is empty: date() is null. A text that is no date also gives a null
// date but is not acceptable(): a window tells it with checkDates() before
// it runs anything. textChanged() tells of every change, typed or picked.

#include <QDate>
#include <QLineEdit>

#include <functional>
#include <initializer_list>

class IMessages;
class QCalendarWidget;

namespace datefield
{

// What a text reads as: empty, a date, or neither (refused).
struct Reading {
    bool empty = false;
    QDate date;
    bool acceptable() const { return empty || date.isValid(); }
};
Reading read(const QString& text);

// "Некорректная дата "TEXT"".
QString errorText(const QString& text);

} // namespace datefield

class DateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown; null when the field is empty or holds no date.
    QDate date() const;
    // Shows date as "dd.mm.yyyy"; a null date empties the field.
    void setDate(const QDate& date);
    bool isEmpty() const;
    // Empty, or a date.
    bool acceptable() const;

    // Opens the calendar under the field.
    void showCalendar();
    // The calendar; null until it was first opened.
    QCalendarWidget* calendar() const { return m_calendar; }
    // Today for the calendar; the system's date unless the window sets its clock.
    std::function<QDate()> today;
    // The calendar button's hint: "Календарь (F4)", or where an enabled
    // command of the window takes F4, "Календарь (Alt+Вниз); F4: " and
    // the command's text.
    QString calendarHint() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void left();
    void picked(const QDate& date);

    QCalendarWidget* m_calendar = nullptr;
    QAction* m_open = nullptr;
};

// Tells the first field whose text is no date ("Некорректная дата …",
// error) and puts the focus there; true when every field is acceptable.
bool checkDates(IMessages& messages, std::initializer_list<DateField*> fields);
