// The DNS-SD browser of vehicles/books/netbrowse.h over libavahi-client.

#include "vehicles/books/netbrowse.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <QElapsedTimer>
#include <QSet>

namespace netbrowse
{

namespace
{

// What one level's browsers collect until every one has told all it knows.
struct Collect {
    // Borrowed from level(), which frees it after the client.
    AvahiSimplePoll* poll = nullptr;
    QList<Entry> entries;
    QSet<QString> names;
    // Browsers that have not finished yet; level() polls until this reaches zero or the time runs
    // out.
    int pending = 0;
    bool failed = false;

    // Called when a browser has told all it knows or has failed. With two service browsers pending
    // goes 2, 1, 0 and only the second call stops the poll.
    void done()
    {
        if (--pending <= 0)
            avahi_simple_poll_quit(poll);
    }
};

void domainFound(AvahiDomainBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                 const char* domain, AvahiLookupResultFlags, void* data)
{
    auto* c = static_cast<Collect*>(data);
    // The same domain can be reported for several interfaces and protocols, so names lets it in
    // once.
    if (event == AVAHI_BROWSER_NEW && domain) {
        const QString name = QString::fromUtf8(domain);
        if (!c->names.contains(name)) {
            c->names.insert(name);
            c->entries.append({false, name, {}});
        }
    } else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
        c->failed = c->failed || event == AVAHI_BROWSER_FAILURE;
        c->done();
    }
}

void serviceFound(AvahiServiceBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                  const char* name, const char*, const char*, AvahiLookupResultFlags, void* data)
{
    auto* c = static_cast<Collect*>(data);
    if (event == AVAHI_BROWSER_NEW && name) {
        // A workstation announces itself as "host [mac]": the host is the name.
        QString host = QString::fromUtf8(name);
        // "pc7 [mac]" gives "pc7". A bracket at the very start is not cut, since that would leave
        // an empty host.
        if (const qsizetype at = host.indexOf(QLatin1String(" [")); at > 0)
            host.truncate(at);
        // One entry a computer of the level, whatever services it announces.
        if (!c->names.contains(host)) {
            c->names.insert(host);
            c->entries.append({true, QStringLiteral("\\\\") + host, {}});
        }
    } else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
        c->done();
    }
}

} // namespace

std::optional<QList<Entry>> AvahiNetBrowser::level(const QString& container)
{
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (!poll)
        return std::nullopt;
    int error = 0;
    AvahiClient* client =
        avahi_client_new(avahi_simple_poll_get(poll), AVAHI_CLIENT_NO_FAIL, nullptr, nullptr, &error);
    // AVAHI_CLIENT_NO_FAIL gives a client even when the daemon is not running, so the state has to
    // be checked too.
    if (!client || avahi_client_get_state(client) != AVAHI_CLIENT_S_RUNNING) {
        if (client)
            avahi_client_free(client);
        avahi_simple_poll_free(poll);
        return std::nullopt;
    }
    Collect c;
    c.poll = poll;
    // Held in a variable because constData() must stay valid through both browser calls.
    const QByteArray domain = container.toUtf8();
    if (container.isEmpty()) {
        c.pending = 1;
        if (!avahi_domain_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, nullptr,
                                      AVAHI_DOMAIN_BROWSER_BROWSE, AvahiLookupFlags(0), domainFound, &c))
            c.failed = true;
        // The local domain is always there.
        c.names.insert(QStringLiteral("local"));
        // Entered before the polling, so domainFound skips a "local" that the daemon reports as
        // well.
        c.entries.append({false, QStringLiteral("local"), {}});
    } else {
        for (const char* type : {"_workstation._tcp", "_smb._tcp"}) {
            if (avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, type, domain.constData(),
                                          AvahiLookupFlags(0), serviceFound, &c))
                ++c.pending;
        }
        // One working browser is enough; the level fails here only when neither type could be
        // browsed.
        if (c.pending == 0)
            c.failed = true;
    }
    if (!c.failed || c.pending > 0) {
        QElapsedTimer timer;
        timer.start();
        // Each turn waits at most 100 ms, so the time limit is looked at regularly. A nonzero
        // result means that done() asked to quit or the poll failed. After a timeout the entries
        // collected so far are still returned.
        while (c.pending > 0 && timer.elapsed() < m_timeoutMs)
            if (avahi_simple_poll_iterate(poll, 100) != 0)
                break;
    }
    // Freeing the client frees its browsers.
    avahi_client_free(client);
    avahi_simple_poll_free(poll);
    if (c.failed && c.entries.isEmpty())
        return std::nullopt;
    return c.entries;
}

} // namespace netbrowse
