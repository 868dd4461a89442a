/*
 * Keeps TCP links to the server and sends card notices over them, one frame out and one answer
 * byte back. ConnectServer registers a client, puts its handle in the session and connects;
 * ipnsend later sends with that handle. The link remembers each client's host, so send can
 * reconnect by itself once connectTo has supplied an address. Connection and send failures come
 * back as 0, and ipnsend shows them to the operator unless the session is in TestMode.
 */
#include "core/cardchange/serverlink.h"

#include "core/data/session.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <exception>

// ---------------------------------------------------------------- settings

quint16 serverlink::readServerPort(const IniFile& ini)
{
    const int port = ini.readInteger(settings::sectionParams(), keyServerPort(), DefaultServerPort);
    // Checked before the cast, which would otherwise wrap: 70000 would become 4464 instead of
    // giving the default port.
    return port > 0 && port <= 65535 ? static_cast<quint16>(port) : DefaultServerPort;
}

QString serverlink::hostOf(const QByteArray& address)
{
    const QString text = db::fromCp1251(address);
    const QString service = QStringLiteral("/tavren_srv");
    // Cuts at the last occurrence in any letter case, so "host1/Tavren_Srv" gives "host1"; an
    // address without the suffix is used whole.
    const qsizetype at = text.lastIndexOf(service, -1, Qt::CaseInsensitive);
    return (at >= 0 ? text.left(at) : text).trimmed();
}

QString serverlink::notSentText()
{
    return QStringLiteral("Связь с сервером ТАВРЕНа по сетевому протоколу HE установлена!\n\r"
                          "Информация на проходных не обновится!\n\r"
                          "Осмотрите сетевые соединения или обратитесь в службу поддержки");
}

QString serverlink::noLinkText()
{
    return QStringLiteral("Нет связи с сервером ТАВРЕН по сетевому протоколу!");
}

// ---------------------------------------------------------------- TCP link

struct TcpServerLink::Client {
    RegistrationRecord record;
    // Outlives drop(), so that a later send can open a new connection to the same host.
    QString host;
    std::unique_ptr<QTcpSocket> socket;

    void drop()
    {
        if (socket)
            socket->abort();
        socket.reset();
    }
    // True when the socket is connected and the peer has not closed it
    // meanwhile.
    bool up()
    {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return false;
        // Takes in what arrived since the last send: a closed peer shows here.
        socket->waitForReadyRead(0);
        // Throws away leftover bytes, so a stray one is not taken for the answer to the next
        // frame.
        socket->readAll();
        return socket->state() == QAbstractSocket::ConnectedState;
    }
};

TcpServerLink::TcpServerLink(quint16 port, Timeouts timeouts) : m_port(port), m_timeouts(timeouts) {}

TcpServerLink::~TcpServerLink()
{
    for (auto& [handle, client] : m_clients)
        client->drop();
}

int TcpServerLink::registerClient(const RegistrationRecord& record)
{
    auto client = std::make_unique<Client>();
    client->record = record;
    // Counting up means the handle of a closed client is not given out again, and a stale one
    // finds no client.
    const int handle = ++m_lastHandle;
    m_clients.emplace(handle, std::move(client));
    return handle;
}

bool TcpServerLink::connectClient(Client& c)
{
    c.drop();
    if (c.host.isEmpty())
        return false;
    c.socket = std::make_unique<QTcpSocket>();
    c.socket->connectToHost(c.host, m_port);
    if (c.socket->waitForConnected(m_timeouts.connectMs))
        return true;
    c.drop();
    return false;
}

int TcpServerLink::connectTo(int handle, const QByteArray& address)
{
    const auto it = m_clients.find(handle);
    if (it == m_clients.end())
        return 0;
    Client& c = *it->second;
    // Stored before the attempt, so send can try this host again even when the connection fails
    // now.
    c.host = serverlink::hostOf(address);
    return connectClient(c) ? 1 : 0;
}

TcpServerLink::Sent TcpServerLink::sendOnce(Client& c, const QByteArray& frame)
{
    QTcpSocket& s = *c.socket;
    // One deadline covers both writing and waiting for the answer: with 3000 ms, a write that
    // takes 1000 leaves 2000 for the reply.
    const QDeadlineTimer deadline(m_timeouts.replyMs);
    if (s.write(frame) != frame.size())
        return Sent::Lost;
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return s.error() == QAbstractSocket::SocketTimeoutError ? Sent::TimedOut : Sent::Lost;
    while (s.bytesAvailable() < 1) {
        if (deadline.hasExpired())
            return Sent::TimedOut;
        // Counts as a timeout only while the socket is still connected; a peer that closed gives
        // Lost, which lets send try once more.
        if (!s.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return s.error() == QAbstractSocket::SocketTimeoutError &&
                           s.state() == QAbstractSocket::ConnectedState
                       ? Sent::TimedOut
                       : Sent::Lost;
    }
    char answer = 0;
    s.getChar(&answer);
    return answer == noticewire::Ack ? Sent::Ok : Sent::Refused;
}

int TcpServerLink::send(int handle, const SendHeader& header)
{
    const auto it = m_clients.find(handle);
    if (it == m_clients.end() || !header.valid())
        return 0;
    Client& c = *it->second;
    const QByteArray frame = header.frame();

    // Remembered for the retry below: only a link that was already open gets a new connection
    // after a loss, so one send connects at most once.
    const bool wasUp = c.up();
    if (!wasUp && !connectClient(c))
        return 0;
    Sent sent = sendOnce(c, frame);
    // A link that looked up but was dropped on the way: one new connection.
    if (sent == Sent::Lost && wasUp && connectClient(c))
        sent = sendOnce(c, frame);
    if (sent == Sent::Ok)
        return 1;
    // After a refusal the answer byte has been read, so the connection stays usable and is kept.
    if (sent != Sent::Refused)
        c.drop(); // an answer that comes late must not be read as the next one's
    return 0;
}

void TcpServerLink::close(int handle)
{
    const auto it = m_clients.find(handle);
    if (it == m_clients.end())
        return;
    it->second->drop();
    m_clients.erase(it);
}

bool TcpServerLink::isConnected(int handle) const
{
    const auto it = m_clients.find(handle);
    // Reports the socket's last known state without the read that up() does, so a close by the
    // peer may not show here yet.
    return it != m_clients.end() && it->second->socket &&
           it->second->socket->state() == QAbstractSocket::ConnectedState;
}

// ---------------------------------------------------------------- operations

int ConnectServer(ServerLink& link, TOperatorSession& session)
{
    // Closes the former client first, so repeated calls do not pile up registrations in the link.
    if (session.LinkHandle > 0)
        link.close(session.LinkHandle);
    // Cleared before registering, so the session does not keep the closed handle if registerClient
    // throws.
    session.LinkHandle = 0;
    session.LinkHandle = link.registerClient(RegistrationRecord{});
    // The handle stays in the session even when this returns 0, which leaves ipnsend able to
    // reconnect later.
    return link.connectTo(session.LinkHandle, db::toCp1251(session.ServerAddress));
}

int ipnsend(ServerLink& link, const TOperatorSession& session, IMessages& messages, int CliN)
{
    int result = 0;
    // An exception ends here as result 0, so a caller sending a series of notices goes on to the
    // next card.
    try {
        result = link.send(session.LinkHandle, SendHeader::of(CardChangedNotice{CliN}.body()));
    } catch (const std::exception&) {
        if (!session.TestMode)
            messages.error(serverlink::noLinkText());
        return 0;
    }
    if (result < 1 && !session.TestMode)
        messages.error(serverlink::notSentText());
    return result;
}
