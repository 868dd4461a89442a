#pragma once
// The reader group "Считыватель" of a card window: the card on the reader
// (EHex, EDec) or typed by hand (ChManual, only when manual entry is
// allowed), polled on a timer.
//
// [Считыватель]: "Порт" (empty: no reader), "Задержка" (ms a card stays
// shown, 10000; a value that is no time of day gives 20 s), "Тайм аут"
// (timer interval, ms; the window's default, 500 in the employee card
// editor), HID (codes rotated). [<window's section>] "Manual": manual entry
// ticked when the window opened last (written on closing; [TFUserCard] in
// the employee card editor).
//
// Manual entry on: the reader is closed and both fields are typed, each
// converting into the other. Off: the fields are read-only and the reader is
// open on the port. The reader itself is polled by cards/cardpolling.h.
//
// Beside it, what a card operation reads of the group: the code asked for,
// checked, and found among the registered cards.

#include "core/reader/readersettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CardPolling;
class CardReader;
class IClock;
class IMessages;
class IniFile;
class QCheckBox;
class QLineEdit;
class QTimer;
struct TOperatorSession;

namespace db
{
class Transaction;
}

namespace cards
{

// What the reader group shows.
struct ReaderInput {
    QString port;            // Prt
    bool manual = false;     // ChManual ticked
    bool readerOpen = false; // FStart
    QString hex;             // EHex
    QString dec;             // EDec
};

// The reader may give a code: a port is set (or manual entry) and the
// reader is open (or manual entry). Warns on a missing port.
bool readerReady(const ReaderInput& reader, IMessages& messages);
// The code typed in EDec; none after a warning on a wrong code or on no
// code at all (manual entry: focusDec set instead of the warning).
std::optional<qint32> typedCode(const ReaderInput& reader, IMessages& messages, bool& focusDec);
// The card's number by its code; none after a warning when unregistered.
std::optional<int> registeredCard(db::Transaction& tr, IMessages& messages, qint32 code);

} // namespace cards

class CardReaderPanel : public QObject
{
    Q_OBJECT
public:
    // reader null: the workstation has none (the group stays closed, manual
    // entry as allowed).
    // The employee card editor's: [TFUserCard], 500 ms.
    CardReaderPanel(CardReader* reader, IClock& clock, IMessages& messages, IniFile& ini,
                    const TOperatorSession& session, QLineEdit* EHex, QLineEdit* EDec, QCheckBox* ChManual,
                    QObject* parent = nullptr);
    // Another window's: its section for "Manual" and its default interval.
    CardReaderPanel(CardReader* reader, IClock& clock, IMessages& messages, IniFile& ini,
                    const TOperatorSession& session, QLineEdit* EHex, QLineEdit* EDec, QCheckBox* ChManual,
                    QString manualSection, int defaultInterval, QObject* parent = nullptr);
    ~CardReaderPanel() override;

    static QString noCardText();
    static constexpr int DefaultInterval = 500;

    // Reader set-up, as the window is created (an operator who may annul).
    void setUp();
    // One timer tick.
    void Timer1Timer();
    // ChManual clicked.
    void ChManualClick();
    // Typed in EDec / EHex by the operator.
    void EDecChange();
    void EHexChange();
    // The window closes: "Manual" written, the reader closed.
    void close();

    // Timer stopped while an operation runs; started again unless manual.
    void pause();
    void resume();

    // What the issue reads of the group.
    cards::ReaderInput input() const;

    // Called after a code read is shown (its hex text, rotated, and value).
    std::function<void(const QString& hex, qint32 code)> onCard;
    // Called when the hold time has passed, instead of the group's own
    // "Нет карты".
    std::function<void()> onHoldExpired;

    CardPolling& polling() const { return *m_polling; }

    // What the reader part holds, as the window's own names.
    QTimer* Timer1;
    QString Prt;
    bool FStart = false;
    QDateTime DInp; // null before the first code
    int DHold = readersettings::DefaultHold;
    bool HID = false;

private:
    void openReader();
    void closeReader();
    void setFields(bool manual);
    void shown(const QString& hex, qint32 code);

    std::unique_ptr<CardReader> m_noReader;
    CardPolling* m_polling;
    IniFile& m_ini;
    const TOperatorSession& m_session;
    QLineEdit* m_hex;
    QLineEdit* m_dec;
    QCheckBox* m_manual;
    QString m_manualSection;
    int m_defaultInterval;
    bool m_set = false;
};
