// The guest desk by the visitor list on the offscreen platform: its
// opening, "Предприятие:" locked for an operator who is not a superadmin,
// the destination's two choices excluding each other, the employee visited
// setting the enterprise, the list's name filter, an issue through F2 with
// the names capitalised, and the similar-visitor window's buttons.

#include "guestdesksupport.h"

#include "cards/cardreaderpanel.h"
#include "core/TDMOper.h"
#include "core/reader/cardpolling.h"
#include "core/reader/cardreader.h"
#include "core/updatedb.h"
#include "printing/spreadsheet.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/querymodel.h"
#include "shared/settings.h"
#include "tests/support/recordingreporter.h"
#include "visitors/desk/TFFindVis.h"
#include "visitors/desk/TFVGuest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace guesttest;

class TstTFVGuest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opening_data();
    void opening();
    void destinationExclusion();
    void filter_data();
    void filter();
    void issueThroughF2();
    void readerGroup();
    void findVisButtons_data();
    void findVisButtons();

private:
    std::unique_ptr<TFVGuest> window();
    int addVisitor(const QString& f, const QString& s, int plant = Plant)
    {
        const int n = int(m_st->d().genId(QStringLiteral("GEN_BPREQ")));
        exec(m_st->d(),
             QStringLiteral(
                 "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, WHOLEDAY, PLANT_ID, "
                 "APPDEPT, ISHOST, WRPHONE) values (?, ?, ?, '', 'Ромашка', 1, ?, ?, 1, 'W')"),
             {n, f, s, plant, Department});
        return n;
    }

    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_st;
    std::unique_ptr<TDMOper> m_oper;
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
    ScriptedCardReader m_reader;
    FixedClock m_readerClock{QDateTime(QDate(2025, 3, 15), QTime(10, 20))};
    testsupport::RecordingReporter m_errors;
    printing::NoOfficeStarter m_starter;
};

void TstTFVGuest::initTestCase()
{
    m_t = coretest::schemaDb();
    m_st = std::make_unique<Station>(*m_t, QStringLiteral("bp-1"));
    m_oper = std::make_unique<TDMOper>(m_st->dm);
    // OperFactors.ShowNotice and GUEST_PARAM come with the start-up upgrade.
    {
        ScriptedMessages upgradeMessages;
        const std::unique_ptr<db::Database> upgrade = m_t->connect();
        TUpdateDB(*upgrade, upgradeMessages).UpdateDB();
    }
    prepare(m_st->d());
    exec(m_st->d(), QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Второй', 0)"));
    exec(m_st->d(), QStringLiteral("update PERSONNEL set PLANT_ID=2, CLI_KIND=1 where USER_ID=77"));
    exec(m_st->d(), QStringLiteral("delete from OperFactors"));
    exec(m_st->d(),
         QStringLiteral("insert into OperFactors (NameGuest, GetImit, CliGuest) values ('', '1', '0')"));
}

void TstTFVGuest::init()
{
    db::Database& d = m_st->d();
    for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "CLIDOORACCESS", "CLIGRPIN",
                              "VISITORS", "PHOTOTAB", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    addCard(d, 1);
    addVisitor(QStringLiteral("Иванов"), QStringLiteral("Иван"));
    addVisitor(QStringLiteral("О'Брайен"), QStringLiteral("Шон"));
    addVisitor(QStringLiteral("%Процент"), QStringLiteral("Пётр"));
    QFile::remove(m_dir.filePath(settings::fileName()));
    m_ini = std::make_unique<IniFile>(m_dir.filePath(settings::fileName()));
    m_ini->writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("ttyS0"));
    m_reader = ScriptedCardReader();
    m_st->messages.clear();
    m_st->sent.clear();
    m_errors.reported.clear();
    m_st->session.IsSuperAdmin = false;
    m_st->session.OperPlantId = Plant;
    m_st->session.OperPriv = QStringLiteral("DL");
}

void TstTFVGuest::cleanup()
{
    QVERIFY2(m_errors.reported.isEmpty(), qPrintable(m_errors.reported.join(QLatin1Char('\n'))));
}

std::unique_ptr<TFVGuest> TstTFVGuest::window()
{
    return std::make_unique<TFVGuest>(TFVGuest::Env{.oper = *m_oper,
                                                    .errors = m_errors,
                                                    .clock = m_readerClock,
                                                    .desk = m_st->env(),
                                                    .reader = &m_reader,
                                                    .starter = m_starter,
                                                    .ini = *m_ini});
}

void TstTFVGuest::opening_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::newRow("operator") << false;
    QTest::newRow("superadmin") << true;
}

void TstTFVGuest::opening()
{
    QFETCH(bool, superAdmin);
    m_st->session.IsSuperAdmin = superAdmin;
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Выдача гостевых карт по списку"));
    QCOMPARE(w->ComboPlant->isEnabled(), superAdmin);
    QVERIFY(w->ChFind->isChecked());
    QVERIFY(w->FAdd());
    QCOMPARE(w->NGuest(), QStringLiteral("Разовый пропуск"));
    QVERIFY(w->BBImit->isVisible());
    QCOMPARE(w->ComboWT->count(), 3);
    QCOMPARE(w->list().rowCount(), 3);
    w->ChFind->setChecked(false);
    w->reject();
    QCOMPARE(m_ini->readBool(QStringLiteral("Выдача пропуска"), QStringLiteral("Поиск"), true), false);
}

void TstTFVGuest::destinationExclusion()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->ComboDep->setCurrentIndex(0);
    w->RBOrg->setChecked(true);
    QCOMPARE(w->ComboDep->currentIndex(), -1);
    w->ComboAlOrg->setCurrentIndex(0);
    QVERIFY(w->RBOrg->isChecked());
    // choosing a department selects its button and empties the organisation
    w->ComboDep->setCurrentIndex(0);
    emit w->ComboDep->activated(0);
    QVERIFY(w->RBDep->isChecked());
    QCOMPARE(w->ComboAlOrg->currentIndex(), -1);
    emit w->ComboAlOrg->activated(0);
    w->ComboAlOrg->setCurrentIndex(0);
    QVERIFY(w->RBOrg->isChecked());
    QCOMPARE(w->ComboDep->currentIndex(), -1);
    // the employee visited brings the enterprise, even into the locked box
    QVERIFY(!w->ComboPlant->isEnabled());
    const int fio = w->ComboFio->findData(77);
    QVERIFY(fio >= 0);
    w->ComboFio->setCurrentIndex(fio);
    emit w->ComboFio->activated(fio);
    QCOMPARE(w->ComboPlant->currentData().toInt(), 2);
    // the department picker
    w->findDep = [] { return std::optional<std::pair<int, QString>>({Department, QStringLiteral("Цех")}); };
    w->SBFind->click();
    QVERIFY(w->RBDep->isChecked());
    QCOMPARE(w->ComboDep->currentData().toInt(), Department);
    QCOMPARE(w->ComboAlOrg->currentIndex(), -1);
    w->reject();
}

void TstTFVGuest::filter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows");
    QTest::newRow("prefix") << "ив" << 1;
    QTest::newRow("quote") << "о'б" << 1;
    QTest::newRow("percent") << "%" << 1;
    QTest::newRow("underscore") << "_" << 0;
    QTest::newRow("injection") << "' or 1=1 --" << 0;
    QTest::newRow("64 characters") << QString(64, u'я') << 0;
    QTest::newRow("empty") << "" << 3;
}

void TstTFVGuest::filter()
{
    QFETCH(QString, typed);
    QFETCH(int, rows);
    auto w = window();
    w->EF_Name->setText(typed);
    QCOMPARE(w->list().rowCount(), rows);
    // without automatic search the list stays whole
    w->ChFind->setChecked(false);
    QCOMPARE(w->list().rowCount(), 3);
    w->reject();
}

void TstTFVGuest::issueThroughF2()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->findVis = [](const QList<VisitorRow>&, bool) { return listvisitor::FindAnswer{}; };
    w->EF_Name->setText(QStringLiteral("СИДОРОВ"));
    w->ES_Name->setText(QStringLiteral("СЕМЕН"));
    w->ComboOrg->setEditText(QStringLiteral("Лютик"));
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(Department));
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Поднесите карту к считывателю!")});
    m_st->messages.clear();
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 1);
    w->NGet->trigger();
    QCOMPARE(m_st->messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(m_st->sent, QList<int>{1});
    const int n = value(m_st->d(), QStringLiteral("select N from VISITORS where FAMNAME='Сидоров'")).toInt();
    QVERIFY(n > 0);
    QCOMPARE(dump(m_st->d(), QStringLiteral("select F_NAME, DEPAR, PURPOSE from CLITAB where N=1")),
             QStringList{QStringLiteral("Разовый пропуск|Лютик|1%1").arg(n)});
    QCOMPARE(m_ini->readInteger(QStringLiteral("TFVGuest"), QStringLiteral("RGMask_ItemIndex"), -1), 0);
    QCOMPARE(w->EF_Name->text(), QString());
    QCOMPARE(w->held().shown.cliN, 0);
    QCOMPARE(w->list().rowCount(), 4);
    w->reject();
}

void TstTFVGuest::findVisButtons_data()
{
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("withUi");
    QTest::newRow("add, L") << true << "ok" << int(listvisitor::Choice::AddAnother) << false;
    QTest::newRow("add disabled without L") << false << "ok" << int(listvisitor::Choice::Closed) << false;
    QTest::newRow("use existing") << false << "cancel" << int(listvisitor::Choice::UseExisting) << true;
    QTest::newRow("Esc uses the current") << true << "esc" << int(listvisitor::Choice::UseExisting) << true;
    QTest::newRow("window closed") << true << "close" << int(listvisitor::Choice::Closed) << false;
}

void TstTFVGuest::findVisButtons()
{
    QFETCH(bool, canAdd);
    QFETCH(QString, how);
    QFETCH(int, choice);
    QFETCH(bool, withUi);
    VisitorRow a, b;
    a.N = 11;
    a.FAMNAME = QStringLiteral("Иванов");
    b.N = 12;
    b.FAMNAME = QStringLiteral("Иванов");
    b.MIDNAME = QStringLiteral("Иванович");
    TFFindVis w({a, b}, canAdd);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Поиск посетителя"));
    QCOMPARE(w.BBOk->isEnabled(), canAdd);
    QCOMPARE(w.BBOk->text(), QStringLiteral("Добавить еще одного"));
    QCOMPARE(w.BBCancel->text(), QStringLiteral("Использовать существующего"));
    w.NavNext->click();
    if (how == u"ok") {
        w.BBOk->click();
        if (!canAdd)
            w.close();
    } else if (how == u"cancel") {
        w.BBCancel->click();
    } else if (how == u"esc") {
        QTest::keyClick(&w, Qt::Key_Escape);
    } else {
        w.close();
    }
    QVERIFY(!w.isVisible());
    QCOMPARE(int(w.answer().choice), choice);
    QCOMPARE(w.UI, withUi ? 12 : 0);
    QCOMPARE(w.answer().ui, w.UI);
}

// The reader group under this window's own section, with its interval and
// the hold time of a card shown.
void TstTFVGuest::readerGroup()
{
    m_st->session.ManualCardEntry = true;
    m_ini->writeBool(QStringLiteral("TFVGuest"), QStringLiteral("Manual"), true);
    m_ini->writeString(readersettings::section(), readersettings::keyHold(), QStringLiteral("86400000"));
    auto w = window();
    QCOMPARE(w->reader()->Timer1->interval(), 3000);
    QCOMPARE(w->reader()->DHold, 20000);
    QVERIFY(w->ChManual->isChecked());
    QVERIFY(w->EHex->isEnabled());
    QCOMPARE(m_reader.opened, 0);
    w->EHex->setFocus();
    QTest::keyClicks(w->EHex, QStringLiteral("a"));
    QCOMPARE(w->EDec->text(), QStringLiteral("10"));
    w->typedCode();
    QCOMPARE(w->held().shown.cliN, 1);
    // Off: the reader opens, the typed card is gone after the hold time.
    w->ChManual->click();
    QCOMPARE(m_reader.opened, 1);
    QVERIFY(!w->EHex->isEnabled());
    m_reader.waiting = QStringLiteral("0000000A");
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 1);
    m_readerClock.at = m_readerClock.at.addSecs(21);
    w->reader()->Timer1Timer();
    QCOMPARE(w->held().shown.cliN, 0);
    w->reject();
    QCOMPARE(m_reader.closed, 1);
    QCOMPARE(m_ini->readBool(QStringLiteral("TFVGuest"), QStringLiteral("Manual"), true), false);
    QVERIFY(!m_ini->valueExists(QStringLiteral("TFUserCard"), QStringLiteral("Manual")));
    m_st->session.ManualCardEntry = false;
    m_readerClock.at = QDateTime(QDate(2025, 3, 15), QTime(10, 20));
}

QTEST_MAIN(TstTFVGuest)
#include "tst_tfvguest.moc"
