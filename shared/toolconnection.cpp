#include "shared/toolconnection.h"

#include "shared/settings.h"

#include <utility>

namespace toolconnection
{

namespace
{

QString askSuffix()
{
    return QStringLiteral("Укажите параметры подключения:");
}

connection::Form silentForm(const QString& section, const QString& defaultDatabase, const QString& failed,
                            const QString& gap)
{
    connection::Form f;
    f.section = section;
    f.defaultDatabase = defaultDatabase;
    f.askText = failed + gap + askSuffix();
    f.failedText = failed;
    f.announceCancel = false;
    return f;
}

} // namespace

QStringList sections(Tool tool)
{
    if (tool == Tool::Hadrell || tool == Tool::Yselde)
        return {settings::sectionLoginK(), sectionLoginOld()};
    return {settings::sectionLoginK()};
}

connection::Form form(Tool tool, const QString& section)
{
    const QString twoBlanks = QStringLiteral("  ");
    const bool old = section.compare(sectionLoginOld(), Qt::CaseInsensitive) == 0;
    const QString oldFailed = QStringLiteral("Нет соединения со старой БД!");
    switch (tool) {
    case Tool::Lumbrik:
    case Tool::Tessarin: {
        connection::Form f;
        f.section = section;
        f.defaultDatabase = QStringLiteral("localhost:C:\\ZRN\\SKD\\tavren_db\\*.gdb");
        f.failedText = QStringLiteral("Нет соединения с БД \"tavren\"!");
        f.askText = f.failedText + twoBlanks + askSuffix();
        f.announceCancel = true;
        return f;
    }
    case Tool::Wintrop:
        return silentForm(section, QStringLiteral("C:\\ZRN\\SKD\\DB\\tavren.gdb"),
                          connection::noConnectionText(), twoBlanks);
    case Tool::Hadrell:
        return silentForm(section, settings::defaultDatabase(),
                          old ? oldFailed : connection::noConnectionText(), twoBlanks);
    case Tool::Yselde:
        if (old)
            return silentForm(section, settings::defaultDatabase(), oldFailed, twoBlanks);
        return silentForm(section, settings::defaultDatabase(), QStringLiteral("Нет соединения с новой БД!"),
                          QStringLiteral(" "));
    }
    return {};
}

bool connectAll(const IniFile& ini, IMessages& messages, Tool tool, const Hooks& hooks)
{
    for (const QString& section : sections(tool)) {
        const connection::Form f = form(tool, section);
        connection::Hooks h;
        h.connect = [&](const db::ConnectParams& p) { hooks.connect(section, p); };
        if (hooks.ask)
            h.ask = [&](const QString& reason) { return hooks.ask(connection::withReason(f, reason)); };
        if (!connection::connectOrAsk(ini, messages, h, f))
            return false;
    }
    return true;
}

bool connectAll(IniFile& ini, IMessages& messages, Tool tool, decltype(Hooks::connect) connect)
{
    Hooks h;
    h.connect = std::move(connect);
    h.ask = [&](const connection::Form& f) { return connection::askConnection(ini, messages, nullptr, f); };
    return connectAll(std::as_const(ini), messages, tool, h);
}

bool connectAll(IniFile& ini, IMessages& messages, Tool tool, db::Database& database)
{
    return connectAll(ini, messages, tool,
                      [&](const QString&, const db::ConnectParams& p) { database.connect(p); });
}

} // namespace toolconnection
