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

bool connectOrAsk(const IniFile& ini, IMessages& messages, const Hooks& hooks, const Form& form)
{
    auto read = [&] { return settings::readConnection(ini, form.section, form.defaultDatabase); };
    settings::Connection c = read();
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    else if (tryConnect(hooks, c))
        return true;

    if (!hooks.ask || !hooks.ask()) {
        if (form.announceCancel)
            messages.error(form.failedText);
        return false;
    }
    c = read();
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    if (!tryConnect(hooks, c)) {
        messages.error(form.failedText);
        return false;
    }
    return true;
}

bool askConnection(IniFile& ini, IMessages& messages, QWidget* parent, const Form& form,
                   const std::function<bool(TFCParam&)>& run)
{
    TFCParam dialog(ini, messages, parent);
    dialog.Sect = form.section;
    dialog.loadFromIni(form.defaultDatabase);
    dialog.LError->setText(form.askText);
    if (run)
        return run(dialog);
    return dialog.exec() == QDialog::Accepted;
}

bool askConnection(IniFile& ini, IMessages& messages, QWidget* parent,
                   const std::function<bool(TFCParam&)>& run)
{
    return askConnection(ini, messages, parent, Form{}, run);
}

} // namespace connection
