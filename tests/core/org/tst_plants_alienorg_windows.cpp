// The enterprises book and the outside organisations book offscreen on a
// real database, with a recording notice sender; their openers and rights.

#include "coresupport.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/operators/menuright.h"
#include "core/org/TFOrgBook.h"
#include "core/org/TFSprPlant.h"
#include "core/org/choicedelegate.h"
#include "core/windowcommands.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "tests/support/commandtable.h"
#include "tests/support/textcases.h"

#include <QListWidget>
#include <QTableWidget>
#include <QTest>

namespace
{

using Answer = IMessages::Answer;

struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0))};
    TMainDM dm{session, messages, launcher, clock};
    QList<int> sent;
    NoticeSender send = [this](int n) {
        sent << n;
        return 1;
    };

    Fixture()
    {
        dm.connect(t->params());
        session.IsSuperAdmin = true;
        for (int n = 1; n <= 3; ++n)
            exec(QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (?, ?, 5)"),
                 {n, QStringLiteral("Дверь %1").arg(n)});
        exec(QStringLiteral(
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (3, 'Арендатор', '0')"));
        exec(QStringLiteral(
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (4, 'Подрядчик', '0')"));
        exec(
            QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (5, 'Штат', '1')"));
    }
    void exec(const QString& sql, const QVariantList& p = {}) { dm.database().execute(sql, p); }
    QVariant value(const QString& sql, const QVariantList& p = {})
    {
        return db::scalar(dm.database(), sql, p);
    }
};

} // namespace

class TstPlantsAlienOrgWindows : public QObject
{
    Q_OBJECT

private slots:
    void plantBook();
    void plantDeleteRefused();
    void plantBookUnchangedNameKept_data();
    void plantBookUnchangedNameKept();
    void orgBookTypeAndDate();
    void orgBookNewRowAsksNothing();
    void orgBookDeleteAndLevel();
    void orgBookUnchangedNameKept_data();
    void orgBookUnchangedNameKept();
    void orgBookHostileName_data();
    void orgBookHostileName();
    void rights();
    void buttonsTakeTheirMenuItems();
    void orgBookCommandTable();
    void plantBookCommandTable();

private:
    std::unique_ptr<Fixture> m_shared; // for the tables that need one database
};

void TstPlantsAlienOrgWindows::plantBook()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (7, 'Завод', 0)"));
    TFSprPlant w(f.dm, f.messages);
    QCOMPARE(w.rows().size(), 2);
    w.insertRow();
    QCOMPARE(w.rows().last().id, 8);
    w.Grid->item(2, TFSprPlant::ColName)->setText(QStringLiteral("Фабрика"));
    w.setChoice(2, TFSprPlant::ColKind, 5);
    w.Doors->setTicks({true, false, true});
    QVERIFY(w.post());
    QTRY_COMPARE(w.rows().size(), 3);
    QByteArray mask(64, '\0');
    mask[0] = 0x05;
    QCOMPARE(f.value(QStringLiteral("select GDOORS from PLANTS where PLANT_ID=8")).toByteArray(), mask);
    QCOMPARE(f.value(QStringLiteral("select CLI_KIND from PLANTS where PLANT_ID=8")).toInt(), 5);
    // Row 0's name comes back.
    w.setCurrent(0);
    w.Grid->item(0, TFSprPlant::ColName)->setText(QStringLiteral("Другое"));
    QVERIFY(w.post());
    QCOMPARE(f.value(QStringLiteral("select NAME from PLANTS where PLANT_ID=0")).toString(),
             QStringLiteral("Не определено"));
    QTRY_COMPARE(w.Grid->item(0, TFSprPlant::ColName)->text(), QStringLiteral("Не определено"));
}

void TstPlantsAlienOrgWindows::plantDeleteRefused()
{
    Fixture f;
    f.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Завод', 0)"));
    f.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (3, 'Склад', 0)"));
    f.exec(QStringLiteral("insert into VISITORS (N, PLANT_ID) values (1, 2)"));
    TFSprPlant w(f.dm, f.messages);
    w.setCurrent(0);
    w.deleteRow();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Это служебная запись! Удаление не возможно.")});
    f.messages.clear();
    w.setCurrent(1);
    w.deleteRow();
    QCOMPARE(f.messages.texts(),
             (QStringList{QStringLiteral("Удалить запись?"),
                          QStringLiteral("Найдены дочерние записи! Удаление не возможно.")}));
    f.messages.clear();
    w.setCurrent(2);
    w.deleteRow();
    QCOMPARE(f.value(QStringLiteral("select count(*) from PLANTS")).toInt(), 2);
    QCOMPARE(w.rows().size(), 2);
}

void TstPlantsAlienOrgWindows::plantBookUnchangedNameKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("after"); // empty: as stored
    QTest::newRow("blanks") << QStringLiteral("  Завод  ") << QString();
    QTest::newRow("full column") << QString(255, QChar(u'Я')) << QString();
    // A line break a single-line cell shows as a blank: left so, kept.
    QTest::newRow("CR LF") << QStringLiteral("Завод\r\nN 2") << QString();
    QTest::newRow("lone CR") << QStringLiteral("Завод\rN 2") << QString();
}

// An enterprise whose card type alone is edited keeps its name as stored.
void TstPlantsAlienOrgWindows::plantBookUnchangedNameKept()
{
    QFETCH(QString, name);
    QFETCH(QString, after);
    Fixture f;
    f.exec(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (7, ?, 0)"), {name});
    TFSprPlant w(f.dm, f.messages);
    int r = -1;
    for (int i = 0; i < w.rows().size(); ++i)
        if (w.rows()[i].id == 7)
            r = i;
    QVERIFY(r >= 0);
    w.setCurrent(r);
    w.setChoice(r, TFSprPlant::ColKind, 5);
    QVERIFY2(w.post(), qPrintable(f.messages.texts().join(u'|')));
    QCOMPARE(f.value(QStringLiteral("select CLI_KIND from PLANTS where PLANT_ID=7")).toInt(), 5);
    QCOMPARE(f.value(QStringLiteral("select NAME from PLANTS where PLANT_ID=7")).toString(),
             after.isEmpty() ? name : after);
}

void TstPlantsAlienOrgWindows::orgBookTypeAndDate()
{
    Fixture f;
    f.exec(
        QStringLiteral("insert into AlienOrg (ORG_ID, NAME, CLI_KIND, DATE_END) values (1, 'Аренда', 3, ?)"),
        {QDate(2024, 12, 31)});
    f.exec(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND) values (11, 11, "
                          "'0000000B', 'Х', 5, 3)"));
    f.exec(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (11, ?)"),
           {QDateTime(QDate(2024, 12, 31), QTime(0, 0))});
    f.exec(QStringLiteral(
        "insert into PERSONNEL (USER_ID, F_NAME, ORG_ID, CLI_N, CARD_STS, CLI_KIND) values (1, 'Х', "
        "1, 11, 1, 3)"));
    TFOrgBook w(f.dm, f.messages, f.clock, f.send);
    QCOMPARE(w.rows().size(), 1);
    QCOMPARE(w.OldTp, std::optional<int>(3));
    w.setCell(0, TFOrgBook::ColTp, 4);
    w.setCell(0, TFOrgBook::ColEnd, QStringLiteral("01.03.2026"));
    f.messages.answers = {Answer::Yes, Answer::No};
    QVERIFY(w.post());
    QCOMPARE(f.messages.texts(),
             (QStringList{
                 QStringLiteral("Тип пользователя для организации \"Аренда\" был изменен. Изменить тип "
                                "пользователя всем сотрудникам этой организации?"),
                 QStringLiteral("Дата окончания аренды для организации \"Аренда\" была измененена. Изменить "
                                "срок действия карт всем сотрудникам этой организации?"),
                 QStringLiteral("Обновление выполнено!")}));
    QCOMPARE(f.value(QStringLiteral("select CLI_KIND from CLITAB where N=11")).toInt(), 4);
    QCOMPARE(f.value(QStringLiteral("select CLI_KIND from PERSONNEL where USER_ID=1")).toInt(), 4);
    QCOMPARE(f.value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=11")).toDateTime(),
             QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    QCOMPARE(f.sent, QList<int>{11});
    QCOMPARE(f.value(QStringLiteral("select count(*) from DBCMDS where RECN=11")).toInt(), 1);
    // An emptied lease end asks nothing.
    QTRY_VERIFY(!w.editing() && w.OldDE == QDate(2026, 3, 1));
    f.messages.clear();
    w.setCell(0, TFOrgBook::ColEnd, QString());
    QVERIFY(w.post());
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.value(QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=11")).toDateTime(),
             QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
}

void TstPlantsAlienOrgWindows::orgBookNewRowAsksNothing()
{
    Fixture f;
    TFOrgBook w(f.dm, f.messages, f.clock, f.send);
    w.insertRow();
    QVERIFY(w.InsMod);
    w.setCell(0, TFOrgBook::ColName, QStringLiteral("Новая"));
    w.setCell(0, TFOrgBook::ColTp, 3);
    w.setCell(0, TFOrgBook::ColEnd, QStringLiteral("01.01.2025"));
    w.setCell(0, TFOrgBook::ColLevel, QStringLiteral("33"));
    QVERIFY(!w.post());
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Уровень доступа должен быть от 1 до 32!")});
    f.messages.clear();
    w.setCell(0, TFOrgBook::ColLevel, QStringLiteral("4"));
    w.Doors->setTicks({false, true, false});
    QVERIFY(w.post());
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.value(QStringLiteral("select LEVEL_KD from AlienOrg")).toInt(), 4);
    QByteArray mask(64, '\0');
    mask[0] = 0x02;
    QCOMPARE(f.value(QStringLiteral("select DOORS from AlienOrg")).toByteArray(), mask);
}

void TstPlantsAlienOrgWindows::orgBookDeleteAndLevel()
{
    Fixture f;
    f.exec(QStringLiteral("insert into AlienOrg (ORG_ID, NAME, LEVEL_KD) values (1, 'Аренда', 0)"));
    f.exec(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, ORG_ID) values (1, 'Х', 1)"));
    f.session.IsSuperAdmin = false;
    f.session.OperFirmId = 2;
    TFOrgBook w(f.dm, f.messages, f.clock, f.send);
    QVERIFY(w.Doors->isEnabledDoor(0)); // no door disabled here
    w.NLevelClick();
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Сначала задайте корректный уровень доступа для организации!")});
    f.messages.clear();
    w.deleteRow();
    QCOMPARE(f.messages.texts(),
             (QStringList{QStringLiteral("Удалить организацию?"),
                          QStringLiteral("В организации числятся сотрудники! Удаление не возможно.")}));
    QCOMPARE(f.value(QStringLiteral("select count(*) from AlienOrg")).toInt(), 1);
}

void TstPlantsAlienOrgWindows::orgBookUnchangedNameKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("after"); // empty: as stored
    QTest::newRow("blanks") << QStringLiteral("  Аренда  ") << QString();
    QTest::newRow("full column") << QString(64, QChar(u'Я')) << QString();
    // A line break a single-line cell shows as a blank: left so, kept.
    QTest::newRow("CR LF") << QStringLiteral("Аренда\r\nплюс") << QString();
    QTest::newRow("lone CR") << QStringLiteral("Аренда\rплюс") << QString();
}

// A row whose level alone is edited keeps its name as stored.
void TstPlantsAlienOrgWindows::orgBookUnchangedNameKept()
{
    QFETCH(QString, name);
    QFETCH(QString, after);
    Fixture f;
    f.exec(QStringLiteral("insert into AlienOrg (ORG_ID, NAME, CLI_KIND) values (1, ?, 3)"), {name});
    TFOrgBook w(f.dm, f.messages, f.clock, f.send);
    w.setCell(0, TFOrgBook::ColLevel, QStringLiteral("5"));
    QVERIFY(w.editing());
    QVERIFY2(w.post(), qPrintable(f.messages.texts().join(u'|')));
    QCOMPARE(f.value(QStringLiteral("select LEVEL_KD from AlienOrg where ORG_ID=1")).toInt(), 5);
    QCOMPARE(f.value(QStringLiteral("select NAME from AlienOrg where ORG_ID=1")).toString(),
             after.isEmpty() ? name : after);
}

// The name through the window's post: stored as typed, or refused naming
// the field with nothing written.
void TstPlantsAlienOrgWindows::orgBookHostileName_data()
{
    testsupport::addHostileColumns();
    testsupport::addHostileRows(QString(), QStringLiteral("Наименование организации"), 64, false);
}

void TstPlantsAlienOrgWindows::orgBookHostileName()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    if (!m_shared)
        m_shared = std::make_unique<Fixture>();
    Fixture& f = *m_shared;
    f.messages.clear();
    f.exec(QStringLiteral("delete from AlienOrg"));
    TFOrgBook w(f.dm, f.messages, f.clock, f.send);
    w.insertRow();
    w.setCell(w.current(), TFOrgBook::ColName, typed);
    const bool posted = w.post();
    const QVariant stored = f.value(QStringLiteral("select NAME from AlienOrg"));
    if (!refused.isEmpty()) {
        QVERIFY(!posted);
        QVERIFY2(f.messages.last().startsWith(refused), qPrintable(f.messages.last()));
        QVERIFY(stored.isNull());
        return;
    }
    QVERIFY2(posted, qPrintable(f.messages.texts().join(u'|')));
    QCOMPARE(stored.toString(), typed);
}

void TstPlantsAlienOrgWindows::rights()
{
    TOperatorSession s;
    s.OperId = 5;
    s.OperPriv = QStringLiteral("N");
    QVERIFY(menuItemAllowed(s, QStringLiteral("NOrg")));
    QVERIFY(!menuItemAllowed(s, QStringLiteral("NPlant")));
    s.OperPriv = QStringLiteral("KP");
    QVERIFY(!menuItemAllowed(s, QStringLiteral("NOrg")));
    s.IsSuperAdmin = true;
    QVERIFY(menuItemAllowed(s, QStringLiteral("NPlant")));
}

void TstPlantsAlienOrgWindows::buttonsTakeTheirMenuItems()
{
    Fixture f;
    TFOrgBook w(f.dm, f.messages, f.clock, f.send);
    QCOMPARE(
        coretest::buttonsWithoutTheirItem(
            w, {{"SBRenew", "NRenew"}, {"NavInsert", "NIns"}, {"NavDelete", "NDel"}, {"SBExit", "NExit"}}),
        QStringList());
}

void TstPlantsAlienOrgWindows::orgBookCommandTable()
{
    Fixture f;
    TFOrgBook w(f.dm, f.messages, f.clock, f.send);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    testsupport::checkCommands(
        &w,
        coretest::bookRecordCommands(
            {
                {"NIns", {}, "Добавить организацию", "NavInsert"},
                {"NDel", {}, "Удалить организацию", "NavDelete"},
                {"NRenew", {}, "Обновить маску турникетов всем сотрудникам организации", "SBRenew"},
                {"NLevel", {}, "Обновить уровень доступа всем сотрудникам организации"},
                {"NExit", {}, " Выход ", "SBExit"},
            },
            false),
        &f.messages);
    // The door list's keys, with the focus in it.
    w.Doors->ChDoors->setFocus();
    testsupport::checkCommands(&w,
                               {
                                   {"NCheckAll", Qt::Key_F7, "Выделить все турникеты", "BBCheck"},
                                   {"NUnCheckAll", Qt::Key_F8, "Снять все турникеты", "BBUnCheck"},
                               },
                               &f.messages);
    QVERIFY(f.messages.shown.isEmpty());
}

void TstPlantsAlienOrgWindows::plantBookCommandTable()
{
    Fixture f;
    TFSprPlant w(f.dm, f.messages);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Grid->setFocus();
    testsupport::checkCommands(&w,
                               coretest::bookRecordCommands({
                                   {"NExit", {}, "Выход", "SBExit"},
                               }),
                               &f.messages);
    QVERIFY(f.messages.shown.isEmpty());
}

QTEST_MAIN(TstPlantsAlienOrgWindows)
#include "tst_plants_alienorg_windows.moc"
