/*
 * Polls a card reader on a timer and reports codes and their expiry through onCard and
 * onHoldExpired. open() starts the timer only once the port is open, and stop() undoes both. Each
 * tick asks newCode() for a code: a new one is converted, stored in m_last and reported, while an
 * empty answer lets the hold time run. m_opened guards every use of the timer and the closing of
 * the reader.
 */
#include "cards/cardpolling.h"

#include "core/data/TMainDM.h"
#include "core/reader/cardreader.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

QString cardreadertext::portFailure(const QString& port, const QString& reason)
{
    return QStringLiteral("Не удалось открыть порт считывателя \"%1\": %2.\n"
                          "Считыватель карт работать не будет.")
        .arg(port, reason);
}

CardPolling::CardPolling(CardReader& reader, const IClock& clock, IMessages& messages,
                         ReaderSettings settings, Options options, QObject* parent)
    : QObject(parent), m_reader(reader), m_clock(clock), m_messages(messages),
      m_settings(std::move(settings)), m_options(std::move(options)), m_timer(new QTimer(this))
{
    m_timer->setInterval(m_settings.timeout);
    connect(m_timer, &QTimer::timeout, this, &CardPolling::tick);
}

CardPolling::CardPolling(CardReader& reader, const IClock& clock, IMessages& messages, const IniFile& ini,
                         Options options, QObject* parent)
    : CardPolling(reader, clock, messages, ReaderSettings::read(ini, options.defaultTimeout), options, parent)
{
}

CardPolling::CardPolling(CardReader& reader, const IClock& clock, IMessages& messages, const IniFile& ini,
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
    // The filter sees the Show event that starts polling and, for windows other than dialogs, the
    // Close event that ends it.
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
    // m_tried is also set by open(), so showing the window again neither reopens the reader nor
    // repeats the warning of a failed port.
    if (m_settings.port.isEmpty() || m_tried)
        return;
    open();
}

bool CardPolling::open()
{
    m_tried = true;
    QString reason;
    m_opened = m_reader.open(m_settings.port, reason);
    if (!m_opened) {
        // An empty port fails silently here; callers check for it themselves where it matters.
        if (!m_settings.port.isEmpty())
            m_messages.warning(cardreadertext::portFailure(m_settings.port, reason));
        return false;
    }
    m_timer->start();
    return true;
}

void CardPolling::stop()
{
    m_timer->stop();
    if (m_opened) {
        // finished, destroyed and the destructor can all lead here; the flag lets only the first
        // of them close the reader.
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
    // Without this check, a pause around an operation would start the timer for a port that never
    // opened.
    if (m_opened)
        m_timer->start();
}

void CardPolling::reload(const ReaderSettings& settings)
{
    m_settings = settings;
    m_timer->setInterval(m_settings.timeout);
}

bool CardPolling::polling() const
{
    return m_timer->isActive();
}

QString CardPolling::newCode()
{
    // Without keep mode the code is taken out of the reader, so there is nothing to compare. In
    // keep mode the same code is found on each tick and must be filtered.
    if (!m_options.keepCode)
        return m_reader.takeCode();
    const QString code = m_reader.code();
    if (code.isEmpty())
        return {};
    if (m_options.shownHex) {
        // The window shows the rotated code, so the raw one is rotated before comparing; m_kept
        // below holds the raw code and is compared as it is.
        if ((m_settings.hid ? rotateHid(code) : code) == m_options.shownHex())
            return {};
    } else if (code == m_kept) {
        return {};
    }
    m_kept = code;
    return code;
}

void CardPolling::tick()
{
    if (!m_opened)
        return;
    const QString code = newCode();
    const QDateTime now = m_clock.now();
    if (!code.isEmpty()) {
        m_last.hex = m_settings.hid ? rotateHid(code) : code;
        m_last.code = TMainDM::Hex2Dec(m_last.hex);
        m_last.moment = now;
        // Set before onCard, so a handler that calls clearCode() really leaves no card shown.
        m_shown = true;
        if (onCard)
            onCard(m_last);
        return;
    }
    // With a hold time of 10000 ms, a tick 10000 ms after the last code keeps the card and one at
    // 10001 ms forgets it. A card still lying in keep mode yields no new code, so its time runs
    // from the first report.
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
        // Emptying both lets the same card be reported again when it is next read.
        m_kept.clear();
        m_reader.clearCode();
    }
}
