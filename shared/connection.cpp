/*
 * Makes the start-up connection in at most two attempts and turns a failure into a sentence for
 * the operator. connectOrAsk() reads the settings, tries them through the connect hook and, on
 * failure, hands the reason to the ask hook; its answer decides whether the settings are read
 * again and tried once more. The settings file is the only channel between dialog and retry, so
 * the dialog must have written it before the hook returns true. Attempts report as text: an empty
 * reason stands for success, or for no attempt made.
 */
#include "shared/connection.h"

#include "shared/TFCParam.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QLabel>

#include <cerrno>
#include <vector>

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
    // Only db::Error counts as a failed attempt; any other exception passes on to the caller of
    // connectOrAsk().
    try {
        hooks.connect(c.params());
        return {};
    } catch (const db::Error& e) {
        // The operator is asked for the connection, or told it failed.
        return failureReason(e);
    }
}

// The on-disk structure the file has and the one the engine takes: found
// major, minor, supported major, minor.
QString odsReason(const std::vector<long>& n)
{
    if (n.size() < 4)
        return QStringLiteral("Файл базы данных старого формата или формата другой версии сервера Firebird. "
                              "Переведите базу на текущую версию сервера (резервная копия и восстановление "
                              "утилитой gbak).");
    const QString found = QStringLiteral("%1.%2").arg(n[0]).arg(n[1]);
    const QString supported = QStringLiteral("%1.%2").arg(n[2]).arg(n[3]);
    // The major numbers decide: found 12.0 against supported 13.0 gives the backup advice, found
    // 13.0 against supported 12.0 the advice to connect to the newer server.
    if (n[0] < n[2])
        return QStringLiteral("Файл базы данных старого формата (ODS %1): его создала прежняя версия сервера "
                              "Firebird, а эта работает с форматом ODS %2. Переведите базу на новый формат: "
                              "сделайте резервную копию утилитой gbak прежней версии и восстановите её этой.")
            .arg(found, supported);
    return QStringLiteral("Файл базы данных нового формата (ODS %1): его создала более новая версия сервера "
                          "Firebird, а эта работает с форматом ODS %2. Подключитесь к серверу той версии.")
        .arg(found, supported);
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
    // An exception of another type is reported by its what(), read as UTF-8.
    const auto* e = dynamic_cast<const db::Error*>(&error);
    if (!e)
        return QString::fromUtf8(error.what());
    using namespace db::code;
    // The I/O tests run from the narrowest to the widest: first the system's error number, then
    // the access and open codes, last IoError alone, which would match all of them if it stood
    // earlier.
    if (e->hasCode(AlreadyOpened) ||
        (e->hasCode(IoError) && (e->osError() == EWOULDBLOCK || e->osError() == EAGAIN)))
        return QStringLiteral("База данных используется другой программой: её файл открыт другим процессом "
                              "этого компьютера. Закройте ту программу и подключитесь снова.");
    if (e->hasCode(IoError) && (e->osError() == EACCES || e->osError() == EPERM))
        return QStringLiteral("Нет прав на чтение файла базы данных у пользователя, под которым работает "
                              "программа или сервер базы данных. Проверьте права доступа к файлу.");
    if (e->hasCode(WrongOds))
        return odsReason(e->numbers());
    if (e->hasCode(BadDbFormat))
        return QStringLiteral("Файл не является базой данных.");
    // The engine opened the file for reading only and refuses read-write
    // access to a database that is not marked read-only.
    if (e->hasCode(NoPrivilege))
        return QStringLiteral("Нет прав на запись в файл базы данных у пользователя, под которым работает "
                              "программа или сервер базы данных: файл можно только читать. Проверьте права "
                              "доступа к файлу.");
    if (e->hasCode(IoError) && e->hasCode(IoAccessError))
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

QString readOnlyText()
{
    return QStringLiteral("База данных открыта только для чтения! Программа не может работать с ней и "
                          "будет закрыта.");
}

QString withReason(const QString& text, const QString& reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

Form withReason(Form form, const QString& reason)
{
    // The form is a copy, so the caller's keeps its own label text.
    form.askText = withReason(form.askText, reason);
    return form;
}

bool connectOrAsk(const IniFile& ini, IMessages& messages, const Hooks& hooks, const Form& form)
{
    // Reads the settings anew at each call; the second call picks up what the dialog wrote.
    auto read = [&] { return settings::readConnection(ini, form.section, form.defaultDatabase); };
    settings::Connection c = read();
    QString reason;
    // A share path skips the attempt, so reason stays empty and the dialog opens without one;
    // otherwise an empty reason from tryConnect() means connected.
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    else if ((reason = tryConnect(hooks, c)).isEmpty())
        return true;

    // Without an ask hook the outcome is the same as with a cancelled dialog.
    if (!hooks.ask || !hooks.ask(reason)) {
        if (form.announceCancel)
            messages.error(withReason(form.failedText, reason));
        return false;
    }
    c = read();
    // This time the warning does not replace the attempt: the operator has confirmed the path.
    if (hooks.warnSharePath && isSharePath(c.database))
        messages.warning(sharePathText());
    // Replaces the first reason, so the error names why the last attempt failed.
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
    // The dialog lives on this stack frame, so run must finish with it before returning and keep
    // no reference. Its result is passed on unchanged in place of that of exec().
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
