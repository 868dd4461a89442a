/*
 * Connects a tool's databases one after another and stops at the first that fails. Both
 * connectAll() overloads wrap connectEach(), which builds the hooks for each form and leaves the
 * attempt and the dialog to connection::connectOrAsk(). One overload takes the caller's functions,
 * the other connects the given Database objects directly.
 */
#include "shared/toolconnection.h"

#include "shared/settings.h"

#include <utility>

namespace toolconnection
{

namespace
{

// Connects forms in order: connect(i, params) makes the attempt at the i-th,
// ask (may be empty) shows its dialog.
bool connectEach(const IniFile& ini, IMessages& messages, const QList<connection::Form>& forms,
                 const std::function<void(qsizetype, const db::ConnectParams&)>& connect,
                 const std::function<bool(const connection::Form&)>& ask)
{
    for (qsizetype i = 0; i < forms.size(); ++i) {
        const connection::Form& f = forms[i];
        // The hooks refer to this pass's i and f, so they are valid only within the pass. Without
        // ask, h.ask stays empty.
        connection::Hooks h;
        h.connect = [&](const db::ConnectParams& p) { connect(i, p); };
        if (ask)
            h.ask = [&](const QString& reason) { return ask(connection::withReason(f, reason)); };
        // Databases connected earlier in the list are not disconnected here when a later one
        // fails.
        if (!connection::connectOrAsk(ini, messages, h, f))
            return false;
    }
    return true;
}

} // namespace

connection::Form form(const QString& section, const QString& defaultDatabase, const QString& failed,
                      bool announceCancel, const QString& gap)
{
    connection::Form f;
    f.section = section;
    f.defaultDatabase = defaultDatabase;
    // With the default gap the old database's dialog reads "Нет соединения со старой БД!  Укажите
    // параметры подключения:".
    f.askText = failed + gap + QStringLiteral("Укажите параметры подключения:");
    f.failedText = failed;
    f.announceCancel = announceCancel;
    return f;
}

connection::Form oldDatabaseForm()
{
    return form(sectionLoginOld(), settings::defaultDatabase(),
                QStringLiteral("Нет соединения со старой БД!"));
}

bool connectAll(const IniFile& ini, IMessages& messages, const QList<connection::Form>& forms,
                const Hooks& hooks)
{
    return connectEach(
        ini, messages, forms,
        [&](qsizetype i, const db::ConnectParams& p) { hooks.connect(forms[i].section, p); }, hooks.ask);
}

bool connectAll(IniFile& ini, IMessages& messages, const QList<connection::Form>& forms,
                const QList<db::Database*>& databases)
{
    // The lists are paired by index, so they must be equally long; release builds do not check
    // this.
    Q_ASSERT(forms.size() == databases.size());
    return connectEach(
        std::as_const(ini), messages, forms,
        [&](qsizetype i, const db::ConnectParams& p) { databases[i]->connect(p); },
        [&](const connection::Form& f) { return connection::askConnection(ini, messages, nullptr, f); });
}

} // namespace toolconnection
