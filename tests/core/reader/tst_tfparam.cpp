// The reader settings window under the offscreen platform: its fields from
// the settings file, what saving writes (CP1251 on disk), and the message
// when no port can be listed.

#include "core/reader/TFParam.h"
#include "core/reader/readersettings.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "tests/support/commandtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Given to the window through its port-listing callback, so the results do not depend on the ports
// of the machine that runs the tests.
const QStringList kPorts{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")};
const QString kNoPorts =
    QStringLiteral("Программа запущена под обычным пользователем. Возможно, вам нужны права "
                   "администратора для получения списка COM-портов.");

struct Fixture {
    Fixture() : ini(dir.filePath(settings::fileName())) {}
    // The callback copies the list, because it lives on in the window after this call while the
    // argument may be a temporary. The window is given this fixture's ini and messages, so tests
    // declare the fixture first and the window is destroyed before it.
    std::unique_ptr<TFParam> window(const QStringList& ports = kPorts, bool admin = false)
    {
        return std::make_unique<TFParam>(ini, messages, admin, nullptr, [ports] { return ports; });
    }
    // Reads the file past IniFile, to see the encoding actually on disk. A file that cannot be
    // opened, such as one not yet written, gives an empty array.
    QByteArray bytes() const
    {
        QFile f(ini.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Call it before window() when the value should show up in the fields.
    void set(const QString& key, const QString& value)
    {
        ini.writeString(readersettings::section(), key, value);
    }
    // The default "?" tells a key that is missing from one that was stored.
    QString get(const QString& key) const
    {
        return ini.readString(readersettings::section(), key, QStringLiteral("?"));
    }

    // Must stay declared before ini: members are initialised in this order, and the path of ini is
    // built from dir.
    QTemporaryDir dir;
    IniFile ini;
    ScriptedMessages messages;
};

} // namespace

class TstTFParam : public QObject
{
    Q_OBJECT

private slots:
    void captions();
    void defaults();
    void fieldsFromTheFile();
    void saveWritesCp1251();
    void saveWithoutChoiceKeepsTheStored();
    void cancelWritesNothing();
    void noPortList_data();
    void noPortList();
    void helpContext();
    void commandTable();
};

void TstTFParam::captions()
{
    Fixture f;
    auto w = f.window();
    QCOMPARE(w->windowTitle(), QStringLiteral("Настройки считывателя"));
    QCOMPARE(w->BBSave->text(), QStringLiteral("Сохранить"));
    QCOMPARE(w->BBClose->text(), QStringLiteral("Отмена"));
    QCOMPARE(w->ChHID->text(), QStringLiteral("Считыватель HID"));
    QCOMPARE(w->ComboTip->count(), 2);
    QCOMPARE(w->ComboTip->itemText(0), QStringLiteral("Netronix"));
    QCOMPARE(w->ComboTip->itemText(1), QStringLiteral("ЗРН"));
    QCOMPARE(w->ComboPort->count(), 2);
    QCOMPARE(w->ComboPort->itemText(1), QStringLiteral("ttyUSB0"));
}

void TstTFParam::defaults()
{
    Fixture f;
    auto w = f.window();
    // With nothing stored, no port is preselected even though two are listed; the type, both times
    // and the HID box do have defaults.
    QCOMPARE(w->ComboPort->currentIndex(), -1);
    QCOMPARE(w->ComboTip->currentText(), QStringLiteral("ЗРН"));
    QCOMPARE(w->CETime->value(), 3000);
    QCOMPARE(w->CEHold->value(), 10000);
    QVERIFY(!w->ChHID->isChecked());
    // The list of ports was not empty, so opening the window shows no message.
    QVERIFY(f.messages.shown.isEmpty());
}

void TstTFParam::fieldsFromTheFile()
{
    Fixture f;
    // All five keys get values that differ from the defaults checked in defaults(), so a field
    // that ignored the file would be noticed.
    f.set(readersettings::keyPort(), QStringLiteral("ttyUSB0"));
    f.set(readersettings::keyType(), QStringLiteral("Netronix"));
    f.set(readersettings::keyTimeout(), QStringLiteral("700"));
    f.set(readersettings::keyHold(), QStringLiteral("2500"));
    f.set(readersettings::keyHid(), QStringLiteral("1"));
    auto w = f.window();
    QCOMPARE(w->ComboPort->currentText(), QStringLiteral("ttyUSB0"));
    QCOMPARE(w->ComboTip->currentText(), QStringLiteral("Netronix"));
    QCOMPARE(w->CETime->value(), 700);
    QCOMPARE(w->CEHold->value(), 2500);
    QVERIFY(w->ChHID->isChecked());
}

void TstTFParam::saveWritesCp1251()
{
    Fixture f;
    auto w = f.window();
    // Index 1 is ttyUSB0 in kPorts. The type is left alone, so the default shown in the window is
    // what gets written.
    w->ComboPort->setCurrentIndex(1);
    w->CETime->setValue(600);
    w->CEHold->setValue(12000);
    w->ChHID->setChecked(true);
    QTest::mouseClick(w->BBSave, Qt::LeftButton);
    QCOMPARE(w->result(), int(QDialog::Accepted));

    // The raw bytes are searched for each line encoded in CP1251, which also fixes the key names
    // and the form key=value without spaces around the sign.
    const QByteArray bytes = f.bytes();
    for (const QString& line :
         {QStringLiteral("[Считыватель]"), QStringLiteral("Порт=ttyUSB0"), QStringLiteral("Тип=ЗРН"),
          QStringLiteral("Тайм аут=600"), QStringLiteral("Задержка=12000"), QStringLiteral("HID=1")})
        QVERIFY2(bytes.contains(db::toCp1251(line)), qPrintable(line));
    // A Cyrillic letter takes two bytes in UTF-8 and one in CP1251, so finding the UTF-8 form
    // would mean that the section name was written in the wrong encoding.
    QVERIFY(!bytes.contains(QStringLiteral("Считыватель").toUtf8()));

    // Read back as the card windows read them.
    const ReaderSettings s = ReaderSettings::read(f.ini);
    QCOMPARE(s.port, QStringLiteral("ttyUSB0"));
    QCOMPARE(s.type, QStringLiteral("ЗРН"));
    QCOMPARE(s.timeout, 600);
    QCOMPARE(s.hold, 12000);
    QVERIFY(s.hid);
}

void TstTFParam::saveWithoutChoiceKeepsTheStored()
{
    Fixture f;
    // A port of a workstation taken over from Windows and a type this
    // window does not list.
    f.set(readersettings::keyPort(), QStringLiteral("COM7"));
    f.set(readersettings::keyType(), QStringLiteral("Иной"));
    auto w = f.window();
    // Neither stored value is in its list, so both boxes show no choice instead of falling back to
    // a first item or a default.
    QCOMPARE(w->ComboPort->currentIndex(), -1);
    QCOMPARE(w->ComboTip->currentIndex(), -1);
    w->CETime->setValue(900);
    QTest::mouseClick(w->BBSave, Qt::LeftButton);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // Saving with no choice must leave the stored port and type as they were; writing the empty
    // selection would lose a setting the user never touched. The timeout below shows that the save
    // itself did take place.
    QCOMPARE(f.get(readersettings::keyPort()), QStringLiteral("COM7"));
    QCOMPARE(f.get(readersettings::keyType()), QStringLiteral("Иной"));
    QCOMPARE(f.get(readersettings::keyTimeout()), QStringLiteral("900"));
    // This key was not in the file before. The unchecked box is written as 0, while a skipped key
    // would read back as "?".
    QCOMPARE(f.get(readersettings::keyHid()), QStringLiteral("0"));
}

void TstTFParam::cancelWritesNothing()
{
    Fixture f;
    f.set(readersettings::keyTimeout(), QStringLiteral("800"));
    // Taken after a value is stored, so there is real content to compare. The whole file is
    // compared, which catches a change to any key and not just to the two fields edited below.
    const QByteArray before = f.bytes();
    auto w = f.window();
    w->ComboPort->setCurrentIndex(0);
    w->CETime->setValue(100);
    QTest::mouseClick(w->BBClose, Qt::LeftButton);
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(f.bytes(), before);
}

void TstTFParam::noPortList_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("admin");
    // True only when the list is empty and the user is not an administrator; an administrator with
    // no ports gets an empty box and no message.
    QTest::addColumn<bool>("told");
    QTest::newRow("ports") << kPorts << false << false;
    QTest::newRow("none, user") << QStringList() << false << true;
    QTest::newRow("none, administrator") << QStringList() << true << false;
}

void TstTFParam::noPortList()
{
    QFETCH(QStringList, ports);
    QFETCH(bool, admin);
    QFETCH(bool, told);
    Fixture f;
    auto w = f.window(ports, admin);
    // The message is expected as soon as the window is constructed, without show(). Comparing the
    // whole list also fails on a second or unexpected message.
    QCOMPARE(f.messages.texts(), told ? QStringList{kNoPorts} : QStringList());
    // Index 0 exists here, because the comparison above has already left the test if the message
    // was absent.
    if (told)
        QCOMPARE(f.messages.shown[0].kind, IMessages::Kind::Information);
    QCOMPARE(w->ComboPort->count(), ports.size());
}

void TstTFParam::helpContext()
{
    Fixture f;
    auto w = f.window();
    int asked = 0;
    // Replaces the help call, so the test records the context number and opens no help.
    w->showHelp = [&](int context) { asked = context; };
    w->show();
    w->activateWindow();
    // Qt matches shortcuts against the active window, so F1 is pressed only once the window has
    // become active.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F1);
    QCOMPARE(asked, 105);
}

void TstTFParam::commandTable()
{
    Fixture f;
    auto w = f.window();
    int asked = 0;
    w->showHelp = [&](int context) { asked = context; };
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    testsupport::checkCommand(w.get(), QStringLiteral("actHelp"), Qt::Key_F1, QStringLiteral("Справка"), {});
    // Checking the command must not run it: the context is still 0 here and becomes 105 only after
    // the key press below.
    QCOMPARE(asked, 0);
    QTest::keyClick(w.get(), Qt::Key_F1);
    QCOMPARE(asked, 105);
}

// Widgets need a QApplication, which this macro creates, unlike the GUI-less one.
QTEST_MAIN(TstTFParam)
#include "tst_tfparam.moc"
