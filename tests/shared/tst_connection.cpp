// Connecting at start-up from the settings file, asking once for the
// connection when it fails, on real embedded databases.

#include "shared/TFCParam.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "tests/support/testdb.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

const QString kSharePath = QStringLiteral("\\\\server\\share\\acs.fdb");

} // namespace

class TstConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_fixture = std::make_unique<testsupport::TestDb>(); }
    void cleanupTestCase() { m_fixture.reset(); }

    void connectOrAsk_data();
    void connectOrAsk();
    void dialogShowsTheSettingsAndTheError();

private:
    std::unique_ptr<testsupport::TestDb> m_fixture;
};

void TstConnection::connectOrAsk_data()
{
    QTest::addColumn<QString>("stored");     // "good", "bad" or "share"
    QTest::addColumn<QString>("dialog");     // "none", "cancel", "good", "bad", "share"
    QTest::addColumn<bool>("warnSharePath"); // the workstation's rule
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<QStringList>("shown");

    const QString noConnection = connection::noConnectionText();
    const QString share = connection::sharePathText();
    QTest::newRow("stored path works")
        << "good"
        << "cancel" << true << true << 0 << QStringList{"good"} << QStringList{};
    QTest::newRow("no dialog to ask") << "bad"
                                      << "none" << false << false << 0 << QStringList{"bad"} << QStringList{};
    QTest::newRow("dialog cancelled")
        << "bad"
        << "cancel" << false << false << 1 << QStringList{"bad"} << QStringList{};
    QTest::newRow("dialog corrects it")
        << "bad"
        << "good" << false << true << 1 << QStringList{"bad", "good"} << QStringList{};
    QTest::newRow("dialog still wrong")
        << "bad"
        << "bad" << false << false << 1 << QStringList{"bad", "bad"} << QStringList{noConnection};
    QTest::newRow("share path asked at once")
        << "share"
        << "good" << true << true << 1 << QStringList{"good"} << QStringList{share};
    QTest::newRow("share path from the dialog is tried")
        << "share"
        << "share" << true << false << 1 << QStringList{"share"} << QStringList{share, share, noConnection};
    QTest::newRow("share path tried where not warned")
        << "share"
        << "cancel" << false << false << 1 << QStringList{"share"} << QStringList{};
}

void TstConnection::connectOrAsk()
{
    QFETCH(QString, stored);
    QFETCH(QString, dialog);
    QFETCH(bool, warnSharePath);
    QFETCH(bool, connected);
    QFETCH(int, asked);
    QFETCH(QStringList, attempts);
    QFETCH(QStringList, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QMap<QString, QString> paths{{QStringLiteral("good"), m_fixture->path()},
                                       {QStringLiteral("bad"), dir.filePath(QStringLiteral("missing.fdb"))},
                                       {QStringLiteral("share"), kSharePath}};
    IniFile ini(dir.filePath(settings::fileName()));
    settings::writeConnection(ini, {paths[stored], QStringLiteral("SYSDBA"), QString()});

    db::Database database;
    ScriptedMessages messages;
    QStringList tried;
    int askedCount = 0;
    connection::Hooks h;
    h.connect = [&](const db::ConnectParams& p) {
        tried << paths.key(p.database);
        database.disconnect();
        database.connect(p);
    };
    if (dialog != QLatin1String("none"))
        h.ask = [&](const QString&) {
            ++askedCount;
            if (dialog == QLatin1String("cancel"))
                return false;
            settings::writeConnection(ini, {paths[dialog], QStringLiteral("SYSDBA"), QString()});
            return true;
        };
    h.warnSharePath = warnSharePath;

    QCOMPARE(connection::connectOrAsk(ini, messages, h), connected);
    QCOMPARE(database.connected(), connected);
    QCOMPARE(askedCount, asked);
    QCOMPARE(tried, attempts);
    // The error names the reason of the failure on its second line.
    QCOMPARE(messages.texts().size(), shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        const auto& s = messages.shown[i];
        if (shown[i] == connection::noConnectionText()) {
            QVERIFY2(s.text.startsWith(shown[i] + QLatin1Char('\n')) && s.text.size() > shown[i].size() + 1,
                     qPrintable(s.text));
            QCOMPARE(s.kind, IMessages::Kind::Error);
        } else {
            QCOMPARE(s.text, shown[i]);
            QCOMPARE(s.kind, IMessages::Kind::Warning);
        }
    }
}

void TstConnection::dialogShowsTheSettingsAndTheError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini(dir.filePath(settings::fileName()));
    settings::writeConnection(
        ini, {QStringLiteral("10.0.0.1:/acs.fdb"), QStringLiteral("OPER"), QStringLiteral("секрет")});
    ScriptedMessages messages;
    QString label, base, user, password, section;
    const bool ok = connection::askConnection(ini, messages, nullptr, [&](TFCParam& dlg) {
        label = dlg.LError->text();
        base = dlg.EBase->text();
        user = dlg.EUser->text();
        password = dlg.EPass->text();
        section = dlg.Sect;
        dlg.EBase->setText(m_fixture->path());
        dlg.BBOK->click();
        return dlg.result() == QDialog::Accepted;
    });
    QVERIFY(ok);
    QCOMPARE(label, QStringLiteral("Нет соединения с БД \"Таврен\"!  Укажите параметры подключения:"));
    QCOMPARE(base, QStringLiteral("10.0.0.1:/acs.fdb"));
    QCOMPARE(user, QStringLiteral("OPER"));
    QCOMPARE(password, QStringLiteral("секрет"));
    QCOMPARE(section, QStringLiteral("LoginK"));
    QCOMPARE(settings::readConnection(ini).database, m_fixture->path());
    QVERIFY(messages.shown.isEmpty());
}

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"
