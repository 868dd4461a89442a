/*
 * Takes the workstation from a program folder to a connected session with a logged-in operator.
 * TStartup::run drives the steps in two stages: up to the login a caught error ends the program,
 * after it the error ends the program only when the reporter counts the connection as lost, and
 * otherwise just stops the remaining steps. The steps share the operator session, which they fill
 * with paths, flags and server names, and the settings file object, which openSettings must create
 * before the connection and flag steps read it. The schema is checked on both sides of the
 * upgrade, because the first check can ask only for what the upgrade does not make.
 */
#include "core/mainwindow/startup.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "schema/schema.h"
#include "shared/acslog.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/keygenerators.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/rightsmask.h"
#include "shared/settings.h"
#include "shared/termination.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QSysInfo>

#include <grp.h>
#include <unistd.h>

#include <vector>

// ---------------------------------------------------------------- version

ProgramVersion ProgramVersion::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    auto field = [&](int i) { return i < parts.size() ? parts[i].trimmed().toInt() : 0; };
    return {field(0), field(1), field(2), field(3)};
}

QString ProgramVersion::text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

ProgramVersion programVersion()
{
    return ProgramVersion::parse(QStringLiteral(VELCORA_VERSION));
}

// ---------------------------------------------------------------- rights

bool IsAdmin()
{
    // An effective user id of 0 is root and needs no group look-up.
    if (geteuid() == 0)
        return true;
    // With a size of 0 getgroups only returns the number of groups, which sizes the buffer for the
    // second call. No groups or a failure counts as no administrator.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgroups(count, groups.data()) < 0)
        return false;
    // Membership in one of these groups is enough. Systems differ in which of them exist, so a
    // name without a group entry is skipped rather than taken as a refusal.
    for (const char* name : {"sudo", "wheel", "admin"}) {
        const group* g = getgrnam(name);
        if (!g)
            continue;
        for (gid_t id : groups)
            if (id == g->gr_gid)
                return true;
    }
    return false;
}

QString updaterFileName()
{
    return QStringLiteral("Brisgow");
}

// Reads the whole catalogue with one query into a map from table to column names and compares in
// memory, instead of asking the server once per table or column. The look-ups are case-sensitive,
// so the needed names must be spelled as the catalogue stores them.
QStringList missingSchema(db::Database& database, bool columns, const QStringList& later)
{
    QHash<QString, QSet<QString>> present;
    {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        // The system tables pad names with blanks, hence the trim. The left join keeps a relation
        // that has no column rows, so it still counts as present.
        db::Query q(tr, QStringLiteral("select trim(r.RDB$RELATION_NAME), trim(f.RDB$FIELD_NAME) from "
                                       "RDB$RELATIONS r left join RDB$RELATION_FIELDS f on "
                                       "f.RDB$RELATION_NAME = r.RDB$RELATION_NAME"));
        q.exec();
        while (q.next())
            present[q.value(0).toString()].insert(q.value(1).toString());
        q.close();
        tr.commit();
    }
    QStringList out;
    for (const firstrun::NeededTable& t : firstrun::neededTables()) {
        if (later.contains(t.name))
            continue;
        // A missing table yields a single line and its columns are skipped. The wording depends on
        // who makes the table: the pass office's own are made by Ostrand, while the absence of the
        // others points to wrong connection parameters.
        const auto it = present.constFind(t.name);
        if (it == present.constEnd()) {
            out << (t.passOffice
                        ? QStringLiteral("В базе данных нет таблицы %1. Запустите Ostrand.").arg(t.name)
                        : QStringLiteral("В базе данных нет таблицы %1 системы Таврен. Проверьте "
                                         "параметры подключения к БД.")
                              .arg(t.name));
            continue;
        }
        if (!columns)
            continue;
        for (const QString& c : t.columns)
            if (!it->contains(c))
                out << QStringLiteral("В таблице %1 нет поля %2. Запустите Ostrand.").arg(t.name, c);
    }
    // Either of these two tables will do, so the pair is tested here by hand. This test ignores
    // both columns and later, so it also applies before the upgrade.
    if (!present.contains(QStringLiteral("CLIDOORACCESS")) &&
        !present.contains(QStringLiteral("USRDOORACCESS")))
        out << QStringLiteral("В базе данных нет таблицы CLIDOORACCESS системы Таврен. Проверьте параметры "
                              "подключения к БД.");
    return out;
}

// ---------------------------------------------------------------- sequence

TStartup::TStartup(TMainDM& dm, TOperatorSession& session, IMessages& messages, ILauncher& launcher,
                   IErrorReporter& errors, Hooks hooks, ProgramVersion version)
    : m_dm(dm), m_session(session), m_messages(messages), m_launcher(launcher), m_errors(errors),
      m_hooks(std::move(hooks)), m_version(version)
{
}

// The session outlives this object and holds only a borrowed pointer to the settings file. It is
// cleared only while it still points at this object's file, so a pointer set by someone else
// survives.
TStartup::~TStartup()
{
    if (m_session.Ini == m_ini.get())
        m_session.Ini = nullptr;
}

TStartup::Outcome TStartup::run(const QString& exeDir)
{
    // Nobody works without a login: a program that did not wire it never
    // shows its menu.
    if (!m_hooks.login) {
        m_messages.error(QStringLiteral("Вход оператора не подключён. Программа не может быть запущена."));
        return Outcome::EndProgram;
    }
    // Up to the login an error ends the program: there is nobody to work for.
    try {
        // Must come first: it creates the settings object that connectDatabase and readFlags
        // dereference.
        openSettings(exeDir);
        // The order of the short-circuit matters. The checks need the connection, a read-only
        // database has to be refused before the upgrade writes, and checkFirstRun goes before
        // checkSchema so that a database never prepared gets one instruction instead of a list of
        // missing tables.
        if (!connectDatabase() || !checkWritable() || !checkFirstRun() || !checkSchema(false))
            return Outcome::EndProgram;
        upgradeSchema();
        // This time all tables and columns are asked for, so an upgrade step that failed quietly
        // shows up here. checkVersion follows because it reads and may write OPERFACTORS.
        if (!checkSchema(true) || !checkVersion())
            return Outcome::EndProgram;
        readFlags();
        if (!loginOperator())
            return Outcome::EndProgram;
        // Placed after the login because it depends on the operator's superadmin flag.
        warnLogNumberingOff();
    } catch (const StopRequested&) {
        // A termination request is no error, so it ends the program without a report.
        return Outcome::EndProgram;
    } catch (const std::exception& e) {
        m_errors.report(e);
        return Outcome::EndProgram;
    }
    // From here an operator is logged in, so an error that leaves the connection alive gives
    // Stopped instead of EndProgram. The first step that throws still skips those after it.
    try {
        buildTree();
        clearRightMasks();
        raiseKeyGenerators();
        readLevels();
        readDoorTable();
        readServerName();
        readHostName();
        connectServerLink();
        expiryPass();
        installHandler();
    } catch (const StopRequested&) {
        return Outcome::EndProgram;
    } catch (const std::exception& e) {
        m_errors.report(e);
        // The reporter is asked only after it has been given the error, so its answer can take
        // this error into account.
        return m_errors.connectionLost() ? Outcome::EndProgram : Outcome::Stopped;
    }
    return Outcome::Ready;
}

void TStartup::openSettings(const QString& exeDir)
{
    m_session.ExeDir = exeDir;
    m_session.IniPath = settings::filePath(exeDir);
    m_ini = std::make_unique<IniFile>(m_session.IniPath);
    // m_ini keeps the ownership. The session's pointer is valid only as long as this object lives
    // and openSettings is not run again, which replaces both.
    m_session.Ini = m_ini.get();
    m_dm.DataModuleCreate();
}

bool TStartup::connectDatabase()
{
    // Drops a connection that may still be open, so the attempt below starts from a closed
    // database with the parameters just read.
    m_dm.database().disconnect();
    connection::Hooks h;
    // A connector hook replaces the data module's own connect entirely. It has to open the same
    // database object, since the later steps use m_dm.database().
    h.connect = [this](const db::ConnectParams& p) {
        if (m_hooks.connector)
            m_hooks.connector(p);
        else
            m_dm.connect(p);
    };
    h.ask = m_hooks.connectionDialog;
    h.warnSharePath = true;
    return connection::connectOrAsk(*m_ini, m_messages, h);
}

bool TStartup::checkWritable()
{
    if (!m_dm.database().readOnly())
        return true;
    m_messages.error(connection::readOnlyText());
    return false;
}

bool TStartup::checkSchema(bool upgraded)
{
    // Before the upgrade columns are not compared, as the upgrade may still add them, and the
    // tables in createdTables() are excused for the same reason. After it the defaults apply:
    // columns included, nothing excused.
    const QStringList missing = upgraded ? missingSchema(m_dm.database())
                                         : missingSchema(m_dm.database(), false, TUpdateDB::createdTables());
    if (missing.isEmpty())
        return true;
    m_messages.error(missing.join(QLatin1Char('\n')));
    return false;
}

bool TStartup::checkFirstRun()
{
    // The column PERSONNEL.USER_ID serves as the mark that the first-run tool has prepared this
    // database.
    if (m_dm.database().fieldExists(QStringLiteral("PERSONNEL"), QStringLiteral("USER_ID")))
        return true;
    m_messages.error(QStringLiteral("Выполните утилиту начального запуска Ostrand.exe!"));
    return false;
}

void TStartup::upgradeSchema()
{
    TUpdateDB upgrade(m_dm.database(), m_messages, m_hooks.updateUi);
    upgrade.UpdateDB();
}

// Without a row the result keeps its defaults: hasRow false and version 0.0.0.0. A program version
// above that then counts as newer, and checkVersion inserts the first row.
RecordedVersion TStartup::readRecordedVersion()
{
    RecordedVersion r;
    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    db::Query q(tr, QString::fromUtf8(mdmsql::QVers));
    q.exec();
    if (q.next()) {
        r.hasRow = true;
        r.version.major = q.value(QStringLiteral("LASTMAJVERSION")).toInt();
        r.version.minor = q.value(QStringLiteral("LASTMINVERSION")).toInt();
        r.version.release = q.value(QStringLiteral("LASTRELEASE")).toInt();
        r.version.build = q.value(QStringLiteral("LASTBUILD")).toInt();
        // Compared as text, so a null, "0" or any other value leaves updates off.
        const QString update = q.value(QStringLiteral("DOUPDATE")).toString();
        r.updatesOn = update == QLatin1String("1") || update == QLatin1String("2");
        r.fullDep = q.value(QStringLiteral("FULLDEP")).toString() == QLatin1String("1");
    }
    q.close();
    tr.commit();
    return r;
}

// Compares this program with the version recorded in the database. A newer program records itself,
// an equal one goes on, and an older one hands over to the updater if updates are on. Only a
// successfully started updater makes it return false.
bool TStartup::checkVersion()
{
    if (m_hooks.showVersion)
        m_hooks.showVersion(QStringLiteral("Версия ") + m_version.text());
    const RecordedVersion recorded = readRecordedVersion();
    m_session.FullDepNames = recorded.fullDep;

    if (m_version > recorded.version) {
        // Bound by position, so this order of release, build, minor, major must match the column
        // order in both statements below.
        const QVariantList values{m_version.release, m_version.build, m_version.minor, m_version.major};
        m_dm.execAutoCommit(
            recorded.hasRow
                ? QStringLiteral("update OPERFACTORS set LASTRELEASE=?,LASTBUILD=?,LASTMINVERSION=?,"
                                 "LASTMAJVERSION=?")
                : QStringLiteral("insert into OPERFACTORS(LASTRELEASE,LASTBUILD,LASTMINVERSION,"
                                 "LASTMAJVERSION) values (?,?,?,?)"),
            values);
        return true;
    }
    if (m_version < recorded.version) {
        // With updates off the operator is only told and goes on working with the older program.
        if (!recorded.updatesOn) {
            m_messages.information(
                QStringLiteral("У Вас установлена устаревшая версия программы! Обратитесь к "
                               "администратору за обновлением."));
            return true;
        }
        // The name is appended without a separator, which is why ExeDir must end with one.
        const QString updater = m_session.ExeDir + updaterFileName();
        if (!QFileInfo::exists(updater))
            m_messages.error(QStringLiteral(
                "Не удалось запустить программу обновления версии. Файл Brisgow.exe не найден!"));
        else if (!m_launcher.startProgram(updater))
            m_messages.error(
                QStringLiteral("Не удалось запустить программу обновления версии (Brisgow.exe)!"));
        else
            return false; // the updater takes over
        // Without an updater that starts, the workstation stays usable.
    }
    return true;
}

void TStartup::readFlags()
{
    const settings::Params p = settings::readParams(*m_ini);
    m_session.ManualCardEntry = p.manualCardEntry;
    // connectServerLink reads this flag later to decide whether a failed link is told.
    m_session.TestMode = p.testMode;
    m_session.PhotoDevice = p.photo;
}

bool TStartup::loginOperator()
{
    // Repeats the test in run because the step is public and can be called by itself.
    if (!m_hooks.login)
        return false;
    // The login hook finds the select transaction already started.
    m_dm.pFIBTransactionSel.ensureStarted();
    if (!m_hooks.login())
        return false;
    // Closes the transaction opened for the login, so it does not stay open for the session. The
    // test is needed because the hook may have ended it already.
    if (m_dm.pFIBTransactionSel.active())
        m_dm.pFIBTransactionSel.commit();
    return true;
}

QString logNumberingOffText()
{
    return QStringLiteral(
        "Триггер TR_LOGTAB_N журнала событий СКД (таблица LOGTAB) выключен: перенос журнала программой "
        "Yselde не был завершён. Пока триггер выключен, СКД не может записывать события проходов.\n"
        "Запустите Yselde и завершите перенос кнопкой \"Выполнить\": в его конце триггер будет "
        "восстановлен, до тех пор СКД не записывает события. Если ждать нельзя, нажмите \"Восстановить "
        "триггер\": СКД сразу сможет записывать события, а остальные события можно будет перенести позже "
        "кнопкой \"Выполнить\", не прерывая записи событий СКД.");
}

// Still runs inside the first stage of run, so a lost connection thrown on from here ends the
// program.
void TStartup::warnLogNumberingOff()
{
    // The tools run without a login, with every right: only a superadmin
    // can mend it.
    if (!m_session.IsSuperAdmin)
        return;
    try {
        if (acslog::numberingOff(m_dm.database()))
            m_messages.warning(logNumberingOffText());
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // A catalogue that cannot be read gives no advice; the start goes on.
    }
}

void TStartup::buildTree()
{
    if (!m_hooks.buildOrgTree)
        return;
    // The wait window is optional and the same work runs either way. A withWait hook has to call
    // the work it is given, or the tree stays unfilled.
    if (m_hooks.withWait)
        m_hooks.withWait(QStringLiteral("Идет подготовка программы к работе..."), m_hooks.buildOrgTree);
    else
        m_hooks.buildOrgTree();
}

// A refused statement is tolerated, but a lost connection is thrown on to run, as the steps that
// follow need the database too.
void TStartup::clearRightMasks()
{
    try {
        clearRightsMasks(m_dm.database());
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // The ACS's own rights stay as they were; nothing to tell the operator.
    }
}

void TStartup::raiseKeyGenerators()
{
    try {
        keygen::raiseBelowKeys(m_dm.database());
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // No right to move a generator: the new rows' keys tell it at once.
    }
}

void TStartup::readLevels()
{
    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    db::Query q(tr, QString::fromUtf8(mdmsql::Q256));
    q.exec();
    if (q.next()) {
        // The case of the stored text does not matter: "use256" also turns 256 levels on, while
        // any other text leaves them off. With no row the flag is off as well, and the operator is
        // asked to set it.
        m_session.Use256Levels = q.value(0).toString().toUpper() == QLatin1String("USE256");
    } else {
        m_session.Use256Levels = false;
        m_messages.information(
            QStringLiteral("Количество уровней доступа в системе (32 или 256) явно не указано. "
                           "Выполните настройку в диалоге \"Параметры\"."));
    }
    q.close();
    tr.commit();
}

void TStartup::readDoorTable()
{
    // missingSchema accepts a database with either CLIDOORACCESS or USRDOORACCESS. This flag
    // records whether the second is there, also when both are.
    m_session.HasUsrDoorAccess = m_dm.database().relationExists(QStringLiteral("USRDOORACCESS"));
}

void TStartup::readServerName()
{
    QString name;
    {
        db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
        db::Query q(tr, QString::fromUtf8(mdmsql::QHost));
        q.exec();
        if (q.next())
            name = q.value(0).toString();
        q.close();
        tr.commit();
    }
    m_session.ServerName = name;
    // An empty name is told but does not stop the start. The address is built regardless: "srv"
    // gives "srv/tavren_srv", an empty name just "/tavren_srv".
    if (name.isEmpty())
        m_messages.error(QStringLiteral("Не определено имя сервера!"));
    m_session.ServerAddress = name + QStringLiteral("/tavren_srv");
}

void TStartup::readHostName()
{
    const QString host = QSysInfo::machineHostName();
    // On failure LocalHostName keeps the value it had.
    if (host.isEmpty())
        m_messages.error(QStringLiteral("Не получен HostName компьютера!"));
    else
        m_session.LocalHostName = host;
}

void TStartup::connectServerLink()
{
    // These two session fields are set even when no server hook is wired, so they have defined
    // values in either case.
    m_session.IsWinAdmin = IsAdmin();
    m_session.LinkHandle = 0;
    if (!m_hooks.connectServer)
        return;
    // The hook is called first, so the link is attempted in test mode too and only the message is
    // suppressed. A result below 1 does not stop the start.
    if (m_hooks.connectServer() < 1 && !m_session.TestMode)
        m_messages.error(QStringLiteral("Связь с сервером ТАВРЕНа HE установлена!\n\r"
                                        "Осмотрите сетевые соединения или обратитесь в службу поддержки"));
}

void TStartup::expiryPass()
{
    if (m_hooks.checkBlock)
        m_hooks.checkBlock();
}

// Comes last in the sequence. Until then the errors of the steps are caught by run itself.
void TStartup::installHandler()
{
    if (m_hooks.installAppException)
        m_hooks.installAppException();
}
