// Both imports killed halfway through their writes, and failing at their
// last row: every table stays as it was, in replace mode too.

#include "core/coresupport.h"
#include "importsupport.h"

#include "printing/libreoffice.h"
#include "shared/messages.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each data row gets a database of its own, a sheet file and a child process that runs one import
// on them. killedHalfway seeds the database, takes a footprint of its tables, kills the child once
// it reports the middle of its work, and compares a second footprint with the first. The
// spreadsheet program is started once in initTestCase, serves writeSheet for each row and is
// released in cleanupTestCase.
class TstImportKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedHalfway_data();
    void killedHalfway();

private:
    QString writeSheet(const QString& name, const QList<QVariantList>& rows);
    QStringList footprint(db::Database& d);

    std::unique_ptr<printing::Spreadsheet> m_office;
    QTemporaryDir m_dir;
};

void TstImportKill::initTestCase()
{
    m_office = printing::startHeadlessOffice();
}

void TstImportKill::cleanupTestCase()
{
    if (m_office)
        m_office->release();
}

// Puts the rows in from row 1, column 1 of the first sheet and returns the full path. The workbook
// is closed before the return, so the child opens a finished file that this process no longer
// works on.
QString TstImportKill::writeSheet(const QString& name, const QList<QVariantList>& rows)
{
    auto wb = m_office->addWorkbook();
    wb->sheet(1)->setValues(1, 1, rows);
    const QString path = QDir(m_dir.path()).filePath(name);
    wb->saveAs(path);
    wb->close();
    return path;
}

// The tables whose content must survive a killed import. A change in a table outside this list
// goes unnoticed, so a table that the imports start to write has to be added here.
QStringList TstImportKill::footprint(db::Database& d)
{
    return importtest::footprint(
        d, {QStringLiteral("PERSONNEL"), QStringLiteral("DEPARTMENT"), QStringLiteral("PROFESSION"),
            QStringLiteral("PHOTOS"), QStringLiteral("PHOTOS_BIG"), QStringLiteral("HIST_PCARD"),
            QStringLiteral("PERSONNEL_PHOTOS"), QStringLiteral("CLITAB"), QStringLiteral("CLI_EXPIRE"),
            QStringLiteral("CLIDOORACCESS"), QStringLiteral("DBCMDS")});
}

void TstImportKill::killedHalfway_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("mode");
    QTest::newRow("staff, add") << "staff"
                                << "add";
    QTest::newRow("staff, replace") << "staff"
                                    << "replace";
    QTest::newRow("cards") << "cards"
                           << "add";
}

void TstImportKill::killedHalfway()
{
    QFETCH(QString, tool);
    QFETCH(QString, mode);
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    QStringList before;
    {
        // This connection lives only for the block: it is gone before the child starts, and just
        // the footprint outlives it.
        std::unique_ptr<db::Database> d = t->connect();
        d->execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (1, 'Проходная')"));
        d->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (900, 'Старый цех')"));
        d->execute(QStringLiteral("insert into PERSONNEL (USER_ID, TABN, F_NAME, DEPARTMENT_ID) values (900, "
                                  "'900', 'Старый', 900)"));
        // The code matches the sheet: row 5 of the cards carries 1000 + 5 = 1005, so the import
        // meets a card that is already there.
        d->execute(QStringLiteral("insert into CLITAB (N, CODE, F_NAME) values (5, 1005, 'Карта 5')"));
        d->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (5, ?)"), {QByteArray("jpeg")});
        before = footprint(*d);
    }
    QList<QVariantList> rows;
    // The names differ from row to row, while i % 7 spreads the staff over seven departments, "Цех
    // 0" to "Цех 6".
    for (int i = 1; i <= 400; ++i)
        rows.append(tool == QLatin1String("staff")
                        ? QVariantList{QString::number(i), QStringLiteral("Фамилия%1").arg(i),
                                       QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                       QStringLiteral("Цех %1").arg(i % 7)}
                        : QVariantList{QString::number(i), 1000 + i, QStringLiteral("Фамилия%1").arg(i)});
    // Only the card sheet has a heading row, so its first card stands in row 2; the staff begin in
    // row 1.
    if (tool == QLatin1String("cards"))
        rows.prepend({QStringLiteral("Таб. №")});
    // Tool and mode make the file name, for example "staffreplace.xls", so no data row overwrites
    // the sheet of another.
    const QString sheet = writeSheet(tool + mode + QStringLiteral(".xls"), rows);

    QProcess child;
    child.start(QStringLiteral(IMPORT_CHILD), {tool, mode, t->path(), sheet});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    // Output can come in pieces, so it is gathered until the word is complete. The loop also ends
    // when two minutes pass without output or the child exits; the check below then fails with the
    // child's error output.
    while (!said.contains("half") && child.waitForReadyRead(120000))
        said += child.readAllStandardOutput();
    QVERIFY2(said.contains("half"), child.readAllStandardError().constData());
    // On Unix this is SIGKILL: the child gets no chance to roll back or close its connection, so
    // the database alone has to undo the open work.
    child.kill();
    QVERIFY(child.waitForFinished());

    // A fresh connection, opened after the child is dead, sees what was committed. An import that
    // committed in portions would show here as a difference.
    std::unique_ptr<db::Database> d = t->connect();
    QCOMPARE(footprint(*d), before);
}

QTEST_MAIN(TstImportKill)
#include "tst_importkill.moc"
