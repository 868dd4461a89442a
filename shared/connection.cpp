#include "shared/connection.h"

#include "shared/TFCParam.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QLabel>

namespace connection
{

namespace
{

bool isSharePath(const QString& path)
{
    return path.startsWith(QLatin1String("\\\\"));
}

bool tryConnect(const Hooks& hooks, const settings::Connection& c)
{
    try {
        hooks.connect(c.params());
        return true;
    } catch (const db::Error&) {
        // The operator is asked for the connection, or told it failed.
        return false;
    }
}

} // namespace

QString noConnectionText()
{
    return QStringLiteral("Нет соединения с БД \"Таврен\"!");
}

QString sharePathText()
{
    return QStringLiteral("Путь к базе данных указан некорректно!\n"
                          "Это может привести к сбоям в работе программы!\n"
                          "Для указания пути используйте IP-адрес сервера Таврен.");
}

bool connectOrAsk(const IniFile& ini, IMessages& messages, const Hooks& hooks)
{
    settings::Connection c = settings::readConnection(ini);
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    else if (tryConnect(hooks, c))
        return true;

    if (!hooks.ask || !hooks.ask())
        return false;
    c = settings::readConnection(ini);
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    if (!tryConnect(hooks, c)) {
        messages.error(noConnectionText());
        return false;
    }
    return true;
}

bool askConnection(IniFile& ini, IMessages& messages, QWidget* parent,
                   const std::function<bool(TFCParam&)>& run)
{
    TFCParam dialog(ini, messages, parent);
    dialog.Sect = settings::sectionLoginK();
    dialog.loadFromIni();
    dialog.LError->setText(noConnectionText() + QStringLiteral("  Укажите параметры подключения:"));
    if (run)
        return run(dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace connection
