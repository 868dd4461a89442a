// The tools' start-up connection: each tool's sections in order, its texts,
// the dialog once, the exit code; a fake connector and a scripted dialog,
// then real embedded connections.

#include "shared/TFCParam.h"
#include "shared/codec.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/toolconnection.h"
#include "tests/support/testdb.h"
#include "tools/hadrell/TFMain.h"
#include "tools/sheetimport/importwidgets.h"
#include "tools/wintrop/TForm1.h"
#include "tools/yselde/TFMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Forms = QList<connection::Form>;

// QFETCH and addColumn carry each column as a QVariant, so the list type has to be a declared
// metatype before a row can hold a tool's forms.
Q_DECLARE_METATYPE(Forms)

namespace
{

// What the fake connector accepts.
bool works(const QString& database)
{
    // A plain substring test, so the path alone decides the outcome: "/old/good.fdb" connects,
    // while "/db/bad2.fdb" and the built-in defaults below, which lack the word, fail. A new row's
    // path must keep to this.
    return database.contains(QLatin1String("good"));
}

// Typed into every dialog that is accepted. connectAll() later looks for it in encoded form in the
// settings file.
const QString kTyped = QStringLiteral("пароль");

// The texts are compared character for character, so the spacing and quotes count: this one has
// two spaces before the second sentence, kNewAsk has one. They stand here without the failure
// reason, which withReason() in connectAll() appends.
const QString kTavrenAsk = QStringLiteral("Нет соединения с БД \"Таврен\"!  Укажите параметры подключения:");
const QString kTavrenFailed = QStringLiteral("Нет соединения с БД \"Таврен\"!");
const QString kImportAsk = QStringLiteral("Нет соединения с БД \"tavren\"!  Укажите параметры подключения:");
const QString kImportFailed = QStringLiteral("Нет соединения с БД \"tavren\"!");
const QString kOldAsk = QStringLiteral("Нет соединения со старой БД!  Укажите параметры подключения:");
const QString kOldFailed = QStringLiteral("Нет соединения со старой БД!");
const QString kNewAsk = QStringLiteral("Нет соединения с новой БД! Укажите параметры подключения:");
const QString kNewFailed = QStringLiteral("Нет соединения с новой БД!");
// The database a form falls back on when its section is absent. The three defaults differ by tool,
// and connectAll() also recognises a dialog opened without a stored section by finding one of them
// in EBase.
const QString kWintropDefault = QStringLiteral("C:\\ZRN\\SKD\\DB\\tavren.gdb");
const QString kImportDefault = QStringLiteral("localhost:C:\\ZRN\\SKD\\tavren_db\\*.gdb");
const QString kToolDefault = QStringLiteral("localhost:C:\\ZRN\\SKD\\tavren_db\\tavren.gdb");

} // namespace

// connectAll() runs the table of tools against a fake connector and real dialogs driven by a
// script. The other two tests leave the table aside: one feeds a damaged stored password, the
// other opens real databases. Each test works on a settings file in its own temporary folder, so
// no state passes between them.
class TstToolConnection : public QObject
{
    Q_OBJECT

private slots:
    void connectAll_data();
    void connectAll();
    void oddPasswordLosesItsLastDigit();
    void realEmbeddedConnection();
};

// Each row gives the starting settings and the dialog answers, then everything that must be seen:
// attempts, dialog texts, errors and the file's final state. A plain string literal in a row is
// stored as a QString by QTestData.
void TstToolConnection::connectAll_data()
{
    QTest::addColumn<Forms>("forms");        // the tool's
    QTest::addColumn<QString>("storedK");    // LoginK Database; empty: no section
    QTest::addColumn<QString>("storedOld");  // LoginOld Database; empty: no section
    // One entry is used up per dialog across all the forms of the row, so with two sections the
    // first answer may belong to either of them, depending on which one fails.
    QTest::addColumn<QStringList>("dialog"); // per dialog shown: "cancel" or the Database typed
    QTest::addColumn<int>("exitCode");       // 0: the tool goes on
    // Databases in the order the connector was called, failed ones included. A retry after the
    // dialog adds a second entry for the same section.
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<QStringList>("labels"); // LError of each dialog shown
    QTest::addColumn<QStringList>("edits");  // EBase of each dialog shown
    QTest::addColumn<QStringList>("shown");  // error messages
    QTest::addColumn<QString>("fileK");      // LoginK Database afterwards
    QTest::addColumn<QString>("fileOld");

    const QStringList none;
    const QString cancel = QStringLiteral("cancel");

    // The inline form.
    QTest::newRow("Wintrop first try")
        << wintrop::connectionForms() << "/db/good.fdb" << QString() << none << 0
        << QStringList{"/db/good.fdb"} << none << none << none << "/db/good.fdb" << QString();
    // Cancelling leaves the stored database as it was and shows no error, unlike the import tools'
    // row for the same steps.
    QTest::newRow("Wintrop cancel is silent")
        << wintrop::connectionForms() << "/db/bad.fdb" << QString() << QStringList{cancel} << 10
        << QStringList{"/db/bad.fdb"} << QStringList{kTavrenAsk} << QStringList{"/db/bad.fdb"} << none
        << "/db/bad.fdb" << QString();
    QTest::newRow("Wintrop retry works")
        << wintrop::connectionForms() << "/db/bad.fdb" << QString() << QStringList{"/db/good.fdb"} << 0
        << QStringList{"/db/bad.fdb", "/db/good.fdb"} << QStringList{kTavrenAsk} << QStringList{"/db/bad.fdb"}
        << none << "/db/good.fdb" << QString();
    // The typed database is kept in the file even though connecting to it failed: LoginK ends as
    // "/db/bad2.fdb". There is one dialog per form, so the second failure ends in the error
    // message and not in another question.
    QTest::newRow("Wintrop retry fails")
        << wintrop::connectionForms() << "/db/bad.fdb" << QString() << QStringList{"/db/bad2.fdb"} << 10
        << QStringList{"/db/bad.fdb", "/db/bad2.fdb"} << QStringList{kTavrenAsk} << QStringList{"/db/bad.fdb"}
        << QStringList{kTavrenFailed} << "/db/bad2.fdb" << QString();
    // The default is tried first and then offered in the dialog, but a cancel writes nothing, so
    // the section's Database still reads as empty afterwards.
    QTest::newRow("Wintrop without a section")
        << wintrop::connectionForms() << QString() << QString() << QStringList{cancel} << 10
        << QStringList{kWintropDefault} << QStringList{kTavrenAsk} << QStringList{kWintropDefault} << none
        << QString() << QString();

    // TMainDM.ConnectDB's form: the failure told on cancel too.
    QTest::newRow("Lumbrik first try")
        << sheetimport::connectionForms() << "srv:/db/good.fdb" << QString() << none << 0
        << QStringList{"srv:/db/good.fdb"} << none << none << none << "srv:/db/good.fdb" << QString();
    QTest::newRow("Lumbrik cancel is told")
        << sheetimport::connectionForms() << "/db/bad.fdb" << QString() << QStringList{cancel} << 10
        << QStringList{"/db/bad.fdb"} << QStringList{kImportAsk} << QStringList{"/db/bad.fdb"}
        << QStringList{kImportFailed} << "/db/bad.fdb" << QString();
    QTest::newRow("Lumbrik retry works")
        << sheetimport::connectionForms() << "/db/bad.fdb" << QString() << QStringList{"/db/good.fdb"} << 0
        << QStringList{"/db/bad.fdb", "/db/good.fdb"} << QStringList{kImportAsk} << QStringList{"/db/bad.fdb"}
        << none << "/db/good.fdb" << QString();
    QTest::newRow("Tessarin retry fails")
        << sheetimport::connectionForms() << "/db/bad.fdb" << QString() << QStringList{"/db/bad2.fdb"} << 10
        << QStringList{"/db/bad.fdb", "/db/bad2.fdb"} << QStringList{kImportAsk} << QStringList{"/db/bad.fdb"}
        << QStringList{kImportFailed} << "/db/bad2.fdb" << QString();
    QTest::newRow("Tessarin without a section")
        << sheetimport::connectionForms() << QString() << QString() << QStringList{cancel} << 10
        << QStringList{kImportDefault} << QStringList{kImportAsk} << QStringList{kImportDefault}
        << QStringList{kImportFailed} << QString() << QString();

    // Two sections: the old database only once the new one stands.
    QTest::newRow("Hadrell both first try")
        << hadrell::connectionForms() << "/db/good.fdb"
        << "/old/good.fdb" << none << 0 << QStringList{"/db/good.fdb", "/old/good.fdb"} << none << none
        << none << "/db/good.fdb"
        << "/old/good.fdb";
    // The new database connects at once; the absent LoginOld falls back on kToolDefault, which
    // fails and opens the only dialog. The first section's success does not save the run: one
    // unconnected form gives exit code 10.
    QTest::newRow("Hadrell no LoginOld, cancelled")
        << hadrell::connectionForms() << "/db/good.fdb" << QString() << QStringList{cancel} << 10
        << QStringList{"/db/good.fdb", kToolDefault} << QStringList{kOldAsk} << QStringList{kToolDefault}
        << none << "/db/good.fdb" << QString();
    QTest::newRow("Hadrell LoginK cancelled, LoginOld not tried")
        << hadrell::connectionForms() << "/db/bad.fdb"
        << "/old/good.fdb" << QStringList{cancel} << 10 << QStringList{"/db/bad.fdb"}
        << QStringList{kTavrenAsk} << QStringList{"/db/bad.fdb"} << none << "/db/bad.fdb"
        << "/old/good.fdb";
    QTest::newRow("Hadrell old retry fails")
        << hadrell::connectionForms() << "/db/good.fdb"
        << "/old/bad.fdb" << QStringList{"/old/bad2.fdb"} << 10
        << QStringList{"/db/good.fdb", "/old/bad.fdb", "/old/bad2.fdb"} << QStringList{kOldAsk}
        << QStringList{"/old/bad.fdb"} << QStringList{kOldFailed} << "/db/good.fdb"
        << "/old/bad2.fdb";
    // "/old/good.fdb" would connect, yet it is missing from the attempts, because the failed retry
    // of the first form ends the run. LoginOld keeps its stored value.
    QTest::newRow("Yselde new retry fails")
        << yselde::connectionForms() << "/db/bad.fdb"
        << "/old/good.fdb" << QStringList{"/db/bad2.fdb"} << 10 << QStringList{"/db/bad.fdb", "/db/bad2.fdb"}
        << QStringList{kNewAsk} << QStringList{"/db/bad.fdb"} << QStringList{kNewFailed} << "/db/bad2.fdb"
        << "/old/good.fdb";
    // Shows the full order: the first form is tried, asked about and retried before the second is
    // tried at all. The script's first answer goes to kNewAsk, the second to kOldAsk.
    QTest::newRow("Yselde both through the dialog")
        << yselde::connectionForms() << "/db/bad.fdb"
        << "/old/bad.fdb" << QStringList{"/db/good.fdb", "/old/good.fdb"} << 0
        << QStringList{"/db/bad.fdb", "/db/good.fdb", "/old/bad.fdb", "/old/good.fdb"}
        << QStringList{kNewAsk, kOldAsk} << QStringList{"/db/bad.fdb", "/old/bad.fdb"} << none
        << "/db/good.fdb"
        << "/old/good.fdb";
    QTest::newRow("Yselde no LoginOld, cancelled")
        << yselde::connectionForms() << "/db/good.fdb" << QString() << QStringList{cancel} << 10
        << QStringList{"/db/good.fdb", kToolDefault} << QStringList{kOldAsk} << QStringList{kToolDefault}
        << none << "/db/good.fdb" << QString();
}

// The connector and the question are replaced through the hooks, while askConnection(), the dialog
// and the settings file are the real ones. Both hooks record what they see, and the records are
// compared with the row once connectAll() of toolconnection has returned.
void TstToolConnection::connectAll()
{
    QFETCH(Forms, forms);
    QFETCH(QString, storedK);
    QFETCH(QString, storedOld);
    QFETCH(QStringList, dialog);
    QFETCH(int, exitCode);
    QFETCH(QStringList, attempts);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, shown);
    QFETCH(QString, fileK);
    QFETCH(QString, fileOld);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini(dir.filePath(settings::fileName()));
    // An empty value means the section is not written at all, which is how the rows get the
    // default database. Writing an empty Database would be a different case.
    if (!storedK.isEmpty())
        settings::writeConnection(ini, {storedK, QStringLiteral("OPER"), QStringLiteral("секрет")});
    if (!storedOld.isEmpty())
        settings::writeConnection(ini, {storedOld, QStringLiteral("OPER"), QString()},
                                  toolconnection::sectionLoginOld());

    ScriptedMessages messages;
    QStringList tried, seenLabels, seenEdits;
    // A copy, because the hook takes answers off it while the untouched list is still needed at
    // the end to tell typed databases from stored ones.
    QStringList script = dialog;
    toolconnection::Hooks h;
    // The attempt is recorded before the throw, so failed attempts count too. The error must keep
    // its code: the reason expected in the dialog and in the messages is the sentence in
    // withReason(), not the "cannot attach" text given here.
    h.connect = [&](const QString& section, const db::ConnectParams& p) {
        Q_UNUSED(section);
        tried << p.database;
        if (!works(p.database))
            throw db::Error(QStringLiteral("cannot attach"), {335544344});
    };
    // The callback stands in for the operator: it gets the dialog already filled in, notes its
    // label and database, presses a button and reports whether the dialog was accepted.
    h.ask = [&](const connection::Form& form) {
        return connection::askConnection(ini, messages, nullptr, form, [&](TFCParam& dlg) {
            seenLabels << dlg.LError->text();
            seenEdits << dlg.EBase->text();
            if (dlg.EBase->text() == kWintropDefault || dlg.EBase->text() == kImportDefault ||
                dlg.EBase->text() == kToolDefault) {
                // No section: the defaults.
                [&] {
                    // QCOMPARE leaves the enclosing function with a bare return on failure, which
                    // would not compile in a callback that returns bool, hence the inner lambda. A
                    // failure marks the test as failed but the dialog is still answered.
                    QCOMPARE(dlg.EUser->text(), QStringLiteral("SYSDBA"));
                    QCOMPARE(dlg.EPass->text(), QString());
                }();
            }
            [&] { QVERIFY2(!script.isEmpty(), "a dialog the row does not expect"); }();
            // With the script used up, the dialog is cancelled, so an unexpected one ends as a
            // recorded failure instead of taking from an empty list.
            const QString answer = script.isEmpty() ? QStringLiteral("cancel") : script.takeFirst();
            if (answer == QLatin1String("cancel")) {
                dlg.BBClose->click();
            } else {
                // Only the database and the password are typed; the user name stays as the dialog
                // filled it in.
                dlg.EBase->setText(answer);
                dlg.EPass->setText(kTyped);
                dlg.BBOK->click();
            }
            return dlg.result() == QDialog::Accepted;
        });
    };

    const bool connected = toolconnection::connectAll(ini, messages, forms, h);
    // The rows hold the plain number 10, so this also pins the value of kExitNoConnection.
    QCOMPARE(connected ? 0 : toolconnection::kExitNoConnection, exitCode);
    QCOMPARE(tried, attempts);
    // The dialog and the error name the reason the attempt failed.
    auto withReason = [](QStringList texts) {
        // The list is taken by value, so the row's own data stays unchanged. An empty list stays
        // empty, which lets rows without dialogs or errors pass through the same comparison.
        for (QString& t : texts)
            t += QStringLiteral("\nФайл повреждён или не является базой данных.");
        return texts;
    };
    QCOMPARE(seenLabels, withReason(labels));
    QCOMPARE(seenEdits, edits);
    // An answer left over means that fewer dialogs were shown than the row expects.
    QVERIFY(script.isEmpty());
    QCOMPARE(messages.texts(), withReason(shown));
    for (const auto& s : messages.shown)
        QCOMPARE(s.kind, IMessages::Kind::Error);

    const QString database = QStringLiteral("Database");
    // Both sections are read for every tool. For a tool with one form LoginOld was never written,
    // so its expected value is empty.
    QCOMPARE(ini.readString(settings::sectionLoginK(), database), fileK);
    QCOMPARE(ini.readString(toolconnection::sectionLoginOld(), database), fileOld);
    // What the dialog wrote carries the typed password, encoded.
    for (const connection::Form& form : forms) {
        const QString written = ini.readString(form.section, database);
        // Picks out the sections saved by the dialog: their database is one of the typed answers.
        // In "Yselde new retry fails" LoginK holds "/db/bad2.fdb" and is checked, while LoginOld
        // still holds the stored "/old/good.fdb" and is skipped.
        if (!written.isEmpty() && dialog.contains(written))
            QCOMPARE(ini.readString(form.section, QStringLiteral("Password")), XorEncodeText(kTyped));
    }
}

// A stored password with one stray character at its end must still be decoded up to that
// character, not rejected or garbled.
void TstToolConnection::oddPasswordLosesItsLastDigit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini(dir.filePath(settings::fileName()));
    // Written key by key, since writeConnection() takes the plain password and could not produce
    // the damaged value. The User key is left out on purpose of the check below, which expects the
    // default user.
    ini.writeStrings(settings::sectionLoginK(), {{QStringLiteral("Database"), QStringLiteral("/db/good.fdb")},
                                                 {QStringLiteral("Password"), XorEncodeText("ab") + "7"}});
    ScriptedMessages messages;
    db::ConnectParams used;
    toolconnection::Hooks h;
    // Never throws, so the first attempt succeeds and the ask hook can stay unset. The parameters
    // are copied out for the checks after the call.
    h.connect = [&](const QString&, const db::ConnectParams& p) { used = p; };
    QVERIFY(toolconnection::connectAll(ini, messages, wintrop::connectionForms(), h));
    QCOMPARE(used.password, QStringLiteral("ab"));
    QCOMPARE(used.user, QStringLiteral("SYSDBA"));
}

// Runs the same start-up path against the real database library: first through hooks with an
// existing and a missing file, then through the overload that takes the databases themselves.
void TstToolConnection::realEmbeddedConnection()
{
    testsupport::TestDb fixture;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both rounds use the same settings file, the second overwriting the first's section. Each has
    // its own Database object, so the connection of the good round cannot carry over into the
    // failing one.
    for (const bool good : {true, false}) {
        IniFile ini(dir.filePath(settings::fileName()));
        settings::writeConnection(
            ini, {good ? fixture.path() : dir.filePath(QStringLiteral("missing.fdb")), "SYSDBA", QString()});
        ScriptedMessages messages;
        db::Database database;
        int asked = 0;
        toolconnection::Hooks h;
        h.connect = [&](const QString&, const db::ConnectParams& p) { database.connect(p); };
        // Returning false acts as a cancel. For the Wintrop form that is silent, which is why no
        // message is expected in the failing round either.
        h.ask = [&](const connection::Form&) {
            ++asked;
            return false;
        };
        QCOMPARE(toolconnection::connectAll(ini, messages, wintrop::connectionForms(), h), good);
        QCOMPARE(database.connected(), good);
        QCOMPARE(asked, good ? 0 : 1);
        QVERIFY(messages.shown.isEmpty());
        // Trying to connect to a missing database must not create it as a side effect.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing.fdb"))));
    }
    // Each form connects the database at its index, the old one second.
    IniFile ini(dir.filePath(settings::fileName()));
    // Both sections point to the one fixture file, so two connections to the same database are
    // open at once.
    settings::writeConnection(ini, {fixture.path(), "SYSDBA", QString()});
    settings::writeConnection(ini, {fixture.path(), "SYSDBA", QString()}, toolconnection::sectionLoginOld());
    ScriptedMessages messages;
    db::Database newDb;
    db::Database oldDb;
    QVERIFY(toolconnection::connectAll(ini, messages, hadrell::connectionForms(), {&newDb, &oldDb}));
    QVERIFY(newDb.connected() && oldDb.connected());
    QVERIFY(messages.shown.isEmpty());
}

// The test creates real dialogs, so it needs the application object this macro sets up. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstToolConnection)
#include "tst_toolconnection.moc"
