// The permanent vehicle card issue on a real database: the desk's end state
// with the editor's organisation, validity and type; the refusals of the
// typed boxes and what they leave; the vehicle book; a failure at the last
// statement.

#include "../desk/desksupport.h"

#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "vehicles/TFMess.h"
#include "vehicles/cards/vehicleissue.h"

#include <QTemporaryDir>
#include <QTest>

using namespace desktest;

namespace
{

const QDateTime Typed(QDate(2025, 6, 1), QTime(12, 0));

// The editor's boxes for card n, partner 4.
vehicleissue::Form form(Desk& f, int n)
{
    vehicleissue::Form fm;
    {
        db::Transaction tr(f.d(), db::Transaction::ReadOnly);
        fm.read = readCardSnapshot(tr, n);
        tr.commit();
    }
    fm.hex = cardcode::toHex(n * 10);
    fm.dec = n * 10;
    fm.cardNum = value(f.d(), QStringLiteral("select CELLPOSITION from CLITAB where N=?"), {n}).toString();
    fm.plate = QStringLiteral("А123ВС");
    fm.model = 3;
    fm.modelName = QStringLiteral("КАМАЗ");
    fm.owner = QStringLiteral("ООО Ромашка ");
    fm.f = QStringLiteral("Иванов");
    fm.i = QStringLiteral("Петр");
    fm.o = QStringLiteral("Сергеевич");
    fm.passport = QStringLiteral("4500 123456");
    fm.comment = QStringLiteral("рейс");
    fm.reason = QStringLiteral(" поставка");
    fm.partner = 4;
    fm.partnerName = QStringLiteral("ООО Партнер");
    fm.plant = 0;
    fm.endDate = Typed.date();
    fm.endTime = QStringLiteral("12:00");
    fm.level = 7;
    fm.scheme = 1;
    fm.schemeName = QStringLiteral("Основная");
    QByteArray mask(64, '\0');
    mask[0] = char(0x05);
    fm.doors = mask;
    fm.transportType = AutoType;
    fm.kpp = QStringLiteral("КПП-1");
    return fm;
}

// The dialogs, recorded; each goes on unless told.
struct Dialogs {
    QStringList asked;
    int messAnswer = TFMess::Yes;
    QDate leaseDate; // invalid: the date offered
    vehicleissue::Hooks hooks()
    {
        return {.personHits =
                    [this](const auto&) {
                        asked << QStringLiteral("person");
                        return true;
                    },
                .plateListed =
                    [this](const QString& plate) {
                        asked << QStringLiteral("plate ") + plate;
                        return true;
                    },
                .askMess =
                    [this](const desk::MessRequest& r) {
                        asked << r.lines.first();
                        return messAnswer;
                    },
                .checkNoReturn = [](const QString&, const QString&) { return true; },
                .askDate =
                    [this](const QString& text, const QDate& offered) {
                        asked << text + QStringLiteral(" / ") + offered.toString(Qt::ISODate);
                        return leaseDate.isValid() ? leaseDate : offered;
                    }};
    }
};

void addOrgs(db::Database& d)
{
    exec(d, QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (4, 'ООО Партнер')"));
    exec(d, QStringLiteral(
                "insert into AlienOrg (ORG_ID, NAME, DATE_END) values (5, 'ООО Аренда', '01.01.2026')"));
    exec(d, QStringLiteral(
                "insert into AlienOrg (ORG_ID, NAME, DATE_END) values (6, 'ООО Ушли', '14.03.2025')"));
    exec(d, QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (7, 'ООО Бессрочно')"));
}

int cmdRows(Desk& f)
{
    return count(f.d(), QStringLiteral("select count(*) from DBCMDS"));
}

} // namespace

class TstVehicleIssue : public QObject
{
    Q_OBJECT

private slots:
    void endState_data();
    void endState();
    void organisation_data();
    void organisation();
    void normalisedAndDefaults();
    void refusals_data();
    void refusals();
    void schemeKeptAfterRefusal();
    void noPrefixDrawsEachTime();
    void vehicleWithoutModelInsertedAgain();
    void bookCancelKeepsNothingElse();
    void cardOwnersFirm();
    void failureLeavesNothing();
};

void TstVehicleIssue::endState_data()
{
    QTest::addColumn<bool>("perDoor");
    QTest::newRow("mask") << false;
    QTest::newRow("door rows") << true;
}

void TstVehicleIssue::endState()
{
    QFETCH(bool, perDoor);
    Desk f({.perDoorTable = perDoor});
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5, 0, QStringLiteral("Т0042"));
    exec(d, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (5, ?)"), {QByteArray("jpeg")});
    addVehicle(d, 10);
    CardDesk desk = f.env();
    Dialogs dialogs;
    vehicleissue::Form fm = form(f, 5);
    const std::optional<vehicleissue::Issued> issued = vehicleissue::issue(desk, fm, dialogs.hooks());
    QVERIFY(issued);
    QCOMPARE(issued->cliN, 5);
    QCOMPARE(issued->number, QStringLiteral("Т0042"));
    QCOMPARE(issued->moment, f.clock.now());
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Карта выдана.")});
    QCOMPARE(dialogs.asked, QStringList{});

    QCOMPARE(
        dump(d, QStringLiteral("select NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, "
                               "H_ADDR, REGISTRATION, ISSUED, CLI_KIND, LEVEL_KD, FIRM_ID from CLITAB "
                               "where N=5")),
        QStringList{QStringLiteral("Т0042|Т0042|А123ВС|ООО Ромашка|Иванов Петр Сергеевич|ООО Партнер|КАМАЗ|"
                                   "Основная|поставка|рейс|4500 123456|9|7|0")});
    QCOMPARE(value(d, QStringLiteral("select DATE_KD from CLITAB where N=5")).toDateTime(), f.clock.now());
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=5")).toDateTime(),
             Typed);
    if (perDoor)
        QCOMPARE(dump(d, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=5 order by 1")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    else
        QCOMPARE(
            value(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=5")).toByteArray().left(1),
            QByteArray(1, char(0x05)));
    QCOMPARE(count(d, QStringLiteral("select count(*) from PHOTOS where CLI_N=5")), 0);
    QCOMPARE(
        dump(d, QStringLiteral("select TP, NUM, NUMBER_, MARK, FIO_DR, FIO_OWN, CLI_N, CARDCODE, FIO_OPER, "
                               "COMP, KPP, REASON, SCHEME, COMM, PLANT_ID, ORG_ID, COD_PART, BRUTTO, "
                               "TRAILER, PURPOSE, BLANK, DT_RETURN from CARDLOG_AUTO")),
        QStringList{QStringLiteral("1|А123ВС|Т0042|КАМАЗ|Иванов Петр Сергеевич|ООО Ромашка|5|50|Петров П.П.|"
                                   "kpp-1|КПП-1|поставка|Основная|рейс|0|<null>|4|<null>|<null>|<null>|"
                                   "<null>|<null>")});
    QCOMPARE(rows(d, QStringLiteral("select DT_START, DT_END from CARDLOG_AUTO")).value(0),
             (QVariantList{f.clock.now(), Typed}));
    QCOMPARE(value(d, QStringLiteral("select CLI_N from AUTO_BOOK where CODE=10")).toInt(), 5);
    QCOMPARE(
        dump(d, QStringLiteral("select COD_EVENT, NUM_KD, AUTO_NUM, EVENT_ from HIST_USER order by CODE")),
        (QStringList{QStringLiteral("9|00000032|А123ВС КАМАЗ|выдача транспортной карты: ур.доступа=7 "
                                    "схема проезда=Основная № пропуска=Т0042"),
                     QStringLiteral("6|00000032|А123ВС КАМАЗ|новый срок действия транспортной карты по "
                                    "01.06.2025 12:00")}));
    QCOMPARE(dump(d, QStringLiteral("select TABN, RECN, ACT from DBCMDS")),
             QStringList{QStringLiteral("3|5|2")});
    QCOMPARE(count(d, QStringLiteral("select count(*) from LOGTAB")), 1);
    QCOMPARE(f.sent, QList<int>{5});
    QCOMPARE(f.sentCommitted, QList<int>{1});
}

void TstVehicleIssue::organisation_data()
{
    QTest::addColumn<int>("tenant");  // 0: none
    QTest::addColumn<int>("partner"); // 0: none
    QTest::addColumn<QString>("depar");
    QTest::addColumn<QString>("orgCols"); // ORG_ID|COD_PART
    QTest::addColumn<QDateTime>("expire");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("messages");
    const QStringList done{QStringLiteral("Карта выдана.")};
    QTest::newRow("partner") << 0 << 4 << "ООО Партнер"
                             << "<null>|4" << Typed << QStringList{} << done;
    QTest::newRow("tenant, future lease: its end")
        << 5 << 0 << "ООО Аренда"
        << "5|<null>" << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << QStringList{} << done;
    QTest::newRow("tenant, lease ended yesterday: a date asked")
        << 6 << 0 << "ООО Ушли"
        << "6|<null>" << QDateTime(QDate(2026, 3, 15), QTime(0, 0))
        << QStringList{QStringLiteral(
               "Срок окончания аренды для организации ООО Ушли уже наступил. / 2026-03-15")}
        << done;
    QTest::newRow("tenant without lease end") << 7 << 0 << "ООО Бессрочно"
                                              << "7|<null>" << Typed << QStringList{} << done;
    QTest::newRow("none, going on")
        << 0 << 0 << "<null>"
        << "<null>|<null>" << Typed << QStringList{}
        << QStringList{
               QStringLiteral(
                   "Вы не указали к какой организации относится транспортное средство! Продолжить выдачу?"),
               QStringLiteral("Карта выдана.")};
}

void TstVehicleIssue::organisation()
{
    QFETCH(int, tenant);
    QFETCH(int, partner);
    QFETCH(QString, depar);
    QFETCH(QString, orgCols);
    QFETCH(QDateTime, expire);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, messages);
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    CardDesk desk = f.env();
    Dialogs dialogs;
    vehicleissue::Form fm = form(f, 5);
    fm.partner.reset();
    fm.partnerName.clear();
    if (tenant) {
        fm.tenant = tenant;
        fm.tenantName =
            value(d, QStringLiteral("select NAME from AlienOrg where ORG_ID=?"), {tenant}).toString();
    }
    if (partner) {
        fm.partner = partner;
        fm.partnerName = QStringLiteral("ООО Партнер");
    }
    QVERIFY(vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(f.messages.texts(), messages);
    QCOMPARE(dialogs.asked, asked);
    QCOMPARE(dump(d, QStringLiteral("select DEPAR from CLITAB where N=5")), QStringList{depar});
    QCOMPARE(dump(d, QStringLiteral("select ORG_ID, COD_PART from CARDLOG_AUTO")), QStringList{orgCols});
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=5")).toDateTime(),
             expire);
    // The journal keeps the typed end; event 6 names the stored one.
    QCOMPARE(value(d, QStringLiteral("select DT_END from CARDLOG_AUTO")).toDateTime(), Typed);
    QCOMPARE(value(d, QStringLiteral("select EVENT_ from HIST_USER where COD_EVENT=6")).toString(),
             QStringLiteral("новый срок действия транспортной карты по ") +
                 expire.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

void TstVehicleIssue::normalisedAndDefaults()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    CardDesk desk = f.env();
    Dialogs dialogs;
    vehicleissue::Form fm = form(f, 5);
    fm.plate = QStringLiteral("а123вс");
    fm.f = QStringLiteral(" иВАНОВ ");
    fm.i = QStringLiteral("пЕТР");
    fm.o = QStringLiteral("сергеевич");
    fm.endDate = QDate();
    fm.endTime = QStringLiteral("00:00");
    fm.plant.reset();
    f.session.OperPlantId = 0;
    QVERIFY(vehicleissue::issue(desk, fm, dialogs.hooks()));
    // Written back into the boxes.
    QCOMPARE(fm.plate, QStringLiteral("А123ВС"));
    QCOMPARE(fm.f + fm.i + fm.o, QStringLiteral("ИвановПетрСергеевич"));
    QCOMPARE(fm.endDate, QDate(2026, 3, 15));
    QCOMPARE(fm.endTime, QStringLiteral("10:20"));
    QCOMPARE(fm.plant, std::optional<int>(0));
    // The book row matched once names were in case: no question.
    QCOMPARE(dialogs.asked, QStringList{});
    const QDateTime year(QDate(2026, 3, 15), QTime(10, 20));
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=5")).toDateTime(), year);
    QCOMPARE(value(d, QStringLiteral("select DT_END from CARDLOG_AUTO")).toDateTime(), year);
    QCOMPARE(value(d, QStringLiteral("select F_NAME from CLITAB where N=5")).toString(),
             QStringLiteral("А123ВС"));
}

void TstVehicleIssue::refusals_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<IMessages::Kind>("kind");
    QTest::addColumn<QString>("message");
    using K = IMessages::Kind;
    QTest::newRow("no card") << "read" << K::Warning << "Поднесите карту к считывателю!";
    QTest::newRow("no plate") << "plate" << K::Warning << "Укажите номер транспортного средства!";
    QTest::newRow("no make") << "model" << K::Warning << "Вы не указали марку транспортного средства!";
    QTest::newRow("no surname") << "f" << K::Error << "Укажите фамилию водителя!";
    QTest::newRow("no organisation, answered no")
        << "org" << K::Question
        << "Вы не указали к какой организации относится транспортное средство! Продолжить выдачу?";
    QTest::newRow("25:99") << "time" << K::Error << "Некорректно указано время окончания срока действия!";
    QTest::newRow("ended") << "past" << K::Error << "Попытка выдать пропуск с истекшим сроком действия!";
    QTest::newRow("no scheme") << "scheme" << K::Error << "Укажите схему проезда!";
    QTest::newRow("level above 32") << "level" << K::Warning << "";
    // Texts refused by their box before the black lists are searched by them.
    QTest::newRow("surname Müller") << "f foreign" << K::Error
                                    << "Недопустимые символы в поле \"Фамилия\": ü";
    QTest::newRow("first name with ESC")
        << "i ESC" << K::Error
        << "Недопустимые символы в поле \"Имя\": " + fieldtext::characterNames(QString(QChar(0x1B)));
    QTest::newRow("plate with a tab")
        << "plate tab" << K::Error << "Недопустимые символы в поле \"Гос.номер\": табуляция";
    QTest::newRow("owner Şahin") << "owner foreign" << K::Error
                                 << "Недопустимые символы в поле \"Владелец\": Ş";
}

void TstVehicleIssue::refusals()
{
    QFETCH(QString, box);
    QFETCH(IMessages::Kind, kind);
    QFETCH(QString, message);
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10);
    CardDesk desk = f.env();
    Dialogs dialogs;
    vehicleissue::Form fm = form(f, 5);
    if (box == QLatin1String("read"))
        fm.read = {};
    else if (box == QLatin1String("plate"))
        fm.plate = QStringLiteral("  ");
    else if (box == QLatin1String("model"))
        fm.model = 0;
    else if (box == QLatin1String("f"))
        fm.f = QStringLiteral(" ");
    else if (box == QLatin1String("org")) {
        fm.partner.reset();
        f.messages.answers = {IMessages::Answer::No};
    } else if (box == QLatin1String("time"))
        fm.endTime = QStringLiteral("25:99");
    else if (box == QLatin1String("past"))
        fm.endDate = QDate(2025, 3, 15), fm.endTime = QStringLiteral("10:19");
    else if (box == QLatin1String("scheme"))
        fm.scheme.reset();
    else if (box == QLatin1String("level"))
        fm.level = 33;
    else if (box == QLatin1String("f foreign"))
        fm.f = QStringLiteral("Müller");
    else if (box == QLatin1String("i ESC"))
        fm.i = QStringLiteral("Ив") + QChar(0x1B) + QStringLiteral("ан");
    else if (box == QLatin1String("plate tab"))
        fm.plate = QStringLiteral("А1\t23ВС");
    else if (box == QLatin1String("owner foreign"))
        fm.owner = QStringLiteral("Şahin");
    const QStringList before = dump(d, QStringLiteral("select N, F_NAME, LEVEL_KD, NUMBER_ from CLITAB")) +
                               dump(d, QStringLiteral("select CODE, CLI_N from AUTO_BOOK"));
    QVERIFY(!vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().kind, kind);
    if (!message.isEmpty())
        QCOMPARE(f.messages.shown.first().text, message);
    QCOMPARE(dump(d, QStringLiteral("select N, F_NAME, LEVEL_KD, NUMBER_ from CLITAB")) +
                 dump(d, QStringLiteral("select CODE, CLI_N from AUTO_BOOK")),
             before);
    QCOMPARE(count(d, QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
    QCOMPARE(count(d, QStringLiteral("select count(*) from HIST_USER")), 0);
    QCOMPARE(cmdRows(f), 0);
    QVERIFY(f.sent.isEmpty());
}

void TstVehicleIssue::schemeKeptAfterRefusal()
{
    Desk f;
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    f.session.Ini = &ini;
    addCard(f.d(), 5);
    CardDesk desk = f.env();
    Dialogs dialogs;
    dialogs.messAnswer = TFMess::Cancel;
    vehicleissue::Form fm = form(f, 5);
    fm.scheme = 1;
    // A plate the book holds under another make: cancelled there.
    addVehicle(f.d(), 10, QStringLiteral("А123ВС"), 1);
    QVERIFY(!vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(ini.readInteger(vehicleissue::Section, vehicleissue::KeyScheme, 0), 1);
    QCOMPARE(cmdRows(f), 0);
    // Refused before the scheme: nothing remembered.
    exec(f.d(), QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD) values (2, 'Вторая', 3)"));
    fm.scheme = 2;
    fm.endTime = QStringLiteral("25:99");
    QVERIFY(!vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(ini.readInteger(vehicleissue::Section, vehicleissue::KeyScheme, 0), 1);
}

void TstVehicleIssue::noPrefixDrawsEachTime()
{
    Desk f;
    db::Database& d = f.d();
    exec(d, QStringLiteral(
                "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (11, 'Грузовой', '3')"));
    addOrgs(d);
    addCard(d, 5, 0, QStringLiteral("Т0042"));
    addVehicle(d, 10);
    CardDesk desk = f.env();
    Dialogs dialogs;
    QStringList numbers;
    for (int round = 0; round < 2; ++round) {
        vehicleissue::Form fm = form(f, 5);
        fm.userType = 11;
        const std::optional<vehicleissue::Issued> issued = vehicleissue::issue(desk, fm, dialogs.hooks());
        QVERIFY(issued);
        numbers << issued->number;
        QCOMPARE(value(d, QStringLiteral("select CELLPOSITION from CLITAB where N=5")).toString(),
                 issued->number);
        QCOMPARE(value(d, QStringLiteral("select CLI_KIND from CLITAB where N=5")).toInt(), 11);
    }
    QVERIFY(numbers[0] != QStringLiteral("Т0042"));
    QVERIFY2(numbers[0] != numbers[1], qPrintable(numbers.join(QLatin1Char(' '))));
}

void TstVehicleIssue::vehicleWithoutModelInsertedAgain()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    exec(d, QStringLiteral("insert into AUTO_BOOK (CODE, NUM, F_NAME) values (1, 'А123ВС', 'Иванов')"));
    CardDesk desk = f.env();
    Dialogs dialogs;
    vehicleissue::Form fm = form(f, 5);
    fm.partner.reset();
    fm.tenant = 5;
    fm.tenantName = QStringLiteral("ООО Аренда");
    QVERIFY(vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(dialogs.asked, QStringList{});
    QCOMPARE(
        dump(d, QStringLiteral("select NUM, COD_MOD, TP, F_NAME, S_NAME, M_NAME, PASSPORT, FIO_OWN, CLI_N "
                               "from AUTO_BOOK order by CODE")),
        (QStringList{QStringLiteral("А123ВС|<null>|1|Иванов|<null>|<null>|<null>|<null>|<null>"),
                     QStringLiteral("А123ВС|3|1|Иванов|Петр|Сергеевич|4500 123456|ООО Ромашка|5")}));
}

void TstVehicleIssue::bookCancelKeepsNothingElse()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 5);
    addVehicle(d, 10, QStringLiteral("А123ВС"), 1);
    CardDesk desk = f.env();
    Dialogs dialogs;
    dialogs.messAnswer = TFMess::Cancel;
    vehicleissue::Form fm = form(f, 5);
    QVERIFY(!vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(dialogs.asked, QStringList{QStringLiteral(
                                "Транспортное средство с таким номером уже числится под маркой \"ЗИЛ\"!")});
    QCOMPARE(f.messages.texts(), QStringList{});
    QCOMPARE(value(d, QStringLiteral("select LEVEL_KD from CLITAB where N=5")).toInt(), 32);
    QCOMPARE(cmdRows(f), 0);

    // "Обновить марку машины": the book follows, the card is issued.
    dialogs.messAnswer = TFMess::Retry;
    dialogs.asked.clear();
    QVERIFY(vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(dump(d, QStringLiteral("select CODE, COD_MOD, CLI_N from AUTO_BOOK")),
             QStringList{QStringLiteral("10|3|5")});
}

void TstVehicleIssue::cardOwnersFirm()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    exec(d, QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Завод', 7)"));
    addCard(d, 5);
    addVehicle(d, 10);
    f.session.OperPlantId = 2;
    f.session.OperFirmId = 7;
    CardDesk desk = f.env();
    Dialogs dialogs;
    vehicleissue::Form fm = form(f, 5);
    fm.plant.reset(); // the operator's plant
    QVERIFY(vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(value(d, QStringLiteral("select FIRM_ID from CLITAB where N=5")).toInt(), 7);
    QCOMPARE(value(d, QStringLiteral("select PLANT_ID from CARDLOG_AUTO")).toInt(), 2);
}

void TstVehicleIssue::failureLeavesNothing()
{
    Desk f;
    db::Database& d = f.d();
    addOrgs(d);
    addCard(d, 666);
    addVehicle(d, 10);
    exec(d,
         QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, CLI_KIND, CARD_STS, CLI_N) "
                        "values (77, '1', 'Сидоров', ?, 1, 666)"),
         {StaffType});
    exec(d, QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS) values "
                           "(gen_id(GEN_HIST_PCARD, 1), 77, 666, '01.01.2024', 1)"));
    const auto state = [&] {
        return dump(d, QStringLiteral("select N, F_NAME, NUMBER_, LEVEL_KD, CLI_KIND from CLITAB")) +
               dump(d, QStringLiteral("select CLI_N from PERSONNEL")) +
               dump(d, QStringLiteral("select DATE_END from HIST_PCARD")) +
               dump(d, QStringLiteral("select CODE, CLI_N from AUTO_BOOK")) +
               dump(d, QStringLiteral("select count(*) from CLI_EXPIRE")) +
               dump(d, QStringLiteral("select count(*) from CARDLOG_AUTO")) +
               dump(d, QStringLiteral("select count(*) from HIST_USER")) +
               dump(d, QStringLiteral("select count(*) from LOGTAB"));
    };
    const QStringList before = state();
    CardDesk desk = f.env();
    Dialogs dialogs;
    vehicleissue::Form fm = form(f, 666);
    QVERIFY(!vehicleissue::issue(desk, fm, dialogs.hooks()));
    QCOMPARE(state(), before);
    QCOMPARE(cmdRows(f), 0);
    QVERIFY(f.sent.isEmpty());
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY(f.messages.last().startsWith(QStringLiteral("Ошибка при выдаче карты:\n")));
}

QTEST_GUILESS_MAIN(TstVehicleIssue)
#include "tst_vehicleissue.moc"
