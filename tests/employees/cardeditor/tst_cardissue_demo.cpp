// The demo as an operator meets it: manual card entry is on, and a typed
// free card of the demo is issued to an employee; the listener gets its
// notice.

#include "core/acslistener.h"
#include "core/cardchange/serverlink.h"
#include "core/data/session.h"
#include "core/operators/login.h"
#include "employees/cardeditor/cardissue.h"
#include "shared/clock.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Builds a demo database with an external program, logs in as its admin and issues one free card,
// entered by its code, to a newly inserted employee. It then checks the message, the stored card
// number and the notice that reaches a local listener. The single slot is one chain in which the
// database, session, login, person, listener and desk must be ready before the issue. Answers
// takes the place of the two dialogs and accepts whatever is offered, so the run never waits for a
// user.
class Answers : public cardissue::IssueQuestions
{
public:
    std::optional<cardissue::GetCardAnswer> getCard(const cardissue::GetCardRequest& r) override
    {
        // Returning a value means consent; an empty optional would be a cancel, as
        // TFGetCard::ask() gives for "Нет".
        return cardissue::GetCardAnswer{r.date, r.level, {}};
    }
    QDate enterDate(const QString&, const QDate& offered) override { return offered; }
};

} // namespace

class TstCardIssueDemo : public QObject
{
    Q_OBJECT

private slots:
    void typedFreeCardIsIssued();
};

void TstCardIssueDemo::typedFreeCardIsIssued()
{
    QTemporaryDir dir;
    QProcess builder;
    builder.start(QStringLiteral(VELCORA_DEMO_DB), {dir.path()});
    // The limit is ten minutes. waitForFinished() is also false when the program could not start,
    // so the exit code is read only after it has run.
    QVERIFY(builder.waitForFinished(600000));
    QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());
    const IniFile ini(dir.filePath(settings::fileName()));
    QVERIFY(settings::readParams(ini).manualCardEntry);

    TOperatorSession session;
    session.ExeDir = dir.path() + QLatin1Char('/');
    // The session is filled by hand; the check above only shows that the demo's ini file holds the
    // same setting.
    session.ManualCardEntry = true;
    session.OperFio = QStringLiteral("Администратор");
    session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
    ScriptedMessages messages;
    RecordingLauncher launcher;
    SystemClock clock;
    // Declared after the session, messages, launcher and clock it is given, so it is destroyed
    // before them.
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(settings::readConnection(ini).params());
    std::optional<login::OperatorRow> admin;
    for (const login::OperatorRow& r : login::readOperators(dm.database()))
        if (r.NICKNAME == QLatin1String("admin"))
            admin = r;
    const login::LoginResult logged = login::tryLogin(admin, QStringLiteral("demo"), {});
    QCOMPARE(logged.kind, login::LoginResult::Success);
    // The rights come from the login and must be in the session before hasRight() is asked.
    session.OperPriv = logged.fields.OperPriv;
    QVERIFY(session.hasRight(QLatin1Char('V')));

    // A free card of the demo and a new employee of its first staff type.
    const qint32 code = db::scalar(dm.database(), QStringLiteral("select first 1 CODE from CLITAB where "
                                                                 "F_NAME='Свободная карта' order by N"))
                            .toInt();
    QVERIFY(code != 0);
    // The card is entered by CODE, but PERSONNEL and the notice carry N, so the test needs both.
    const int n =
        db::scalar(dm.database(), QStringLiteral("select N from CLITAB where CODE=?"), {code}).toInt();
    // Taken from the generator, as a fixed number could clash with a person already in the demo.
    const int uid = static_cast<int>(dm.database().genId(QStringLiteral("GEN_PERSONNEL")));
    dm.database().execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, "
                       "CLI_KIND, TABN, CARD_STS) values (?, '1', 'Демо', 'Иван', '', 1, "
                       "'D1', 0)"),
        {uid});
    // Repeats the values just inserted, so a change to the insert needs the same change here.
    cardissue::IssuePerson p;
    p.row.USER_ID = uid;
    p.row.INDICATION = QStringLiteral("1");
    p.row.F_NAME = QStringLiteral("Демо");
    p.row.S_NAME = QStringLiteral("Иван");
    p.row.TABN = QStringLiteral("D1");
    p.row.CLI_KIND = 1;
    p.storedType = 1;
    p.typeName = QStringLiteral("Сотрудники");

    coretest::AcsListener listener;
    QVERIFY(listener.start());
    // The link needs the listener's port, so it is built only after start() has succeeded.
    TcpServerLink link(listener.port(), {2000, 2000});
    QCOMPARE(ConnectServer(link, session), 1);
    Answers answers;
    // The callbacks send the notice over the link and pass database errors to dm. They capture
    // locals by reference, so the desk must not outlive this function.
    CardDesk office{dm.database(),
                    session,
                    messages,
                    clock,
                    [&](int cli) { return ipnsend(link, session, messages, cli); },
                    [&dm](const db::Error& e) { return dm.handleLostConnection(e); }};
    const cardissue::IssueResult res =
        cardissue::BBGetClick(office, answers, p, {QString(), true, false, QString(), QString::number(code)});
    QVERIFY2(res.issued, qPrintable(messages.texts().join(QLatin1Char('|'))));
    // ipnsend() gets the same messages object, so comparing the whole list also rules out an extra
    // message from sending the notice.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(listener.nextCard(), QString::number(n));
    QCOMPARE(db::scalar(dm.database(), QStringLiteral("select CLI_N from PERSONNEL where USER_ID=?"), {uid})
                 .toInt(),
             n);
}

QTEST_GUILESS_MAIN(TstCardIssueDemo)
#include "tst_cardissue_demo.moc"
