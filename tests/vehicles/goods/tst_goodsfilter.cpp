// The goods keys without a database: the report's caption and group
// captions, its column deletions for tick sets and the 32 cells of a row.

#include "vehicles/goods/goodsfilter.h"

#include <QTest>

using namespace goodsfilter;

namespace
{
// Checks the goods report's keys as plain values, with no database behind them. A helper turns a
// comma-separated list of tick names into a tick set, which is then fed to the column deletions,
// to the row builder and to the question whether the pass log is needed. Captions and time errors
// are checked from key sets filled in by hand. Row cells 0 to 31 stand for sheet columns A to AF,
// so the deletion ranges and the cell indexes describe the same layout and must change together.
// The position of a name in the table below is its index in the tick set, so its order must match
// that of the ticks.
const char* const tickNames[TickCount] = {"ChProp",  "ChDatProp", "ChResProp",   "ChTermin", "ChBlank",
                                          "ChOper1", "ChSch",     "ChAuto",      "ChOwn",    "ChDriv",
                                          "ChTrail", "ChPlant",   "ChForw",      "ChDat",    "ChKPP",
                                          "ChOper2", "ChFr",      "ChBrutto",    "ChDoc",    "ChOform",
                                          "ChPol",   "ChComm",    "ChDatReturn", "ChOper3",  "ChKPPReturn"};

// Starts from a full tick set and clears the named ones; "*" clears all of them. A name that is
// not in the table is passed over silently, so a misspelt one leaves its column ticked and shows
// up as a wrong expectation in the calling test.
Ticks untick(const QString& names)
{
    Ticks t = allTicked();
    if (names == u"*") {
        t.fill(false);
        return t;
    }
    // Skipping empty parts lets an empty string mean that nothing is unticked, as the first
    // deletion row needs.
    for (const QString& n : names.split(u',', Qt::SkipEmptyParts))
        for (int i = 0; i < TickCount; ++i)
            if (n == QString::fromLatin1(tickNames[i]))
                t[i] = false;
    return t;
}
} // namespace

class TstGoodsFilter : public QObject
{
    Q_OBJECT

private slots:
    void deletions_data();
    void deletions();
    void caption_data();
    void caption();
    void groupCaptions();
    void timeErrors();
    void row();
    void rowOut();
    void passLogNeeded();
};

// Expected ranges run from the right end of the sheet to the left: deleting a column shifts the
// letters of those to its right, so the ranges still to come stay valid. The last column is the
// number of columns that remain out of 32.
void TstGoodsFilter::deletions_data()
{
    QTest::addColumn<QString>("unticked");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<int>("left");
    QTest::newRow("all ticked") << ""
                                << "" << 32;
    QTest::newRow("vehicle alone: model only") << "ChAuto"
                                               << "M" << 31;
    // Column L, the plate, goes together with M here because vehicle, owner and driver are all
    // unticked. With the driver still ticked, as in the next row, L stays. Count: O, N and L:M are
    // 1+1+2 = 4 columns, 32-4 = 28.
    QTest::newRow("vehicle, owner, driver: plate too") << "ChAuto,ChOwn,ChDriv"
                                                       << "O,N,L:M" << 28;
    QTest::newRow("vehicle and owner: model only") << "ChAuto,ChOwn"
                                                   << "N,M" << 30;
    QTest::newRow("pass alone keeps the number") << "ChProp"
                                                 << "C:D" << 30;
    // The issue date is still ticked here, so its column E and the pass number in B stay and C:D
    // goes. Once the date is unticked too, as in the next row, E goes and the range grows to B:D.
    QTest::newRow("pass with issue date ticked") << "ChProp,ChResProp,ChTermin,ChBlank,ChOper1"
                                                 << "J,I,G:H,F,C:D" << 25;
    QTest::newRow("pass and its journal columns") << "ChProp,ChDatProp,ChResProp,ChTermin,ChBlank,ChOper1"
                                                  << "J,I,G:H,F,E,B:D" << 23;
    // One tick covers three columns, W to Y, which are cells 22 to 24 of a row.
    QTest::newRow("weights") << "ChBrutto"
                             << "W:Y" << 29;
    QTest::newRow("right end") << "ChKPPReturn,ChOper3,ChDatReturn"
                               << "AF,AE,AD" << 29;
    // Column A, the row number, has no tick of its own and survives even an empty tick set: the
    // listed ranges add up to 31 columns.
    QTest::newRow("nothing ticked: column A")
        << "*"
        << "AF,AE,AD,AC,AB,AA,Z,W:Y,V,U,T,S,R,Q,P,O,N,L:M,K,J,I,G:H,F,E,B:D" << 1;
}

void TstGoodsFilter::deletions()
{
    QFETCH(QString, unticked);
    QFETCH(QString, deleted);
    QFETCH(int, left);
    const QStringList ranges = deletedColumns(untick(unticked));
    QCOMPARE(ranges.join(u','), deleted);
    // Checks the widths apart from the text of the ranges: a range such as C:D takes away two
    // columns, a single letter one.
    int n = 32;
    for (const QString& r : ranges)
        n -= rangeWidth(r);
    QCOMPARE(n, left);
}

// Each part of a caption ends with a space, so the expected texts do too, and a key that is not
// set adds nothing.
void TstGoodsFilter::caption_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no keys") << Keys{} << "";
    // Sets competing keys on purpose. Department and organisation are both given and the
    // department's name appears; paper pass and card are both given and the paper number appears.
    // The plate is entered in lower case and comes out in capitals.
    Keys all;
    all.goods = 3;
    all.goodsName = QStringLiteral("Цемент");
    all.d1 = QDate(2026, 3, 1);
    all.d2 = QDate(2026, 3, 2);
    all.t1 = QTime(8, 5);
    all.t2 = QTime(17, 30);
    all.dep = 4;
    all.depName = QStringLiteral("Склад");
    all.org = 9;
    all.orgName = QStringLiteral("ООО Ромашка");
    all.plant = 1;
    all.plantName = QStringLiteral("Завод");
    all.partner = 2;
    all.partnerName = QStringLiteral("O'Neil");
    all.model = 1;
    all.modelName = QStringLiteral("ЗИЛ");
    all.plate = QStringLiteral("а123вс");
    all.driver = QStringLiteral("Иванов И.И.");
    all.kpp = QStringLiteral("КПП-1");
    all.oper = QStringLiteral("Петров");
    all.paper = true;
    all.paperNum = 15;
    all.card = true;
    all.cardCode = 50;
    QTest::newRow("every key, goods in")
        << all
        << "Груз: Цемент За период с 01.03.26 08:05 по 02.03.26 17:30 Получатель: Склад Предприятие: Завод "
           "Отправитель: O'Neil Тр.средство: ЗИЛ А123ВС Водитель: Иванов И.И. Через КПП: КПП-1 "
           "Операционист: Петров Пропуск №: 15 ";
    // Each change uncovers another branch: without the department the organisation's name takes
    // its place, without the paper pass the card code is shown, and without the start date the
    // whole period is dropped although the end date and both times are still set.
    Keys out = all;
    out.direction = 1;
    out.dep.reset();
    out.paper = false;
    out.goods.reset();
    out.d1 = QDate();
    QTest::newRow("goods out: captions swap, card, one date")
        << out
        << "Отправитель: ООО Ромашка Предприятие: Завод Получатель: O'Neil Тр.средство: ЗИЛ А123ВС "
           "Водитель: Иванов И.И. Через КПП: КПП-1 Операционист: Петров Пропуск-карточка, dec: 50 ";
    Keys plate;
    plate.plate = QStringLiteral("х001хх");
    QTest::newRow("plate alone") << plate << "Тр.средство: Х001ХХ ";
    Keys model;
    model.model = 2;
    model.modelName = QStringLiteral("КРАЗ");
    // The card is chosen but its code is left at the default, and the caption then has no card
    // part.
    model.card = true;
    QTest::newRow("model alone, card code 0") << model << "Тр.средство: КРАЗ ";
}

void TstGoodsFilter::caption()
{
    QFETCH(Keys, keys);
    QFETCH(QString, caption);
    // The qualifier is needed: inside this method the plain name means the fetched local string,
    // which also hides the slot of the same name.
    QCOMPARE(goodsfilter::caption(keys), caption);
}

// Direction 0 is goods in and 1 goods out. Department and partner trade the roles of receiver and
// sender between the two, so each caption is checked for both values.
void TstGoodsFilter::groupCaptions()
{
    QCOMPARE(depGroupCaption(0), QStringLiteral("Получатель"));
    QCOMPARE(partnerGroupCaption(0), QStringLiteral("Отправитель"));
    QCOMPARE(depGroupCaption(1), QStringLiteral("Отправитель"));
    QCOMPARE(partnerGroupCaption(1), QStringLiteral("Получатель"));
    QCOMPARE(reportTitle(0), QStringLiteral("Отчет о ввозе материальных ценностей"));
    QCOMPARE(reportTitle(1), QStringLiteral("Отчет о вывозе материальных ценностей"));
    QCOMPARE(plantHeading(0), QStringLiteral("На предприятие"));
    QCOMPARE(plantHeading(1), QStringLiteral("С предприятия"));
}

// Default keys pass, so their times are valid from the start. An invalid start and an invalid end
// have messages of their own.
void TstGoodsFilter::timeErrors()
{
    Keys k;
    QVERIFY(timeError(k).isEmpty());
    k.t1 = QTime();
    QCOMPARE(timeError(k), QStringLiteral("Некорректно указано время начала периода!"));
    // The start is made valid again so that the end time is the one thing wrong. Midnight is a
    // valid time, unlike a null one, and hour 25 makes Qt build an invalid time.
    k.t1 = QTime(0, 0);
    k.t2 = QTime(25, 0);
    QCOMPARE(timeError(k), QStringLiteral("Некорректно указано время окончания периода!"));
}

// Fills a document and its pass log with distinct values, so that a cell taken from the wrong
// field shows. The cells are read by index, and a column put in the middle would move all the
// checks after it.
void TstGoodsFilter::row()
{
    ReportDoc d;
    d.dt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    d.numCard = QStringLiteral("1234");
    // A client number other than zero makes this a card pass: cell 2 then names the card and cell
    // 3 holds its code. Compare the outgoing row, where it is 0 and both stay empty.
    d.cliN = 5;
    d.cardCode = 50;
    d.numAuto = QStringLiteral("А123ВС");
    d.codMod = 1;
    d.modelName = QStringLiteral("ЗИЛ");
    d.owner = QStringLiteral("ООО Ромашка");
    d.driver = QStringLiteral("Иванов И.И.");
    d.forwarder = QStringLiteral("Сидоров");
    d.plant = QStringLiteral("Завод");
    d.kpp = QStringLiteral("КПП-1");
    d.oper = QStringLiteral("Петров");
    d.lines = QStringLiteral("Цемент - 2 т");
    d.brutto = 12.5;
    d.pack = 0.125;
    d.typeName = QStringLiteral("ТТН");
    d.numDoc = QStringLiteral("77");
    d.partnerName = QStringLiteral("O'Neil");
    d.depOrgName = QStringLiteral("Склад");
    d.comm = QStringLiteral("без пломб");
    PassLog l;
    l.dt = QDateTime(QDate(2026, 2, 28), QTime(9, 0));
    l.reason = QStringLiteral("разгрузка");
    l.dStart = l.dt;
    l.dEnd = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    l.blank = 17;
    l.oper = QStringLiteral("Кузнецов");
    l.scheme = QStringLiteral("Главный");
    l.trailer = QStringLiteral("ПР-1");
    d.log = l;

    QVariantList r = reportRow(3, d, allTicked(), 0);
    QCOMPARE(r.size(), 32);
    QCOMPARE(r[0].toInt(), 3);
    QCOMPARE(r[1].toString(), d.numCard);
    QCOMPARE(r[2].toString(), QStringLiteral("Карточка"));
    QCOMPARE(r[3].toInt(), 50);
    QCOMPARE(r[4].toDateTime(), l.dt);
    QCOMPARE(r[5].toString(), l.reason);
    QCOMPARE(r[7].toDateTime(), l.dEnd);
    QCOMPARE(r[8].toInt(), 17);
    QCOMPARE(r[10].toString(), l.scheme);
    QCOMPARE(r[12].toString(), d.modelName);
    QCOMPARE(r[13].toString(), d.owner);
    QCOMPARE(r[15].toString(), l.trailer);
    // The type is checked besides the value, because a date or weight turned into text could still
    // convert back and pass the value check alone.
    QCOMPARE(r[18].metaType().id(), QMetaType::QDateTime);
    QCOMPARE(r[18].toDateTime(), d.dt);
    QCOMPARE(r[22].metaType().id(), QMetaType::Double);
    QCOMPARE(r[22].toDouble(), 12.5);
    // An empty variant and an empty text both compare equal to a null string, so these checks
    // accept either.
    QCOMPARE(r[23].toString(), QString()); // no net weight
    QCOMPARE(r[24].toDouble(), 0.125);
    QCOMPARE(r[25].toString(), QStringLiteral("ТТН №77"));
    QCOMPARE(r[26].toString(), d.partnerName); // goods in: the partner drew it up
    QCOMPARE(r[27].toString(), d.depOrgName);
    QCOMPARE(r[29].toString(), QString()); // not withdrawn
    l.dReturn = QDateTime(QDate(2026, 3, 1), QTime(18, 0));
    l.operReturn = QStringLiteral("Орлов");
    l.kppReturn = QStringLiteral("КПП-2");
    // The document holds the log as it was when assigned, so the changed log has to be assigned
    // again before the row is rebuilt.
    d.log = l;
    r = reportRow(1, d, allTicked(), 0);
    QCOMPARE(r[29].toDateTime(), l.dReturn);
    QCOMPARE(r[30].toString(), l.operReturn);
    QCOMPARE(r[31].toString(), l.kppReturn);

    // Unticked columns are left empty for the deletion; the pass number stays.
    r = reportRow(1, d, untick(QStringLiteral("ChProp,ChAuto,ChOwn,ChFr,ChDoc,ChOform,ChPol")), 0);
    QCOMPARE(r[1].toString(), d.numCard);
    // Cells 2 and 3 belong to the pass, 12 to the vehicle model, 13 to the owner, 21 to the goods,
    // and 25 to 27 to the document and its two parties. The plate in cell 11 stays, matching the
    // deletions, which keep column L while the driver is ticked.
    for (int c : {2, 3, 12, 13, 21, 25, 26, 27})
        QCOMPARE(r[c].toString(), QString());
    QCOMPARE(r[11].toString(), d.numAuto);
}

void TstGoodsFilter::rowOut()
{
    ReportDoc d;
    d.dt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    d.numAuto = QStringLiteral("А123ВС");
    d.cliN = 0;
    d.partnerName = QStringLiteral("Получатель-1");
    d.depOrgName = QStringLiteral("Склад");
    d.numDoc = QStringLiteral("5");
    const QVariantList r = reportRow(1, d, allTicked(), 1);
    // No pass: the pass columns stay empty.
    for (int c = 1; c <= 10; ++c)
        QCOMPARE(r[c].toString(), QString());
    QCOMPARE(r[12].toString(), QString()); // no model
    // No document type is set, so its place before the number is empty and the separating space
    // remains.
    QCOMPARE(r[25].toString(), QStringLiteral(" №5"));
    // Goods out: the two parties change cells against the incoming row, the own side first and the
    // partner second.
    QCOMPARE(r[26].toString(), d.depOrgName);
    QCOMPARE(r[27].toString(), d.partnerName);
    QCOMPARE(r[22].toString(), QString());
}

// The ten names are the columns filled from the pass log. Unticking them all makes the log
// unnecessary, while a single one left ticked, here the checkpoint of the return, makes it needed
// again.
void TstGoodsFilter::passLogNeeded()
{
    QVERIFY(needsPassLog(allTicked()));
    QVERIFY(!needsPassLog(untick(QStringLiteral("ChDatProp,ChResProp,ChTermin,ChBlank,ChOper1,ChSch,ChTrail,"
                                                "ChDatReturn,ChOper3,ChKPPReturn"))));
    QVERIFY(needsPassLog(untick(QStringLiteral("ChDatProp,ChResProp,ChTermin,ChBlank,ChOper1,ChSch,ChTrail,"
                                               "ChDatReturn,ChOper3"))));
}

QTEST_APPLESS_MAIN(TstGoodsFilter)
#include "tst_goodsfilter.moc"
