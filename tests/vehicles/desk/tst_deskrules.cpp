// The desk's rules without a database: tabs by rights, the vehicle filter,
// names, validity, the optional-fields question, plate keys and the paper
// pass's cells.

#include "shared/timefield.h"
#include "vehicles/desk/deskrules.h"

#include <QTest>

using namespace desk;

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once for
// each row, which QFETCH reads by column name. The slots share no state, so rows and tests can be
// added in any order. Messages, filter texts and cells are compared letter for letter, so a change
// of wording in the rules has to be repeated here.
class TstDeskRules : public QObject
{
    Q_OBJECT

private slots:
    void tabsByRights_data();
    void tabsByRights();
    void filterText_data();
    void filterText();
    void filterMatches_data();
    void filterMatches();
    void nameCase_data();
    void nameCase();
    void validity_data();
    void validity();
    void optionalFields();
    void plateKeys();
    void paperCells_data();
    void paperCells();
    void drivers();
};

// Goods in, goods out and the way to goods come together with O, paper with G and card with H;
// withdrawal needs G or H, so O alone does not bring it. The active tab in these rows is the first
// one shown, in the order paper, card, goods in.
void TstDeskRules::tabsByRights_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("shown"); // P card C goods I/O W withdrawal, T to goods
    QTest::addColumn<int>("active");    // -1 none
    QTest::newRow("O only") << "O"
                            << "IOT" << int(Tab::GoodsIn);
    QTest::newRow("H only") << "H"
                            << "CW" << int(Tab::Card);
    QTest::newRow("G only") << "G"
                            << "PW" << int(Tab::Paper);
    QTest::newRow("G without O") << "GH"
                                 << "PCW" << int(Tab::Paper);
    QTest::newRow("all") << "OGH"
                         << "PCIOWT" << int(Tab::Paper);
    // Letters that grant no tab leave active() empty, which the test turns into -1.
    QTest::newRow("none") << "ABZ"
                          << "" << -1;
}

void TstDeskRules::tabsByRights()
{
    QFETCH(QString, letters);
    QFETCH(QString, shown);
    QFETCH(int, active);
    // Each flag is compared with the presence of its letter, so a tab shown without the right
    // fails just as a missing one does.
    const Tabs t = tabsFor(letters);
    QCOMPARE(t.paper, shown.contains(QLatin1Char('P')));
    QCOMPARE(t.card, shown.contains(QLatin1Char('C')));
    QCOMPARE(t.goodsIn, shown.contains(QLatin1Char('I')));
    QCOMPARE(t.goodsOut, shown.contains(QLatin1Char('O')));
    QCOMPARE(t.withdrawal, shown.contains(QLatin1Char('W')));
    QCOMPARE(t.toGoods, shown.contains(QLatin1Char('T')));
    QCOMPARE(t.active() ? int(*t.active()) : -1, active);
}

// The conditions come in a fixed order, NUM, COD_MOD, FIO_OWN, F_NAME, which is not the order of
// the columns here. An empty text or model 0 leaves its condition out, and the star after the
// closing quote marks a prefix match.
void TstDeskRules::filterText_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("fam");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << ""
                           << ""
                           << "" << 0 << "";
    QTest::newRow("plate") << "А12"
                           << ""
                           << "" << 0 << "(NUM='А12'*)";
    QTest::newRow("all in order") << "А1"
                                  << "ООО"
                                  << "Ив" << 3
                                  << "(NUM='А1'*) and (COD_MOD=3) and (FIO_OWN='ООО'*) and (F_NAME='Ив'*)";
    // Each quote inside the value is doubled, so the text ends in three quotes: two for the one
    // after Рога and one that closes the value.
    QTest::newRow("quotes doubled") << ""
                                    << "ООО 'Рога'"
                                    << "" << 0 << "(FIO_OWN='ООО ''Рога'''*)";
}

void TstDeskRules::filterText()
{
    QFETCH(QString, num);
    QFETCH(QString, own);
    QFETCH(QString, fam);
    QFETCH(int, model);
    QFETCH(QString, text);
    QCOMPARE((AutoFilter{num, own, fam, model}.text()), text);
}

// All the conditions set must hold at once: in "other make" the plate prefix fits, but make 4 is
// not the row's 3, so the row is refused.
void TstDeskRules::filterMatches_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("own");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("match");
    // The row: А123ВС, owner "ООО 'Рога'", driver Иванов, make 3.
    QTest::newRow("nothing set") << ""
                                 << "" << 0 << true;
    QTest::newRow("prefix") << "А12"
                            << "" << 0 << true;
    QTest::newRow("prefix ignoring case") << "а12"
                                          << "" << 0 << true;
    // The digits do occur in А123ВС, but not at its start.
    QTest::newRow("not a prefix") << "12"
                                  << "" << 0 << false;
    QTest::newRow("quote in owner") << ""
                                    << "ооо 'р" << 0 << true;
    QTest::newRow("other make") << "А"
                                << "" << 4 << false;
    QTest::newRow("same make") << "А"
                               << "" << 3 << true;
}

void TstDeskRules::filterMatches()
{
    QFETCH(QString, num);
    QFETCH(QString, own);
    QFETCH(int, model);
    QFETCH(bool, match);
    // The filter below leaves the driver's name empty, so the driver in this row never decides a
    // match.
    const AutoRowKey row{QStringLiteral("А123ВС"), QStringLiteral("ООО 'Рога'"), QStringLiteral("Иванов"), 3};
    QCOMPARE(matches(AutoFilter{num, own, QString(), model}, row), match);
}

// Blanks around the name go, the first letter becomes upper case and the rest lower case, whatever
// the typed case was.
void TstDeskRules::nameCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("mixed") << "иВАНОВ"
                           << "Иванов";
    QTest::newRow("first name") << "пЕТР"
                                << "Петр";
    QTest::newRow("blanks trimmed") << "  сидоров "
                                    << "Сидоров";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one letter") << "я"
                                << "Я";
}

void TstDeskRules::nameCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The qualification is needed: inside this slot a bare nameCase would find the slot itself.
    QCOMPARE(desk::nameCase(typed), stored);
}

// The rows are judged at 10:00 on 15 March, the moment that validity() fixes. In "a minute
// earlier" the end, 11:59, is still ahead of that moment but before the start, so the period is at
// fault; in "expired" the period is in order but ended the day before.
void TstDeskRules::validity_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("error");
    const QDateTime s(QDate(2025, 3, 15), QTime(12, 0));
    QTest::newRow("end = start") << s << s << "";
    QTest::newRow("a minute earlier") << s << s.addSecs(-60) << "Некорректно задан период действия пропуска!";
    QTest::newRow("expired") << s.addDays(-2) << s.addDays(-1)
                             << "Попытка выдать пропуск с истекшим сроком действия!";
    QTest::newRow("a day") << s << s.addDays(1) << "";
}

void TstDeskRules::validity()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, error);
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 0));
    QCOMPARE(validityError(now, start, end), error);
    // Turns text into a time through timefield::read, so the moment checks cover what an operator
    // may type, such as 25:61 or an hour of one digit.
    const auto boxed = [](const char* text) { return timefield::read(QString::fromLatin1(text)).time; };
    QVERIFY(!moment(QDate(2025, 3, 15), boxed("25:61")));
    QCOMPARE(*moment(QDate(2025, 3, 15), boxed("07:05")), QDateTime(QDate(2025, 3, 15), QTime(7, 5)));
    QCOMPARE(*moment(QDate(2025, 3, 15), boxed("7:05")), QDateTime(QDate(2025, 3, 15), QTime(7, 5)));
    QVERIFY(!moment(QDate(2025, 3, 15), boxed("")));
    // A valid time does not make up for a null date: the result is empty.
    QVERIFY(!moment(QDate(), QTime(7, 5)));
    // The time whole, to the millisecond.
    QCOMPARE(*moment(QDate(2025, 3, 15), QTime(23, 59, 59, 999)),
             QDateTime(QDate(2025, 3, 15), QTime(23, 59, 59, 999), Qt::UTC));
}

// An empty list gives an empty string, meaning there is nothing to ask. Otherwise the field names
// are quoted and joined with a comma and a blank, in the order given.
void TstDeskRules::optionalFields()
{
    QCOMPARE(optionalFieldsQuestion({}, false), QString());
    QCOMPARE(
        optionalFieldsQuestion({QStringLiteral("Владелец"), QStringLiteral("Номер бланка")}, false),
        QStringLiteral("Вы не заполнили следующие поля: \"Владелец\", \"Номер бланка\"! Продолжить выдачу "
                       "карты?"));
    QCOMPARE(optionalFieldsQuestion({QStringLiteral("Основание выдачи")}, true),
             QStringLiteral("Вы не запонили следующие поля: \"Основание выдачи\"! Продолжить выдачу карты?"));
}

// Backspace counts as an accepted key, so a typing mistake can be corrected. Ё and ё are refused
// although they are Russian letters; in Unicode they lie outside the run from А to я.
void TstDeskRules::plateKeys()
{
    for (const QChar c : QStringLiteral("09AZaz\bАЯая"))
        QVERIFY2(plateKeyAccepted(c), qPrintable(QString(c)));
    for (const QChar c : QStringLiteral("Ёё -_.,/\"'"))
        QVERIFY2(!plateKeyAccepted(c), qPrintable(QString(c)));
    // Blanks, the hyphen, the tab and ё drop out, and the case of the remaining letters is kept.
    QCOMPARE(plateFiltered(QStringLiteral(" а-123 вс\t77ё")), QStringLiteral("а123вс77"));
    // The minus sign is dropped like any other character that is not a digit, so no negative
    // number can result.
    QCOMPARE(digitsOnly(QStringLiteral("12a3 -4")), QStringLiteral("1234"));
}

// The enterprise name goes before the destination only for a department with a plant other than 0.
// An organisation ignores plant 2, and with no destination the cell is empty even though destName
// is filled.
void TstDeskRules::paperCells_data()
{
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("plant");
    QTest::addColumn<QString>("cell13");
    QTest::newRow("department, enterprise 0") << int(PaperPassView::Dest::Department) << 0 << "Склад";
    QTest::newRow("department of an enterprise")
        << int(PaperPassView::Dest::Department) << 2 << "Завод. Склад";
    QTest::newRow("organisation") << int(PaperPassView::Dest::Organisation) << 2 << "Склад";
    QTest::newRow("none") << int(PaperPassView::Dest::None) << 2 << "";
}

void TstDeskRules::paperCells()
{
    QFETCH(int, dest);
    QFETCH(int, plant);
    QFETCH(QString, cell13);
    PaperPassView v;
    v.number = QStringLiteral("17");
    v.start = QDateTime(QDate(2025, 3, 15), QTime(9, 5));
    v.end = QDateTime(QDate(2025, 3, 16), QTime(18, 0));
    v.f = QStringLiteral("Иванов");
    v.i = QStringLiteral("Петр");
    v.mark = QStringLiteral("КАМАЗ");
    v.plate = QStringLiteral("А123ВС");
    v.dest = PaperPassView::Dest(dest);
    v.plant = plant;
    v.plantName = QStringLiteral("Завод");
    v.destName = QStringLiteral("Склад");
    // The lists are compared element by element, so order and number of cells count too, and cell
    // 12 is expected although its text is empty. The patronymic is not set, yet its full stop is
    // still printed after the initial П.
    const QList<Cell> expected{{5, 2, QStringLiteral("пропуск № 17")},
                               {7, 3, QStringLiteral("15.03.2025 09:05")},
                               {8, 3, QStringLiteral("16.03.2025 18:00")},
                               {9, 3, QStringLiteral("Иванов П. .")},
                               {10, 4, QStringLiteral("КАМАЗ")},
                               {11, 4, QStringLiteral("А123ВС")},
                               {12, 4, QString()},
                               {13, 3, cell13}};
    QCOMPARE(desk::paperCells(v), expected);
}

// The two forms treat gaps differently. cardDriver leaves the patronymic out when there is no
// first name and adds no stray blanks; journalDriver puts its two blanks in regardless, so a
// missing first name leaves a double blank and a missing patronymic a trailing one.
void TstDeskRules::drivers()
{
    QCOMPARE(cardDriver(QStringLiteral("Иванов"), QString(), QStringLiteral("Петрович")),
             QStringLiteral("Иванов"));
    QCOMPARE(cardDriver(QStringLiteral("Иванов"), QStringLiteral("Петр"), QString()),
             QStringLiteral("Иванов Петр"));
    QCOMPARE(journalDriver(QStringLiteral("Иванов"), QString(), QStringLiteral("Петрович")),
             QStringLiteral("Иванов  Петрович"));
    QCOMPARE(journalDriver(QStringLiteral("Иванов"), QStringLiteral("Петр"), QString()),
             QStringLiteral("Иванов Петр "));
}

QTEST_GUILESS_MAIN(TstDeskRules)
#include "tst_deskrules.moc"
