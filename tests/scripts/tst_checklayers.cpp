// scripts/check-layers.sh on small trees of every room: what each room may
// include passes, an include from a room above or beside fails and is named
// by file and line; a tool includes no other tool, only the tools' shared
// library, and of the rooms only the card office and those below it; inside
// core a folder includes only itself and the folders below it; then an
// upward include planted in a copy of this tree.

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Built from the source folder fixed at compile time, so the tests run the script of this tree
// while the root they hand it is a temporary folder.
const QString Script = QStringLiteral(VELCORA_SOURCE_DIR "/scripts/check-layers.sh");

// addRooms() creates these folders and plantedInACopyOfTheTree() copies them, so a new room has to
// be added here. The list is not the order of the layers: printing stands after shared, yet a row
// below expects printing to fail when it includes shared. The tools folder is left out and exists
// just where a row writes a file into it.
const QStringList Rooms = {
    QStringLiteral("shared"),    QStringLiteral("printing"), QStringLiteral("photo"),
    QStringLiteral("schema"),    QStringLiteral("core"),     QStringLiteral("cards"),
    QStringLiteral("passprint"), QStringLiteral("visitors"), QStringLiteral("vehicles"),
    QStringLiteral("employees"), QStringLiteral("reports"),  QStringLiteral("firstrun"),
    QStringLiteral("apps"),      QStringLiteral("tests")};

// Core's folders, bottom up.
const QStringList CoreFloors = {QStringLiteral("data"),       QStringLiteral("base"),
                                QStringLiteral("office"),     QStringLiteral("journal"),
                                QStringLiteral("cardchange"), QStringLiteral("org"),
                                QStringLiteral("params"),     QStringLiteral("reader"),
                                QStringLiteral("operators"),  QStringLiteral("mainwindow")};

// Appends, and creates the file and its folders when they are missing. The tests lean on both:
// include() starts a new file, while plantedInACopyOfTheTree() adds a line at the end of a copied
// one. A failed QVERIFY2 here marks the test as failed but returns from write() alone, so the
// caller runs on.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Append), qPrintable(path));
    f.write(text);
}

// What one run of the script gave. The code stays -1 when bash did not start, ran past the time
// limit or crashed, so such a run cannot be taken for a verdict of 0 or 1.
struct Run {
    int code = -1;
    QString output;
};

Run check(const QString& root)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {Script, root});
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// A room folder with its build file and one header, as the script sees rooms;
// one header in each of core's folders.
void addRooms(const QString& root)
{
    for (const QString& room : Rooms) {
        write(root + u'/' + room + QStringLiteral("/CMakeLists.txt"), "");
        write(root + u'/' + room + QStringLiteral("/x.h"), "#pragma once\n");
    }
    for (const QString& floor : CoreFloors)
        write(root + QStringLiteral("/core/") + floor + QStringLiteral("/x.h"), "#pragma once\n");
}

} // namespace

class TstCheckLayers : public QObject
{
    Q_OBJECT

private slots:
    void include_data();
    void include();
    void roomWithoutRow();
    void coreFolderWithoutRow();
    void plantedInACopyOfTheTree_data();
    void plantedInACopyOfTheTree();
};

void TstCheckLayers::include_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("allowed");

    // Down the order.
    QTest::newRow("photo from shared") << "photo/a.cpp"
                                       << "#include \"shared/x.h\"" << true;
    QTest::newRow("schema from shared") << "schema/a.cpp"
                                        << "#include \"shared/x.h\"" << true;
    QTest::newRow("core from the bottom")
        << "core/org/a.cpp"
        << "#include \"schema/x.h\"\n#include \"printing/x.h\"\n#include \"photo/x.h\"" << true;
    QTest::newRow("cards from core") << "cards/a.h"
                                     << "#include \"core/x.h\"" << true;
    QTest::newRow("passprint from cards") << "passprint/a.cpp"
                                          << "#include \"cards/x.h\"" << true;
    QTest::newRow("visitors from cards") << "visitors/blacklist/a.cpp"
                                         << "#include \"cards/x.h\"" << true;
    QTest::newRow("vehicles from visitors") << "vehicles/a.cpp"
                                            << "#include \"visitors/x.h\"" << true;
    QTest::newRow("employees from vehicles") << "employees/a.cpp"
                                             << "#include \"vehicles/x.h\"" << true;
    QTest::newRow("reports from employees") << "reports/a.cpp"
                                            << "#include \"employees/x.h\"" << true;
    QTest::newRow("apps from anything") << "apps/Velcora/main.cpp"
                                        << "#include \"reports/x.h\"" << true;
    QTest::newRow("tests from anything") << "tests/core/tst_a.cpp"
                                         << "#include \"employees/x.h\"" << true;
    QTest::newRow("firstrun with the tools") << "firstrun/a.cpp"
                                             << "#include \"core/x.h\"" << true;
    // The headers under tools/ do not exist in the test tree, so the verdict has to come from the
    // path alone.
    QTest::newRow("a tool from itself and the tools' library")
        << "tools/lumbrik/a.cpp"
        << "#include \"tools/lumbrik/x.h\"\n#include \"tools/sheetimport/x.h\"\n#include \"core/x.h\""
        << true;
    QTest::newRow("a tool from the card office and the bottom")
        << "tools/hadrell/a.cpp"
        << "#include \"cards/x.h\"\n#include \"printing/x.h\"\n#include \"photo/x.h\"\n#include "
           "\"schema/x.h\""
        << true;
    // Within the room, system headers, words that are not includes.
    QTest::newRow("beside its file") << "employees/list/a.cpp"
                                     << "#include \"../x.h\"" << true;
    // Angle brackets alone decide nothing: here neither name begins with a room, while the row
    // "angle brackets" below fails for <passprint/x.h>.
    QTest::newRow("system headers") << "printing/a.cpp"
                                    << "#include <QString>\n#include <firebird/Interface.h>" << true;
    QTest::newRow("commented out") << "core/a.cpp"
                                   << "// #include \"employees/x.h\"" << true;
    // Up or sideways.
    QTest::newRow("core from cards") << "core/a.cpp"
                                     << "#include \"cards/x.h\"" << false;
    QTest::newRow("core from firstrun") << "core/a.cpp"
                                        << "#include \"firstrun/x.h\"" << false;
    QTest::newRow("visitors from employees") << "visitors/blacklist/a.h"
                                             << "#include \"employees/x.h\"" << false;
    QTest::newRow("visitors from vehicles") << "visitors/a.cpp"
                                            << "#include \"vehicles/x.h\"" << false;
    QTest::newRow("printing from shared") << "printing/a.cpp"
                                          << "#include \"shared/x.h\"" << false;
    QTest::newRow("photo from schema") << "photo/a.cpp"
                                       << "#include \"schema/x.h\"" << false;
    QTest::newRow("shared from tests") << "shared/a.cpp"
                                       << "#include \"tests/x.h\"" << false;
    QTest::newRow("angle brackets") << "cards/a.cpp"
                                    << "#include <passprint/x.h>" << false;
    QTest::newRow("a tool from another tool") << "tools/lumbrik/a.cpp"
                                              << "#include \"tools/tessarin/x.h\"" << false;
    QTest::newRow("a tool from a subsystem's window")
        << "tools/lumbrik/a.cpp"
        << "#include \"employees/cardeditor/TFUserCard.h\"" << false;
    QTest::newRow("a tool from the reports") << "tools/a.cpp"
                                             << "#include \"reports/x.h\"" << false;
    QTest::newRow("a tool from pass printing") << "tools/tessarin/a.h"
                                               << "#include \"passprint/x.h\"" << false;
    // The reverse of an allowed row above: a tool may include tools/sheetimport, but the library
    // may not include a tool.
    QTest::newRow("the tools' library from a tool") << "tools/sheetimport/a.h"
                                                    << "#include \"tools/lumbrik/x.h\"" << false;
    // From core/org the two steps up lead to the root, so the path means employees/x.h. The script
    // has to resolve it against the file's own folder, and to accept blanks between # and include.
    QTest::newRow("climbing out of the room") << "core/org/a.cpp"
                                              << "#  include \"../../employees/x.h\"" << false;
    // Inside core: down the floors, within a floor, then up.
    QTest::newRow("core: the main window from every floor below")
        << "core/mainwindow/a.cpp"
        << "#include \"core/operators/x.h\"\n#include \"core/reader/x.h\"\n#include "
           "\"core/params/x.h\"\n#include \"core/org/x.h\"\n#include \"core/cardchange/x.h\"\n#include "
           "\"core/journal/x.h\"\n#include \"core/office/x.h\"\n#include \"core/base/x.h\"\n#include "
           "\"core/data/x.h\""
        << true;
    // From core/journal, ../data/x.h is core/data/x.h, so an include written from the root and a
    // relative one are both covered, and both lead down.
    QTest::newRow("core: the journal from the base and the data")
        << "core/journal/a.h"
        << "#include \"core/base/x.h\"\n#include \"../data/x.h\"" << true;
    QTest::newRow("core: a floor from itself") << "core/org/a.cpp"
                                               << "#include \"core/org/x.h\"\n#include \"x.h\"" << true;
    QTest::newRow("core: a file of core itself") << "core/a.cpp"
                                                 << "#include \"core/mainwindow/x.h\"" << true;
    QTest::newRow("core: the data from the card change") << "core/data/a.cpp"
                                                         << "#include \"core/cardchange/x.h\"" << false;
    QTest::newRow("core: the base from the main window") << "core/base/a.h"
                                                         << "#include \"core/mainwindow/x.h\"" << false;
    QTest::newRow("core: the report kit from the main window") << "core/office/a.cpp"
                                                               << "#include \"core/mainwindow/x.h\"" << false;
    QTest::newRow("core: the journal from the card change") << "core/journal/a.cpp"
                                                            << "#include <core/cardchange/x.h>" << false;
    QTest::newRow("core: the operators from the main window") << "core/operators/a.cpp"
                                                              << "#include \"../mainwindow/x.h\"" << false;
}

void TstCheckLayers::include()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    addRooms(dir.path());
    // The bare tree must pass first; otherwise a failure below could come from the tree and not
    // from the planted include.
    QVERIFY(check(dir.path()).code == 0);

    // The include stands on the third line.
    write(dir.filePath(file), "#pragma once\n\n" + line.toUtf8() + '\n');
    const Run run = check(dir.path());
    if (allowed) {
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY(run.output.isEmpty());
    } else {
        // Exactly 1 is the script's verdict: bash itself gives 127 for a script it cannot find,
        // and check() gives -1 for a broken run, and neither passes here.
        QCOMPARE(run.code, 1);
        // For the row "core from cards" the output has to begin with "core/a.cpp:3: ", the path
        // being relative to the root.
        QVERIFY2(run.output.startsWith(file + QStringLiteral(":3: ")), qPrintable(run.output));
        QCOMPARE(run.output.count(u'\n'), 2); // the include and the count
    }
}

// A folder with a build file and no source at all already counts as a room, and one the script
// does not know fails instead of going unchecked.
void TstCheckLayers::roomWithoutRow()
{
    QTemporaryDir dir;
    addRooms(dir.path());
    write(dir.filePath(QStringLiteral("badges/CMakeLists.txt")), "");
    const Run run = check(dir.path());
    QCOMPARE(run.code, 1);
    QVERIFY2(run.output.startsWith(QStringLiteral("badges: ")), qPrintable(run.output));
}

void TstCheckLayers::coreFolderWithoutRow()
{
    QTemporaryDir dir;
    addRooms(dir.path());
    // An unknown folder in core is left alone while it holds no C++, so core/sql passes;
    // core/badges is reported because of its header. The passing check has to run before
    // core/badges is added.
    write(dir.filePath(QStringLiteral("core/sql/upgrade.sql")), "");
    QVERIFY(check(dir.path()).code == 0);
    write(dir.filePath(QStringLiteral("core/badges/a.h")), "#pragma once\n");
    const Run run = check(dir.path());
    QCOMPARE(run.code, 1);
    QVERIFY2(run.output.startsWith(QStringLiteral("core/badges: ")), qPrintable(run.output));
}

// The victims are real files of the source tree, and the test stops if one is not there, so
// renaming or moving a victim needs a change here. Each include leads to a folder above the
// victim's.
void TstCheckLayers::plantedInACopyOfTheTree_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<QString>("include");

    QTest::newRow("a room") << "visitors/TDMBuro.h"
                            << "employees/wiring.h";
    QTest::newRow("core's report kit") << "core/office/reportwindow.h"
                                       << "core/mainwindow/TFMain.h";
    QTest::newRow("core's data") << "core/data/TMainDM.h"
                                 << "core/cardchange/cardrows.h";
}

void TstCheckLayers::plantedInACopyOfTheTree()
{
    QFETCH(QString, victim);
    QFETCH(QString, include);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir source(QStringLiteral(VELCORA_SOURCE_DIR));
    for (const QString& room : Rooms) {
        // Takes the room's files at all depths, hidden ones excepted. A room missing from the
        // source gives no files and no error; afterwards only the victim is checked for presence.
        QDirIterator it(source.filePath(room), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = dir.filePath(source.relativeFilePath(from));
            QDir().mkpath(QFileInfo(to).absolutePath());
            QVERIFY(QFile::copy(from, to));
        }
    }
    QVERIFY(QFile::exists(dir.filePath(victim)));
    QFile f(dir.filePath(victim));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const int lines = int(f.readAll().count('\n'));
    f.close();
    const QString planted = victim + u':' + QString::number(lines + 1) + QStringLiteral(": ");
    // Without this, an older report at the same place could pass for the planted one. Only that
    // place is looked at; the exit code is not asked here.
    QVERIFY2(!check(dir.path()).output.contains(planted), "the copy already fails there");

    const QString line = QStringLiteral("#include \"%1\"").arg(include);
    write(dir.filePath(victim), line.toUtf8() + '\n');
    const Run run = check(dir.path());
    QCOMPARE(run.code, 1);
    // Uses contains() and not startsWith(), as reports on other files may come first. After the
    // file and line, the report must repeat the include as it was written.
    QVERIFY2(run.output.contains(planted + line), qPrintable(run.output));
}

QTEST_GUILESS_MAIN(TstCheckLayers)
#include "tst_checklayers.moc"
