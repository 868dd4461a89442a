// velcora_demo_db FOLDER: makes the demo's ACS database FOLDER/velcora.fdb
// (the ACS test schema, a few doors, user types and free cards, then the
// pass-office create script, operator 1 "admin" with the password "demo")
// and a Velcora.INI in FOLDER pointing at it.
// An existing demo database is replaced.

#include "schema/schema.h"
#include "shared/codec.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: velcora_demo_db FOLDER\n";
        return 2;
    }
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << "\n";
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("velcora.fdb"));
    QFile::remove(path);
    try {
        db::ConnectParams params;
        params.database = path;
        db::Database::create(params);
        db::Database database;
        database.connect(params);
        testsupport::runFixtureScript(database, QStringLiteral("acs.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/acs_demo.sql"));
        const QList<atscript::Failure> failures = firstrun::createPassOfficeSchema(database);
        for (const atscript::Failure& f : failures)
            err << "create script: " << f.statement() << "\n" << f.error << "\n";
        if (!failures.isEmpty())
            return 1;
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/passoffice_demo.sql"));
        // Operator 1 logs in with the password the README names.
        database.execute(QStringLiteral("update TabOper set PASSW=? where OPER_ID=1"),
                         {XorEncodeText(QStringLiteral("demo"))});
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/org_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/defaults_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/employees_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/cards_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/groupload_demo.sql"));
        database.disconnect();

        IniFile ini(folder.filePath(settings::fileName()));
        settings::writeConnection(ini, {path, settings::defaultUser(), QString()});
        // The demo has no reader on a serial port: card codes are typed.
        ini.writeBool(settings::sectionParams(), settings::keyManualEntry(), true);
        // Photos from a scanner: SANE's test backend (scripts/demo.sh).
        ini.writeString(settings::sectionParams(), settings::keyService(), QStringLiteral("TWAIN"));
    } catch (const std::exception& e) {
        err << "demo database: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QTextStream(stdout) << "demo database " << path << "\n";
    return 0;
}
