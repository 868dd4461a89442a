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

// The reason the attempt failed; empty when it succeeded.
QString tryConnect(const Hooks& hooks, const settings::Connection& c)
{
    try {
        hooks.connect(c.params());
        return {};
    } catch (const db::Error& e) {
        // The operator is asked for the connection, or told it failed.
        return failureReason(e);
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

QString failureReason(const std::exception& error)
{
    const auto* e = dynamic_cast<const db::Error*>(&error);
    if (!e)
        return QString::fromUtf8(error.what());
    using namespace db::code;
    if (e->hasCode(BadDbFormat))
        return QStringLiteral("Файл не является базой данных.");
    if (e->hasCode(NoPrivilege) || (e->hasCode(IoError) && e->hasCode(IoAccessError)))
        return QStringLiteral("Нет доступа к файлу базы данных.");
    if (e->hasCode(IoError) && e->hasCode(IoOpenError))
        return QStringLiteral("Файл базы данных не найден или не открывается.");
    // A file shorter than its header says, or unreadable.
    if (e->hasCode(IoError))
        return QStringLiteral("Файл повреждён или не является базой данных.");
    if (e->hasCode(Login))
        return QStringLiteral("Неверное имя пользователя или пароль.");
    if (e->hasCode(NetworkError) || e->hasCode(NetConnectError) || e->hasCode(ConnectReject) ||
        e->hasCode(Unavailable))
        return QStringLiteral("Сервер базы данных недоступен.");
    return e->text();
}

QString withReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

Form withReason(Form form, const QString& reason)
{
    form.askText = withReason(form.askText, reason);
    return form;
}

bool connectOrAsk(const IniFile& ini, IMessages& messages, const Hooks& hooks, const Form& form)
{
    auto read = [&] { return settings::readConnection(ini, form.section, form.defaultDatabase); };
    settings::Connection c = read();
    QString reason;
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    else if ((reason = tryConnect(hooks, c)).isEmpty())
        return true;

    if (!hooks.ask || !hooks.ask(reason)) {
        if (form.announceCancel)
            messages.error(withReason(form.failedText, reason));
        return false;
    }
    c = read();
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    reason = tryConnect(hooks, c);
    if (!reason.isEmpty()) {
        messages.error(withReason(form.failedText, reason));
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
