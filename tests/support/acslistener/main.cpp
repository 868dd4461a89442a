// velcora_acslistener [--port N] [--log FILE] [--delay-ms N]: stands in for the ACS
// server's network service on the loopback interface. It takes the frames
// of core/cardchange/cardnotice.h, checks each (header 16, 14, 14; body of 14 bytes
// and kind 115), writes the card number of each notice as one line to
// standard output (or appends it to FILE), flushed, and only then answers
// Ack (N ms later with --delay-ms: a server that answers slowly). A
// malformed notice is refused and told on standard error; a frame
// whose header is broken also ends its connection. Port 0 takes a free
// port; the line "listening 127.0.0.1:PORT" on standard error tells which.

#include "core/cardchange/cardnotice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

namespace
{

void tell(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

class Listener : public QObject
{
public:
    Listener(QFile& out, int delayMs) : m_out(out), m_delayMs(delayMs)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &Listener::accept);
    }
    bool listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return m_server.serverPort(); }
    QString error() const { return m_server.errorString(); }

private:
    void accept()
    {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            s->setParent(this);
            tell(QStringLiteral("connection from %1:%2").arg(s->peerAddress().toString()).arg(s->peerPort()));
            connect(s, &QTcpSocket::readyRead, this, [this, s] { take(*s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_buffers.remove(s);
                s->deleteLater();
            });
        }
    }

    void take(QTcpSocket& s)
    {
        QByteArray& buffer = m_buffers[&s];
        buffer += s.readAll();
        while (buffer.size() >= SendHeader::WireSize) {
            const SendHeader h = SendHeader::readWire(buffer.constData());
            if (h.size != SendHeader::HeaderSize || h.length != h.length2 || h.length < 0 ||
                h.length > SendHeader::MaxBody) {
                tell(QStringLiteral("refused: header %1, %2, %3").arg(h.size).arg(h.length).arg(h.length2));
                s.putChar(noticewire::Refused);
                s.flush();
                m_buffers.remove(&s);
                s.disconnectFromHost();
                return;
            }
            if (buffer.size() < SendHeader::WireSize + h.length)
                return;
            const QByteArray body = buffer.mid(SendHeader::WireSize, h.length);
            buffer.remove(0, SendHeader::WireSize + h.length);
            const auto notice = CardChangedNotice::parse(body);
            if (!notice) {
                tell(QStringLiteral("refused: body %1").arg(QString::fromLatin1(body.toHex(' '))));
                s.putChar(noticewire::Refused);
                continue;
            }
            m_out.write(QByteArray::number(notice->N) + '\n');
            m_out.flush();
            if (m_delayMs > 0)
                QThread::msleep(static_cast<unsigned long>(m_delayMs));
            s.putChar(noticewire::Ack);
        }
    }

    QFile& m_out;
    int m_delayMs = 0;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"),
                                  QStringLiteral("TCP port on 127.0.0.1 (0: any free)"),
                                  QStringLiteral("port"), QStringLiteral("17115"));
    QCommandLineOption logOption(QStringLiteral("log"),
                                 QStringLiteral("file the card numbers are appended to"),
                                 QStringLiteral("file"));
    QCommandLineOption delayOption(QStringLiteral("delay-ms"),
                                   QStringLiteral("milliseconds each answer waits"), QStringLiteral("ms"),
                                   QStringLiteral("0"));
    parser.addOption(portOption);
    parser.addOption(logOption);
    parser.addOption(delayOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        tell(QStringLiteral("bad port: %1").arg(parser.value(portOption)));
        return 2;
    }
    QFile out;
    const bool opened = parser.isSet(logOption)
                            ? (out.setFileName(parser.value(logOption)),
                               out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
                            : out.open(stdout, QIODevice::WriteOnly);
    if (!opened) {
        tell(QStringLiteral("cannot write %1").arg(out.fileName()));
        return 1;
    }
    Listener listener(out, parser.value(delayOption).toInt());
    if (!listener.listen(static_cast<quint16>(port))) {
        tell(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(listener.error()));
        return 1;
    }
    tell(QStringLiteral("listening 127.0.0.1:%1").arg(listener.port()));
    return app.exec();
}
