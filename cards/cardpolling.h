#pragma once
// The reader part every card window owns: the [Считыватель] settings
// (core/reader/readersettings.h) read at the window's creation, the reader
// opened when the window is first shown (never when "Порт" is empty) or when
// the window asks, a timer that takes the reader's code, rotates it for a HID
// reader, converts it and notes the moment, the shown card forgotten after
// the hold time, and the reader closed with the window.
//
// The hold rule: a code counts on the tick that takes it and starts the hold
// time again; once the hold time has passed (strictly more than "Задержка"
// ms) since the last code, the shown card is forgotten, once.

#include "core/reader/readersettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class CardReader;
class IClock;
class IMessages;
class IniFile;
class QTimer;
class QWidget;

// One code as a card window receives it.
struct CardRead {
    QString hex;      // after the HID rotation
    int code = 0;     // TMainDM::Hex2Dec of hex
    QDateTime moment; // when the tick took it
};

namespace cardreadertext
{
// What the card windows show or tell about the reader.
inline QString noCard()
{
    return QStringLiteral("Нет карты");
}
inline QString noPort()
{
    return QStringLiteral("Порт считывателя не определен!");
}
QString portFailure(const QString& port, const QString& reason);
} // namespace cardreadertext

class CardPolling : public QObject
{
    Q_OBJECT
public:
    struct Options {
        int defaultTimeout = readersettings::DefaultTimeout;
        // The window keeps the code in the reader until the operator acts
        // (clearCode); each kept code is reported once.
        bool keepCode = false;
        // Keep mode: the code the window shows; a kept code equal to it is
        // not new. None: the last code reported, until clearCode.
        std::function<QString()> shownHex = {};
    };

    // Reads the settings now, as the window is created.
    CardPolling(CardReader& reader, const IClock& clock, IMessages& messages, const IniFile& ini,
                Options options, QObject* parent = nullptr);
    CardPolling(CardReader& reader, const IClock& clock, IMessages& messages, const IniFile& ini,
                QObject* parent = nullptr);
    CardPolling(CardReader& reader, const IClock& clock, IMessages& messages, ReaderSettings settings,
                Options options, QObject* parent = nullptr);
    ~CardPolling() override;

    // Opens and starts on the window's first showing and stops when it
    // closes, hides for good or is destroyed.
    void attach(QWidget* window);

    // Opens the reader (once) and starts the timer; nothing when "Порт" is
    // empty. A port that cannot be opened is told once, with its reason; the
    // window works on without a reader.
    void start();
    // Opens the reader now, again after a stop (manual entry off, new
    // settings), and starts the timer; a failure on a set port is told.
    bool open();
    // Stops the timer and closes the reader.
    void stop();
    // Timer pause while an operation runs, and its resumption.
    void pause();
    void resume();
    // New settings (the timer's interval with them); the reader stays as it is.
    void reload(const ReaderSettings& settings);

    // One timer tick.
    void tick();

    // Forgets the shown card; in keep mode also empties the reader's code.
    void clearCode();

    // Called with each code taken.
    std::function<void(const CardRead&)> onCard;
    // Called when the shown card is forgotten after the hold time.
    std::function<void()> onHoldExpired;

    const ReaderSettings& settings() const { return m_settings; }
    bool isOpen() const { return m_opened; }
    bool polling() const;
    bool hasShownCard() const { return m_shown; }
    const CardRead& lastRead() const { return m_last; }
    QTimer* timer() const { return m_timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString newCode();

    CardReader& m_reader;
    const IClock& m_clock;
    IMessages& m_messages;
    ReaderSettings m_settings;
    Options m_options;
    QTimer* m_timer;
    bool m_opened = false;
    bool m_tried = false;
    bool m_stopOnClose = false;
    bool m_shown = false;
    QString m_kept;
    CardRead m_last;
};

// The polling paused for an operation's scope and resumed as it ends,
// however it ends; no polling (null): nothing.
class PollingPause
{
public:
    explicit PollingPause(CardPolling* polling) : m_polling(polling)
    {
        if (m_polling)
            m_polling->pause();
    }
    ~PollingPause()
    {
        if (m_polling)
            m_polling->resume();
    }
    PollingPause(const PollingPause&) = delete;
    PollingPause& operator=(const PollingPause&) = delete;

private:
    CardPolling* m_polling;
};
