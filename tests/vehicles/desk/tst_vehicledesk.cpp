// The vehicle desk's rounds with no window: the card pass issued from a
// form stores what the desk's card tab stored and gives the form back
// normalised; a question answered "no" at any step, or a plate, make or
// driver's surname not given, stops either round with nothing written and
// nothing asked after it; a listed plate asks and marks the comment; the
// paper round stops alike and reaches its printing; the card look-up of a
// code.

#include "desksupport.h"

#include "printing/spreadsheet.h"
#include "shared/inifile.h"
#include "vehicles/TFMess.h"
#include "vehicles/desk/deskrules.h"
#include "vehicles/desk/vehicledesk.h"

#include <QTest>

using namespace desktest;

namespace
{

// The hooks record their step and answer "no" at `refuse`.
struct Questions {
    QString refuse;
    QStringList asked;

    bool answer(const QString& step)
    {
        asked << step;
        return step != refuse;
    }

    vehicledesk::Hooks hooks()
    {
        return {.dates = [this] { return answer(QStringLiteral("dates")); },
                .person = [this](const QString&, const QString&,
                                 const QString&) { return answer(QStringLiteral("person")); },
                .plateListed = [this](const QString&) { return answer(QStringLiteral("plate")); },
                .askMess = [this](const desk::MessRequest&) -> int {
                    return answer(QStringLiteral("book")) ? TFMess::Yes : TFMess::Cancel;
                },
                .booked = [this] { asked << QStringLiteral("booked"); },
                .checkNoReturn = [this](const QString&,
                                        const QString&) { return answer(QStringLiteral("noReturn")); }};
    }
};

vehicledesk::Vehicle vehicle()
{
    vehicledesk::Vehicle v;
    v.plate = QStringLiteral("а123вс");
    v.model = 3;
    v.modelName = QStringLiteral("КАМАЗ");
    v.f = QStringLiteral("иВАНОВ");
    v.i = QStringLiteral("пЕТР");
    v.owner = QStringLiteral("ООО Ромашка");
    v.reason = QStringLiteral("поставка");
    v.partner = 1;
    v.partnerName = QStringLiteral("Ромашка");
    v.dest = 2;
    v.destName = QStringLiteral("Склад");
    v.comment = QStringLiteral("рейс");
    return v;
}

vehicledesk::CardForm cardForm(Desk& f, int n)
{
    vehicledesk::CardForm form;
    const tempcard::Input in = f.input(n, 0);
    form.cliN = n;
    form.shown = in.shown;
    form.hex = in.hex;
    form.dec = in.dec;
    form.shownNumber = in.shownNumber;
    form.v = vehicle();
    form.endDate = QDate(2025, 3, 16);
    form.endTime = QTime(18, 0);
    form.scheme = 1;
    form.schemeName = QStringLiteral("Основная");
    form.level = 7;
    form.doors = in.doorMask;
    form.noPlant = {0, QStringLiteral("Основное"), 0};
    form.kpp = QStringLiteral("КПП-1");
    form.transportType = AutoType;
    form.prefix = QStringLiteral("Т");
    return form;
}

// Partner 1 of the book.
void addPartner(Desk& f)
{
    exec(f.d(), QStringLiteral("insert into PARTNERS_BOOK (CODE, NAME) values (1, 'Ромашка')"));
}

int written(Desk& f)
{
    return count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")) +
           count(f.d(), QStringLiteral("select count(*) from DBCMDS")) +
           count(f.d(), QStringLiteral("select count(*) from CLITAB where NUMBER_ is not null"));
}

} // namespace

class TstVehicleDesk : public QObject
{
    Q_OBJECT

private slots:
    void cardPassStored();
    void timesFromTheBoxes_data();
    void timesFromTheBoxes();
    void refusedStepWritesNothing_data();
    void refusedStepWritesNothing();
    void listedPlateAsksAndMarks();
    void paperRoundReachesPrinting();
    void cardLookUp();
};

void TstVehicleDesk::cardPassStored()
{
    Desk f;
    addPartner(f);
    addCard(f.d(), 5);
    IniFile ini(f.t->folder() + "/Velcora.INI");
    f.session.Ini = &ini;
    vehicledesk::CardForm form = cardForm(f, 5);
    CardDesk desk = f.env();
    Questions q;
    QVERIFY(vehicledesk::card(desk, form, q.hooks()));
    f.session.Ini = nullptr;
    QCOMPARE(f.messages.last(), QStringLiteral("Карта выдана."));
    // A new plate: the book takes it without a question.
    QCOMPARE(q.asked, (QStringList{"dates", "person", "booked", "noReturn"}));
    QCOMPARE(form.v.plate, QStringLiteral("А123ВС"));
    QCOMPARE(form.v.f, QStringLiteral("Иванов"));
    QCOMPARE(form.v.i, QStringLiteral("Петр"));
    QCOMPARE(form.plant->code, 0);
    QCOMPARE(dump(f.d(), QStringLiteral("select F_NAME, M_NAME, NUMBER_, LEVEL_KD from CLITAB where N=5")),
             QStringList{QStringLiteral("А123ВС|Иванов Петр|Т0001|7")});
    QCOMPARE(dump(f.d(), QStringLiteral("select TP, NUM, MARK, FIO_DR, CLI_N, KPP, COMM, PURPOSE, FIO_OWN, "
                                        "COD_PART from CARDLOG_AUTO")),
             QStringList{QStringLiteral("1|А123ВС|КАМАЗ|Иванов Петр |5|КПП-1|рейс|Склад|ООО Ромашка|1")});
    QCOMPARE(ini.readInteger(QStringLiteral("FInOutTM"), QStringLiteral("Схема для карты"), 0), 1);
    QCOMPARE(f.sent, QList<int>{5});
}

// The times as the boxes give them: whole to the millisecond, or none (a box
// that holds no time) refused at its place with its message.
void TstVehicleDesk::timesFromTheBoxes_data()
{
    QTest::addColumn<QString>("round"); // "card" or "paper"
    QTest::addColumn<QTime>("start");   // the paper round's
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("asked");
    const QTime last(23, 59, 59, 999);
    QTest::newRow("card: end whole") << "card" << QTime() << last << ""
                                     << QStringList{"dates", "person", "booked", "noReturn"};
    QTest::newRow("card: no end time")
        << "card" << QTime() << QTime() << "Некорректно указано время окончания срока действия!"
        << QStringList{"dates"};
    QTest::newRow("paper: no start time")
        << "paper" << QTime() << last << "Некорректно указано время начала срока действия!"
        << QStringList{"dates"};
    QTest::newRow("paper: no end time")
        << "paper" << QTime(8, 0) << QTime() << "Некорректно указано время окончания срока действия!"
        << QStringList{"dates"};
    QTest::newRow("paper: a millisecond before the start")
        << "paper" << last << QTime(23, 59, 59, 998) << "Некорректно задан период действия пропуска!"
        << QStringList{"dates"};
}

void TstVehicleDesk::timesFromTheBoxes()
{
    QFETCH(QString, round);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QString, error);
    Desk f;
    addPartner(f);
    addCard(f.d(), 5);
    CardDesk desk = f.env();
    Questions q;
    if (round == QLatin1String("card")) {
        vehicledesk::CardForm form = cardForm(f, 5);
        form.endTime = end;
        QCOMPARE(vehicledesk::card(desk, form, q.hooks()), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(value(f.d(), QStringLiteral("select DT_END from CARDLOG_AUTO")).toDateTime(),
                     QDateTime(form.endDate, end));
    } else {
        printing::NoOfficeStarter office;
        printing::ExcelTemplateReport excel(office, printing::ReleaseKind::Quit);
        paperpass::Printing printing{excel, [](printing::Sheet&, const QString&) {}};
        vehicledesk::PaperForm paper;
        paper.v = vehicle();
        paper.startDate = paper.endDate = QDate(2025, 3, 16);
        paper.startTime = start;
        paper.endTime = end;
        paper.noPlant = {0, QStringLiteral("Основное"), 0};
        QVERIFY(vehicledesk::paper(desk, paper, q.hooks(), printing).number.isEmpty());
    }
    QTEST(q.asked, "asked");
    if (!error.isEmpty()) {
        QCOMPARE(f.messages.last(), error);
        QCOMPARE(written(f), 0);
    }
}

void TstVehicleDesk::refusedStepWritesNothing_data()
{
    QTest::addColumn<QString>("round"); // "card" or "paper"
    QTest::addColumn<QString>("blank"); // the box left empty
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<int>("questions"); // the desk's own questions shown
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("error"); // the refusal shown; empty: none
    const QString card = QStringLiteral("card");
    const QString none;
    QTest::newRow("no destination") << card << none << QStringLiteral("question") << 1 << QStringList{}
                                    << none;
    QTest::newRow("dates") << card << none << QStringLiteral("dates") << 0 << QStringList{"dates"} << none;
    QTest::newRow("driver listed") << card << none << QStringLiteral("person") << 0
                                   << QStringList{"dates", "person"} << none;
    QTest::newRow("plate listed") << card << none << QStringLiteral("plate") << 0
                                  << QStringList{"dates", "person", "plate"} << none;
    QTest::newRow("book") << card << none << QStringLiteral("book") << 0
                          << QStringList{"dates", "person", "plate", "book", "booked"} << none;
    QTest::newRow("passes not withdrawn")
        << card << none << QStringLiteral("noReturn") << 0
        << QStringList{"dates", "person", "plate", "book", "booked", "noReturn"} << none;
    // The vehicle and the driver typed: refused before anything is asked.
    const QString noPlate = QStringLiteral("Укажите номер транспортного средства!");
    const QString noMake = QStringLiteral("Вы не указали марку транспортного средства!");
    const QString noSurname = QStringLiteral("Укажите фамилию водителя!");
    for (const char* round : {"card", "paper"}) {
        const QByteArray r(round);
        const QString name = QString::fromLatin1(round);
        QTest::newRow((r + ": no plate").constData())
            << name << QStringLiteral("plate") << none << 0 << QStringList{} << noPlate;
        QTest::newRow((r + ": no make").constData())
            << name << QStringLiteral("make") << none << 0 << QStringList{} << noMake;
        QTest::newRow((r + ": no surname").constData())
            << name << QStringLiteral("surname") << none << 0 << QStringList{} << noSurname;
        QTest::newRow((r + ": a surname of blanks").constData())
            << name << QStringLiteral("blank surname") << none << 0 << QStringList{} << noSurname;
    }
}

void TstVehicleDesk::refusedStepWritesNothing()
{
    QFETCH(QString, round);
    QFETCH(QString, blank);
    QFETCH(QString, refuse);
    QFETCH(QString, error);
    Desk f;
    addPartner(f);
    addCard(f.d(), 5);
    // The plate listed and in the book under another driver: every hook asks.
    addVehicle(f.d(), 10);
    exec(f.d(), QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (1, 10, 'А123ВС')"));
    vehicledesk::CardForm form = cardForm(f, 5);
    form.v.f = QStringLiteral("Сидоров");
    if (refuse == QLatin1String("question")) {
        form.v.dest.reset();
        f.messages.defaultAnswer = IMessages::Answer::No;
    }
    if (blank == QLatin1String("plate"))
        form.v.plate.clear();
    else if (blank == QLatin1String("make"))
        form.v.model.reset();
    else if (blank == QLatin1String("surname"))
        form.v.f.clear();
    else if (blank == QLatin1String("blank surname"))
        form.v.f = QStringLiteral("   ");
    CardDesk desk = f.env();
    Questions q{refuse};
    if (round == QLatin1String("card")) {
        QVERIFY(!vehicledesk::card(desk, form, q.hooks()));
    } else {
        printing::NoOfficeStarter office;
        printing::ExcelTemplateReport excel(office, printing::ReleaseKind::Quit);
        paperpass::Printing printing{excel, [](printing::Sheet&, const QString&) {}};
        vehicledesk::PaperForm paper;
        paper.v = form.v;
        paper.startDate = paper.endDate = QDate(2025, 3, 15);
        paper.startTime = QTime(8, 0);
        paper.endTime = QTime(18, 0);
        paper.noPlant = form.noPlant;
        QVERIFY(vehicledesk::paper(desk, paper, q.hooks(), printing).number.isEmpty());
    }
    QTEST(q.asked, "asked");
    int questions = 0;
    QStringList errors;
    for (const ScriptedMessages::Shown& s : f.messages.shown) {
        questions += s.kind == IMessages::Kind::Question;
        if (s.kind == IMessages::Kind::Error)
            errors << s.text;
    }
    QTEST(questions, "questions");
    QCOMPARE(errors, error.isEmpty() ? QStringList{} : QStringList{error});
    QCOMPARE(written(f), 0);
    QVERIFY(f.sent.isEmpty());
}

void TstVehicleDesk::listedPlateAsksAndMarks()
{
    Desk f;
    exec(f.d(),
         QStringLiteral("insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM) values (1, null, 'А123ВС')"));
    QString comment = QStringLiteral("рейс");
    QStringList asked;
    const auto listed = [&](const QString& plate) {
        asked << plate;
        return true;
    };
    QVERIFY(vehicledesk::blackLists(f.d(), QStringLiteral("Иванов"), {}, {}, QStringLiteral("В1"), comment,
                                    {}, listed));
    QVERIFY(asked.isEmpty());
    QCOMPARE(comment, QStringLiteral("рейс"));
    QVERIFY(vehicledesk::blackLists(f.d(), QStringLiteral("Иванов"), {}, {}, QStringLiteral("А123ВС"),
                                    comment, {}, listed));
    QCOMPARE(asked, QStringList{QStringLiteral("А123ВС")});
    QCOMPARE(comment, QStringLiteral("Тр.средство из черного списка! рейс"));
    // The mark keeps the comment within its 255 characters.
    comment = QString(255, QLatin1Char('x'));
    QVERIFY(vehicledesk::blackLists(f.d(), {}, {}, {}, QStringLiteral("А123ВС"), comment, {}, listed));
    QCOMPARE(comment.size(), 255);
    QVERIFY(comment.startsWith(QStringLiteral("Тр.средство из черного списка! x")));
}

void TstVehicleDesk::paperRoundReachesPrinting()
{
    Desk f;
    addPartner(f);
    class NoOffice : public printing::SpreadsheetStarter
    {
    public:
        std::unique_ptr<printing::Spreadsheet> start() override
        {
            throw printing::SpreadsheetError(QStringLiteral("нет офиса"));
        }
    } office;
    printing::ExcelTemplateReport excel(office, printing::ReleaseKind::Quit);
    paperpass::Printing printing{excel, [](printing::Sheet&, const QString&) {}};
    vehicledesk::PaperForm form;
    form.v = vehicle();
    form.startDate = form.endDate = QDate(2025, 3, 15);
    form.startTime = QTime(12, 0);
    form.endTime = QTime(11, 59);
    form.noPlant = {0, QStringLiteral("Основное"), 0};
    CardDesk desk = f.env();
    Questions q;
    // A period ending before it starts: refused before any hook past the dates.
    QVERIFY(vehicledesk::paper(desk, form, q.hooks(), printing).number.isEmpty());
    QCOMPARE(f.messages.last(), QStringLiteral("Некорректно задан период действия пропуска!"));
    QCOMPARE(q.asked, QStringList{"dates"});
    // The optional boxes asked about, then every check; the missing template
    // stops the printing with nothing journalled.
    form.endTime = QTime(18, 0);
    f.messages.clear();
    q.asked.clear();
    QVERIFY(vehicledesk::paper(desk, form, q.hooks(), printing).number.isEmpty());
    QCOMPARE(q.asked, (QStringList{"dates", "person", "booked", "noReturn"}));
    QCOMPARE(f.messages.texts(),
             (QStringList{desk::optionalFieldsQuestion(
                              {QStringLiteral("Номер бланка"), QStringLiteral("Схема проезда")}, false),
                          QStringLiteral("Шаблон пропуска (Template_AutoCard.xls) не найден!")}));
    QCOMPARE(form.plant->code, 0);
    QCOMPARE(form.v.plate, QStringLiteral("А123ВС"));
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from CARDLOG_AUTO")), 0);
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from AUTO_BOOK where NUM='А123ВС'")), 1);
}

void TstVehicleDesk::cardLookUp()
{
    Desk f;
    addCard(f.d(), 5, 3, QStringLiteral("Т0005"));
    QVERIFY(!vehicledesk::findCard(f.d(), 60, true));
    const std::optional<vehicledesk::Card> bare = vehicledesk::findCard(f.d(), 50, false);
    QVERIFY(bare);
    QCOMPARE(bare->cliN, 5);
    QCOMPARE(bare->number, QStringLiteral("Т0005"));
    QCOMPARE(bare->cellPosition, QStringLiteral("Т0005"));
    QCOMPARE(bare->firm.toInt(), 3);
    QVERIFY(!bare->shown);
    const std::optional<vehicledesk::Card> shown = vehicledesk::findCard(f.d(), 50, true);
    QVERIFY(shown && shown->shown);
    QCOMPARE(shown->shown->cliN, 5);
}

QTEST_MAIN(TstVehicleDesk)
#include "tst_vehicledesk.moc"
