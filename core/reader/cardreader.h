#pragma once
// The desktop proximity-card reader on a serial port. The reader sends each
// presented card's code as hexadecimal text ended by a carriage return; a
// worker thread reads it and leaves the last code for the window that shows
// cards, which polls it on a timer (core/cardpolling.h).
//
// Code text: the bytes before the carriage return (which is never part of
// a code), up to the first zero byte, as CP1251 text; a leading line feed is
// dropped and the rest cut to its first 8 characters. Characters are not
// checked: noise converts to card 0 later. An empty line gives no code.
// A newer code replaces one that was not taken yet.
//
// Beside the serial reader: NoCardReader for a workstation without one and
// ScriptedCardReader, the test double.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>

#include <memory>
#include <mutex>

class CardReader
{
public:
    virtual ~CardReader() = default;
    // CardReaderOpen: opens port (a port name such as ttyS0, or a device
    // path) at 9600 baud, 8 data bits, no parity, 1 stop bit and starts
    // reading. False when the port could not be opened, with the reason in
    // Russian; the reader then stays closed.
    virtual bool open(const QString& port, QString& reason) = 0;
    // CardReaderClose: stops reading and closes the port; returns once the
    // worker has ended.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // CardReaderCode: the last code read, empty when none is waiting.
    virtual QString code() const = 0;
    // The waiting code, cleared in the same step.
    virtual QString takeCode() = 0;
    virtual void clearCode() = 0;
};

namespace cardreader
{

constexpr int CodeLength = 8;
constexpr int ReadChunk = 255; // bytes read from the port at a time

// The code of one line of reader bytes (without its carriage return).
QString codeText(const QByteArray& line);

// Splits the reader's byte stream at carriage returns.
class CodeAssembler
{
public:
    // The codes the bytes complete, in order of arrival.
    QStringList feed(const QByteArray& bytes);

private:
    QByteArray m_line;
};

} // namespace cardreader

// The reader on a serial port through Qt SerialPort, read by a worker
// thread of its own.
class SerialCardReader : public CardReader
{
public:
    SerialCardReader();
    ~SerialCardReader() override;
    SerialCardReader(const SerialCardReader&) = delete;
    SerialCardReader& operator=(const SerialCardReader&) = delete;

    bool open(const QString& port, QString& reason) override;
    void close() override;
    bool isOpen() const override;
    QString code() const override;
    QString takeCode() override;
    void clearCode() override;

private:
    class Worker;
    void setCode(const QString& code);

    std::unique_ptr<Worker> m_worker;
    mutable std::mutex m_mutex;
    QString m_code;
};

// The reader of a workstation that has none: the port never opens, so the
// card windows fall back to manual entry.
class NoCardReader : public CardReader
{
public:
    bool open(const QString&, QString& reason) override
    {
        reason = QStringLiteral("считыватель не подключён");
        return false;
    }
    void close() override {}
    bool isOpen() const override { return false; }
    QString code() const override { return {}; }
    QString takeCode() override { return {}; }
    void clearCode() override {}
};

// The test double: opens as told, records every open and close, and gives
// the code a test leaves in `waiting`. An empty port never opens, as on
// the serial reader.
class ScriptedCardReader : public CardReader
{
public:
    bool refuse = false; // every open fails with `why`
    QString why = QStringLiteral("порт недоступен");
    QString waiting;   // the code the next poll takes
    QStringList ports; // the port of every open asked, in order
    int opened = 0;    // opens that succeeded
    int closes = 0;    // close calls
    int closed = 0;    // closes of an open reader

    bool open(const QString& port, QString& reason) override
    {
        ports << port;
        if (port.isEmpty()) {
            reason = QStringLiteral("порт не указан");
            return false;
        }
        if (refuse) {
            reason = why;
            return false;
        }
        ++opened;
        m_open = true;
        return true;
    }
    void close() override
    {
        ++closes;
        if (m_open)
            ++closed;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    QString code() const override { return waiting; }
    QString takeCode() override { return std::exchange(waiting, QString()); }
    void clearCode() override { waiting.clear(); }

private:
    bool m_open = false;
};
