// The archive's test and unpack: the rules for entry names and links, good
// archives of each format unpacked into the program folder (zip and 7z made
// here, RAR samples from fixtures/: solid RAR4 through unar, RAR5 with a
// folder entry and links), and archives that are damaged, of a format not
// read here, no archives or hostile, which change nothing and stay.
#include "shared/messages.h"
#include "updater/archive.h"
#include "updater/build.h"
#include "updater/install.h"
#include "updater/updater.h"
#include "updatersupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

using namespace updater;
using namespace updatertest;

namespace
{

// A zip whose one entry "dev" says it is a character device.
QByteArray deviceZip(const QString& path)
{
    makeArchive(path, {file(QStringLiteral("dev"), "x")});
    QByteArray bytes = readAll(path);
    // The signature of a central directory header. The archive has one entry, so the first match
    // is that entry's header.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    bytes[central + 5] = 3; // made on Unix: the external attributes hold the mode
    // On Linux S_IFCHR | 0644 is 0x21a4. Unix zips keep the mode in the upper half of the external
    // attributes, so the value is 0x21a40000, and the loop writes it at offset 38, lowest byte
    // first: 00 00 a4 21.
    const quint32 mode = quint32(S_IFCHR | 0644) << 16;
    for (int i = 0; i < 4; ++i)
        bytes[central + 38 + i] = char((mode >> (8 * i)) & 0xff);
    return bytes;
}

// A stored archive with one flipped byte in the middle of its file's bytes.
QByteArray flipped(const QString& path, const char* format, const char* options)
{
    const QByteArray data = noise(4096);
    makeArchive(path, {file(QStringLiteral("a.bin"), data)}, format, options);
    QByteArray bytes = readAll(path);
    // Finds where the file's bytes lie by a 32-byte piece from their middle. This works only for a
    // stored archive, which is why the options passed in must turn compression off.
    const qsizetype at = bytes.indexOf(data.mid(2000, 32));
    // With at left at -1 the line below would flip byte 9 of the archive, in its header, and test
    // something else. An exception is used because QVERIFY cannot leave a function that returns a
    // value.
    if (at < 0)
        throw std::runtime_error("the stored bytes are not in the archive");
    // One bit of byte 2010 of the file: the archive's structure stays intact and only the checksum
    // of the contents can tell.
    bytes[at + 10] = char(bytes[at + 10] ^ 0x01);
    return bytes;
}

QString fixture(const char* name)
{
    // Gives an empty path when the sample is not found, so the callers check for that before they
    // use it.
    return QFINDTESTDATA(QStringLiteral("fixtures/") + QString::fromLatin1(name));
}

// While it lives, no program is found on PATH (unar is not installed).
class NoTools
{
public:
    // m_path is declared before m_empty, so the old PATH is saved first; then PATH points to the
    // new empty folder.
    NoTools() : m_path(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(m_empty.path())); }
    // The body runs before the members are destroyed, so PATH is back before the empty folder is
    // removed.
    ~NoTools() { qputenv("PATH", m_path); }
    // A copy would put PATH back a second time, perhaps over a later change.
    NoTools(const NoTools&) = delete;
    NoTools& operator=(const NoTools&) = delete;

private:
    QByteArray m_path;
    QTemporaryDir m_empty;
};

} // namespace

// entryNames() and links() check the two path rules as plain text. The other tests put an archive
// into a small installed program folder, run Updater::unpack() and look at the messages and at the
// folder. After a success the archive and the run's work files are gone; after a refusal the
// folder must equal the snapshot taken before the run, archive included.
class TstArchive : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The program folder of the current data row, set anew by init().
    QString m_folder;

    // One name for all formats: the 7z and RAR samples lie under it too, so the format has to be
    // told from the contents.
    QString archive() const { return QDir(m_folder).filePath(QStringLiteral("Velcora.zip")); }

private slots:
    // Qt Test calls this before every data row, so no row sees what another one unpacked.
    void init()
    {
        m_dir.setAutoRemove(true);
        // Slashes in the row's name are replaced: "../x" gives the folder "refused-.._x", where
        // the raw name would lead out of it.
        m_folder =
            m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                           QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), '_'));
        QVERIFY(QDir().mkpath(m_folder));
        // The three files of an installed program. Archives below replace the first and the
        // library; the INI file is in none of them and must survive.
        writeAll(QDir(m_folder).filePath(QStringLiteral("Velcora")), "old program");
        writeAll(QDir(m_folder).filePath(QStringLiteral("Velcora.INI")), "[LoginK]\r\n");
        writeAll(QDir(m_folder).filePath(QStringLiteral("lib/old.so")), "old library");
    }

    // The rule works on the name's parts: both kinds of slash separate them, empty and "." parts
    // are dropped, and a ".." part, a leading slash or a drive letter refuses the whole name.
    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path"); // empty: refused
        QTest::newRow("plain") << "a.txt"
                               << "a.txt";
        QTest::newRow("nested") << "папка/вложенная/файл.txt"
                                << "папка/вложенная/файл.txt";
        QTest::newRow("dot parts") << "./a/./b"
                                   << "a/b";
        QTest::newRow("doubled separators") << "a//b/"
                                            << "a/b";
        QTest::newRow("backslashes") << "dir\\a.dll"
                                     << "dir/a.dll";
        // Only exactly two dots mean the folder above; three are an ordinary name.
        QTest::newRow("three dots is a name") << "..."
                                              << "...";
        QTest::newRow("up") << "../x"
                            << "";
        QTest::newRow("up inside") << "a/../../x"
                                   << "";
        // Refused although it would end inside as "b": an entry's name may not go up at all, even
        // where it comes back.
        QTest::newRow("up and back") << "a/../b"
                                     << "";
        QTest::newRow("up with backslash") << "..\\x"
                                           << "";
        QTest::newRow("absolute") << "/x"
                                  << "";
        QTest::newRow("absolute with backslash") << "\\x"
                                                 << "";
        QTest::newRow("share") << "\\\\server\\share\\x"
                               << "";
        QTest::newRow("drive") << "C:\\Windows\\x"
                               << "";
        // Without a slash after the colon it is relative to the drive's current folder, and still
        // not to the program folder.
        QTest::newRow("drive relative") << "c:x"
                                        << "";
        // Dropping the "." leaves no part, so there is nothing to unpack to.
        QTest::newRow("only a dot") << "."
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(entryPath(name), path);
    }

    // Unlike an entry's name, a link's target may go up, as long as the walk from the link's own
    // folder does not leave the program folder.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("inside");
        QTest::newRow("beside") << "l"
                                << "a.txt" << true;
        QTest::newRow("the folder itself") << "l"
                                           << "." << true;
        QTest::newRow("up from a sub-folder") << "d/l"
                                              << "../a" << true;
        // Starting in d, the walk goes to d/x, back to d, up to the program folder and then to its
        // a, so it stays inside.
        QTest::newRow("down and up") << "d/l"
                                     << "x/../../a" << true;
        QTest::newRow("up and out") << "l"
                                    << "../a" << false;
        // The first ".." leads from d to the program folder, the second one out of it.
        QTest::newRow("out from a sub-folder") << "d/l"
                                               << "../../a" << false;
        QTest::newRow("absolute") << "l"
                                  << "/etc/passwd" << false;
        // A backslash separates here too, so this is the same as "../a".
        QTest::newRow("out with backslash") << "l"
                                            << "..\\a" << false;
        QTest::newRow("drive") << "l"
                               << "C:\\a" << false;
        QTest::newRow("empty") << "l"
                               << "" << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(bool, inside);
        QCOMPARE(linkStaysInside(link, target), inside);
    }

    void goodArchive_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("zip") << "zip";
        QTest::newRow("7z under the name Velcora.zip") << "7zip";
    }
    void goodArchive()
    {
        QFETCH(QString, format);
        const QByteArray big = noise(300000);
        // Two entries replace files written by init(). The nested empty file has no entries for
        // the folders above it, so unpacking has to make those itself, while "Шаблоны/" comes as a
        // folder entry of its own.
        makeArchive(archive(),
                    {file(QStringLiteral("Velcora"), "new program", 0755),
                     file(QStringLiteral("lib/old.so"), big),
                     {QStringLiteral("Шаблоны/"), {}, Entry::Folder, 0755},
                     file(QStringLiteral("Шаблоны/Отчёт по отделам.xls"), "отчёт"),
                     file(QStringLiteral("Шаблоны/пустые/глубже/ещё.txt"), ""),
                     file(QStringLiteral("Шаблоны/dep.xls"), "dep"),
                     // Zip keeps a link's target in the names' code page (CP866
                     // where the name is not marked UTF-8): Latin letters.
                     linkEntry(QStringLiteral("Шаблоны/текущий"), QStringLiteral("dep.xls"))},
                    format.toLatin1().constData());
        ScriptedMessages messages;
        Updater u(brisgow(), m_folder, messages);
        // The stages that reported where they stood, in order.
        QString stage;
        QStringList stages;
        // A stage is noted only when it reports a step or a value, so a caption that is set
        // without any progress after it does not count. Repeated reports of one stage are noted
        // once.
        const auto reported = [&] {
            if (stages.isEmpty() || stages.last() != stage)
                stages << stage;
        };
        u.hooks().progress.caption = [&](const QString& caption) { stage = caption; };
        u.hooks().progress.step = reported;
        u.hooks().progress.value = [&](qint64) { reported(); };
        QVERIFY(u.unpack());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Разархивация завершена.")});
        // The whole archive is tested before unpacking starts; refused archives leave the folder
        // unchanged because of this order.
        QCOMPARE(stages, (QStringList{QStringLiteral("Проверка архива"), QStringLiteral("Распаковка")}));

        const QDir d(m_folder);
        QVERIFY(!QFileInfo::exists(archive()));
        QCOMPARE(readAll(d.filePath(QStringLiteral("Velcora"))), QByteArray("new program"));
        // The mode 0755 from the archive must reach the file, or the new program could not be
        // started.
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("Velcora"))).isExecutable());
        QCOMPARE(readAll(d.filePath(QStringLiteral("lib/old.so"))), big);
        QCOMPARE(readAll(d.filePath(QStringLiteral("Шаблоны/Отчёт по отделам.xls"))), QByteArray("отчёт"));
        QVERIFY(QFileInfo::exists(d.filePath(QStringLiteral("Шаблоны/пустые/глубже/ещё.txt"))));
        // The link holds the relative "dep.xls"; symLinkTarget() gives the absolute path, so the
        // comparison is with the file beside it.
        QCOMPARE(QFileInfo(d.filePath(QStringLiteral("Шаблоны/текущий"))).symLinkTarget(),
                 d.filePath(QStringLiteral("Шаблоны/dep.xls")));
        // What the archive does not hold stays; the run leaves nothing.
        QCOMPARE(readAll(d.filePath(QStringLiteral("Velcora.INI"))), QByteArray("[LoginK]\r\n"));
        for (const QString& work : workNames())
            QVERIFY2(!QFileInfo::exists(d.filePath(work)), qPrintable(work));
    }

    // The RAR samples: libarchive reads no solid RAR4 archive, unar does;
    // libarchive reads the RAR5 one without reading its folders for bytes.
    void rarArchive_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("files");
        // Matched to files by position, so both lists need the same length.
        QTest::addColumn<QByteArrayList>("starts"); // each file's first bytes
        QTest::addColumn<QStringList>("folders");   // names of folders (or links to them)
        // A flat list of pairs, which the test walks two at a time.
        QTest::addColumn<QStringList>("links");     // name, then the file it leads to
        QTest::newRow("solid RAR4") << fixture("solid.rar")
                                    << QStringList{QStringLiteral("testfile.png"),
                                                   QStringLiteral("testfile.jpg")}
                                    << QByteArrayList{"\x89PNG", "\xff\xd8\xff"} << QStringList{}
                                    << QStringList{};
        const QString file = QStringLiteral("𝒻𝒾𝓁𝑒.txt");
        // The sample's text names the first file. The second one, a hard link to it, is expected
        // to start with the same text, not with its own name.
        const QByteArray text = QStringLiteral("This is from %1").arg(file).toUtf8();
        QTest::newRow("RAR5 with a folder and links")
            << fixture("rar5-folders.rar") << QStringList{file, QStringLiteral("𝒽𝒶𝓇𝒹𝓁𝒾𝓃𝓀.txt")}
            << QByteArrayList{text, text} << QStringList{QStringLiteral("𝒹𝒾𝓇"), QStringLiteral("𝒹𝒾𝓇_𝓈𝓎𝓂𝓁𝒾𝓃𝓀")}
            << QStringList{QStringLiteral("𝓈𝓎𝓂𝓁𝒾𝓃𝓀.txt"), file};
    }
    // QFETCH makes a local variable named fixture that hides the function, so the path has to be
    // made in the data function. The solid sample needs unar on PATH; without it this row fails.
    void rarArchive()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, files);
        QFETCH(QByteArrayList, starts);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, links);
        // An empty path means the sample was not found; caught here, it is not mistaken for a
        // failed unpack.
        QVERIFY(!fixture.isEmpty());
        QVERIFY(QFile::copy(fixture, archive()));
        ScriptedMessages messages;
        Updater u(brisgow(), m_folder, messages);
        QVERIFY(u.unpack());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Разархивация завершена.")});
        const QDir d(m_folder);
        QVERIFY(!QFileInfo::exists(archive()));
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY2(readAll(d.filePath(files[i])).startsWith(starts[i]), qPrintable(files[i]));
        // isDir() follows links, so a folder and a link to a folder both pass.
        for (const QString& f : folders)
            QVERIFY2(QFileInfo(d.filePath(f)).isDir(), qPrintable(f));
        for (qsizetype i = 0; i < links.size(); i += 2)
            QCOMPARE(QFileInfo(d.filePath(links[i])).symLinkTarget(), d.filePath(links[i + 1]));
        // What the archive does not hold stays; the run leaves nothing.
        QCOMPARE(readAll(d.filePath(QStringLiteral("Velcora"))), QByteArray("old program"));
        for (const QString& work : workNames())
            QVERIFY2(!QFileInfo::exists(d.filePath(work)), qPrintable(work));
    }

    // The files of the archive take more than the folder has free: refused
    // after the test, before anything is unpacked or replaced, the archive
    // kept; exactly as much free unpacks.
    void unpackedSizeAgainstFreeSpace_data()
    {
        QTest::addColumn<QString>("format");
        // Taken off the exact size needed to give the free space the hook reports.
        QTest::addColumn<qint64>("lacking"); // bytes the free space lacks
        QTest::newRow("zip, a byte short") << "zip" << qint64(1);
        QTest::newRow("7z, a byte short") << "7zip" << qint64(1);
        QTest::newRow("zip, exactly enough") << "zip" << qint64(0);
    }
    void unpackedSizeAgainstFreeSpace()
    {
        QFETCH(QString, format);
        QFETCH(qint64, lacking);
        // Zeros: the archive is small, its files are not.
        const QByteArray zeros(3 * 1024 * 1024, '\0');
        makeArchive(archive(),
                    {file(QStringLiteral("Velcora"), "new program", 0755),
                     file(QStringLiteral("data/zeros.bin"), zeros),
                     {QStringLiteral("data/empty/"), {}, Entry::Folder, 0755}},
                    format.toLatin1().constData());
        // The archive itself would fit easily, so a refusal can come only from the size of the
        // files inside it.
        QVERIFY(QFileInfo(archive()).size() < 1024 * 1024);
        // 3145728 zeros and the 11 bytes of "new program" make 3145739; the folder entry adds
        // nothing.
        const qint64 size = zeros.size() + qint64(qstrlen("new program"));
        const auto before = snapshot(m_folder);
        ScriptedMessages messages;
        Updater u(brisgow(), m_folder, messages);
        QStringList asked;
        // Replaces the question to the disk, so the limit can be set to the byte: 3145738 free
        // when one byte is lacking. The folder asked about is kept for the check below.
        u.hooks().freeSpace = [&](const QString& folder) {
            asked << folder;
            return size - lacking;
        };
        const bool done = u.unpack();
        // Asked exactly once, and about the program folder, where the files are to go.
        QCOMPARE(asked, QStringList{m_folder});
        if (lacking == 0) {
            QVERIFY2(done, qPrintable(messages.texts().join('\n')));
            QCOMPARE(readAll(QDir(m_folder).filePath(QStringLiteral("data/zeros.bin"))), zeros);
            return;
        }
        QVERIFY(!done);
        // The two sizes differ by one byte, just above 3 MB. The size needed is rounded up to 3.1
        // and the free space down to 3.0, so the message does not show the same figure twice.
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("Недостаточно места на диске для распаковки архива %1!\n"
                                            "Нужно 3.1 МБ, свободно 3.0 МБ.")
                                 .arg(archive())});
        QCOMPARE(snapshot(m_folder), before);
    }

    // Without unar a solid RAR4 archive is of a format not read here; a
    // damaged one fails unar's test. Either way nothing changes.
    void rarRefused_data()
    {
        QTest::addColumn<bool>("tools");
        // The position of the byte in which one bit is flipped.
        QTest::addColumn<int>("flipAt"); // -1: the sample as it is
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("end"); // the message's end
        QTest::newRow("solid RAR4 without unar")
            << false << -1 << QStringLiteral("Формат архива %1 не поддерживается!\n")
            << QStringLiteral("\nДля такого архива нужна программа unar (пакет unar).\n"
                              "Подробности: RAR solid archive support unavailable.");
        // This row needs unar installed: without it the message would be about the format, as in
        // the row above.
        QTest::newRow("damaged solid RAR4")
            << true << 300 << QStringLiteral("Архив %1 поврежден!\n") << QString();
    }
    void rarRefused()
    {
        QFETCH(bool, tools);
        QFETCH(int, flipAt);
        QFETCH(QString, message);
        QFETCH(QString, end);
        QByteArray bytes = readAll(fixture("solid.rar"));
        // Stops here if the sample was not found, before a byte is changed at a position that
        // empty data does not have.
        QVERIFY(!bytes.isEmpty());
        if (flipAt >= 0)
            bytes[flipAt] = char(bytes[flipAt] ^ 0x10);
        writeAll(archive(), bytes);
        const auto before = snapshot(m_folder);
        ScriptedMessages messages;
        {
            // The optional makes NoTools only in the row without tools. The block ends its life
            // right after the unpack, so PATH is back for the checks and later tests, even if the
            // QVERIFY inside returns early.
            std::optional<NoTools> none;
            if (!tools)
                none.emplace();
            QVERIFY(!Updater(brisgow(), m_folder, messages).unpack());
        }
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
        QVERIFY2(messages.last().startsWith(message.arg(archive())), qPrintable(messages.last()));
        QVERIFY2(messages.last().endsWith(end), qPrintable(messages.last()));
        QCOMPARE(snapshot(m_folder), before);
    }

    void refused_data()
    {
        // Each function builds its archive at the path given and returns the bytes. It is called
        // in refused(), not while the table is filled.
        QTest::addColumn<std::function<QByteArray(const QString&)>>("make");
        QTest::addColumn<QString>("message"); // %1 the archive's path
        QTest::addColumn<bool>("exact");      // else the message's start
        // Not exact: the reason in Russian on the second line; the library's
        // own text only on the last one, as a detail.
        QTest::addColumn<QString>("reason");
        using Make = std::function<QByteArray(const QString&)>;
        auto entries = [](std::initializer_list<Entry> given) -> Make {
            // The entries are copied into a QList because the array behind an initializer_list is
            // gone by the time refused() calls this.
            return [list = QList<Entry>(given)](const QString& path) {
                makeArchive(path, list);
                return readAll(path);
            };
        };
        const QString unsafe = QStringLiteral("Архив %1 содержит недопустимый путь: ");
        const QString damaged = QStringLiteral("Архив %1 поврежден!\n");
        const QString notOpened = QStringLiteral("Ошибка при открытии архива %1\n");
        // Stored without compression, as flipped() needs to find the bytes. The structure reads
        // well and the error shows up only in the file's contents.
        QTest::newRow("flipped byte, zip")
            << Make([](const QString& p) { return flipped(p, "zip", "zip:compression=store"); }) << damaged
            << false << QStringLiteral("a.bin: файл в архиве поврежден или обрывается");
        QTest::newRow("flipped byte, 7z")
            << Make([](const QString& p) { return flipped(p, "7zip", "7zip:compression=store"); }) << damaged
            << false << QStringLiteral("a.bin: файл в архиве поврежден или обрывается");
        // The good entry comes first on purpose: "Velcora" must not be replaced before the bad
        // name after it is found.
        QTest::newRow("../x") << entries({file("Velcora", "new"), file("../x", "evil")}) << unsafe + "../x"
                              << true << QString();
        QTest::newRow("/x") << entries({file("Velcora", "new"), file("/x", "evil")}) << unsafe + "/x" << true
                            << QString();
        // Zip readers turn "\\" into "/"; 7z keeps the name as it was written.
        QTest::newRow("..\\x") << Make([](const QString& p) {
            makeArchive(p, {file("Velcora", "new"), file("..\\x", "evil")}, "7zip");
            return readAll(p);
        }) << unsafe + "..\\x" << true
                               << QString();
        // The message names the link's entry, "up", not the target that leads out.
        QTest::newRow("link to outside")
            << entries({linkEntry("up", "../..")}) << unsafe + "up" << true << QString();
        QTest::newRow("absolute link")
            << entries({linkEntry("passwd", "/etc/passwd")}) << unsafe + "passwd" << true << QString();
        // The link to lib is allowed by itself. What is refused is the file whose path goes
        // through it, since it would be written where the link leads.
        QTest::newRow("entry through a link") << entries({linkEntry("lib2", "lib"), file("lib2/x.so", "x")})
                                              << unsafe + "lib2/x.so" << true << QString();
        // As text "here/.." comes back to the program folder and looks harmless. But here is a
        // link to that folder itself, so following it and going up leads outside; links of the
        // same archive have to be taken into account.
        QTest::newRow("link out through a link")
            << entries({linkEntry("here", "."), linkEntry("there", "here/..")}) << unsafe + "there" << true
            << QString();
        QTest::newRow("device") << Make(deviceZip) << unsafe + "dev" << true << QString();
        // An entry with the journal's name would take the place of the file the run keeps for
        // itself, so the name is refused like a path to outside.
        QTest::newRow("the run's own files")
            << entries({file(journalName(), "done \n")}) << unsafe + journalName() << true << QString();
        // Cut at its end: the start tells an archive, the end is missing.
        QTest::newRow("zip cut short") << Make([](const QString& p) {
            // Noise hardly compresses, so the archive is longer than 15000 bytes. The cut takes
            // the end of the data and the central directory that a zip keeps last.
            makeArchive(p, {file("Velcora", noise(20000))});
            return readAll(p).left(15000);
        }) << notOpened << false << QStringLiteral("архив обрывается: файл получен не полностью");
        QTest::newRow("empty file")
            << Make([](const QString&) { return QByteArray(); }) << notOpened << false
            << QStringLiteral("файл не является архивом RAR, zip или 7z, или его начало повреждено");
        // What a web server may send in place of the archive, such as a redirect page saved under
        // its name.
        QTest::newRow("an HTML page")
            << Make([](const QString&) { return QByteArray("<html><body><h1>302 Found</h1></body></html>"); })
            << notOpened << false
            << QStringLiteral("файл не является архивом RAR, zip или 7z, или его начало повреждено");
    }
    void refused()
    {
        QFETCH(std::function<QByteArray(const QString&)>, make);
        QFETCH(QString, message);
        QFETCH(bool, exact);
        QFETCH(QString, reason);
        // The archive is made outside the program folder, so nothing left over from making it gets
        // into the snapshot.
        QTemporaryDir scratch;
        writeAll(archive(), make(scratch.filePath(QStringLiteral("made"))));
        // Taken after the archive is written, so the comparison at the end also shows that the
        // archive was kept.
        const auto before = snapshot(m_folder);

        ScriptedMessages messages;
        Updater u(brisgow(), m_folder, messages);
        QVERIFY(!u.unpack());
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, IMessages::Kind::Error);
        const QString expected = message.arg(archive());
        // Path refusals have a fixed text. The others go on after the expected start, so the
        // message must also be longer than it.
        if (exact)
            QCOMPARE(messages.last(), expected);
        else
            QVERIFY2(messages.last().startsWith(expected) && messages.last().size() > expected.size(),
                     qPrintable(messages.last()));
        if (!reason.isEmpty()) {
            const QStringList lines = messages.last().split(QLatin1Char('\n'));
            // The headline, the reason in Russian and the library's detail, one line each.
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines[1], reason);
            // "Подробности: " is 13 characters long, so a longer line means that some detail
            // follows it.
            QVERIFY2(lines[2].startsWith(QStringLiteral("Подробности: ")) && lines[2].size() > 13,
                     qPrintable(lines[2]));
        }
        // Nothing changed, the archive included.
        QCOMPARE(snapshot(m_folder), before);
    }
};

// No windows are made here, so a QCoreApplication is enough and no display platform is needed.
QTEST_GUILESS_MAIN(TstArchive)
#include "tst_archive.moc"
