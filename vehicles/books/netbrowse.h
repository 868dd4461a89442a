#pragma once
// The computers of the network for the checkpoint book. A browser lists the
// entries of one level of the network (the root is the empty container):
// servers, and containers (domains, workgroups) that hold further levels.
// The walk lists the servers depth first in the order found, duplicates
// kept, each name without its leading backslashes; a level that cannot be
// listed is skipped, and no container is walked twice, so it always ends.
//
// The real browser asks DNS-SD (Avahi): the root holds the browse domains,
// a domain the computers announcing a workstation or file service in it.
// Tests give a scripted one.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace netbrowse
{

struct Entry {
    bool server = false;
    QString remoteName; // "\\NAME" for a server; the container's name otherwise
    QString comment;    // taken for a server without a remote name
};

class INetBrowser
{
public:
    virtual ~INetBrowser() = default;
    // The entries of a level; none when the level cannot be listed.
    virtual std::optional<QList<Entry>> level(const QString& container) = 0;
};

// The computer names under the root.
QStringList walk(INetBrowser& browser);

// A browser answering from a table of levels; a container without a row
// cannot be listed.
class ScriptedNetBrowser : public INetBrowser
{
public:
    QHash<QString, QList<Entry>> levels;
    QStringList asked;
    std::optional<QList<Entry>> level(const QString& container) override
    {
        asked << container;
        const auto it = levels.constFind(container);
        if (it == levels.constEnd())
            return std::nullopt;
        return *it;
    }
};

// DNS-SD through the Avahi daemon; a level it cannot reach is none.
class AvahiNetBrowser : public INetBrowser
{
public:
    // timeoutMs: how long one level waits for the daemon's answers.
    explicit AvahiNetBrowser(int timeoutMs = 3000) : m_timeoutMs(timeoutMs) {}
    std::optional<QList<Entry>> level(const QString& container) override;

private:
    int m_timeoutMs;
};

} // namespace netbrowse
