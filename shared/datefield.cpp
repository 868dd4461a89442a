/*
 * Reads, shows and picks dates in a line edit whose text is the only stored value: date(),
 * isEmpty() and acceptable() parse it anew at each call, and setDate() writes it. Typed text is
 * brought to the shown form when editing finishes, while a pick in the calendar goes through
 * setDate() at once. The calendar is made on first opening and reused. checkDates() is the step
 * that reports unreadable text, since the field itself keeps such text in place without a message.
 */
#include "shared/datefield.h"

#include "shared/messages.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace
{

const QString ShownFormat = QStringLiteral("dd.MM.yyyy");

// A small sheet of a wall calendar for the field's button.
QIcon calendarIcon(const QPalette& palette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor ink = palette.color(QPalette::Text);
    p.setPen(ink);
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, ink);
    // Twelve day marks, two pixels wide: columns start at x 3, 6, 9 and 12, rows at y 7, 9 and 11,
    // inside the frame.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.fillRect(3 + col * 3, 7 + row * 2, 2, 1, ink);
    return QIcon(pixmap);
}

} // namespace

namespace datefield
{

Reading read(const QString& text)
{
    const QString t = text.trimmed();
    Reading r;
    if (t.isEmpty()) {
        r.empty = true;
        return r;
    }
    // The length picks the format: "31032027" has eight characters and no point. "1.2.2027" also
    // has eight, but its points rule it out, so the date stays null; so does that of "30022027", a
    // day that does not exist.
    if (t.size() == 10)
        r.date = QDate::fromString(t, ShownFormat);
    else if (t.size() == 8 && !t.contains(QLatin1Char('.')))
        r.date = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    return r;
}

QString errorText(const QString& text)
{
    return QStringLiteral("Некорректная дата \"") + text + QLatin1Char('"');
}

} // namespace datefield

DateField::DateField(QWidget* parent) : QLineEdit(parent), today([] { return QDate::currentDate(); })
{
    setMaxLength(10);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));
    // Room for "dd.mm.yyyy" and the button.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 36);
    m_open = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    m_open->setToolTip(calendarHint());
    // The hint is made when it is shown: the window's F4 may change.
    for (QObject* button : m_open->associatedObjects())
        if (button != this)
            button->installEventFilter(this);
    connect(m_open, &QAction::triggered, this, &DateField::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, &DateField::left);
}

QDate DateField::date() const
{
    return datefield::read(text()).date;
}

void DateField::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(ShownFormat) : QString());
}

bool DateField::isEmpty() const
{
    return datefield::read(text()).empty;
}

bool DateField::acceptable() const
{
    return datefield::read(text()).acceptable();
}

void DateField::left()
{
    // "31032027" is shown as the date it reads.
    const QDate d = date();
    // The comparison spares a needless rewrite when the text is already in shape. Text that is no
    // date stays, so the operator can correct it.
    if (d.isValid() && text() != d.toString(ShownFormat))
        setDate(d);
}

void DateField::picked(const QDate& date)
{
    m_calendar->hide();
    setDate(date);
    setFocus(Qt::PopupFocusReason);
}

void DateField::showCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::picked);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateField::picked);
    }
    const QDate shown = date().isValid() ? date() : today();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // The size must be settled before the height and width are used below, for the calendar may
    // never have been shown.
    m_calendar->adjustSize();
    QPoint at = mapToGlobal(rect().bottomLeft());
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // With the field's bottom at 1000, a calendar 200 high and the area's bottom at 1079, 1200
        // is too low, so the calendar goes above the field.
        if (at.y() + m_calendar->height() > area.bottom())
            at.setY(mapToGlobal(rect().topLeft()).y() - m_calendar->height());
        // The inner max keeps the upper bound from falling below the left edge when the calendar
        // is wider than the screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_calendar->width())));
    }
    m_calendar->move(at);
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

QString DateField::calendarHint() const
{
    const QKeySequence f4(Qt::Key_F4);
    const QWidget* w = window();
    // A command of a part of the window (a tab's) takes F4 only inside that part.
    const auto reaches = [this](const QAction* a) {
        if (a->shortcutContext() == Qt::WidgetShortcut)
            return false;
        if (a->shortcutContext() != Qt::WidgetWithChildrenShortcut)
            return true;
        for (const QObject* o : a->associatedObjects())
            if (const auto* at = qobject_cast<const QWidget*>(o);
                at && (at == this || at->isAncestorOf(this)))
                return true;
        return false;
    };
    for (const QAction* a : w->findChildren<QAction*>()) {
        if (!a->isEnabled() || !a->isVisible() || !a->shortcuts().contains(f4) || !reaches(a))
            continue;
        QString command = a->text().remove(QLatin1Char('&'));
        return QStringLiteral("Календарь (Alt+Вниз); F4: ") + command;
    }
    return QStringLiteral("Календарь (F4)");
}

bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    // The new hint is set before the button handles the event, so the tip about to open shows it.
    if (event->type() == QEvent::ToolTip)
        m_open->setToolTip(calendarHint());
    return QLineEdit::eventFilter(watched, event);
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    // A window shortcut on F4 is matched before the key press is delivered, so F4 gets here only
    // when no command took it.
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool checkDates(IMessages& messages, std::initializer_list<DateField*> fields)
{
    for (DateField* f : fields) {
        if (f->acceptable())
            continue;
        messages.error(datefield::errorText(f->text()));
        f->setFocus();
        return false;
    }
    return true;
}
