/*
 * Runs the first-run tool as two stages on one database connection. startUp reads the settings,
 * connects, checks the ACS's tables and loads the fields that later steps use; it has to succeed
 * before runScript. runScript then passes through its refusals and questions before Skript
 * destroys anything. Database errors end here as messages, and a lost connection met while the
 * script is being run also ends the program.
 */
#include "firstrun/sequence.h"

#include "firstrun/convert.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/rightsmask.h"
#include "shared/settings.h"

#include <QDir>

namespace firstrun
{

// Pass-office tables are left out because the script itself drops and re-creates them; requiring
// them would turn away a database that has not been prepared yet.
QList<toolstart::Needs> databaseNeeds()
{
    toolstart::Needs needs;
    for (const NeededTable& t : neededTables())
        if (!t.passOffice)
            needs.tables << t.name;
    return {needs};
}

TFirstRun::TFirstRun(db::Database& database, IMessages& messages, Hooks hooks)
    : m_db(database), m_messages(messages), m_hooks(std::move(hooks))
{
}

TFirstRun::~TFirstRun() = default;

QString TFirstRun::dataQuestionText()
{
    return QStringLiteral("В базе данных уже есть данные бюро пропусков. Выполнение скрипта "
                          "удалит все таблицы бюро пропусков вместе с их данными.\n"
                          "Продолжить?");
}

bool TFirstRun::startUp(const QString& exeDir)
{
    NameIniFile = settings::filePath(exeDir);
    m_ini = std::make_unique<IniFile>(NameIniFile);

    m_db.disconnect();
    connection::Hooks h;
    // Each attempt first drops the connection of the attempt before it, so a retry with the
    // dialog's parameters starts from a closed database.
    h.connect = [this](const db::ConnectParams& p) {
        m_db.disconnect();
        m_db.connect(p);
    };
    h.ask = m_hooks.connectionDialog;
    if (!connection::connectOrAsk(*m_ini, m_messages, h))
        return false;
    // A file without the ACS's tables, or one in the engine's read-only
    // mode, is told before anything runs, as every tool's start tells it.
    if (!toolstart::checkDatabase(m_db, databaseNeeds().constFirst(), m_messages))
        return false;

    NGuest = m_ini->readString(settings::sectionParams(), QStringLiteral("Гость"),
                               QStringLiteral("Гостевая карта"));
    TFire = m_ini->readInteger(settings::sectionParams(), settings::keyDismissed(), 4);
    try {
        UserTypes = userTypesByName(m_db);
        PerDoorRows = detectPerDoorRows(m_db);
        // Generators left below their keys (another tool, an older run).
        raiseGenerators(m_db);
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return false;
    }
    return true;
}

// The flag is set before the hook is called, so code run by the hook already sees programEnded()
// as true.
void TFirstRun::endProgram()
{
    m_ended = true;
    if (m_hooks.endProgram)
        m_hooks.endProgram();
}

void TFirstRun::reportError(const db::Error& e)
{
    if (!e.isConnectionLost()) {
        m_messages.error(e.text());
        return;
    }
    m_messages.error(QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу"));
    endProgram();
}

bool TFirstRun::runScript()
{
    if (!databasePathAllowed(m_db.params().database)) {
        m_messages.warning(QStringLiteral(
            "В настройках подключения к серверу БД укажите IP-адрес (см. Velcora.ini - секция LoginK)."));
        endProgram();
        return false;
    }
    try {
        if (hasPassOfficeData(m_db) && !m_messages.question(dataQuestionText()))
            return false;
    } catch (const db::Error& e) {
        reportError(e);
        return false;
    }
    // The clean-up is not a condition for the script: a failure here is shown and the run goes on.
    // Only a lost connection stops it, since Skript could not work without one.
    try {
        clearRightsMasks(m_db);
    } catch (const db::Error& e) {
        if (e.isConnectionLost()) {
            reportError(e);
            return false;
        }
        m_messages.error(QStringLiteral("Не удалось очистить маски прав операторов СКД (таблица CARTAB):\n") +
                         e.text());
    }
    return Skript();
}

bool TFirstRun::Skript()
{
    QList<atscript::Failure> failures;
    // The work fills a local by reference, so withWait must finish it before returning; the list
    // is read right after.
    const auto work = [&] { failures = rebuildPassOfficeSchema(m_db, m_hooks.progress); };
    try {
        if (m_hooks.withWait)
            m_hooks.withWait(work);
        else
            work();
    } catch (const db::Error& e) {
        reportError(e);
        return false;
    }

    if (failures.isEmpty()) {
        m_messages.information(QStringLiteral("Выполнение скрипта завершено."));
        return true;
    }
    // Each failed statement is listed as an empty line, its own lines and a closing ";", below one
    // heading.
    QStringList lines{QString(), QStringLiteral("Команды не выполнившиеся в базе Tavren")};
    for (const atscript::Failure& f : failures) {
        lines << QString();
        lines += f.lines;
        lines << QStringLiteral(";");
    }
    m_messages.information(QStringLiteral("Выполнение скрипта завершено с ошибками!"));
    if (m_hooks.showErrorList)
        m_hooks.showErrorList(lines);
    // Failed statements still count as a completed run; false is kept for an exception that cut
    // the script short.
    return true;
}

} // namespace firstrun
