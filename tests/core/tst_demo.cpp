// The demo as a new user meets it: the builder makes the database, and the
// operator and password the README names log in and get the whole menu.

#include "core/operators/login.h"
#include "core/operators/rights.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/settings.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TstDemo : public QObject
{
    Q_OBJECT

private slots:
    void readmePasswordLogsIn();
};

void TstDemo::readmePasswordLogsIn()
{
    QFile readme(QStringLiteral(VELCORA_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("operator `([^`]+)` with the password `([^`]*)`"))
            .match(QString::fromUtf8(readme.readAll()));
    QVERIFY2(m.hasMatch(), "the README names the demo's operator and password");
    const QString nick = m.captured(1);
    const QString password = m.captured(2);

    QTemporaryDir dir;
    QProcess builder;
    builder.start(QStringLiteral(VELCORA_DEMO_DB), {dir.path()});
    QVERIFY(builder.waitForFinished(600000));
    QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());

    const settings::Connection c = settings::readConnection(IniFile(dir.filePath(settings::fileName())));
    db::Database database;
    database.connect(c.params());
    std::optional<login::OperatorRow> chosen;
    for (const login::OperatorRow& r : login::readOperators(database))
        if (r.NICKNAME == nick)
            chosen = r;
    QVERIFY(chosen);
    QCOMPARE(login::tryLogin(chosen, QString(), {}).kind, login::LoginResult::WrongPassword);
    const login::LoginResult r = login::tryLogin(chosen, password, {});
    QCOMPARE(r.kind, login::LoginResult::Success);
    QCOMPARE(r.fields.OperId, 1);

    rights::Operator op;
    op.letters = r.fields.OperPriv;
    op.nick = r.fields.OperNick;
    op.operId = r.fields.OperId;
    op.superAdmin = r.fields.IsSuperAdmin;
    const rights::MenuState s = rights::SetRights(op);
    QCOMPARE(s.status, QStringLiteral("  Оператор: admin"));
    for (const char* top : {"NRegOp", "NCard", "NUser", "NGuest", "NRep", "NAuto", "N2", "NNastr", "NProto",
                            "mnuHelp", "NExit"})
        QVERIFY2(s.isShown(QString::fromLatin1(top)), top);
    database.disconnect();
}

QTEST_GUILESS_MAIN(TstDemo)
#include "tst_demo.moc"
