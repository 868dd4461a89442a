#pragma once
// The link to the ACS server's network service, through which the
// workstation tells the server that a card changed.
//
// ServerLink keeps the service's four operations and their results:
//   register -> a link handle; connect(handle, ServerAddress) -> 1 or more
//   when connected; send(handle, header) -> 1 or more when sent; close.
// A result below 1 is a failure. Implementations may also throw; callers
// treat that as no link (see ipnsend).
//
// TcpServerLink carries the frames of core/cardchange/cardnotice.h over TCP to the
// computer named in ServerAddress ("host/tavren_srv"), port [Params]
// ServerPort of Velcora.INI, by default DefaultServerPort (17115). Each
// notice is acknowledged by the service; a send succeeds only then.
// Connecting and waiting for the answer are limited in time, so no window
// hangs on a lost server. A send on a link that is down (never up, or
// dropped) first connects again, once.

#include "core/cardchange/cardnotice.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class IMessages;
class IniFile;
class QTcpSocket;
struct TOperatorSession;

// The registration record: seven 32-bit fields. The window fields (4 to 6)
// belong to the Windows service and are unused here.
struct RegistrationRecord {
    qint32 field1 = 1;
    qint32 field2 = 512;
    qint32 field3 = 112;
    qint32 handler = 0;
    qint32 window = 0;
    qint32 message = 0x800C;
    QString clientName = QStringLiteral("velcora");
};

class ServerLink
{
public:
    virtual ~ServerLink() = default;
    // Operation 6: a new link handle.
    virtual int registerClient(const RegistrationRecord& record) = 0;
    // Operation 8: connects handle to address (a byte text).
    virtual int connectTo(int handle, const QByteArray& address) = 0;
    // Operation 10: sends the header's body.
    virtual int send(int handle, const SendHeader& header) = 0;
    // Operation 3.
    virtual void close(int handle) = 0;
};

namespace serverlink
{

constexpr quint16 DefaultServerPort = 17115;
inline QString keyServerPort()
{
    return QStringLiteral("ServerPort");
}
// [Params] ServerPort; the default when unset or not a port number.
quint16 readServerPort(const IniFile& ini);

// The computer of a connect string: the text before "/tavren_srv" (the
// whole text when it has no such end).
QString hostOf(const QByteArray& address);

} // namespace serverlink

// Time limits of the TCP link.
struct TcpLinkTimeouts {
    int connectMs = 3000;
    int replyMs = 3000;
};

class TcpServerLink : public ServerLink
{
public:
    using Timeouts = TcpLinkTimeouts;
    explicit TcpServerLink(quint16 port = serverlink::DefaultServerPort, Timeouts timeouts = {});
    ~TcpServerLink() override;

    int registerClient(const RegistrationRecord& record) override;
    int connectTo(int handle, const QByteArray& address) override;
    int send(int handle, const SendHeader& header) override;
    void close(int handle) override;

    quint16 port() const { return m_port; }
    bool isConnected(int handle) const;

private:
    struct Client;
    bool connectClient(Client& c);
    enum class Sent { Ok, Refused, Lost, TimedOut };
    Sent sendOnce(Client& c, const QByteArray& frame);

    quint16 m_port;
    Timeouts m_timeouts;
    int m_lastHandle = 0;
    std::map<int, std::unique_ptr<Client>> m_clients;
};

// ConnectServer: closes a link the session holds, registers, connects to
// ServerAddress; the connection's result. LinkHandle is set from the
// registration.
int ConnectServer(ServerLink& link, TOperatorSession& session);

// ipnsend: sends the CardChangedNotice of card CliN on the session's link
// and returns the service's result. A result below 1 shows the error of an
// unsent notice, an exception the error of no link (and gives 0); neither
// is shown in test mode.
int ipnsend(ServerLink& link, const TOperatorSession& session, IMessages& messages, int CliN);

namespace serverlink
{
// The texts ipnsend shows.
QString notSentText();
QString noLinkText();
} // namespace serverlink
