// The shared settings file.
#include "shared/inifile.h"
#include "shared/settings.h"
#include "shared/db.h"

#include <QtTest>

namespace {
QByteArray cp1251(const char* utf8) { return db::toCp1251(QString::fromUtf8(utf8)); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void missingFileGivesDefaults()
    {
        const QString path = m_dir.filePath(QStringLiteral("none.ini"));
        IniFile ini(path);
        const auto c = settings::readConnection(ini);
        QCOMPARE(c.database, QStringLiteral("localhost:C:\\ZRN\\SKD\\tavren_db\\tavren.gdb"));
        QCOMPARE(c.user, QStringLiteral("SYSDBA"));
        QCOMPARE(c.password, QString());
        const auto p = settings::readParams(ini);
        QCOMPARE(p.manualCardEntry, false);
        QCOMPARE(p.testMode, false);
        QCOMPARE(p.photo, 0);
        QCOMPARE(p.service, QString());
        QCOMPARE(p.dismissedCardType, 4);
        QCOMPARE(settings::noStruct(ini), false);
        QVERIFY(!QFile::exists(path));
        // The first write creates it.
        ini.writeString(QStringLiteral("Login"), QStringLiteral("Operator"), QStringLiteral("admin"));
        QCOMPARE(settings::lastOperator(IniFile(path)), QStringLiteral("admin"));
    }

    void cyrillicFileIsChangedAndKeepsTheRest()
    {
        const QString path = m_dir.filePath(QStringLiteral("Velcora.INI"));
        QByteArray text;
        text += "[LoginK]\r\nDatabase=srv:/db/acs.fdb\r\nUserName=SYSDBA\r\n";
        text += cp1251("[Считыватель]\r\nПорт=COM3\r\n");
        text += cp1251("[Params]\r\nРучной ввод=1\r\nТест=0\r\nPhoto=2\r\nВыбыл=7\r\n");
        text += cp1251("[ЧужаяСекция]\r\nКлюч=Значение с пробелами\r\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();

        IniFile ini(path);
        // Names match regardless of case, Cyrillic too.
        QCOMPARE(ini.readString(QStringLiteral("считыватель"), QStringLiteral("ПОРТ")), QStringLiteral("COM3"));
        QCOMPARE(ini.readString(QStringLiteral("loginK"), QStringLiteral("DATABASE")),
                 QStringLiteral("srv:/db/acs.fdb"));
        const auto p = settings::readParams(ini);
        QVERIFY(p.manualCardEntry);
        QCOMPARE(p.photo, 2);
        QCOMPARE(p.dismissedCardType, 7);

        ini.writeString(QStringLiteral("ПАРАМS"), QStringLiteral("x"), QStringLiteral("y")); // a new section
        ini.writeBool(QStringLiteral("params"), QStringLiteral("ТЕСТ"), true); // existing key, other case
        ini.writeString(QStringLiteral("Считыватель"), QStringLiteral("Скорость"), QStringLiteral("9600"));

        const QByteArray after = readAll(path);
        QVERIFY(after.contains(cp1251("[ЧужаяСекция]")));
        QVERIFY(after.contains(cp1251("Ключ=Значение с пробелами")));
        QVERIFY(after.contains(cp1251("Скорость=9600")));
        QVERIFY(after.contains(cp1251("Тест=1")));
        QVERIFY(!after.contains(cp1251("ТЕСТ=")));
        QCOMPARE(after.count(cp1251("[Params]")), 1);
        // Sections keep their order.
        QVERIFY(after.indexOf("[LoginK]") < after.indexOf(cp1251("[Считыватель]")));
        QVERIFY(after.indexOf(cp1251("[Считыватель]")) < after.indexOf(cp1251("[ЧужаяСекция]")));
        QCOMPARE(IniFile(path).sections().size(), 5);
        QCOMPARE(IniFile(path).readString(QStringLiteral("чужаясекция"), QStringLiteral("КЛЮЧ")),
                 QStringLiteral("Значение с пробелами"));
    }

    void connectionPasswordIsEncoded()
    {
        const QString path = m_dir.filePath(QStringLiteral("conn.ini"));
        IniFile ini(path);
        settings::writeConnection(ini, {QStringLiteral("/tmp/a.fdb"), QStringLiteral("SYSDBA"),
                                        QStringLiteral("masterkey")});
        const QString stored = ini.readString(QStringLiteral("LoginK"), QStringLiteral("Password"));
        QCOMPARE(stored.size(), 18);
        QVERIFY(!readAll(path).contains("masterkey"));
        QCOMPARE(settings::readConnection(ini).password, QStringLiteral("masterkey"));
    }

    void failedWriteThrows()
    {
        IniFile ini(m_dir.filePath(QStringLiteral("no/such/folder/x.ini")));
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.writeString(QStringLiteral("a"), QStringLiteral("b"),
                                                                QStringLiteral("c")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
