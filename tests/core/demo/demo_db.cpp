// velcora_demo_db FOLDER: makes the demo's ACS database FOLDER/velcora.fdb
// (the ACS test schema, a few doors, user types and free cards, then the
// pass-office create script, operator 1 "admin" with the password "demo",
// and a pass layout)
// and a Velcora.INI in FOLDER pointing at it, with the group load's folder
// FOLDER/Файлы-формы and the reader port FOLDER/reader (the pseudo-terminal
// of velcora_demoreader, which the demo starts).
// OperFactors names an update from the network folder FOLDER/update/, whose
// archive holds one text file; the recorded version is the workstation's own,
// so the workstation starts as usual and Brisgow is started by hand.
// The vehicle books hold checkpoints (one for this host), passage schemes,
// vehicles (one black-listed), goods and partners. Operator 2 "bureau"
// (password "demo") works the guest desks for the enterprise "Северный".
// Every issued card opens the doors its holder's rules give, as the card
// editor and the guest desk compute them; the journals name the operators
// as the programs write them (the login or the short name).
// An existing demo database is replaced.

#include "core/cardchange/doormask.h"
#include "core/data/session.h"
#include "core/reader/readersettings.h"
#include "employees/cardeditor/cardissue.h"
#include "schema/schema.h"
#include "shared/codec.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"
#include "support/testdb.h"
#include "visitors/desk/guestdesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QTextStream>

#include <archive.h>
#include <archive_entry.h>

#include <exception>
#include <stdexcept>

namespace
{

// FOLDER/update/Velcora.zip: a zip of one harmless text file.
QString makeUpdateArchive(const QDir& folder)
{
    const QDir update(folder.filePath(QStringLiteral("update")));
    if (!update.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot create " + update.path().toStdString());
    const QString path = update.filePath(QStringLiteral("Velcora.zip"));
    const QByteArray text = QStringLiteral("Демонстрационное обновление: этот файл распаковала программа "
                                           "Brisgow из архива сетевой папки update.\n")
                                .toUtf8();
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname_utf8(e, "Демо-обновление.txt");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, text.size());
    const bool written = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK &&
                         archive_write_header(a, e) == ARCHIVE_OK &&
                         archive_write_data(a, text.constData(), size_t(text.size())) == text.size() &&
                         archive_write_close(a) == ARCHIVE_OK;
    const std::string error = written ? std::string() : std::string(archive_error_string(a));
    archive_entry_free(e);
    archive_write_free(a);
    if (!written)
        throw std::runtime_error(path.toStdString() + ": " + error);
    return path;
}

// Issued cards (level not 32) the scripts left without doors: the doors the
// programs give at the issue. Staff: the staffing position's or the
// department's default; an outside organisation's employee: the
// organisation's; a guest card: the guest mask of the enterprise its latest
// journal row names. Throws when a card has no such holder or its rule opens
// no door, so the demo never holds a card that opens nothing.
void giveIssuedCardsTheirDoors(db::Database& database)
{
    const bool rowForm = database.relationExists(QStringLiteral("USRDOORACCESS"));
    db::Transaction tr(database);
    const QList<Door> doors = doormask::readDoors(tr);
    // The card's door rows in the form the ACS keeps them.
    const QString doorRows = rowForm ? QStringLiteral("USRDOORACCESS") : QStringLiteral("CLIDOORACCESS");
    const QList<QVariantList> cards = db::selectAll(
        tr,
        QStringLiteral("select c.N, c.NUMBER_, c.F_NAME, t.INDICATION, p.INDICATION, p.DEPARTMENT_ID, "
                       "p.PROFESSION_ID, p.ORG_ID, (select first 1 l.PLANT_ID from CARDLOG l where "
                       "l.CARDCODE = c.CODE and l.CARDNUM <> 'NoCard' order by l.DT desc) from CLITAB c "
                       "left join CLITYPES t on t.CLI_KIND = c.CLI_KIND left join PERSONNEL p on p.CLI_N = "
                       "c.N where c.LEVEL_KD <> 32 and not exists (select 1 from %1 a where a.CLI_N = c.N) "
                       "order by c.N")
            .arg(doorRows));
    TOperatorSession session;
    QStringList doorless;
    for (const QVariantList& c : cards) {
        const int cliN = c[0].toInt();
        QByteArray mask;
        if (c[4].toString() == QLatin1String("1")) {
            const int dep = c[5].toInt();
            mask = cardissue::DefDoors(tr, 1, dep, dep > 0 ? c[6].toInt() : 0, 0);
        } else if (c[4].toString() == QLatin1String("0")) {
            mask = cardissue::DefDoors(tr, 0, 0, 0, c[7].toInt());
        } else if (c[3].toString() == QLatin1String("4") && !c[8].isNull()) {
            mask = guestdesk::guestMask(tr, session, {.rgMask = 0, .plantId = c[8].toInt()});
        }
        const QList<bool> ticks = doormask::ticksFromBlob(doors, mask);
        if (!ticks.contains(true)) {
            doorless << c[1].toString() + QLatin1Char(' ') + c[2].toString();
            continue;
        }
        doormask::writeCard(tr, doors, ticks, cliN, rowForm);
    }
    if (!doorless.isEmpty())
        throw std::runtime_error("issued cards that open no door: " +
                                 doorless.join(QStringLiteral(", ")).toStdString());
    tr.commit();
}

} // namespace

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
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/visitors_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/regulars_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/passprint_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/reports_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/guests_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/guestdesk_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/listdesk_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/guestreturn_demo.sql"));
        {
            // The guest desks' operator: "bureau" (password "demo") of the
            // enterprise "Северный", not a superadmin, with the desks' rights
            // (D, W, L); the enterprise's guest doors are the checkpoint's
            // entrance and exit (doors 1 and 2).
            database.execute(
                QStringLiteral("insert into TabOper (OPER_ID, Nickname, F_NAME, S_NAME, M_NAME, PRIV, "
                               "PASSW, SA, PLANT_ID) values (2, 'bureau', 'Кузнецова', 'Ольга', "
                               "'Ивановна', ?, ?, '0', 1)"),
                {XorEncodeText(QStringLiteral("DLW")), XorEncodeText(QStringLiteral("demo"))});
            QByteArray guestDoors(64, '\0');
            guestDoors[0] = char(0x03);
            database.execute(QStringLiteral("update PLANTS set GDOORS=? where PLANT_ID=1"), {guestDoors});
        }
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/vehicles_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/vehiclecards_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/autojournal_demo.sql"));
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/goods_demo.sql"));
        // The demo host is a checkpoint; the main scheme opens the entrance
        // and the vehicle gate (doors 1 and 5), the store's the store too.
        database.execute(
            QStringLiteral("insert into KPP (CODE, COMP, NUM) values (gen_id(GEN_KPP, 1), ?, ?)"),
            {QSysInfo::machineHostName(), QStringLiteral("Центральный КПП")});
        QByteArray gates(64, '\0');
        gates[0] = char(0x11);
        database.execute(QStringLiteral("update SCHEME_KPP set DOORS=? where NAME='Основная'"), {gates});
        gates[0] = char(0x15);
        database.execute(QStringLiteral("update SCHEME_KPP set DOORS=? where NAME='Склад'"), {gates});
        // Last of the rows: generators past them, cards and schemes agreeing.
        testsupport::runFixtureScript(database, QStringLiteral(VELCORA_DEMO_DIR "/consistency_demo.sql"));
        giveIssuedCardsTheirDoors(database);
        // The update lies in the network folder; the version is the
        // workstation's own.
        const QStringList version = QStringLiteral(VELCORA_VERSION).split(QLatin1Char('.'));
        database.execute(QStringLiteral("insert into OperFactors (DoUpdate, NewVersionPass, LastMajVersion, "
                                        "LastMinVersion, LastRelease, LastBuild, VisReq, GetImit, CliGuest) "
                                        "values ('2', ?, ?, ?, ?, ?, '1', "
                                        "'1', '1')"),
                         {makeUpdateArchive(folder), version.value(0).toInt(), version.value(1).toInt(),
                          version.value(2).toInt(), version.value(3).toInt()});
        database.disconnect();

        IniFile ini(folder.filePath(settings::fileName()));
        settings::writeConnection(ini, {path, settings::defaultUser(), QString()});
        // The demo has no reader on a serial port: card codes are typed, in
        // every window that reads cards; the port opens without a card on it.
        ini.writeBool(settings::sectionParams(), settings::keyManualEntry(), true);
        ini.writeString(readersettings::section(), readersettings::keyPort(),
                        folder.filePath(QStringLiteral("reader")));
        // The group load and extension start at the demo's file-forms
        // (section "Групповая загрузка", keys "Файлы" and "Продление").
        const QString forms = QDir::toNativeSeparators(folder.filePath(QStringLiteral("Файлы-формы")));
        ini.writeString(QStringLiteral("Групповая загрузка"), QStringLiteral("Файлы"), forms);
        ini.writeString(QStringLiteral("Групповая загрузка"), QStringLiteral("Продление"), forms);
        // Photos from a scanner: SANE's test backend (scripts/demo.sh).
        ini.writeString(settings::sectionParams(), settings::keyService(), QStringLiteral("TWAIN"));
    } catch (const std::exception& e) {
        err << "demo database: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QTextStream(stdout) << "demo database " << path << "\n";
    return 0;
}
