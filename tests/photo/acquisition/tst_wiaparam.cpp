// The scanner settings: [Params] read with bad values, the settings window's
// groups and fields, its Save (a hidden group keeps its keys) and its
// defaults button.
#include "photo/acquisition/TFWiaParam.h"
#include "photo/acquisition/scansettings.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace photo;

// Drives the scanner settings along their whole path: INI values become ScanSettings, wiaParamForm
// merges these with ScanDefaults and the scanner's options into a WiaParamForm, and TFWiaParam
// shows that form and writes it back on Save. Each _data slot fills a table whose columns the test
// of the same name fetches row by row. The metatype declarations have to come first, because
// QtTest stores columns of these structs by type. Each row works on an INI file in its own
// temporary folder, so no value passes from one row to the next.
Q_DECLARE_METATYPE(photo::ScanSettings)
Q_DECLARE_METATYPE(photo::ScanDefaults)
Q_DECLARE_METATYPE(std::optional<photo::ScannerOptions>)
Q_DECLARE_METATYPE(photo::WiaParamForm)

namespace
{

const QString params = QStringLiteral("Params");

// The arguments are bound by position and neighbours share a type, so a swapped pair still
// compiles. The order is shown groups (type, resolution, area), index in ComboColor, resolution x
// and y, extent x and y. The index counts from 0 while Intent counts from 1: Intent 2 is index 1.
WiaParamForm form(bool type, bool res, bool size, int color, int rx, int ry, int ex, int ey)
{
    WiaParamForm f;
    f.typeGroup = type;
    f.resGroup = res;
    f.sizeGroup = size;
    f.colorIndex = color;
    f.resX = rx;
    f.resY = ry;
    f.extX = ex;
    f.extY = ey;
    return f;
}

ScanSettings settings(int intent, int rx, int ry, int ex, int ey)
{
    return {intent, rx, ry, ex, ey};
}

} // namespace

class TstWiaParam : public QObject
{
    Q_OBJECT
private slots:
    void readSettings_data();
    void readSettings();
    void formTable_data();
    void formTable();
    void hiddenGroupKeepsItsKeys_data();
    void hiddenGroupKeepsItsKeys();
    void defaultsButton();
};

// Intent may be 1 or 2 and falls back to 1; a resolution or extent falls back to 0 when its text
// is negative or no whole number, so "1,5" gives 0 and not 1.
void TstWiaParam::readSettings_data()
{
    QTest::addColumn<QString>("intent");
    QTest::addColumn<QString>("resX");
    QTest::addColumn<QString>("extY");
    QTest::addColumn<int>("wantIntent");
    QTest::addColumn<int>("wantResX");
    QTest::addColumn<int>("wantExtY");
    QTest::newRow("absent") << QString() << QString() << QString() << 1 << 0 << 0;
    QTest::newRow("set") << "2"
                         << "300"
                         << "1200" << 2 << 300 << 1200;
    QTest::newRow("no numbers") << "grey"
                                << "high"
                                << "1,5" << 1 << 0 << 0;
    QTest::newRow("negative") << "-2"
                              << "-300"
                              << "-1" << 1 << 0 << 0;
    QTest::newRow("intent out of list") << "3"
                                        << "0"
                                        << "0" << 1 << 0 << 0;
}

void TstWiaParam::readSettings()
{
    QFETCH(QString, intent);
    QFETCH(QString, resX);
    QFETCH(QString, extY);
    QFETCH(int, wantIntent);
    QFETCH(int, wantResX);
    QFETCH(int, wantExtY);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    // Only intent is tested for null, so a row either leaves all three keys out or writes all
    // three.
    if (!intent.isNull())
        ini.writeStrings(params, {{QStringLiteral("Intent"), intent},
                                  {QStringLiteral("ResolutionX"), resX},
                                  {QStringLiteral("ExtY"), extY}});
    const ScanSettings s = readScanSettings(ini);
    QCOMPARE(s.Intent, wantIntent);
    QCOMPARE(s.ResolutionX, wantResX);
    QCOMPARE(s.ExtY, wantExtY);
}

// A resolution comes from the settings unless it is 0 there, then from the recorded defaults; an
// extent comes from the settings, then from the scanner's current area. The result is held to 150
// to 20000 for a resolution and 10 to 200000 for an extent.
void TstWiaParam::formTable_data()
{
    QTest::addColumn<ScanSettings>("s");
    QTest::addColumn<ScanDefaults>("d");
    QTest::addColumn<std::optional<ScannerOptions>>("scanner");
    QTest::addColumn<WiaParamForm>("want");
    // The extents 2550 and 3500 occur in no expected form: recorded extents are not used for
    // opening the window. The unequal resolutions 300 and 600 would expose swapped axes.
    const ScanDefaults recorded{300, 600, 2550, 3500};
    // The flags say whether the scanner offers mode, resolution, width and height; the two numbers
    // are its current area.
    const ScannerOptions all{true, true, true, true, 1275, 1750};
    const std::optional<ScannerOptions> none;

    QTest::newRow("no scanner, settings 0: recorded defaults")
        << settings(1, 0, 0, 0, 0) << recorded << none << form(true, true, false, 0, 300, 600, 10, 10);
    QTest::newRow("no scanner, nothing recorded: lower bounds")
        << settings(2, 0, 0, 0, 0) << ScanDefaults{} << none << form(true, true, false, 1, 150, 150, 10, 10);
    QTest::newRow("scanner, settings 0: defaults and current area")
        << settings(1, 0, 0, 0, 0) << recorded << std::optional(all)
        << form(true, true, true, 0, 300, 600, 1275, 1750);
    QTest::newRow("scanner, settings set")
        << settings(2, 400, 200, 1000, 1200) << recorded << std::optional(all)
        << form(true, true, true, 1, 400, 200, 1000, 1200);
    // The extents of 500 are set but do not reach the form: without an area both stand at the
    // lower bound of 10.
    QTest::newRow("scanner without an area") << settings(1, 0, 0, 500, 500) << recorded
                                             << std::optional(ScannerOptions{true, true, false, false, 0, 0})
                                             << form(true, true, false, 0, 300, 600, 10, 10);
    // One of the two extents is enough to show the area group; the missing height, 0, is raised to
    // 10.
    QTest::newRow("scanner with a width only")
        << settings(1, 0, 0, 0, 0) << recorded
        << std::optional(ScannerOptions{false, true, true, false, 640, 0})
        << form(false, true, true, 0, 300, 600, 640, 10);
    // Hidden groups still get values: Intent 2 gives index 1, and the resolution is 150. The
    // current width of 5 is raised to 10.
    QTest::newRow("scanner without mode or resolution")
        << settings(2, 0, 0, 0, 0) << ScanDefaults{}
        << std::optional(ScannerOptions{false, false, true, true, 5, 0})
        << form(false, false, true, 1, 150, 150, 10, 10);
    QTest::newRow("settings beyond the ranges")
        << settings(1, 30000, 20001, 300000, 9) << recorded << std::optional(all)
        << form(true, true, true, 0, 20000, 20000, 200000, 10);
}

void TstWiaParam::formTable()
{
    QFETCH(ScanSettings, s);
    QFETCH(ScanDefaults, d);
    QFETCH(std::optional<ScannerOptions>, scanner);
    QFETCH(WiaParamForm, want);
    const WiaParamForm f = wiaParamForm(s, d, scanner);
    QCOMPARE(f.typeGroup, want.typeGroup);
    QCOMPARE(f.resGroup, want.resGroup);
    QCOMPARE(f.sizeGroup, want.sizeGroup);
    QCOMPARE(f.colorIndex, want.colorIndex);
    QCOMPARE(QList<int>({f.resX, f.resY, f.extX, f.extY}),
             QList<int>({want.resX, want.resY, want.extX, want.extY}));

    // The window shows the form as it is.
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    TFWiaParam w(ini, messages, f, d);
    QCOMPARE(w.windowTitle(), QStringLiteral("Настройки WIA - устройства"));
    // The window is not shown here, so isVisible would be false for each group; isVisibleTo tells
    // whether it would appear together with the window.
    QCOMPARE(w.GroupType->isVisibleTo(&w), want.typeGroup);
    QCOMPARE(w.GroupRes->isVisibleTo(&w), want.resGroup);
    QCOMPARE(w.GroupSize->isVisibleTo(&w), want.sizeGroup);
    QCOMPARE(w.ComboColor->currentIndex(), want.colorIndex);
    QCOMPARE(QList<int>({w.SEResX->value(), w.SEResY->value(), w.SEExtX->value(), w.SEExtY->value()}),
             QList<int>({want.resX, want.resY, want.extX, want.extY}));
}

void TstWiaParam::hiddenGroupKeepsItsKeys_data()
{
    QTest::addColumn<bool>("type");
    QTest::addColumn<bool>("res");
    QTest::addColumn<bool>("size");
    QTest::newRow("area hidden") << true << true << false;
    QTest::newRow("type hidden") << false << true << true;
    QTest::newRow("all shown") << true << true << true;
}

void TstWiaParam::hiddenGroupKeepsItsKeys()
{
    QFETCH(bool, type);
    QFETCH(bool, res);
    QFETCH(bool, size);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    // Each stored value differs from what a shown group would save, and ResolutionY is left out,
    // so its later 300 can come only from Save.
    ini.writeStrings(params, {{QStringLiteral("Intent"), QStringLiteral("2")},
                              {QStringLiteral("ResolutionX"), QStringLiteral("0")},
                              {QStringLiteral("ExtX"), QStringLiteral("0")},
                              {QStringLiteral("ExtY"), QStringLiteral("0")}});
    ScriptedMessages messages;
    TFWiaParam w(ini, messages, form(type, res, size, 1, 300, 300, 10, 10), {});
    // Set even while the type group is hidden: index 0 would be saved as Intent 1, so a stored 2
    // shows that the change was held back.
    w.ComboColor->setCurrentIndex(0);
    w.SEResX->setValue(600);
    w.BBSave->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Untouched extents of 10 reach the file only from a shown group.
    QCOMPARE(ini.readString(params, QStringLiteral("ExtX")),
             size ? QStringLiteral("10") : QStringLiteral("0"));
    QCOMPARE(ini.readString(params, QStringLiteral("ExtY")),
             size ? QStringLiteral("10") : QStringLiteral("0"));
    QCOMPARE(ini.readString(params, QStringLiteral("Intent")),
             type ? QStringLiteral("1") : QStringLiteral("2"));
    QCOMPARE(ini.readString(params, QStringLiteral("ResolutionX")),
             res ? QStringLiteral("600") : QStringLiteral("0"));
    QCOMPARE(ini.readString(params, QStringLiteral("ResolutionY")), res ? QStringLiteral("300") : QString());

    // Cancel writes nothing.
    TFWiaParam again(ini, messages, form(true, true, true, 0, 999, 999, 99, 99), {});
    again.BBClose->click();
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QCOMPARE(ini.readString(params, QStringLiteral("ExtX")),
             size ? QStringLiteral("10") : QStringLiteral("0"));
    QVERIFY(messages.shown.isEmpty());
}

void TstWiaParam::defaultsButton()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    ScriptedMessages messages;
    // The fields start away from the defaults, and the default ExtY of 5 lies below its range, so
    // the button has to raise it to 10. Unlike the opening form, the button does use the recorded
    // extents.
    TFWiaParam w(ini, messages, form(true, true, true, 0, 400, 400, 100, 100),
                 ScanDefaults{300, 1200, 2550, 5});
    QCOMPARE(w.Button1->text(), QStringLiteral("Вернуть настройки по умолчанию"));
    w.Button1->click();
    QCOMPARE(QList<int>({w.SEResX->value(), w.SEResY->value(), w.SEExtX->value(), w.SEExtY->value()}),
             QList<int>({300, 1200, 2550, 10}));
    // A typed value outside its range comes to the nearest bound.
    w.SEResX->setValue(100);
    QCOMPARE(w.SEResX->value(), 150);
    w.SEExtX->setValue(250000);
    QCOMPARE(w.SEExtX->value(), 200000);
}

QTEST_MAIN(TstWiaParam)
#include "tst_wiaparam.moc"
