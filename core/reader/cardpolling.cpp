/*
 * Polls a card reader on a timer for one window and turns each new code into a CardRead for the
 * window's callbacks. attach ties start and stop to the window's events; start opens the port and
 * runs the timer, tick fetches the code, and stop ends both. m_opened gates tick and resume, and
 * m_tried lets the port be tried one time per object. In keep mode the code stays in the reader,
 * and m_kept tells a new code from one already reported.
 */
#include "core/reader/cardpolling.h"

#include "core/TMainDM.h"
#include "core/reader/cardreader.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ReaderSettings ReaderSettings::read(const IniFile& ini, int defaultTimeout)
{
    using namespace readersettings;
    ReaderSettings s;
    s.port = ini.readString(section(), keyPort()).trimmed();
    s.type = ini.readString(section(), keyType(), defaultType());
    s.timeout = ini.readInteger(section(), keyTimeout(), defaultTimeout);
    // A QTimer with interval 0 fires on each pass of the event loop, so 0 or a negative number
    // takes the caller's default.
    if (s.timeout < 1)
        s.timeout = defaultTimeout;
    s.hold = ini.readInteger(section(), keyHold(), DefaultHold);
    if (s.hold < 1)
        s.hold = DefaultHold;
    // hold and holdTime read the same key under different rules: -5 gives hold 10000 but holdTime
    // 20000, and 0 gives hold 10000 but holdTime 0.
    s.holdTime = readersettings::holdTime(ini);
    s.hid = ini.readBool(section(), keyHid(), false);
    return s;
}

int readersettings::holdTime(const IniFile& ini)
{
    const int ms = ini.readInteger(section(), keyHold(), DefaultHold);
    return ms >= 0 && ms < DayMs ? ms : InvalidHold;
}

QString rotateHid(const QString& code)
{
    if (code.size() < 2)
        return code;
    return code.right(2) + code.left(code.size() - 2);
}

CardPolling::CardPolling(CardReader& reader, IClock& clock, IMessages& messages, const IniFile& ini,
                         Options options, QObject* parent)
    : QObject(parent), m_reader(reader), m_clock(clock), m_messages(messages),
      m_settings(ReaderSettings::read(ini, options.defaultTimeout)), m_options(options),
      m_timer(new QTimer(this))
{
    m_timer->setInterval(m_settings.timeout);
    connect(m_timer, &QTimer::timeout, this, &CardPolling::tick);
}

CardPolling::CardPolling(CardReader& reader, IClock& clock, IMessages& messages, const IniFile& ini,
                         QObject* parent)
    : CardPolling(reader, clock, messages, ini, Options{}, parent)
{
}

CardPolling::~CardPolling()
{
    stop();
}

void CardPolling::attach(QWidget* window)
{
    window->installEventFilter(this);
    // A dialog that refuses to close stays open with its reader: it stops
    // when it is finished.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        connect(dialog, &QDialog::finished, this, &CardPolling::stop);
    else
        m_stopOnClose = true;
    connect(window, &QObject::destroyed, this, &CardPolling::stop);
}

bool CardPolling::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        start();
    else if (event->type() == QEvent::Close && m_stopOnClose)
        stop();
    return QObject::eventFilter(watched, event);
}

void CardPolling::start()
{
    if (m_settings.port.isEmpty() || m_tried)
        return;
    // Set before the attempt, so a failed port is neither retried nor reported again when the
    // window is shown again; a start after stop also does nothing.
    m_tried = true;
    QString reason;
    m_opened = m_reader.open(m_settings.port, reason);
    if (!m_opened) {
        m_messages.warning(QStringLiteral("Не удалось открыть порт считывателя \"%1\": %2.\n"
                                          "Считыватель карт работать не будет.")
                               .arg(m_settings.port, reason));
        return;
    }
    m_timer->start();
}

void CardPolling::stop()
{
    m_timer->stop();
    // Several signals and the destructor can all call stop; the flag lets close run once per
    // successful open.
    if (m_opened) {
        m_opened = false;
        m_reader.close();
    }
}

void CardPolling::pause()
{
    m_timer->stop();
}

void CardPolling::resume()
{
    if (m_opened)
        m_timer->start();
}

bool CardPolling::polling() const
{
    return m_timer->isActive();
}

void CardPolling::tick()
{
    if (!m_opened)
        return;
    QString code;
    if (m_options.keepCode) {
        code = m_reader.code();
        // An unchanged code counts as no code, so the hold time below still runs: polls giving A,
        // A, B report A, nothing, B.
        if (code == m_kept)
            code.clear();
        else
            m_kept = code;
    } else {
        code = m_reader.takeCode();
    }
    const QDateTime now = m_clock.now();
    if (!code.isEmpty()) {
        m_last.hex = m_settings.hid ? rotateHid(code) : code;
        m_last.code = TMainDM::Hex2Dec(m_last.hex);
        m_last.moment = now;
        m_shown = true;
        if (onCard)
            onCard(m_last);
        return;
    }
    // The check is strict and runs per tick: with a 3000 ms interval and a 10000 ms hold, a card
    // is forgotten at the tick near 12 s, not at 9 s.
    if (m_shown && m_last.moment.msecsTo(now) > m_settings.holdTime) {
        clearCode();
        if (onHoldExpired)
            onHoldExpired();
    }
}

void CardPolling::clearCode()
{
    m_shown = false;
    if (m_options.keepCode) {
        // Without this the same card presented again would equal m_kept and not be reported.
        m_kept.clear();
        m_reader.clearCode();
    }
}
