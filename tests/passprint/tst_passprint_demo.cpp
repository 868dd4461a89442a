// The demo's own layout on the demo database: the employee with a card and
// a photo shows her name, department, pass number and validity, and the
// pass printed into a PDF file lands there.

#include "passprint/TFPrintCard.h"
#include "passprint/printer.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace passprint;

class TstPassPrintDemo : public QObject
{
    Q_OBJECT

private slots:
    void demoPassIntoPdf();
};

void TstPassPrintDemo::demoPassIntoPdf()
{
    QTemporaryDir dir;
    QProcess builder;
    // The builder is a separate program that gets the temporary directory and leaves both the
    // database and the settings file there. Everything goes away with the directory.
    builder.start(QStringLiteral(VELCORA_DEMO_DB), {dir.path()});
    // Building may take up to ten minutes before the test gives up.
    QVERIFY(builder.waitForFinished(600000));
    QVERIFY2(builder.exitCode() == 0, builder.readAllStandardError().constData());
    IniFile ini(dir.filePath(settings::fileName()));
    db::Database database;
    db::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("velcora.fdb"));
    database.connect(params);
    QVariantList person;
    {
        // The block ends this transaction before the form starts working on the same database.
        db::Transaction tr(database, db::Transaction::ReadOnly);
        person = db::selectAll(tr, QStringLiteral("select USER_ID, CLI_N from PERSONNEL where TABN = '1001'"))
                     .value(0);
    }
    // With no matching row the list is empty, so this has to pass before its two elements are
    // used.
    QCOMPARE(person.size(), 2);

    ScriptedMessages messages;
    const QString pdf = dir.filePath(QStringLiteral("Пропуск.pdf"));
    QtPassPrinter printer(pdf, 300);
    {
        TFPrintCard w({database, messages, ini, printer});
        // The request takes the card's key first and the person's second, the reverse of the
        // select above.
        w.setRequest({person[1].toInt(), person[0].toInt(), false, 1});
        // The list of layouts is opened before the form is shown; the checks below rely on one row
        // and on a surface already built.
        w.QSchOpen();
        w.FormShow();
        QCOMPARE(w.DBGridSch->model()->rowCount(), 1);
        QVERIFY(w.surface().built);
        QStringList texts;
        bool photo = false;
        for (const Placement& p : w.surface().placements) {
            if (p.kind == ItemKind::Title || p.kind == ItemKind::DBField)
                texts << p.text;
            // A photo placed at exactly 90 x 100 does not count, so some other size must have been
            // placed for the flag to become true.
            photo = photo || (p.kind == ItemKind::FotoDb && p.rect.size() != QSize(90, 100));
        }
        QVERIFY(photo);
        for (const char* t : {"ПРОПУСК", "Смирнова", "Анна", "Сергеевна", "Бухгалтерия", "С1", "30.06.2027"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        w.BBPrint->click();
    }
    // The whole run may ask only this one question; any further message makes the lists differ.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Печатать пропуск?")});
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(file.size() > 10000);
    const QVariant numSchem =
        db::scalar(database, QStringLiteral("select NUMSCHEM from PERSONNEL where USER_ID=?"), {person[0]});
    // By the end the employee's row remembers the layout used, number 1.
    QCOMPARE(numSchem.toInt(), 1);
}

// The form is a real widget, so this test needs a full application.
QTEST_MAIN(TstPassPrintDemo)
#include "tst_passprint_demo.moc"
