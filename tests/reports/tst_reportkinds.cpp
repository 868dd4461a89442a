// The template reports' kinds, one row a window, held against the
// descriptor the window runs: its template and the message when it is
// missing, the message of an office that does not start, the office held
// for the next report or renewed before each, and how the window releases
// it. Each descriptor is run through the one template-report run on a fake
// office, as its window holds it (core/office/reportwindowparts.h ReportOffice),
// a failed one ending as every window ends it. The windows that add a new
// workbook or read one have no descriptor and are not here.

#include "core/office/reportwindowparts.h"
#include "core/office/templatereport.h"
#include "reports/deps/repdep.h"
#include "reports/inout/inout.h"
#include "reports/orgs/reporg.h"
#include "reports/visitors/repguest.h"
#include "reports/visitors/repioguest.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "support/fakeoffice.h"
#include "vehicles/goods/goodsreport.h"
#include "vehicles/journal/autoreport.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using templatereport::Box;
using templatereport::Report;
using templatereport::Start;

namespace
{

using Descriptor = const Report& (*)();

// The descriptor each window runs.
Descriptor descriptor(const QString& window)
{
    static const QHash<QString, Descriptor> windows{
        {QStringLiteral("TFRepOrg"), &reporg::report},
        {QStringLiteral("TFRepDep"), &repdep::report},
        {QStringLiteral("TFRepInOut"), &inout::report},
        {QStringLiteral("TFRepGuest"), &repguest::report},
        // The selective report runs the visitor report's descriptor.
        {QStringLiteral("TFRepVGuest"), &repguest::report},
        {QStringLiteral("TFRepIOGuest"), &repioguest::report},
        {QStringLiteral("TFRepTMC"), &goodsreport::report},
        {QStringLiteral("TFLogAuto"), &autoreport::report},
        {QStringLiteral("TFRepAutoCard"), &autoreport::report},
    };
    return windows.value(window);
}

QStringList shownTexts(const ScriptedMessages& messages)
{
    QStringList out;
    for (const ScriptedMessages::Shown& s : messages.shown)
        out << (s.kind == IMessages::Kind::Error     ? QStringLiteral("E ")
                : s.kind == IMessages::Kind::Warning ? QStringLiteral("W ")
                                                     : QStringLiteral("? ")) +
                   s.text;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(printing::ReleaseKind)

class TstReportKinds : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
};

void TstReportKinds::kinds_data()
{
    // Each row is a window.
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("missing");      // "E " error or "W " warning box
    QTest::addColumn<QString>("startFailure"); // the same; empty: nothing told
    QTest::addColumn<printing::ReleaseKind>("release");
    QTest::addColumn<Start>("start");
    // The office failing while the report is filled: "shown" as it is and
    // the failure goes on, "left" unshown, or "released" after the report's
    // message.
    QTest::addColumn<QString>("failure");

    using printing::ReleaseKind;
    const QString m1 = QStringLiteral("E ") + QString::fromUtf8(templatereport::CannotCall);
    const QString m2 = QStringLiteral("E ") + QString::fromUtf8(templatereport::NoLink);
    QTest::newRow("TFRepOrg") << "Template_RepOrg.xls"
                              << "E Шаблон отчета \"Template_RepOrg.xls\" не найден!" << m1
                              << ReleaseKind::ShowAndRelease << Start::Held << "shown";
    QTest::newRow("TFRepDep") << "Template_RepDep.xls"
                              << "E Шаблон отчета \"Template_RepDep.xls\" не найден!" << m1
                              << ReleaseKind::ShowAndRelease << Start::Held << "shown";
    QTest::newRow("TFRepInOut") << "Template_RepInOut.xls"
                                << "E Шаблон отчета Template_RepInOut.xls не найден!"
                                << "W " + QString::fromUtf8(templatereport::CannotCall)
                                << ReleaseKind::ShowAndRelease << Start::Held << "shown";
    QTest::newRow("TFRepGuest") << "Template_Guest.xls"
                                << "E Шаблон отчета (Template_Guest.xls) не найден!" << m1
                                << ReleaseKind::ShowAndRelease << Start::Renew << "shown";
    // Told like the visitor report: an office that does not start is never
    // passed over in silence.
    QTest::newRow("TFRepVGuest") << "Template_Guest.xls"
                                 << "E Шаблон отчета (Template_Guest.xls) не найден!" << m1
                                 << ReleaseKind::ShowAndRelease << Start::Renew << "shown";
    QTest::newRow("TFRepIOGuest") << "Template_IOGuest.xls"
                                  << "W Шаблон отчета (Template_IOGuest.xls) не найден!" << m1
                                  << ReleaseKind::ShowAndRelease << Start::Held << "left";
    QTest::newRow("TFRepTMC") << "Template_RepTMC.xls"
                              << "E Шаблон отчета (Template_RepTMC.xls) не найден!" << m2 << ReleaseKind::Quit
                              << Start::Renew << "left";
    QTest::newRow("TFLogAuto") << "Template_RepAutoCard.xls"
                               << "E Шаблон отчета (Template_RepAutoCard.xls) не найден!" << m2
                               << ReleaseKind::Quit << Start::Renew << "released";
    QTest::newRow("TFRepAutoCard") << "Template_RepAutoCard.xls"
                                   << "E Шаблон отчета (Template_RepAutoCard.xls) не найден!" << m2
                                   << ReleaseKind::Quit << Start::Renew << "released";
}

void TstReportKinds::kinds()
{
    const QString window = QString::fromLatin1(QTest::currentDataTag());
    QFETCH(QString, templateName);
    QFETCH(QString, missing);
    QFETCH(QString, startFailure);
    QFETCH(printing::ReleaseKind, release);
    QFETCH(Start, start);
    QFETCH(QString, failure);

    const Descriptor d = descriptor(window);
    QVERIFY(d);
    const Report& report = d();
    QCOMPARE(QString::fromUtf8(report.templateName), templateName);
    QCOMPARE(report.release, release);
    QCOMPARE(report.start, start);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString templatePath = dir.filePath(templateName);
    const QString target = dir.filePath(QStringLiteral("Отчет.xls"));
    const templatereport::Fill fill = [](printing::Workbook&) { return true; };

    // The template missing: its message, and nothing started.
    testsupport::FakeOfficeStarter starter;
    {
        ScriptedMessages messages;
        printing::ExcelTemplateReport excel(starter, report.release);
        QVERIFY(!templatereport::run(report, excel, templatePath, target, messages, fill));
        QCOMPARE(shownTexts(messages), QStringList{missing});
    }
    QCOMPARE(starter.log.starts, 0);

    QFile t(templatePath);
    QVERIFY(t.open(QIODevice::WriteOnly));
    QVERIFY(t.write("шаблон") > 0);
    t.close();

    // An office that does not start.
    starter.log.cannotStart = true;
    {
        ScriptedMessages messages;
        printing::ExcelTemplateReport excel(starter, report.release);
        QVERIFY(!templatereport::run(report, excel, templatePath, target, messages, fill));
        QCOMPARE(shownTexts(messages), startFailure.isEmpty() ? QStringList{} : QStringList{startFailure});
    }

    // Two reports in one window: the office held for the second or renewed
    // before it, each released as the window releases it.
    starter.log = {};
    {
        ScriptedMessages messages;
        printing::ExcelTemplateReport excel(starter, report.release);
        for (int i = 0; i < 2; ++i)
            QVERIFY(templatereport::run(report, excel, templatePath, target, messages, fill));
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(starter.log.visible, true);
    }
    const int starts = start == Start::Renew ? 2 : 1;
    QCOMPARE(starter.log.starts, starts);
    QCOMPARE(starter.log.releases, QList<printing::ReleaseKind>(starts, release));

    // The office fails while the report is filled: the run leaves it shown,
    // unshown or released, as the report's kind says.
    starter.log = {};
    {
        ScriptedMessages messages;
        printing::ExcelTemplateReport excel(starter, report.release);
        const templatereport::Fill failing = [](printing::Workbook&) -> bool {
            throw printing::SpreadsheetError(QStringLiteral("сбой"));
        };
        bool thrown = false;
        try {
            QVERIFY(!templatereport::run(report, excel, templatePath, target, messages, failing));
        } catch (const printing::SpreadsheetError&) {
            thrown = true;
        }
        const bool released = failure == QLatin1String("released");
        QCOMPARE(thrown, !released);
        QCOMPARE(starter.log.visible, failure == QLatin1String("shown"));
        QCOMPARE(excel.IXLS(), !released);
        QCOMPARE(messages.shown.size(), released ? 1 : 0);
    }
    // And through the window's office: told once, and the office is let go
    // at once whether the run or the window ends the report, so the next
    // report starts a new one.
    starter.log = {};
    const templatereport::Fill failing = [](printing::Workbook&) -> bool {
        throw printing::SpreadsheetError(QStringLiteral("ячейка не пишется"));
    };
    {
        ScriptedMessages messages;
        RecordingReporter reporter;
        const ReportOffice office(starter, report.release, reporter);
        for (int i = 0; i < 2; ++i) {
            try {
                QVERIFY(
                    !templatereport::run(report, office.excel(), templatePath, target, messages, failing));
            } catch (const printing::SpreadsheetError& e) {
                office.fail(e);
            }
            QVERIFY(!office->IXLS());
        }
        QCOMPARE(messages.shown.size() + reporter.reported.size(), 2);
        QCOMPARE(starter.log.starts, 2);
        QCOMPARE(starter.log.releases, QList<printing::ReleaseKind>(2, release));
    }
    QCOMPARE(starter.log.releases.size(), 2);
}

QTEST_GUILESS_MAIN(TstReportKinds)
#include "tst_reportkinds.moc"
