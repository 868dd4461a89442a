// The vehicle card pass on a real database: the end state of an issue, the
// pass number, the released employee, the refusals, and the failures that
// leave nothing.

#include "desksupport.h"

#include "shared/timefield.h"
#include "vehicles/desk/tempcard.h"

#include <QTest>

using namespace desktest;

class TstTempCard : public QObject
{
    Q_OBJECT

private slots:
    void endState_data();
    void endState();
    void passNumber_data();
    void passNumber();
    void employeeReleased();
    void cardOnAnotherVehicleAnsweredNo();
    void longCommentAndNoFirstName();
    void anotherFirmsCard_data();
    void anotherFirmsCard();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void staleCardRefused();
    void levelRange();
    void endMoment();
};

void TstTempCard::endState_data()
{
    QTest::addColumn<bool>("perDoor");
    QTest::newRow("mask") << false;
    QTest::newRow("door rows") << true;
}

void TstTempCard::endState()
{
    QFETCH(bool, perDoor);
    Desk f({.perDoorTable = perDoor});
    db::Database& d = f.d();
    addCard(d, 5);
    exec(d, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (5, ?)"), {QByteArray("jpeg")});
    addVehicle(d, 10);
    CardDesk desk = f.env();
    QString number;
    QVERIFY(tempcard::issue(desk, f.input(5, 10), f.options(), &number));
    QCOMPARE(number, QStringLiteral("Т0001"));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Карта выдана.")});

    QCOMPARE(
        dump(d, QStringLiteral("select NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, "
                               "H_ADDR, REGISTRATION, ISSUED, CLI_KIND, LEVEL_KD, FIRM_ID from CLITAB "
                               "where N=5")),
        QStringList{QStringLiteral("Т0001|Т0001|А123ВС|ООО Ромашка|Иванов Петр Сергеевич|<null>|КАМАЗ|"
                                   "Основная|поставка|рейс|4500 123456|9|7|0")});
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=5")).toDateTime(),
             QDateTime(QDate(2025, 3, 16), QTime(18, 0)));
    if (perDoor)
        QCOMPARE(dump(d, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=5 order by 1")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    else
        QCOMPARE(
            value(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=5")).toByteArray().left(1),
            QByteArray(1, char(0x05)));
    QCOMPARE(count(d, QStringLiteral("select count(*) from PHOTOS where CLI_N=5")), 0);
    QCOMPARE(
        dump(d,
             QStringLiteral("select TP, NUM, NUMBER_, MARK, FIO_DR, FIO_OWN, CLI_N, CARDCODE, FIO_OPER, "
                            "COMP, KPP, REASON, SCHEME, COMM, PLANT_ID, BLANK, DT_RETURN from CARDLOG_AUTO")),
        QStringList{QStringLiteral("1|А123ВС|Т0001|КАМАЗ|Иванов Петр Сергеевич|ООО Ромашка|5|50|Петров П.П.|"
                                   "kpp-1|КПП-1|поставка|Основная|рейс|0|<null>|<null>")});
    QCOMPARE(rows(d, QStringLiteral("select DT_START, DT_END from CARDLOG_AUTO")).value(0),
             (QVariantList{QDateTime(QDate(2025, 3, 15), QTime(10, 20)),
                           QDateTime(QDate(2025, 3, 16), QTime(18, 0))}));
    QCOMPARE(value(d, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=10")).toInt(), 5);
    QCOMPARE(dump(d, QStringLiteral("select COD_EVENT, NUM_KD, AUTO_NUM, EVENT_ from HIST_USER")),
             QStringList{QStringLiteral("9|00000032|А123ВС КАМАЗ|выдача транспортной карты: ур.доступа=7 "
                                        "схема проезда=Основная № пропуска=Т0001")});
    QCOMPARE(dump(d, QStringLiteral("select TABN, RECN, ACT from DBCMDS")),
             QStringList{QStringLiteral("3|5|2")});
    QCOMPARE(count(d, QStringLiteral("select count(*) from LOGTAB")), 1);
    QCOMPARE(f.sent, QList<int>{5});
    QCOMPARE(f.sentCommitted, QList<int>{1});
}

void TstTempCard::passNumber_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("number");
    QTest::newRow("transport prefix kept") << "Т0042"
                                           << "Т0042";
    QTest::newRow("other prefix redrawn") << "AB0007"
                                          << "Т0001";
    QTest::newRow("none drawn") << ""
                                << "Т0001";
}

void TstTempCard::passNumber()
{
    QFETCH(QString, shown);
    QFETCH(QString, number);
    Desk f;
    addCard(f.d(), 5, 0, shown);
    addVehicle(f.d(), 10);
    CardDesk desk = f.env();
    QVERIFY(tempcard::issue(desk, f.input(5, 10), f.options()));
    QCOMPARE(value(f.d(), QStringLiteral("select NUMBER_ from CLITAB where N=5")).toString(), number);
    QCOMPARE(value(f.d(), QStringLiteral("select NUMBER_ from CARDLOG_AUTO")).toString(), number);
}

void TstTempCard::employeeReleased()
{
    Desk f;
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    exec(d,
         QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, CLI_KIND, "
                        "CARD_STS, CLI_N) values (77, '1', 'Сидоров', 'Иван', 'Ильич', '123', ?, 1, 5)"),
         {StaffType});
    // One period from long ago, one opened today: neither closes before its start.
    exec(d, QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) values "
                           "(gen_id(GEN_HIST_PCARD, 1), 77, 5, '01.01.2024', 1)"));
    CardDesk desk = f.env();
    QVERIFY(tempcard::issue(desk, f.input(5, 10), f.options()));
    QVERIFY(value(d, QStringLiteral("select CLI_N from PERSONNEL where USER_ID=77")).isNull());
    QCOMPARE(value(d, QStringLiteral("select DATE_END from HIST_PCARD")).toDateTime(),
             QDateTime(QDate(2025, 3, 14), QTime(0, 0)));
    QCOMPARE(
        dump(d, QStringLiteral("select COD_EVENT, USER_ID, EVENT_ from HIST_USER order by CODE")),
        (QStringList{QStringLiteral("11|77|возврат карты пользователем в связи с выдачей для тр.средства"),
                     QStringLiteral("9|<null>|выдача транспортной карты: ур.доступа=7 схема проезда=Основная "
                                    "№ пропуска=Т0001")}));

    // A period opened today closes at its start, never before.
    exec(d, QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) values "
                           "(gen_id(GEN_HIST_PCARD, 1), 77, 5, '15.03.2025 08:00', 1)"));
    db::Transaction tr(d);
    QCOMPARE(tempcard::periodsClose(tr, 5, f.clock.now()), QDateTime(QDate(2025, 3, 15), QTime(8, 0)));
    tr.commit();
}

void TstTempCard::cardOnAnotherVehicleAnsweredNo()
{
    Desk f;
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    addVehicle(d, 11, QStringLiteral("В777ОР"));
    CardDesk desk = f.env();
    QVERIFY(tempcard::issue(desk, f.input(5, 11, QStringLiteral("В777ОР")), f.options()));
    const QStringList before = dump(d, QStringLiteral("select N, NUMBER_, F_NAME from CLITAB"));
    f.messages.clear();
    f.messages.answers = {IMessages::Answer::No};
    QVERIFY(!tempcard::issue(desk, f.input(5, 10), f.options()));
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Question);
    QVERIFY(f.messages.shown.first().text.contains(QStringLiteral("Продолжить новую выдачу?")));
    QCOMPARE(dump(d, QStringLiteral("select N, NUMBER_, F_NAME from CLITAB")), before);
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO")), 1);
    QCOMPARE(count(d, QStringLiteral("select count(*) from DBCMDS")), 1);

    // Yes: the first pass is returned, the first vehicle unbound.
    f.messages.answers = {IMessages::Answer::Yes};
    QVERIFY(tempcard::issue(desk, f.input(5, 10), f.options()));
    QCOMPARE(dump(d, QStringLiteral("select CODE, CLI_N from AUTO_BOOK order by CODE")),
             (QStringList{QStringLiteral("10|5"), QStringLiteral("11|<null>")}));
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO where DT_RETURN is null")), 1);
}

void TstTempCard::longCommentAndNoFirstName()
{
    Desk f;
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    tempcard::Input in = f.input(5, 10);
    in.comment = QString(100, QChar(u'к'));
    in.i.clear();
    CardDesk desk = f.env();
    QVERIFY(tempcard::issue(desk, in, f.options()));
    QCOMPARE(value(d, QStringLiteral("select COMM from CARDLOG_AUTO")).toString(), in.comment);
    QCOMPARE(value(d, QStringLiteral("select REGISTRATION from CLITAB where N=5")).toString(),
             in.comment.left(100));
    QCOMPARE(value(d, QStringLiteral("select M_NAME from CLITAB where N=5")).toString(),
             QStringLiteral("Иванов"));
    QCOMPARE(value(d, QStringLiteral("select FIO_DR from CARDLOG_AUTO")).toString(),
             QStringLiteral("Иванов  Сергеевич"));
}

void TstTempCard::anotherFirmsCard_data()
{
    QTest::addColumn<int>("cardFirm");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<bool>("issued");
    QTest::addColumn<int>("owner"); // the firm of "Владелец карты:"
    QTest::addColumn<QString>("refusal");
    const QString other = tempcard::otherFirmText();
    const QString foreign = tempcard::foreignOwnerText();
    QTest::newRow("another firm") << 4 << false << false << 3 << other;
    QTest::newRow("another firm, superadmin") << 4 << true << true << 3 << QString();
    QTest::newRow("own firm") << 3 << false << true << 3 << QString();
    QTest::newRow("firm 0") << 0 << false << true << 3 << QString();
    QTest::newRow("given to enterprise 0") << 3 << false << true << 0 << QString();
    QTest::newRow("given to another") << 0 << false << false << 4 << foreign;
    QTest::newRow("given to another, superadmin") << 0 << true << true << 4 << QString();
}

void TstTempCard::anotherFirmsCard()
{
    QFETCH(int, cardFirm);
    QFETCH(bool, superAdmin);
    QFETCH(bool, issued);
    QFETCH(int, owner);
    QFETCH(QString, refusal);
    Desk f;
    f.session.OperFirmId = 3;
    f.session.IsSuperAdmin = superAdmin;
    addCard(f.d(), 5, cardFirm);
    addVehicle(f.d(), 10);
    tempcard::Input in = f.input(5, 10);
    in.firmId = owner;
    CardDesk desk = f.env();
    QCOMPARE(tempcard::issue(desk, in, f.options()), issued);
    if (issued) {
        QCOMPARE(value(f.d(), QStringLiteral("select FIRM_ID from CLITAB where N=5")).toInt(), owner);
        return;
    }
    QCOMPARE(f.messages.texts(), QStringList{refusal});
    QCOMPARE(value(f.d(), QStringLiteral("select FIRM_ID from CLITAB where N=5")).toInt(), cardFirm);
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from DBCMDS")), 0);
    QVERIFY(f.sent.isEmpty());
}

void TstTempCard::failuresLeaveNothing_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("message");
    QTest::newRow("command row refused") << 666 << "А123ВС"
                                         << "Ошибка при выдаче карты:";
    QTest::newRow("journal row refused") << 5 << "СБОЙ"
                                         << "Ошибка записи в архив! ";
}

void TstTempCard::failuresLeaveNothing()
{
    QFETCH(int, card);
    QFETCH(QString, plate);
    QFETCH(QString, message);
    Desk f;
    db::Database& d = f.d();
    addCard(d, card);
    addVehicle(d, 10, plate);
    exec(d,
         QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, CLI_KIND, CARD_STS, CLI_N) "
                        "values (77, '1', 'Сидоров', ?, 1, ?)"),
         {StaffType, card});
    const auto state = [&] {
        return dump(d, QStringLiteral("select N, F_NAME, NUMBER_, LEVEL_KD, CLI_KIND from CLITAB")) +
               dump(d, QStringLiteral("select CLI_N from PERSONNEL")) +
               dump(d, QStringLiteral("select CLI_N from AUTO_BOOK")) +
               dump(d, QStringLiteral("select count(*) from CARDLOG_AUTO")) +
               dump(d, QStringLiteral("select count(*) from HIST_USER")) +
               dump(d, QStringLiteral("select count(*) from DBCMDS")) +
               dump(d, QStringLiteral("select count(*) from CLI_EXPIRE")) +
               dump(d, QStringLiteral("select count(*) from LOGTAB"));
    };
    const QStringList before = state();
    CardDesk desk = f.env();
    QVERIFY(!tempcard::issue(desk, f.input(card, 10, plate), f.options()));
    QCOMPARE(state(), before);
    QVERIFY(f.sent.isEmpty());
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY2(f.messages.last().startsWith(message), qPrintable(f.messages.last()));
    QVERIFY(!f.messages.texts().contains(QStringLiteral("Карта выдана.")));
}

void TstTempCard::staleCardRefused()
{
    Desk f;
    db::Database& d = f.d();
    addCard(d, 5);
    addVehicle(d, 10);
    const tempcard::Input in = f.input(5, 10);
    // Another workstation gives the card to an employee after it was read.
    exec(d,
         QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, CLI_KIND, CARD_STS, CLI_N) "
                        "values (77, '1', 'Сидоров', ?, 1, 5)"),
         {StaffType});
    CardDesk desk = f.env();
    QVERIFY(!tempcard::issue(desk, in, f.options()));
    QCOMPARE(f.messages.texts(), QStringList{CardChange::changedText()});
    QCOMPARE(value(d, QStringLiteral("select CLI_N from PERSONNEL")).toInt(), 5);
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
}

void TstTempCard::levelRange()
{
    Desk f;
    addCard(f.d(), 5);
    addVehicle(f.d(), 10);
    tempcard::Input in = f.input(5, 10);
    in.level = 33;
    CardDesk desk = f.env();
    QVERIFY(!tempcard::issue(desk, in, f.options()));
    QCOMPARE(f.messages.texts(), QStringList{cardlevel::rangeMessage(false)});
    f.session.Use256Levels = true;
    f.messages.clear();
    QVERIFY(tempcard::issue(desk, in, f.options()));
    QCOMPARE(value(f.d(), QStringLiteral("select LEVEL_KD from CLITAB where N=5")).toInt(), 33);
}

void TstTempCard::endMoment()
{
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 20));
    const auto boxed = [](const char* text) { return timefield::read(QString::fromLatin1(text)).time; };
    QCOMPARE(*tempcard::endMoment(QDate(), QTime(), now), QDateTime(QDate(2025, 3, 16), QTime(0, 0)));
    QCOMPARE(*tempcard::endMoment(QDate(2025, 3, 20), boxed("17:30"), now),
             QDateTime(QDate(2025, 3, 20), QTime(17, 30)));
    QVERIFY(!tempcard::endMoment(QDate(2025, 3, 20), boxed("  :  "), now));
    // The time as the box holds it, its leading zero deleted or not.
    QCOMPARE(*tempcard::endMoment(QDate(2025, 3, 20), boxed("9:30"), now),
             QDateTime(QDate(2025, 3, 20), QTime(9, 30)));
    QVERIFY(!tempcard::endMoment(QDate(2025, 3, 20), boxed("24:00"), now));
    // The time whole, to the millisecond.
    QCOMPARE(*tempcard::endMoment(QDate(2025, 3, 20), QTime(23, 59, 59, 999), now),
             QDateTime(QDate(2025, 3, 20), QTime(23, 59, 59, 999), Qt::UTC));
    QCOMPARE(tempcard::keptNumber(QStringLiteral("Т12"), QStringLiteral("Т")), QStringLiteral("Т12"));
    QVERIFY(!tempcard::keptNumber(QStringLiteral("AB12"), QStringLiteral("Т")));
}

QTEST_GUILESS_MAIN(TstTempCard)
#include "tst_tempcard.moc"
