// The one template-report run over its descriptor's fields, on an office
// that starts or not, opens or fails and a fill that works, fails, throws,
// refuses or is stopped: what the operator is told, whether a workbook is
// handed back, what goes on to the caller, whether the office is shown, kept
// or released, and which of the run's seams were passed. A missing template
// or a failed copy ends the run before the office.

#include "core/office/templatereport.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "support/fakeoffice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>

using templatereport::Box;
using templatereport::CopyWording;
using templatereport::OnFailure;
using templatereport::Report;
using templatereport::Start;

namespace
{

// What the fill does.
enum class Fill { Works, Fails, Throws, Refuses, Stopped };

QString cannotCall()
{
    return QString::fromUtf8(templatereport::CannotCall);
}

QString noLink()
{
    return QString::fromUtf8(templatereport::NoLink);
}

// "E text", "W text", ... for each message shown.
QStringList shownTexts(const ScriptedMessages& messages)
{
    QStringList out;
    for (const ScriptedMessages::Shown& s : messages.shown) {
        const char* kind = s.kind == IMessages::Kind::Error      ? "E "
                           : s.kind == IMessages::Kind::Warning  ? "W "
                           : s.kind == IMessages::Kind::Question ? "Q "
                                                                 : "I ";
        out << QLatin1String(kind) + s.text;
    }
    return out;
}

// A run in a folder of its own: the template "Template_Test.xls" beside
// the report's file "Отчет.xls"; the seams passed are recorded.
struct Bench {
    QTemporaryDir dir;
    QString templatePath = dir.filePath(QStringLiteral("Template_Test.xls"));
    QString target = dir.filePath(QStringLiteral("Отчет.xls"));
    ScriptedMessages messages;
    QStringList steps;

    explicit Bench(bool withTemplate = true)
    {
        if (!withTemplate)
            return;
        QFile t(templatePath);
        if (!t.open(QIODevice::WriteOnly) || t.write("шаблон") <= 0)
            QTest::qFail("template", __FILE__, __LINE__);
    }

    templatereport::Steps seams()
    {
        return {.beforeCopy = [this] { steps << QStringLiteral("beforeCopy"); },
                .afterCopy = [this] { steps << QStringLiteral("afterCopy"); },
                .notCopied = [this] { steps << QStringLiteral("notCopied"); },
                .afterStart = [this] { steps << QStringLiteral("afterStart"); }};
    }

    // Runs report; thrown names what went on to the caller ("office",
    // "other", "stop"; empty for nothing).
    bool run(const Report& report, printing::ExcelTemplateReport& excel, Fill fill, QString& thrown)
    {
        const templatereport::Fill filling = [&](printing::Workbook&) {
            steps << QStringLiteral("fill");
            switch (fill) {
            case Fill::Works:
                return true;
            case Fill::Fails:
                throw printing::SpreadsheetError(QStringLiteral("офис не отвечает"));
            case Fill::Throws:
                throw std::runtime_error("база недоступна");
            case Fill::Refuses:
                messages.information(QStringLiteral("Нет данных"));
                return false;
            case Fill::Stopped:
                requestTermination();
                stopIfRequested();
            }
            return true;
        };
        try {
            return templatereport::run(report, excel, templatePath, target, messages, filling, seams()) !=
                   nullptr;
        } catch (const StopRequested&) {
            thrown = QStringLiteral("stop");
        } catch (const printing::SpreadsheetError&) {
            thrown = QStringLiteral("office");
        } catch (const std::runtime_error&) {
            thrown = QStringLiteral("other");
        }
        return false;
    }
};

Report testReport()
{
    return Report{.templateName = "Template_Test.xls"};
}

const QString Missing = QStringLiteral("Шаблон отчета (Template_Test.xls) не найден!");

} // namespace

Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(CopyWording)
Q_DECLARE_METATYPE(OnFailure)
Q_DECLARE_METATYPE(Fill)
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(printing::ReleaseKind)

class TstTemplateReport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { clearTerminationRequest(); }
    void notCopied_data();
    void notCopied();
    void office_data();
    void office();
    void startBeforeEachRun_data();
    void startBeforeEachRun();
    void stopAtSeam_data();
    void stopAtSeam();
};

void TstTemplateReport::notCopied_data()
{
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<Box>("missingBox");
    QTest::addColumn<CopyWording>("wording");
    // PATH the copy's path, NAME its file name, REASON the copy's failure.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("steps");

    const QStringList missing{QStringLiteral("notCopied")};
    const QStringList failed{QStringLiteral("beforeCopy"), QStringLiteral("notCopied")};
    QTest::newRow("template missing")
        << false << Box::Error << CopyWording::CouldNotCopy << QStringList{"E " + Missing} << missing;
    QTest::newRow("template missing, warning")
        << false << Box::Warning << CopyWording::CouldNotCopy << QStringList{"W " + Missing} << missing;
    QTest::newRow("template missing, nothing told")
        << false << Box::None << CopyWording::CouldNotCopy << QStringList{} << missing;
    QTest::newRow("copy fails")
        << true << Box::Error << CopyWording::CouldNotCopy
        << QStringList{"E Не удалось скопировать шаблон в файл PATH ! Ошибка:\rREASON"} << failed;
    QTest::newRow("copy fails, creating")
        << true << Box::Error << CopyWording::CreatingFile
        << QStringList{"E Ошибка при создании файла PATH:\rREASON"} << failed;
    QTest::newRow("copy fails, creating, line feed")
        << true << Box::Error << CopyWording::CreatingFileLineFeed
        << QStringList{"E Ошибка при создании файла PATH:\nREASON"} << failed;
    QTest::newRow("copy fails, creating, file name")
        << true << Box::Error << CopyWording::CreatingFileNameOnly
        << QStringList{"E Ошибка при создании файла NAME:\nREASON"} << failed;
    QTest::newRow("copy fails, creating, quoted")
        << true << Box::Error << CopyWording::CreatingFileQuoted
        << QStringList{"E Ошибка при создании файла \"PATH\"! Ошибка:\nREASON"} << failed;
    QTest::newRow("copy fails, could not create")
        << true << Box::Error << CopyWording::CouldNotCreate
        << QStringList{"E Не удалось создать файл \"PATH\"!"} << failed;
}

void TstTemplateReport::notCopied()
{
    QFETCH(bool, withTemplate);
    QFETCH(Box, missingBox);
    QFETCH(CopyWording, wording);
    QFETCH(QStringList, told);
    Bench b(withTemplate);
    // The copy goes into a folder that is not there.
    b.target = b.dir.filePath(QStringLiteral("нет/Отчет.xls"));
    QString reason;
    if (withTemplate) {
        try {
            printing::copyTemplate(b.templatePath, b.target);
        } catch (const printing::SpreadsheetError& e) {
            reason = e.text();
        }
        QVERIFY(!reason.isEmpty());
    }
    told.replaceInStrings(QStringLiteral("PATH"), b.target);
    told.replaceInStrings(QStringLiteral("NAME"), QStringLiteral("Отчет.xls"));
    told.replaceInStrings(QStringLiteral("REASON"), reason);

    Report report = testReport();
    report.missingBox = missingBox;
    report.copyWording = wording;
    testsupport::FakeOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter);
    QString thrown;
    QVERIFY(!b.run(report, excel, Fill::Works, thrown));
    QCOMPARE(thrown, QString());
    QCOMPARE(shownTexts(b.messages), told);
    QTEST(b.steps, "steps");
    // Nothing copied, the office not started.
    QVERIFY(!QFile::exists(b.target));
    QCOMPARE(starter.log.starts, 0);
}

void TstTemplateReport::office_data()
{
    QTest::addColumn<QString>("startText");
    QTest::addColumn<Box>("startBox");
    QTest::addColumn<OnFailure>("onFailure");
    QTest::addColumn<bool>("toldOpenFailure");
    QTest::addColumn<bool>("cannotStart");
    QTest::addColumn<bool>("openFails");
    QTest::addColumn<Fill>("fill");
    // OPEN stands for the open failure's text of the copy.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("made");      // the filled workbook handed back
    QTest::addColumn<QString>("thrown"); // what went on to the caller
    QTest::addColumn<bool>("shown");     // the office made visible
    QTest::addColumn<bool>("held");      // the office still held afterwards

    const QString m1 = cannotCall();
    const QString m2 = noLink();
    const QString excelError = QStringLiteral("Ошибка MS Excel!");
    QTest::newRow("made and shown") << m1 << Box::Error << OnFailure::Show << false << false << false
                                    << Fill::Works << QStringList{} << true << "" << true << true;
    QTest::newRow("made and shown, released on failure")
        << m2 << Box::Error << OnFailure::Release << false << false << false << Fill::Works << QStringList{}
        << true << "" << true << true;
    // A start that fails: the start message in its box, or nothing.
    QTest::newRow("no office, error")
        << m1 << Box::Error << OnFailure::Show << false << true << false << Fill::Works
        << QStringList{"E " + m1} << false << "" << false << false;
    QTest::newRow("no office, warning")
        << m1 << Box::Warning << OnFailure::Show << false << true << false << Fill::Works
        << QStringList{"W " + m1} << false << "" << false << false;
    QTest::newRow("no office, no link")
        << m2 << Box::Error << OnFailure::Release << false << true << false << Fill::Works
        << QStringList{"E " + m2} << false << "" << false << false;
    QTest::newRow("no office, nothing told")
        << QString() << Box::Error << OnFailure::Show << false << true << false << Fill::Works
        << QStringList{} << false << "" << false << false;
    // The office fails while filling: shown whatever happened, left as it
    // is, or released after the report's own message.
    QTest::newRow("office fails, shown") << m1 << Box::Error << OnFailure::Show << false << false << false
                                         << Fill::Fails << QStringList{} << false << "office" << true << true;
    QTest::newRow("fill throws, shown") << m1 << Box::Error << OnFailure::Show << false << false << false
                                        << Fill::Throws << QStringList{} << false << "other" << true << true;
    QTest::newRow("open fails, shown") << m1 << Box::Error << OnFailure::Show << false << false << true
                                       << Fill::Works << QStringList{} << false << "office" << true << true;
    QTest::newRow("office fails, left") << m1 << Box::Error << OnFailure::Leave << false << false << false
                                        << Fill::Fails << QStringList{} << false << "office" << false << true;
    QTest::newRow("fill throws, left") << m1 << Box::Error << OnFailure::Leave << false << false << false
                                       << Fill::Throws << QStringList{} << false << "other" << false << true;
    QTest::newRow("office fails, released")
        << m2 << Box::Error << OnFailure::Release << false << false << false << Fill::Fails
        << QStringList{"E " + excelError} << false << "" << false << false;
    QTest::newRow("open fails, released")
        << m2 << Box::Error << OnFailure::Release << false << false << true << Fill::Works
        << QStringList{"E " + excelError} << false << "" << false << false;
    // Released only for a failure of the office; any other goes on.
    QTest::newRow("fill throws, not released")
        << m2 << Box::Error << OnFailure::Release << false << false << false << Fill::Throws << QStringList{}
        << false << "other" << false << true;
    // The copy that does not open told as such; a later failure as the
    // report says.
    QTest::newRow("open fails, told") << m1 << Box::Error << OnFailure::Leave << true << false << true
                                      << Fill::Works << QStringList{"E OPEN"} << false << "" << false << true;
    QTest::newRow("office fails after the open, left")
        << m1 << Box::Error << OnFailure::Leave << true << false << false << Fill::Fails << QStringList{}
        << false << "office" << false << true;
    QTest::newRow("office fails after the open, shown")
        << m1 << Box::Error << OnFailure::Show << true << false << false << Fill::Fails << QStringList{}
        << false << "office" << true << true;
    // The fill refused after its own message: nothing shown.
    QTest::newRow("fill refuses") << m1 << Box::Error << OnFailure::Show << false << false << false
                                  << Fill::Refuses << QStringList{"I Нет данных"} << false << "" << false
                                  << true;
    // A stop: the unfinished workbook closed, the office released, the copy
    // removed.
    QTest::newRow("stopped") << m1 << Box::Error << OnFailure::Show << false << false << false
                             << Fill::Stopped << QStringList{} << false << "stop" << false << false;
}

void TstTemplateReport::office()
{
    QFETCH(QString, startText);
    QFETCH(Box, startBox);
    QFETCH(OnFailure, onFailure);
    QFETCH(bool, toldOpenFailure);
    QFETCH(bool, cannotStart);
    QFETCH(bool, openFails);
    QFETCH(Fill, fill);
    QFETCH(QStringList, told);
    QFETCH(QString, thrown);

    Report report = testReport();
    report.startText = startText;
    report.startBox = startBox;
    report.onFailure = onFailure;
    report.failureText = QStringLiteral("Ошибка MS Excel!");
    report.toldOpenFailure = toldOpenFailure;
    Bench b;
    told.replaceInStrings(QStringLiteral("OPEN"),
                          templatereport::openFailureText(b.target, QStringLiteral("файл не открывается")));
    testsupport::FakeOfficeStarter starter;
    starter.log.cannotStart = cannotStart;
    starter.log.openFails = openFails;
    printing::ExcelTemplateReport excel(starter, printing::ReleaseKind::Quit);

    QString went;
    const bool made = b.run(report, excel, fill, went);
    QTEST(made, "made");
    QCOMPARE(went, thrown);
    QCOMPARE(shownTexts(b.messages), told);
    QTEST(starter.log.visible, "shown");
    QTEST(excel.IXLS(), "held");
    QCOMPARE(starter.log.starts, 1);
    // A released office went by the window's release kind.
    QCOMPARE(starter.log.releases.size(), !cannotStart && !excel.IXLS() ? 1 : 0);
    for (printing::ReleaseKind kind : std::as_const(starter.log.releases))
        QCOMPARE(kind, printing::ReleaseKind::Quit);
    QCOMPARE(starter.log.opened, openFails || cannotStart ? QStringList{} : QStringList{b.target});
    QCOMPARE(starter.log.booksClosed, fill == Fill::Stopped ? 1 : 0);
    // The copy is made before the office; it stays unless the run stopped.
    QCOMPARE(QFile::exists(b.target), fill != Fill::Stopped);
    const QStringList seams{QStringLiteral("beforeCopy"), QStringLiteral("afterCopy"),
                            QStringLiteral("afterStart")};
    QCOMPARE(b.steps, cannotStart || openFails ? seams : seams + QStringList{QStringLiteral("fill")});
}

void TstTemplateReport::startBeforeEachRun_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<printing::ReleaseKind>("release");
    QTest::addColumn<int>("starts");   // over two runs
    QTest::addColumn<int>("released"); // before the window lets go
    QTest::newRow("held, shown and released")
        << Start::Held << printing::ReleaseKind::ShowAndRelease << 1 << 0;
    QTest::newRow("held, quit") << Start::Held << printing::ReleaseKind::Quit << 1 << 0;
    QTest::newRow("renewed, shown and released")
        << Start::Renew << printing::ReleaseKind::ShowAndRelease << 2 << 1;
    QTest::newRow("renewed, quit") << Start::Renew << printing::ReleaseKind::Quit << 2 << 1;
}

void TstTemplateReport::startBeforeEachRun()
{
    QFETCH(Start, start);
    QFETCH(printing::ReleaseKind, release);
    QFETCH(int, released);
    Report report = testReport();
    report.start = start;
    report.release = release;
    testsupport::FakeOfficeStarter starter;
    {
        // As the windows hold it: by the descriptor's release kind.
        printing::ExcelTemplateReport excel(starter, report.release);
        for (int i = 0; i < 2; ++i) {
            Bench b;
            QString thrown;
            QVERIFY(b.run(report, excel, Fill::Works, thrown));
            QCOMPARE(thrown, QString());
        }
        QTEST(starter.log.starts, "starts");
        QCOMPARE(starter.log.releases.size(), released);
    }
    // The window lets go of the last one too, each by its kind.
    QCOMPARE(starter.log.releases, QList<printing::ReleaseKind>(released + 1, release));
}

void TstTemplateReport::stopAtSeam_data()
{
    QTest::addColumn<QString>("seam");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("booksClosed");
    // A stop that came while the rows were read lands in the seam after
    // the copy.
    QTest::newRow("after the copy") << "afterCopy" << 0 << 0;
    QTest::newRow("after the start") << "afterStart" << 1 << 0;
    QTest::newRow("in the fill") << "fill" << 1 << 1;
}

void TstTemplateReport::stopAtSeam()
{
    QFETCH(QString, seam);
    Bench b;
    templatereport::Steps steps = b.seams();
    const auto stopAt = [&](const QString& name, const std::function<void()>& step) {
        return [&, name, step] {
            step();
            if (name == seam) {
                requestTermination();
                stopIfRequested();
            }
        };
    };
    steps.afterCopy = stopAt(QStringLiteral("afterCopy"), steps.afterCopy);
    steps.afterStart = stopAt(QStringLiteral("afterStart"), steps.afterStart);
    const templatereport::Fill fill = [&](printing::Workbook&) {
        stopAt(QStringLiteral("fill"), [] {})();
        return true;
    };
    testsupport::FakeOfficeStarter starter;
    printing::ExcelTemplateReport excel(starter, printing::ReleaseKind::Quit);
    bool stopped = false;
    try {
        templatereport::run(testReport(), excel, b.templatePath, b.target, b.messages, fill, steps);
    } catch (const StopRequested&) {
        stopped = true;
    }
    QVERIFY(stopped);
    QVERIFY(b.messages.shown.isEmpty());
    // No copy left, no office held, the unfinished workbook closed.
    QVERIFY(!QFile::exists(b.target));
    QVERIFY(!excel.IXLS());
    QTEST(starter.log.starts, "starts");
    QCOMPARE(starter.log.releases.size(), starter.log.starts);
    QTEST(starter.log.booksClosed, "booksClosed");
}

QTEST_GUILESS_MAIN(TstTemplateReport)
#include "tst_templatereport.moc"
