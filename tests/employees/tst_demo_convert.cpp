// The demo's path through both programs: the first-run tool converts the
// cardholders known only to the ACS, and the employee list then shows them.

#include "core/data/session.h"
#include "employees/list/listusers.h"
#include "firstrun/convert.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstDemoConvert : public QObject
{
    Q_OBJECT

private slots:
    void convertedCardholdersAreListed();
};

void TstDemoConvert::convertedCardholdersAreListed()
{
    QTemporaryDir dir;
    QProcess builder;
    builder.start(QStringLiteral(VELCORA_DEMO_DB), {dir.path()});
    QVERIFY(builder.waitForFinished(600000));
    QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());

    const settings::Connection c = settings::readConnection(IniFile(dir.filePath(settings::fileName())));
    db::Database database;
    database.connect(c.params());
    ScriptedMessages messages; // every question answered "Да"
    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    const bool converted = firstrun::convertCards(database, {.TFire = 4, .ChFire = true}, messages, clock);
    QStringList shown;
    for (const auto& m : messages.shown)
        shown << m.text;
    QVERIFY2(converted, qPrintable(shown.join(QStringLiteral(" | "))));

    TOperatorSession session;
    session.IsSuperAdmin = true;
    session.OperPriv = QStringLiteral("SI");
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, listusers::baseStatement(listusers::rightsLine(session)).join(u'\n'));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(QStringLiteral("F_NAME")).toString().trimmed();
    // "Да" to the repeated number puts the second holder in place of the
    // first; every employee with an empty number taken on stays.
    QVERIFY(!names.contains(QStringLiteral("Иванов")));
    for (const char* name : {"Петров", "Сидорова", "Коваленко", "Кузнецов", "Морозова", "Лебедева"})
        QVERIFY2(names.contains(QString::fromUtf8(name)), qPrintable(names.join(u',')));
}

QTEST_GUILESS_MAIN(TstDemoConvert)
#include "tst_demo_convert.moc"
