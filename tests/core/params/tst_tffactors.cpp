// "Параметры" offscreen on a real database: window states saved into the
// settings file, OperFactors, VERSIONTAB, and shown again on reopening; a
// failing save changes nothing; guest levels and user types.

#include "coresupport.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/updatedb.h"
#include "core/params/TFFactors.h"
#include "shared/UserTypesGrid.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/timefield.h"
#include "support/commandtable.h"
#include "tests/support/filebytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QVariant sqlValue(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params);
}

using testsupport::fileBytes;

} // namespace

// The database is created once and serves all tests, while init() renews the settings file, the
// session, the messages and the rows of OperFactors, VERSIONTAB and GUEST_PARAM. CLITYPES, CLITAB,
// PERSONNEL and GEN_NUMCARD keep what earlier tests left in them, so a test that counts on their
// contents has to empty them or remove its own rows. Qt Test runs the slots in the order they are
// declared here.
class TstTFFactors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void saveStates_data();
    void saveStates();
    void failingSaveChangesNothing();
    void unwritableFileChangesNothing();
    void openingShowsStoredValues();
    void unchangedSaveKeepsTheTexts_data();
    void unchangedSaveKeepsTheTexts();
    void userTypeUnchangedTextsKept_data();
    void userTypeUnchangedTextsKept();
    void guestLevels();
    void typedGuestLevelSavedOrAsked_data();
    void typedGuestLevelSavedOrAsked();
    void userTypesWithPrefix();
    void prefixCountsHeldNumbers();
    void textRuleNamesTheField_data();
    void textRuleNamesTheField();
    void commands();

private:
    std::unique_ptr<TFFactors> window();

    // Members are destroyed in reverse order, so the connection m_db goes before the test database
    // m_t it came from, and m_ini before the folder m_dir that holds its file. Keep this order
    // when adding fields.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    // A fixed day makes the stored GUEST_START and GUEST_END predictable: the tests expect 5 March
    // 2024 joined with the time typed in the window, not with 10:20:30.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
};

void TstTFFactors::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // GUEST_PARAM and OperFactors.ShowNotice come with the start-up upgrade.
    ScriptedMessages upgradeMessages;
    TUpdateDB(*m_db, upgradeMessages).UpdateDB();
}

// Qt Test calls this before each test function and also before each data row, so every row of a
// data-driven test starts from the same stored values and from an empty message list.
void TstTFFactors::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = std::make_unique<IniFile>(m_dir->filePath(QStringLiteral("Velcora.INI")));
    // The rows of saveStates that leave all service buttons off expect this TWAIN in the file
    // after the save, and openingShowsStoredValues expects the TWAIN button checked because of it.
    m_ini->writeString(QStringLiteral("Params"), QStringLiteral("Service"), QStringLiteral("TWAIN"));
    m_session = TOperatorSession();
    m_session.OperNick = QStringLiteral("admin");
    m_messages.clear();
    m_db->execute(QStringLiteral("delete from OperFactors"));
    // Just the guest name is filled. The update paths stay NULL, which textRuleNamesTheField
    // relies on when it checks that a refused save wrote neither of them.
    m_db->execute(QStringLiteral("insert into OperFactors (NameGuest) values ('Гостевая')"));
    m_db->execute(QStringLiteral("delete from VERSIONTAB"));
    // USE32 is the starting point for the level tests: the failing saves choose 256 in the window
    // and then check that USE32 is still stored.
    m_db->execute(QStringLiteral("insert into VERSIONTAB (SOFTNAME, SOFTVER, VERFIELD2) values ('Tavren', "
                                 "'1.17.5', 'USE32')"));
    m_db->execute(QStringLiteral("delete from GUEST_PARAM"));
}

// The caller owns the window. It is given the settings file m_ini points to at the moment of the
// call, so a test that wants another file must replace m_ini first, and the window has to be gone
// before init() replaces the fixture's objects.
std::unique_ptr<TFFactors> TstTFFactors::window()
{
    auto w = std::make_unique<TFFactors>(*m_db, m_session, *m_ini, m_messages, m_clock);
    w->show();
    return w;
}

void TstTFFactors::saveStates_data()
{
    QTest::addColumn<QString>("versionRow"); // the ACS's VERSIONTAB row: name, or empty for none
    QTest::addColumn<bool>("hasParams");     // an OperFactors row before
    QTest::addColumn<int>("update");
    QTest::addColumn<int>("photo");
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("flags"); // manual entry, test mode, 256 levels and every tick
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expService");
    QTest::addColumn<QString>("expStart");

    QTest::newRow("no update, no device") << "Tavren" << true << 0 << 0 << "" << false << "08:30"
                                          << "TWAIN"
                                          << "08:30";
    QTest::newRow("HTTP, camera, WIA") << "Tavren" << true << 1 << 1 << "WIA" << true << "07:15"
                                       << "WIA"
                                       << "07:15";
    QTest::newRow("folder, scanner, TWAIN") << "Tavren" << true << 2 << 2 << "TWAIN" << false << "09:00"
                                            << "TWAIN"
                                            << "09:00";
    QTest::newRow("video, DirectShow") << "Tavren" << true << 0 << 3 << "DShow" << true << "10:00"
                                       << "DShow"
                                       << "10:00";
    // A device is chosen but no service button is checked: the save still succeeds, and both the
    // file and the reopened window give TWAIN.
    QTest::newRow("scanner without service") << "Tavren" << true << 0 << 2 << "" << false << "10:00"
                                             << "TWAIN"
                                             << "10:00";
    // The time is normalised on saving: 9:30 is stored as 09:30 and the reopened window shows it
    // with the leading zero.
    QTest::newRow("no leading zero") << "Tavren" << true << 0 << 0 << "" << false << "9:30"
                                     << "TWAIN"
                                     << "09:30";
    // 25:99 is no time of day. The save is not refused and shows no message; 09:00 is stored in
    // its place.
    QTest::newRow("a bad time") << "Tavren" << true << 0 << 0 << "" << false << "25:99"
                                << "TWAIN"
                                << "09:00";
    // The program's row is recognised in capitals too: the save has to update it and keep its name
    // as TAVREN, since the test expects one VERSIONTAB row afterwards and not a second one named
    // Tavren.
    QTest::newRow("TAVREN") << "TAVREN" << true << 0 << 0 << "" << true << "09:00"
                            << "TWAIN"
                            << "09:00";
    QTest::newRow("no version row") << "" << true << 0 << 0 << "" << true << "09:00"
                                    << "TWAIN"
                                    << "09:00";
    // With the table empty an update would touch nothing, so the save has to insert the row; the
    // test then expects exactly one row holding all the typed values.
    QTest::newRow("no OperFactors row") << "Tavren" << false << 1 << 0 << "" << true << "09:00"
                                        << "TWAIN"
                                        << "09:00";
}

void TstTFFactors::saveStates()
{
    QFETCH(QString, versionRow);
    QFETCH(bool, hasParams);
    QFETCH(int, update);
    QFETCH(int, photo);
    QFETCH(QString, service);
    QFETCH(bool, flags);
    QFETCH(QString, start);
    QFETCH(QString, expService);
    QFETCH(QString, expStart);

    m_db->execute(QStringLiteral("delete from VERSIONTAB"));
    if (!versionRow.isEmpty())
        m_db->execute(QStringLiteral("insert into VERSIONTAB (SOFTNAME, VERFIELD2) values (?, 'USE32')"),
                      {versionRow});
    if (!hasParams)
        m_db->execute(QStringLiteral("delete from OperFactors"));

    // Counts the calls of operatorPanelChanged. One successful save must make exactly one call.
    int panelRebuilt = 0;
    {
        // The block closes the first window before the stored values are read, so the checks below
        // and the reopened window depend on what was saved and not on live editors.
        auto w = window();
        w->operatorPanelChanged = [&] { ++panelRebuilt; };
        (update == 1 ? w->RGRenew1 : update == 2 ? w->RGRenew2 : w->RGRenew0)->setChecked(true);
        // Checked right after the button is set: the group of the chosen source is enabled at
        // once, without a save, and with update 0 both groups are disabled.
        QCOMPARE(w->GBHttp->isEnabled(), update == 1);
        QCOMPARE(w->GBNet->isEnabled(), update == 2);
        // All four paths are typed whatever the source, which setText() allows in a disabled group
        // as well. The save therefore has to pick the pair that belongs to the chosen source and
        // drop the other.
        w->Ehttp->setText(QStringLiteral("srv/velcora.rar"));
        w->EhttpR->setText(QStringLiteral("srv/servila.rar"));
        w->ENet->setText(QStringLiteral("\\\\srv\\upd\\velcora.rar"));
        w->ENetR->setText(QStringLiteral("\\\\srv\\upd\\servila.rar"));
        (photo == 1   ? w->RBFoto
         : photo == 2 ? w->RBScan
         : photo == 3 ? w->RBVideo
                      : w->RBNone)
            ->setChecked(true);
        // isHidden() tells whether the box itself was hidden. isVisible() would also be false for
        // a box on a tab page that is not in front.
        QCOMPARE(!w->GBServ->isHidden(), photo != 0);
        if (service == QLatin1String("WIA"))
            w->RBWia->setChecked(true);
        else if (service == QLatin1String("TWAIN"))
            w->RBTwain->setChecked(true);
        else if (service == QLatin1String("DShow"))
            w->RBDirectS->setChecked(true);
        else
            for (QRadioButton* b : {w->RBWia, w->RBTwain, w->RBDirectS}) {
                // Qt ignores setChecked(false) on the checked button of an exclusive group, so
                // exclusiveness is lifted for the moment it takes to clear the button. Without
                // this the TWAIN button could not be switched off and the rows without a service
                // would not test that state.
                b->setAutoExclusive(false);
                b->setChecked(false);
                b->setAutoExclusive(true);
            }
        for (QCheckBox* c :
             {w->ChManual, w->ChTest, w->ChFullName, w->ChNote, w->ChFoto, w->ChImit, w->ChVis})
            c->setChecked(flags);
        // Index 1 is the entry 256 and index 0 the entry 32, as the currentText() check after
        // reopening confirms.
        w->Combo32->setCurrentIndex(flags ? 1 : 0);
        w->EGuest->setText(QStringLiteral("Разовый"));
        w->MEStart->setText(start);
        w->MEEnd->setText(QStringLiteral("18:45"));
        QVERIFY(w->BBSaveClick());
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(panelRebuilt, 1);
        // The editors of the sources not chosen are emptied.
        QCOMPARE(w->Ehttp->text().isEmpty(), update != 1);
        QCOMPARE(w->ENet->text().isEmpty(), update != 2);
    }

    // The settings file.
    IniFile again(m_ini->path());
    const QString s = QStringLiteral("Params");
    // The defaults in these reads are values the test does not expect: -1 is no device in the
    // data, and !flags is the opposite of the wanted tick. A key that was not written therefore
    // fails the comparison instead of passing by its default.
    QCOMPARE(again.readInteger(s, QStringLiteral("Photo"), -1), photo);
    QCOMPARE(again.readString(s, QStringLiteral("Service")), expService);
    QCOMPARE(again.readBool(s, QStringLiteral("Ручной ввод"), !flags), flags);
    QCOMPARE(again.readBool(s, QStringLiteral("Тест"), !flags), flags);
    // The login context.
    QCOMPARE(m_session.PhotoDevice, photo);
    QCOMPARE(m_session.ManualCardEntry, flags);
    QCOMPARE(m_session.TestMode, flags);
    QCOMPARE(m_session.Use256Levels, flags);

    // OperFactors: one row.
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select count(*) from OperFactors")).toInt(), 1);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(
        tr, QStringLiteral("select NameGuest, DoUpdate, NewVersionPass, NewRequestPass, CliGuest, "
                           "FullDep, VisReq, GetImit, GUEST_START, GUEST_END, ShowNotice from OperFactors"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Разовый"));
    QCOMPARE(q.value(1).toString(), QString::number(update));
    // One pair of columns serves both sources. With update 1 NewVersionPass holds the HTTP path,
    // with 2 the folder path, and with 0 it is NULL.
    const QString version = update == 1   ? QStringLiteral("srv/velcora.rar")
                            : update == 2 ? QStringLiteral("\\\\srv\\upd\\velcora.rar")
                                          : QString();
    QCOMPARE(q.value(2).toString(), version);
    // toString() gives an empty string for NULL and for '' alike, so NULL is checked separately.
    QCOMPARE(q.value(2).isNull(), update == 0);
    QCOMPARE(q.value(3).isNull(), update == 0);
    // CliGuest is empty when the tick is off, as is ShowNotice below, whereas FullDep, VisReq and
    // GetImit store an explicit 0. Code reading these columns has to accept both forms of off.
    QCOMPARE(q.value(4).toString(), flags ? QStringLiteral("1") : QString());
    for (int i : {5, 6, 7})
        QCOMPARE(q.value(i).toString(), flags ? QStringLiteral("1") : QStringLiteral("0"));
    // The day comes from the fixed clock and the time from the window: 08:30 typed gives 5 March
    // 2024 08:30, and the bad time 25:99 gives 09:00 of the same day.
    QCOMPARE(q.value(8).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime::fromString(expStart, "hh:mm")));
    QCOMPARE(q.value(9).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(18, 45)));
    QCOMPARE(q.value(10).toString(), flags ? QStringLiteral("1") : QString());
    q.close();
    // VERSIONTAB: the ACS's own row, or a new 'Tavren' one.
    const QList<QVariantList> rows =
        db::selectAll(tr, QStringLiteral("select SOFTNAME, VERFIELD2 from VERSIONTAB"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), versionRow.isEmpty() ? QStringLiteral("Tavren") : versionRow);
    QCOMPARE(rows[0][1].toString(), flags ? QStringLiteral("USE256") : QStringLiteral("USE32"));
    tr.commit();

    // Reopening shows what was saved.
    auto w = window();
    QCOMPARE(w->EGuest->text(), QStringLiteral("Разовый"));
    QCOMPARE(w->RGRenew0->isChecked(), update == 0);
    QCOMPARE(w->RGRenew1->isChecked(), update == 1);
    QCOMPARE(w->RGRenew2->isChecked(), update == 2);
    QCOMPARE(w->Ehttp->text(), update == 1 ? version : QString());
    QCOMPARE(w->ENet->text(), update == 2 ? version : QString());
    QCOMPARE(w->MEStart->text(), expStart);
    QCOMPARE(w->MEEnd->text(), QStringLiteral("18:45"));
    QCOMPARE(w->Combo32->currentText(), flags ? QStringLiteral("256") : QStringLiteral("32"));
    QCOMPARE(w->state().photo, photo);
    QCOMPARE(w->state().service, expService);
    QCOMPARE(!w->GBServ->isHidden(), photo != 0);
    for (QCheckBox* c : {w->ChManual, w->ChTest, w->ChFullName, w->ChNote, w->ChFoto, w->ChImit, w->ChVis})
        QCOMPARE(c->isChecked(), flags);
}

// The window is changed in a way that would reach the settings file, OperFactors, VERSIONTAB and
// the session. One invalid field has to stop all four, so a save that wrote any of them before
// checking the name would be caught here.
void TstTFFactors::failingSaveChangesNothing()
{
    // Taken before the window opens, so a write made by merely opening it would show up in the
    // comparison as well.
    const QByteArray before = fileBytes(m_ini->path());
    const QVariant nameBefore = sqlValue(*m_db, QStringLiteral("select NameGuest from OperFactors"));
    auto w = window();
    w->RBFoto->setChecked(true);
    w->RBWia->setChecked(true);
    w->ChTest->setChecked(true);
    w->Combo32->setCurrentIndex(1);
    // Longer than the column: the save is refused naming the field.
    w->EGuest->setText(QString(65, QChar(u'Ж')));
    int panelRebuilt = 0;
    w->operatorPanelChanged = [&] { ++panelRebuilt; };
    QVERIFY(!w->BBSaveClick());
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown[0].kind, IMessages::Kind::Error);
    QCOMPARE(m_messages.shown[0].text, fieldtext::tooLongText(QStringLiteral("Наименование гостевой карты"),
                                                              64, QString(65, QChar(u'Ж'))));
    QCOMPARE(panelRebuilt, 0);
    QCOMPARE(fileBytes(m_ini->path()), before);
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select NameGuest from OperFactors")), nameBefore);
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select VERFIELD2 from VERSIONTAB")).toString(),
             QStringLiteral("USE32"));
    // The session must not run ahead of the stores: other code would otherwise work with test mode
    // or 256 levels that were not saved.
    QVERIFY(!m_session.TestMode);
    QVERIFY(!m_session.Use256Levels);
    QCOMPARE(m_session.PhotoDevice, 0);
}

void TstTFFactors::unwritableFileChangesNothing()
{
    // A settings file whose folder is gone cannot be written.
    m_ini = std::make_unique<IniFile>(m_dir->filePath(QStringLiteral("gone/Velcora.INI")));
    auto w = window();
    w->ChTest->setChecked(true);
    w->Combo32->setCurrentIndex(1);
    // This name is valid, so unlike in failingSaveChangesNothing the refusal comes from writing
    // the file and not from checking the fields. The database rows must still keep their old
    // values, which means they may not be committed when the file cannot be written.
    w->EGuest->setText(QStringLiteral("Новое имя"));
    QVERIFY(!w->BBSaveClick());
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown[0].kind, IMessages::Kind::Error);
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select NameGuest from OperFactors")).toString(),
             QStringLiteral("Гостевая"));
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select VERFIELD2 from VERSIONTAB")).toString(),
             QStringLiteral("USE32"));
    QVERIFY(!m_session.TestMode);
    QVERIFY(!m_session.Use256Levels);
}

void TstTFFactors::openingShowsStoredValues()
{
    // DoUpdate 2 sends the two stored paths to the folder editors: a to ENet and b to ENetR. The
    // day of 2020 differs from the clock's, and the window shows just the times 07:05 and 21:30.
    m_db->execute(QStringLiteral("update OperFactors set NameGuest=null, DoUpdate='2', NewVersionPass='a', "
                                 "NewRequestPass='b', GUEST_START=?, GUEST_END=?"),
                  {QDateTime(QDate(2020, 1, 1), QTime(7, 5)), QDateTime(QDate(2020, 1, 1), QTime(21, 30))});
    // These two values are set in the session alone: the file has no Photo key and VERSIONTAB
    // still says USE32. The checks for the video button and for 256 thus prove that the window
    // takes them from the session.
    m_session.PhotoDevice = 3;
    m_session.Use256Levels = true;
    // The reverse case of the two lines above: the session's TestMode is left off, so the checked
    // box below shows that this tick is read from the settings file.
    m_ini->writeBool(QStringLiteral("Params"), QStringLiteral("Тест"), true);
    auto w = window();
    QCOMPARE(w->windowTitle(), QStringLiteral("Параметры"));
    QCOMPARE(w->property("helpContext").toInt(), 106);
    QCOMPARE(w->PageControl->count(), 4);
    QCOMPARE(w->PageControl->currentIndex(), 0);
    // NameGuest was set to NULL, and the window fills in this default name for it.
    QCOMPARE(w->EGuest->text(), QStringLiteral("Разовый пропуск"));
    QVERIFY(w->RGRenew2->isChecked());
    QCOMPARE(w->ENet->text(), QStringLiteral("a"));
    QCOMPARE(w->ENetR->text(), QStringLiteral("b"));
    QVERIFY(w->GBNet->isEnabled());
    QVERIFY(!w->GBHttp->isEnabled());
    QCOMPARE(w->MEStart->text(), QStringLiteral("07:05"));
    QCOMPARE(w->MEEnd->text(), QStringLiteral("21:30"));
    QVERIFY(w->RBVideo->isChecked());
    QVERIFY(w->RBTwain->isChecked());
    QVERIFY(w->ChTest->isChecked());
    QVERIFY(!w->ChManual->isChecked());
    QCOMPARE(w->Combo32->currentText(), QStringLiteral("256"));
}

void TstTFFactors::unchangedSaveKeepsTheTexts_data()
{
    // The texts are QVariant and not QString because the rows have to tell NULL from an empty
    // string.
    QTest::addColumn<QVariant>("guest");
    QTest::addColumn<QString>("doUpdate");
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<QVariant>("request");
    const QVariant null;
    const QVariant empty(QStringLiteral(""));
    const QVariant guest(QStringLiteral("Гостевая"));
    QTest::newRow("HTTP, empty and NULL") << guest << "1" << empty << null;
    QTest::newRow("folder, NULL and empty") << guest << "2" << null << empty;
    QTest::newRow("folder, paths") << guest << "2" << QVariant(QStringLiteral("\\\\srv\\upd\\Арвелит.rar"))
                                   << QVariant(QStringLiteral("\\\\srv\\upd\\Сервила.rar"));
    QTest::newRow("CR LF in the texts")
        << QVariant(QStringLiteral("Гостевая\r\nразовая")) << "1"
        << QVariant(QStringLiteral("srv/\r\nupd.rar")) << QVariant(QStringLiteral("srv/req\r\n.rar"));
    // The name has 1 + 2 + 61 = 64 characters and each path 5 + 2 + 248 = 255, the CR LF counting
    // as two. Any extra character added on the way through the editors would no longer fit.
    QTest::newRow("texts filling their columns")
        << QVariant(QStringLiteral("Г\r\n") + QString(61, u'г')) << "2"
        << QVariant(QStringLiteral("\\\\srv\r\n") + QString(248, u'v'))
        << QVariant(QStringLiteral("\\\\srv\r\n") + QString(248, u'r'));
}

// Opened and saved unchanged: the stored texts stay byte for byte (NULL
// stays NULL, '' stays '', a line break a field shows as a blank as stored);
// a text retyped is written as typed.
void TstTFFactors::unchangedSaveKeepsTheTexts()
{
    QFETCH(QVariant, guest);
    QFETCH(QString, doUpdate);
    QFETCH(QVariant, version);
    QFETCH(QVariant, request);
    m_db->execute(QStringLiteral("update OperFactors set NameGuest=?, DoUpdate=?, NewVersionPass=?, "
                                 "NewRequestPass=?"),
                  {guest, doUpdate, version, request});
    // The two iif columns turn NULL into the word null, so that a NULL replaced by an empty string
    // changes the result even if the two values themselves compare as equal.
    const QString read = QStringLiteral("select NameGuest, DoUpdate, NewVersionPass, NewRequestPass, "
                                        "iif(NewVersionPass is null, 'null', ''), "
                                        "iif(NewRequestPass is null, 'null', '') from OperFactors");
    // Each call opens a new transaction, so it sees what the window has committed since the
    // previous call.
    const auto stored = [&] {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(tr, read);
    };
    const QList<QVariantList> before = stored();
    {
        auto w = window();
        QVERIFY2(w->BBSaveClick(), qPrintable(m_messages.last()));
        QCOMPARE(stored(), before);
    }
    auto w = window();
    w->EGuest->setText(QStringLiteral("Разовый"));
    QVERIFY2(w->BBSaveClick(), qPrintable(m_messages.last()));
    // The expectation is the old row with the name alone replaced. It proves that retyping one
    // text does not rewrite the others from what their editors show.
    QList<QVariantList> retyped = before;
    retyped[0][0] = QStringLiteral("Разовый");
    QCOMPARE(stored(), retyped);
}

void TstTFFactors::userTypeUnchangedTextsKept_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("prefix");
    QTest::addColumn<QString>("nameAfter"); // typed over the name; empty: as stored
    const QVariant null;
    QTest::newRow("NULL prefix") << QVariant(QStringLiteral("Штат")) << null << QString();
    QTest::newRow("empty prefix") << QVariant(QStringLiteral("Штат")) << QVariant(QStringLiteral(""))
                                  << QString();
    // The name is one leading blank and 99 letters, 100 characters in all, and the prefix ends in
    // a blank. Trimming either of them would change the stored text.
    QTest::newRow("blanks, full columns")
        << QVariant(QStringLiteral(" ") + QString(99, u'Ш')) << QVariant(QStringLiteral("Ш ")) << QString();
    // A line break a single-line cell shows as a blank: left so, kept.
    QTest::newRow("CR LF in the name") << QVariant(QStringLiteral("Штат\r\nцеха")) << null << QString();
    QTest::newRow("lone CR in the name") << QVariant(QStringLiteral("Штат\rцеха")) << null << QString();
    // A name retyped is written as typed, even where only the blank a line
    // break shows as went.
    QTest::newRow("CR LF in the name, retyped")
        << QVariant(QStringLiteral("Штат\r\nцеха")) << null << QStringLiteral("Штат цехов");
    // The cell shows the CR as a blank, so the typed text differs from the shown one by that blank
    // alone. A comparison that ignored blanks or line breaks would take the name as unchanged and
    // keep the old one.
    QTest::newRow("lone CR in the name, blank deleted")
        << QVariant(QStringLiteral("Штат\rцеха")) << null << QStringLiteral("Штатцеха");
}

// A type whose kind alone is changed keeps its texts as stored; a name
// retyped is written as typed.
void TstTFFactors::userTypeUnchangedTextsKept()
{
    QFETCH(QVariant, name);
    QFETCH(QVariant, prefix);
    QFETCH(QString, nameAfter);
    // With the table emptied, the type inserted next is sure to be in row 0 of the grid, which the
    // cell and the kind box below address.
    m_db->execute(QStringLiteral("delete from CLITYPES"));
    m_db->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) "
                                 "values (50, ?, '1', ?)"),
                  {name, prefix});
    const QString read = QStringLiteral("select KIND_OPIS, PREFCARD, iif(PREFCARD is null, 'null', '') "
                                        "from CLITYPES where CLI_KIND=50");
    const auto stored = [&] {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(tr, read);
    };
    QList<QVariantList> before = stored();
    if (!nameAfter.isEmpty())
        before[0][0] = nameAfter;
    auto w = window();
    if (!nameAfter.isEmpty())
        w->GridTp->GridTp->item(0, 0)->setText(nameAfter);
    QComboBox* kind = w->GridTp->kindBox(0);
    // The stored kind is 1, so choosing 0 makes the row a changed one. Without a real change,
    // post() could leave the row alone and the kept texts would prove nothing.
    kind->setCurrentIndex(kind->findData(QStringLiteral("0")));
    QVERIFY2(w->GridTp->post(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select INDICATION from CLITYPES where CLI_KIND=50")).toString(),
             QStringLiteral("0"));
    QCOMPARE(stored(), before);
}

// Walks one guest-level row through its life: refused, stored, duplicated, changed and deleted.
// The steps build on each other, so the row numbers used later depend on the earlier ones.
void TstTFFactors::guestLevels()
{
    m_db->execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (40, 'Гость', '4')"));
    m_db->execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (41, 'Гость-2', '4')"));
    auto w = window();
    // The box is looked up anew at each use and not kept, because a grid that is filled again
    // replaces its cell widgets. Column 0 holds the type and column 1 the level.
    auto box = [&](int row) { return qobject_cast<QComboBox*>(w->GridG->cellWidget(row, 0)); };

    w->BBInsG->click();
    QVERIFY(w->InsG);
    // The two visitors' types inserted above, those with INDICATION 4, are the ones on offer; a
    // type of another kind left by an earlier test is not listed.
    QCOMPARE(box(0)->count(), 2);
    box(0)->setCurrentIndex(box(0)->findData(40));
    // 33 is one above the highest level while the session is not set to 256 levels. The refused
    // row stays in the grid, so the next lines correct it to 5 and post it again.
    w->GridG->item(0, 1)->setText(QStringLiteral("33"));
    QVERIFY(!w->postGuestLevels());
    QCOMPARE(m_messages.last(), QStringLiteral("Уровень доступа должен быть от 1 до 32!"));
    w->GridG->item(0, 1)->setText(QStringLiteral("5"));
    QVERIFY(w->postGuestLevels());
    QVERIFY(!w->InsG);
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select LEVEL_KD from GUEST_PARAM where CLI_KIND=40")).toInt(),
             5);

    // The same type again.
    m_messages.clear();
    w->BBInsG->click();
    box(1)->setCurrentIndex(box(1)->findData(40));
    w->GridG->item(1, 1)->setText(QStringLiteral("6"));
    QVERIFY(!w->postGuestLevels());
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Такой тип карты уже есть в списке!")});
    QCOMPARE(m_messages.shown[0].kind, IMessages::Kind::Warning);
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select count(*) from GUEST_PARAM")).toInt(), 1);

    // The level of a saved row, then its delete (no question).
    w->GridG->setCurrentCell(1, 1);
    // Row 1 is the refused duplicate, which is not in the database. It has to go before the next
    // post, which would otherwise stumble over it again and not store the 7 typed in row 0.
    w->BBDelG->click();
    w->GridG->item(0, 1)->setText(QStringLiteral("7"));
    QVERIFY(w->postGuestLevels());
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select LEVEL_KD from GUEST_PARAM where CLI_KIND=40")).toInt(),
             7);
    w->GridG->setCurrentCell(0, 1);
    m_messages.clear();
    w->BBDelG->click();
    QCOMPARE(m_messages.texts(), QStringList());
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select count(*) from GUEST_PARAM")).toInt(), 0);
}

void TstTFFactors::typedGuestLevelSavedOrAsked_data()
{
    QTest::addColumn<QString>("how"); // save, then exit; or exit answering
    QTest::addColumn<int>("answer");  // -1: no question expected
    QTest::addColumn<int>("stored");  // the level stored; 0 none
    QTest::newRow("save then exit") << "save" << -1 << 8;
    QTest::newRow("exit, yes") << "exit" << int(IMessages::Answer::Yes) << 8;
    QTest::newRow("exit, no") << "exit" << int(IMessages::Answer::No) << 3;
}

void TstTFFactors::typedGuestLevelSavedOrAsked()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(int, stored);
    // This test runs once for each data row and init() does not clear CLITYPES, so kind 42 is
    // already there from the second run on. A plain insert would then add it again.
    m_db->execute(
        QStringLiteral("update or insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (42, "
                       "'Гость-3', '4') matching (CLI_KIND)"));
    // The stored level is 3 and the window types 8 over it. The result tells the cases apart: 8
    // after a save or a Yes, 3 after a No.
    m_db->execute(QStringLiteral("insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (42, 3)"));
    auto w = window();
    w->GridG->setCurrentCell(0, 1);
    w->GridG->item(0, 1)->setText(QStringLiteral("8"));
    if (answer >= 0)
        m_messages.answers = {IMessages::Answer(answer)};
    if (how == QLatin1String("save"))
        QVERIFY(w->BBSaveClick());
    // After a save no edit is left open, so closing must not ask. Without one, the typed level is
    // still pending and the question comes up once.
    w->BBClose->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(m_messages.texts(),
             answer >= 0 ? QStringList{QStringLiteral("Сохранить изменения?")} : QStringList());
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select LEVEL_KD from GUEST_PARAM where CLI_KIND=42")).toInt(),
             stored);
    // A typed level that cannot be posted keeps the window open.
    auto again = window();
    // 99 lies outside 1 to 32. The answer is Yes, but posting fails and the window stays open, so
    // the user does not lose the edit unnoticed.
    again->GridG->item(0, 1)->setText(QStringLiteral("99"));
    m_messages.clear();
    m_messages.answers = {IMessages::Answer::Yes};
    again->BBClose->click();
    QVERIFY(again->isVisible());
    // The window's own save posts the pending guest level too, and is refused for the same reason.
    QVERIFY(!again->BBSaveClick());
}

void TstTFFactors::userTypesWithPrefix()
{
    m_db->execute(QStringLiteral("delete from CLITYPES"));
    m_db->execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (50, "
                       "'Штат', '1', 'Ш')"));
    // This card uses type 50 and is what later blocks the deletion of that type.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, CLI_KIND) values (900, 1, 50)"));
    auto w = window();
    QTableWidget* grid = w->GridTp->GridTp;
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Префикс"));
    QVERIFY(!grid->isColumnHidden(2));
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Ш"));

    // A new visitors' type shows in order and in the guest-level list.
    w->GridTp->insertRow();
    grid->item(1, 0)->setText(QStringLiteral("Гости"));
    grid->item(1, 2)->setText(QStringLiteral("ГП"));
    w->GridTp->kindBox(1)->setCurrentIndex(w->GridTp->kindBox(1)->findData(QStringLiteral("4")));
    QVERIFY(w->GridTp->post());
    QVERIFY(!w->InsTp);
    QCOMPARE(
        sqlValue(*m_db, QStringLiteral("select PREFCARD from CLITYPES where KIND_OPIS='Гости'")).toString(),
        QStringLiteral("ГП"));
    // The guest-level list is checked in the same window, without reopening it: posting a
    // visitors' type has to refresh the choices here. CLITYPES was emptied above, so the new type
    // is the first entry.
    w->BBInsG->click();
    QCOMPARE(qobject_cast<QComboBox*>(w->GridG->cellWidget(0, 0))->itemText(0), QStringLiteral("Гости"));

    // An overlong prefix: the database's message, nothing stored.
    m_messages.clear();
    grid->item(0, 2)->setText(QStringLiteral("ШТАТ"));
    QVERIFY(!w->GridTp->post());
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select PREFCARD from CLITYPES where CLI_KIND=50")).toString(),
             QStringLiteral("Ш"));

    // A type still on a card stays.
    m_messages.clear();
    // Reloads the grid from the database and so discards the overlong prefix still typed in row 0.
    // The deletion below then starts from a row without a pending edit.
    w->GridTp->openList();
    grid->setCurrentCell(0, 0);
    w->GridTp->deleteCurrent();
    QCOMPARE(m_messages.texts(),
             (QStringList{QStringLiteral("Удалить запись?"),
                          QStringLiteral("Найдены дочерние записи! Удаление не возможно.")}));
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select count(*) from CLITYPES where CLI_KIND=50")).toInt(), 1);
    // With the card gone nothing refers to the type any more, and the same deletion that was
    // refused above goes through.
    m_db->execute(QStringLiteral("delete from CLITAB where N=900"));
    m_messages.clear();
    w->GridTp->deleteCurrent();
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select count(*) from CLITYPES where CLI_KIND=50")).toInt(), 0);
}

// A prefix typed in the window over numbers the type's cards and people
// already keep (the rebuild dropped it): the next pass number the card
// issue draws follows them.
void TstTFFactors::prefixCountsHeldNumbers()
{
    m_db->execute(QStringLiteral("delete from CLITYPES"));
    m_db->execute(QStringLiteral("delete from GEN_NUMCARD"));
    m_db->execute(
        QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (51, 'Штат', '1')"));
    // The expected number follows from three sources: this card holds 7, the person below 9 and
    // the counter 1. The highest is 9, so the next number is Ш0010. The counter alone would give
    // Ш0002, and the cards without the people Ш0008, both at or below a number already held.
    m_db->execute(QStringLiteral("insert into CLITAB (N, CODE, CLI_KIND, CELLPOSITION) values (901, 1, 51, "
                                 "'Ш0007')"));
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, CLI_KIND, CELLPOSITION) values "
                                 "(901, 'Иванов', 51, 'Ш0009')"));
    m_db->execute(QStringLiteral("insert into GEN_NUMCARD (CLI_KIND, LASTNUM) values (51, 1)"));
    auto w = window();
    QTableWidget* grid = w->GridTp->GridTp;
    QCOMPARE(grid->rowCount(), 1);
    grid->setCurrentCell(0, 2);
    grid->item(0, 2)->setText(QStringLiteral("Ш"));
    QVERIFY(w->GridTp->post());
    QCOMPARE(m_messages.shown.size(), 0);
    // A database error is caught here so that the test fails with its text. An exception leaving a
    // test function would end the whole run.
    try {
        QCOMPARE(newPassNumber(*m_db, 51), QStringLiteral("Ш0010"));
    } catch (const db::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
    // The window is closed before its rows are removed. They are deleted by hand because init()
    // does not touch these tables and the later tests share the database.
    w.reset();
    m_db->execute(QStringLiteral("delete from PERSONNEL where USER_ID=901"));
    m_db->execute(QStringLiteral("delete from CLITAB where N=901"));
    m_db->execute(QStringLiteral("delete from GEN_NUMCARD"));
}

// The guest card's name and the chosen update paths with a tab, ESC or a
// letter outside the code page: refused naming the field, nothing written
// (neither OperFactors nor the settings file).
void TstTFFactors::textRuleNamesTheField_data()
{
    QTest::addColumn<int>("update");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    // The character the message has to name, apart from the text it was typed in.
    QTest::addColumn<QString>("bad");
    const QString guest = QStringLiteral("Наименование гостевой карты");
    QTest::newRow("guest name, tab") << 0 << "EGuest" << guest << QStringLiteral("Разовый\tпропуск")
                                     << QStringLiteral("\t");
    QTest::newRow("guest name, ESC") << 0 << "EGuest" << guest
                                     << QStringLiteral("Разовый") + QChar(0x1B) + QStringLiteral("пропуск")
                                     << QString(QChar(0x1B));
    QTest::newRow("guest name, Müller") << 0 << "EGuest" << guest << QStringLiteral("Müller") << "ü";
    QTest::newRow("HTTP path, tab") << 1 << "Ehttp"
                                    << QStringLiteral(
                                           "Путь к файлу обновлений ПО \"Арвелит\" на HTTP-сервере")
                                    << QStringLiteral("srv/\tvelcora.rar") << QStringLiteral("\t");
    QTest::newRow("folder path, ESC")
        << 2 << "ENetR" << QStringLiteral("Сетевой путь к файлу обновлений АРМа \"Сервила\"")
        << QStringLiteral("srv") + QChar(0x1B) << QString(QChar(0x1B));
}

void TstTFFactors::textRuleNamesTheField()
{
    QFETCH(int, update);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, bad);
    const QByteArray before = fileBytes(m_ini->path());
    {
        auto w = window();
        (update == 1 ? w->RGRenew1 : update == 2 ? w->RGRenew2 : w->RGRenew0)->setChecked(true);
        // A valid change next to the bad text: if the save wrote the settings file before checking
        // the texts, this tick would alter its bytes.
        w->ChTest->setChecked(true);
        // The field column holds the editor's object name, so renaming an editor breaks these rows
        // at run time and not when compiling.
        w->findChild<QLineEdit*>(field)->setText(typed);
        QVERIFY(!w->BBSaveClick());
        QCOMPARE(m_messages.texts(), QStringList{fieldtext::badCharactersText(caption, bad)});
        QCOMPARE(fileBytes(m_ini->path()), before);
    }
    QCOMPARE(sqlValue(*m_db, QStringLiteral("select NameGuest from OperFactors")).toString(),
             QStringLiteral("Гостевая"));
    QVERIFY(sqlValue(*m_db, QStringLiteral("select NewVersionPass from OperFactors")).isNull());
    QVERIFY(sqlValue(*m_db, QStringLiteral("select NewRequestPass from OperFactors")).isNull());
    QVERIFY(!m_session.TestMode);
}

void TstTFFactors::commands()
{
    auto w = window();
    // Qt gives keyboard focus to a widget only in the active window, so the test waits for
    // activation before it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The page is brought to the front first because a widget on a hidden page cannot take the
    // focus yet.
    w->PageControl->setCurrentIndex(2);
    w->GridG->setFocus();
    testsupport::checkCommands(w.get(),
                               {
                                   {"BBInsG", {}, "Добавить", "BBInsG"},
                                   {"BBPostG", {}, "Записать", "BBPostG"},
                                   {"BBDelG", {}, "Удалить", "BBDelG"},
                                   {"BBSave", {}, "Сохранить", "BBSave"},
                               },
                               &m_messages);
    QVERIFY(m_messages.shown.isEmpty());
    // GUEST_PARAM was emptied by init(), so zero rows means that checking the commands left no
    // added row behind.
    QCOMPARE(w->GridG->rowCount(), 0);
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the complete class.
QTEST_MAIN(TstTFFactors)
#include "tst_tffactors.moc"
