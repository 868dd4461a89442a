/*
 * Builds a throwaway Firebird database from SQL scripts and gives tests ways to disturb or inspect
 * it from outside. The constructor creates the file, then feeds scripts through runFixtureScript
 * over a connection it closes again, so a finished fixture holds only a path and its folder. Later
 * connections are opened from that path by connect(), including the second one killConnection
 * needs. The other helpers run Firebird's command line tools or read /proc, and take a plain path
 * instead of the fixture.
 */
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace testsupport
{

namespace
{

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

TestDb::TestDb(AcsOptions options)
{
    if (!m_dir.isValid())
        fail(QStringLiteral("cannot create a temporary folder: %1").arg(m_dir.errorString()));
    m_path = m_dir.filePath(QStringLiteral("acs.fdb"));

    // The path must be set by now, since params() copies it. The base script runs before the
    // optional ones, which are applied to the same database.
    db::Database::create(params());
    auto database = connect();
    runFixtureScript(*database, QStringLiteral("acs.sql"));
    if (options.perDoorTable)
        runFixtureScript(*database, QStringLiteral("acs_perdoor.sql"));
    if (options.levels256)
        runFixtureScript(*database, QStringLiteral("acs_levels256.sql"));
    database->disconnect();
}

db::ConnectParams TestDb::params() const
{
    db::ConnectParams p;
    p.database = m_path;
    return p;
}

std::unique_ptr<db::Database> TestDb::connect() const
{
    auto database = std::make_unique<db::Database>();
    database->connect(params());
    return database;
}

void setReadOnly(const QString& path)
{
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-mode"), QStringLiteral("read_only"),
                                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
        throw std::runtime_error("gfix: " + gfix.readAllStandardError().toStdString());
}

QString openFromAnotherProcess(const QString& path)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-q"), QStringLiteral("-bail"), path});
    if (!isql.waitForStarted(30000))
        return QStringLiteral("isql-fb: ") + isql.errorString();
    isql.write("select count(*) from RDB$DATABASE;\n");
    // End of input is what makes isql quit; with the channel left open it would wait for more
    // until the timeout.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000)) {
        isql.kill();
        isql.waitForFinished();
        return QStringLiteral("isql-fb did not end");
    }
    const QString said = QString::fromLocal8Bit(isql.readAll()).trimmed();
    // A zero exit code is not enough: the output must also show the COUNT column heading and no
    // SQLSTATE.
    if (isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0 &&
        said.contains(QLatin1String("COUNT")) && !said.contains(QLatin1String("SQLSTATE")))
        return {};
    // Empty means success to the caller, so a silent failure is given its exit code as text.
    return said.isEmpty() ? QStringLiteral("isql-fb: exit code %1").arg(isql.exitCode()) : said;
}

QStringList databaseDescriptors(qint64 pid, const QString& path)
{
    QStringList held;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    // The links under /proc name resolved paths, so a path that goes through a symbolic link would
    // not match as given.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(folder + QLatin1Char('/') + fd);
        if (target == canonical || target.contains(QLatin1String("/firebird/fb")))
            held << target;
    }
    return held;
}

void killConnection(const TestDb& fixture, db::Database& victim)
{
    // Asked on the victim's own connection, because current_connection names whichever attachment
    // runs the query.
    const QVariant id = db::scalar(victim, QStringLiteral("select current_connection from rdb$database"));
    auto admin = fixture.connect();
    admin->execute(QStringLiteral("delete from mon$attachments where mon$attachment_id = ?"), {id});
}

QString fixturePath(const QString& name)
{
    QString dir = qEnvironmentVariable("VELCORA_FIXTURES");
    if (dir.isEmpty())
        dir = QStringLiteral(VELCORA_SOURCE_DIR "/tests/fixtures");
    return QDir(dir).filePath(name);
}

void runFixtureScript(db::Database& database, const QString& fileName)
{
    const QString path = QFileInfo(fileName).isAbsolute() ? fileName : fixturePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read fixture %1: %2").arg(path, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());

    QStringList lines;
    auto run = [&] {
        const QString sql = lines.join(QLatin1Char('\n')).trimmed();
        lines.clear();
        if (sql.isEmpty())
            return;
        try {
            database.execute(sql);
        } catch (const db::Error& e) {
            // Adds the script and the statement to the text but keeps the codes, so callers can
            // still tell errors apart by them.
            throw db::Error(QStringLiteral("%1: statement failed:\n%2\n%3").arg(path, sql, e.text()),
                            e.codes());
        }
    };

    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")))
            continue;
        // For the lines "A", "@", "B", the "@" runs A and the call after the loop runs B. Two "@"
        // in a row run nothing extra, as an empty statement is skipped.
        if (trimmed == QLatin1String("@"))
            run();
        else
            lines << line;
    }
    run(); // a last statement without its "@"
}

} // namespace testsupport
