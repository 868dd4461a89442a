/*
 * Reads card codes from a serial port on a worker thread and keeps the newest one for a caller
 * that polls. open starts a Worker and blocks until it knows whether the port opened; the Worker
 * feeds bytes to a CodeAssembler and passes the last finished code to setCode. Both threads share
 * m_code under m_mutex, while m_worker has no lock and belongs to the thread that calls open and
 * close.
 */
#include "core/reader/cardreader.h"

#include "shared/db.h"

#include <QSerialPort>
#include <QThread>

#include <future>

// ---------------------------------------------------------------- code text

QString cardreader::codeText(const QByteArray& line)
{
    QByteArray bytes = line;
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // With CR LF line ends, the LF arrives at the head of the next line: "\n1A2B3C4D" gives
    // "1A2B3C4D".
    if (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    return db::fromCp1251(bytes.left(CodeLength));
}

QStringList cardreader::CodeAssembler::feed(const QByteArray& bytes)
{
    // m_line survives between calls, so a code may arrive in pieces: "12AB" returns nothing, then
    // "CD34\r" returns "12ABCD34".
    QStringList codes;
    for (char b : bytes) {
        if (b == '\r') {
            const QString code = codeText(m_line);
            m_line.clear();
            if (!code.isEmpty())
                codes.append(code);
        } else if (m_line.size() < ReadChunk) {
            m_line.append(b); // what a code cannot hold is dropped
        }
    }
    return codes;
}

// ---------------------------------------------------------------- serial port

namespace
{

QString reasonOf(const QSerialPort& port)
{
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("порт не найден");
    case QSerialPort::PermissionError:
        return QStringLiteral("нет доступа к порту (он занят другой программой или не хватает прав)");
    case QSerialPort::OpenError:
        return QStringLiteral("порт уже открыт");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("порт не поддерживает нужные настройки");
    default:
        return QStringLiteral("ошибка порта (%1)").arg(port.errorString());
    }
}

} // namespace

class SerialCardReader::Worker : public QThread
{
public:
    Worker(SerialCardReader& owner, const QString& port) : m_owner(owner), m_portName(port) {}

    // Waits until the thread has tried to open the port.
    bool opened(QString& reason)
    {
        // A promise gives its future once, so this may be called once per Worker. Both paths of
        // run set the value; a path that did not would block the caller here.
        const auto [ok, why] = m_opened.get_future().get();
        reason = why;
        return ok;
    }

protected:
    void run() override
    {
        // Created inside run so that the port belongs to this thread and exec below delivers its
        // readyRead.
        QSerialPort port;
        port.setPortName(m_portName);
        port.setBaudRate(QSerialPort::Baud9600);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        if (!port.open(QIODevice::ReadWrite)) {
            m_opened.set_value({false, reasonOf(port)});
            return;
        }
        port.clear(QSerialPort::Input);
        // Old input and an old code are dropped before success is announced, so the caller cannot
        // take a card from an earlier session.
        m_owner.clearCode();
        m_opened.set_value({true, QString()});

        cardreader::CodeAssembler assembler;
        QObject::connect(&port, &QSerialPort::readyRead, &port, [&] {
            char chunk[cardreader::ReadChunk];
            for (;;) {
                const qint64 n = port.read(chunk, sizeof chunk);
                if (n <= 0)
                    break;
                const QStringList codes = assembler.feed(QByteArray(chunk, static_cast<qsizetype>(n)));
                if (!codes.isEmpty())
                    m_owner.setCode(codes.last());
            }
        });
        exec();
        port.close();
    }

private:
    SerialCardReader& m_owner;
    QString m_portName;
    std::promise<std::pair<bool, QString>> m_opened;
};

SerialCardReader::SerialCardReader() = default;

SerialCardReader::~SerialCardReader()
{
    close();
}

bool SerialCardReader::open(const QString& port, QString& reason)
{
    close();
    auto worker = std::make_unique<Worker>(*this, port);
    worker->start();
    if (!worker->opened(reason)) {
        // The thread must have ended before its Worker is destroyed, since Qt aborts when a
        // running QThread is deleted.
        worker->wait();
        return false;
    }
    m_worker = std::move(worker);
    return true;
}

void SerialCardReader::close()
{
    if (!m_worker)
        return;
    m_worker->quit();
    m_worker->wait();
    m_worker.reset();
}

bool SerialCardReader::isOpen() const
{
    return m_worker != nullptr;
}

QString SerialCardReader::code() const
{
    std::lock_guard lock(m_mutex);
    return m_code;
}

QString SerialCardReader::takeCode()
{
    std::lock_guard lock(m_mutex);
    QString taken;
    // Reading and emptying happen under one lock, so a code set by the worker between the two
    // cannot be lost.
    taken.swap(m_code);
    return taken;
}

void SerialCardReader::clearCode()
{
    std::lock_guard lock(m_mutex);
    m_code.clear();
}

void SerialCardReader::setCode(const QString& code)
{
    std::lock_guard lock(m_mutex);
    m_code = code;
}
