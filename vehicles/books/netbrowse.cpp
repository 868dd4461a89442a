/*
 * Collects server names by recursive descent from the root container, the whole walk sharing one
 * result list and one set of visited containers.
 */
#include "vehicles/books/netbrowse.h"

#include <QSet>

namespace netbrowse
{

namespace
{

// Depth limit against a network that names ever new containers.
constexpr int MaxDepth = 16;

QString withoutBackslashes(QString name)
{
    while (name.startsWith(QLatin1Char('\\')))
        name.remove(0, 1);
    return name;
}

void walkLevel(INetBrowser& browser, const QString& container, int depth, QSet<QString>& seen,
               QStringList& out)
{
    const std::optional<QList<Entry>> entries = browser.level(container);
    if (!entries)
        return;
    for (const Entry& e : *entries) {
        if (e.server) {
            out << withoutBackslashes(e.remoteName.isEmpty() ? e.comment : e.remoteName);
            continue;
        }
        // The root is depth 0, so the deepest level ever listed is 15. Nameless containers are
        // skipped because an empty name would ask for the root again.
        if (depth + 1 >= MaxDepth || e.remoteName.isEmpty() || seen.contains(e.remoteName))
            continue;
        seen.insert(e.remoteName);
        walkLevel(browser, e.remoteName, depth + 1, seen, out);
    }
}

} // namespace

QStringList walk(INetBrowser& browser)
{
    QStringList out;
    // Seeded with the root's empty name.
    QSet<QString> seen{QString()};
    walkLevel(browser, QString(), 0, seen, out);
    return out;
}

} // namespace netbrowse
