#pragma once
// A private SANE configuration for a test program: dll.conf names only the
// "test" backend, test.conf gives its devices and first values. SANE keeps
// the folder it found first for the whole process, so there is one folder
// and each SaneConfig writes its files anew; SANE reads them at its next
// initialisation (a new SaneStillSource).

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

class SaneConfig
{
public:
    // extra: further test.conf lines (texts quoted: test-picture "Grid").
    explicit SaneConfig(int devices, const QStringList& extra = {})
    {
        static QTemporaryDir dir;
        qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
        write(dir.filePath(QStringLiteral("dll.conf")), {QStringLiteral("test")});
        // Fixed-point values need their decimal point.
        const QStringList lines{QStringLiteral("number_of_devices %1").arg(devices),
                                QStringLiteral("resolution 50.0"), QStringLiteral("geometry_quant 0.0"),
                                QStringLiteral("resolution_quant 0.0")};
        write(dir.filePath(QStringLiteral("test.conf")), lines + extra);
    }

private:
    static void write(const QString& path, const QStringList& lines)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    }
};
