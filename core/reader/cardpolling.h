#pragma once
// The reader part every card window owns: the [Считыватель] settings read
// at the window's creation, the reader opened when the window is first
// shown (never when "Порт" is empty), a timer that takes the reader's code,
// rotates it for a HID reader, converts it and notes the moment, the shown
// card forgotten after the hold time, and the reader closed with the window.
//
// [Считыватель] of Velcora.INI:
//   "Порт"      port name; empty: no reader          (default empty)
//   "Тип"       "Netronix" or "ЗРН", shown only       (default "ЗРН")
//   "Тайм аут"  timer interval, ms                    (3000, some windows 500)
//   "Задержка"  hold time of a shown card, ms         (10000)
//   HID         move a code's last two characters to its front (default 0)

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

namespace readersettings
{
inline QString section()
{
    return QStringLiteral("Считыватель");
}
inline QString keyPort()
{
    return QStringLiteral("Порт");
}
inline QString keyType()
{
    return QStringLiteral("Тип");
}
inline QString keyTimeout()
{
    return QStringLiteral("Тайм аут");
}
inline QString keyHold()
{
    return QStringLiteral("Задержка");
}
inline QString keyHid()
{
    return QStringLiteral("HID");
}
constexpr int DefaultTimeout = 3000;
constexpr int DefaultHold = 10000;
constexpr int InvalidHold = 20000;
constexpr int DayMs = 24 * 60 * 60 * 1000;
// The hold time of a window that holds a shown card: "Задержка" (10000 when
// not set or not a number) taken as a time of day; a value that makes none
// (below 0, a day or more) gives 20 s.
int holdTime(const IniFile& ini);
inline QString defaultType()
{
    return QStringLiteral("ЗРН");
}
} // namespace readersettings

struct ReaderSettings {
    QString port;
    QString type;
    int timeout = readersettings::DefaultTimeout;
    int hold = readersettings::DefaultHold;     // as set, for the settings window
    int holdTime = readersettings::DefaultHold; // readersettings::holdTime
    bool hid = false;

    // An interval or hold time below 1 ms falls back to its default.
    static ReaderSettings read(const IniFile& ini, int defaultTimeout = readersettings::DefaultTimeout);
};

// A HID reader's code with its last two characters moved to the front
// (ABCDEF12 gives 12ABCDEF); shorter codes stay as they are.
QString rotateHid(const QString& code);

// One code as a card window receives it.
struct CardRead {
    QString hex;      // after the HID rotation
    int code = 0;     // TMainDM::Hex2Dec of hex
    QDateTime moment; // when the tick took it
};

class CardPolling : public QObject
{
    Q_OBJECT
public:
    struct Options {
        int defaultTimeout = readersettings::DefaultTimeout;
        // The window keeps the code in the reader until the operator acts
        // (clearCode); each kept code is reported once.
        bool keepCode = false;
    };

    // Reads the settings now, as the window is created.
    CardPolling(CardReader& reader, IClock& clock, IMessages& messages, const IniFile& ini, Options options,
                QObject* parent = nullptr);
    CardPolling(CardReader& reader, IClock& clock, IMessages& messages, const IniFile& ini,
                QObject* parent = nullptr);
    ~CardPolling() override;

    // Opens and starts on the window's first showing and stops when it
    // closes, hides for good or is destroyed.
    void attach(QWidget* window);

    // Opens the reader (once) and starts the timer; nothing when "Порт" is
    // empty. A port that cannot be opened is told once, with its reason; the
    // window works on without a reader.
    void start();
    // Stops the timer and closes the reader.
    void stop();
    // Timer pause while an operation runs, and its resumption.
    void pause();
    void resume();

    // One timer tick.
    void tick();

    // Forgets the shown card; in keep mode also empties the reader's code.
    void clearCode();

    // Called with each code taken.
    std::function<void(const CardRead&)> onCard;
    // Called when the shown card is forgotten after the hold time.
    std::function<void()> onHoldExpired;

    const ReaderSettings& settings() const { return m_settings; }
    bool polling() const;
    bool hasShownCard() const { return m_shown; }
    const CardRead& lastRead() const { return m_last; }
    QTimer* timer() const { return m_timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CardReader& m_reader;
    IClock& m_clock;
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
