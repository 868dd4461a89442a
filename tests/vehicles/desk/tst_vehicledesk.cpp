// The vehicle desk's rounds with no window: the card pass issued from a
// form stores what the desk's card tab stored and gives the form back
// normalised; a question answered "no" at any step stops the round with
// nothing written and nothing asked after it; a listed plate asks and marks
// the comment; the paper round stops alike and reaches its printing; the
// card look-up of a code.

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
    form.endTime = QStringLiteral("18:00");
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

void TstVehicleDesk::refusedStepWritesNothing_data()
{
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<int>("questions"); // the desk's own questions shown
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("no destination") << QStringLiteral("question") << 1 << QStringList{};
    QTest::newRow("dates") << QStringLiteral("dates") << 0 << QStringList{"dates"};
    QTest::newRow("driver listed") << QStringLiteral("person") << 0 << QStringList{"dates", "person"};
    QTest::newRow("plate listed") << QStringLiteral("plate") << 0 << QStringList{"dates", "person", "plate"};
    QTest::newRow("book") << QStringLiteral("book") << 0
                          << QStringList{"dates", "person", "plate", "book", "booked"};
    QTest::newRow("passes not withdrawn")
        << QStringLiteral("noReturn") << 0
        << QStringList{"dates", "person", "plate", "book", "booked", "noReturn"};
}

void TstVehicleDesk::refusedStepWritesNothing()
{
    QFETCH(QString, refuse);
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
    CardDesk desk = f.env();
    Questions q{refuse};
    QVERIFY(!vehicledesk::card(desk, form, q.hooks()));
    QTEST(q.asked, "asked");
    int questions = 0;
    for (const ScriptedMessages::Shown& s : f.messages.shown)
        questions += s.kind == IMessages::Kind::Question;
    QTEST(questions, "questions");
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
    form.startTime = QStringLiteral("12:00");
    form.endTime = QStringLiteral("11:59");
    form.noPlant = {0, QStringLiteral("Основное"), 0};
    CardDesk desk = f.env();
    Questions q;
    // A period ending before it starts: refused before any hook past the dates.
    QVERIFY(vehicledesk::paper(desk, form, q.hooks(), printing).number.isEmpty());
    QCOMPARE(f.messages.last(), QStringLiteral("Некорректно задан период действия пропуска!"));
    QCOMPARE(q.asked, QStringList{"dates"});
    // The optional boxes asked about, then every check; the missing template
    // stops the printing with nothing journalled.
    form.endTime = QStringLiteral("18:00");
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
