/*
 * Takes a tool from its start to its exit code. run sets up the application, the signals and the
 * error reporter before it connects, so a failure while connecting can already be shown. Forms,
 * databases and needs are parallel lists matched by index. The Tool given to the window function
 * holds references to run's locals, so it must not be kept after run returns.
 */
#include "core/base/toolstart.h"

#include "core/base/appexception.h"
#include "schema/schema.h"
#include "shared/application.h"
#include "shared/db.h"
#include "shared/dbstop.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "shared/toolconnection.h"

#include <QDialog>

namespace toolstart
{

namespace
{

bool isPassOfficeTable(const QString& table)
{
    // A table not in the list gives false, so unfitReason words it as a table of the ACS.
    for (const firstrun::NeededTable& t : firstrun::neededTables())
        if (t.name == table)
            return t.passOffice;
    return false;
}

QString tableList(const QStringList& tables)
{
    // The noun follows the count: one name gives "таблицы A", two give "таблиц A, B".
    return (tables.size() == 1 ? QStringLiteral("таблицы ") : QStringLiteral("таблиц ")) +
           tables.join(QStringLiteral(", "));
}

} // namespace

QString unfitReason(db::Database& database, const Needs& needs)
{
    QStringList lines;
    QStringList missing;
    for (const QString& t : needs.tables)
        if (!database.relationExists(t))
            missing << t;
    // The isEmpty test matters for a tool that needs no tables, where 0 == 0 would count as all
    // missing. With three needed and three missing there is one line for them all; with one of
    // three missing, a line for that table.
    if (!missing.isEmpty() && missing.size() == needs.tables.size()) {
        lines << QStringLiteral("Это не база данных системы Таврен: в ней нет %1. Проверьте параметры "
                                "подключения к БД.")
                     .arg(tableList(missing));
    } else {
        for (const QString& t : missing)
            lines << (isPassOfficeTable(t)
                          ? QStringLiteral("В базе данных нет таблицы %1. Запустите Ostrand.").arg(t)
                          : QStringLiteral("В базе данных нет таблицы %1 системы Таврен. Проверьте параметры "
                                           "подключения к БД.")
                                .arg(t));
    }
    // A database in the engine's read-only mode refuses every write with
    // the engine's own text: a tool that writes is told before it starts.
    if (lines.isEmpty() && needs.writes && database.readOnly())
        lines << connection::readOnlyText();
    if (lines.isEmpty())
        return {};
    // The path is added only after the empty case has returned, so an empty result always means a
    // fit database.
    lines << QStringLiteral("База данных: ") + database.params().database;
    return lines.join(QLatin1Char('\n'));
}

bool checkDatabase(db::Database& database, const Needs& needs, IMessages& messages)
{
    QString reason;
    // The catalogue queries can fail even on a connected database; a db::Error then becomes the
    // reason shown.
    try {
        reason = unfitReason(database, needs);
    } catch (const db::Error& e) {
        reason = connection::failureReason(e);
    }
    if (reason.isEmpty())
        return true;
    messages.error(reason);
    return false;
}

bool connectDatabases(IniFile& ini, IMessages& messages, const QList<connection::Form>& forms,
                      const QList<db::Database*>& databases, const QList<Needs>& needs)
{
    if (!toolconnection::connectAll(ini, messages, forms, databases))
        return false;
    // The loop ends with the shorter list, so a database without needs goes unchecked. The first
    // unfit one stops it, and the operator sees one message.
    for (qsizetype i = 0; i < needs.size() && i < databases.size(); ++i)
        if (!checkDatabase(*databases[i], needs[i], messages))
            return false;
    return true;
}

int run(int& argc, char** argv, const QString& name, const QList<connection::Form>& forms,
        const QList<db::Database*>& databases, const QList<Needs>& needs,
        const std::function<int(Tool& tool)>& window)
{
    // The application object comes first: the message boxes and applicationDirPath() below depend
    // on it.
    TApplication app(argc, argv);
    quitOnTerminationSignals(app);
    setUpApplication(name);

    QtMessages messages(nullptr, name);
    TAppException errors(messages);
    errors.terminateApplication = [] { QCoreApplication::exit(1); };
    app.setExceptionHandler(&errors);

    IniFile ini(settings::filePath(QCoreApplication::applicationDirPath()));
    const bool connected = connectDatabases(ini, messages, forms, databases, needs);
    // Tested before `connected`, because a stop during the connecting may also leave it false, and
    // the exit code must then be 0.
    if (terminationRequested())
        return 0;
    if (!connected)
        return toolconnection::kExitNoConnection;
    // From here a stop ends the tool within db::kEndAfterStop, in any phase.
    const db::ProgramStopWatch stops(databases);
    Tool tool{ini, messages, errors};
    return window(tool);
}

int exec(Tool& tool, QDialog& window, const std::function<bool()>& lost)
{
    tool.messages.setParent(&window);
    if (terminationRequested())
        return 0;
    window.exec();
    // The dialog's own result is ignored. `lost` may be empty, so it is tested before the call;
    // either sign of a lost connection gives 1.
    return tool.errors.connectionLost() || (lost && lost()) ? 1 : 0;
}

} // namespace toolstart
