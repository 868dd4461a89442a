// CheckCar on a real database with scripted answers: a new plate, a plate
// under another make, other driver or owner data.

#include "desksupport.h"

#include "vehicles/TFMess.h"
#include "vehicles/desk/checkcar.h"

#include <QTest>

using namespace desktest;

namespace
{

// Stands in for the question dialog: it keeps each request and gives the prepared answers in turn.
// When they run out it answers Cancel, so a question the test didn't expect is recorded and isn't
// taken for consent.
struct Asked {
    QList<int> answers;
    QList<desk::MessRequest> asked;
    // The function refers to this object, which must live as long as the function is in use.
    desk::AskMess ask()
    {
        return [this](const desk::MessRequest& r) {
            asked << r;
            return answers.isEmpty() ? int(TFMess::Cancel) : answers.takeFirst();
        };
    }
};

// The values go by position. The partner comes before the owner and both are strings, so swapping
// them would still compile. Apart from the partner, the data equal the row that addVehicle writes
// by default.
desk::CarInput typed()
{
    return {QStringLiteral("А123ВС"),      QStringLiteral("Иванов"),
            QStringLiteral("Петр"),        QStringLiteral("Сергеевич"),
            QStringLiteral("ООО Партнер"), QStringLiteral("ООО Ромашка"),
            QStringLiteral("4500 123456"), 3};
}

// Commits whatever CheckCar returns, even 0 after a cancel, so a row written before the operator
// cancelled would show up in the book checks.
int check(db::Database& d, const desk::CarInput& in, Asked& a)
{
    db::Transaction tr(d);
    const int code = desk::CheckCar(tr, in, a.ask());
    tr.commit();
    return code;
}

} // namespace

class TstCheckCar : public QObject
{
    Q_OBJECT

private slots:
    void newPlate_data();
    void newPlate();
    void anotherMake_data();
    void anotherMake();
    void otherData_data();
    void otherData();
};

// The last field of the new row depends on the partner: TP is 1 if one was typed and 0 if it was
// left blank.
void TstCheckCar::newPlate_data()
{
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("tp");
    QTest::newRow("with a partner") << "ООО Партнер"
                                    << "1";
    QTest::newRow("without") << ""
                             << "0";
}

void TstCheckCar::newPlate()
{
    QFETCH(QString, partner);
    QFETCH(QString, tp);
    Desk f;
    desk::CarInput in = typed();
    in.partner = partner;
    Asked a;
    const int code = check(f.d(), in, a);
    // The result is the key of the row just added, and the query below uses it to find that row. A
    // plate not yet in the book is added without a question.
    QVERIFY(code > 0);
    QVERIFY(a.asked.isEmpty());
    QCOMPARE(dump(f.d(),
                  QStringLiteral("select NUM, COD_MOD, F_NAME, S_NAME, M_NAME, PASSPORT, FIO_OWN, TP from "
                                 "AUTO_BOOK where CODE=?"),
                  {code}),
             QStringList{QStringLiteral("А123ВС|3|Иванов|Петр|Сергеевич|4500 123456|ООО Ромашка|") + tp});
}

// The same plate is in the book as vehicle 10 with make 1, while make 3 is typed. Cancel changes
// nothing, Retry changes the make in place, and Yes keeps the old row and adds a second one.
void TstCheckCar::anotherMake_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("book"); // CODE|COD_MOD rows after
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("cancel") << int(TFMess::Cancel) << QStringList{QStringLiteral("10|1")} << true;
    QTest::newRow("update the make") << int(TFMess::Retry) << QStringList{QStringLiteral("10|3")} << false;
    QTest::newRow("second row") << int(TFMess::Yes)
                                << QStringList{QStringLiteral("10|1"), QStringLiteral("new|3")} << false;
}

void TstCheckCar::anotherMake()
{
    QFETCH(int, answer);
    QFETCH(QStringList, book);
    QFETCH(bool, cancelled);
    Desk f;
    addVehicle(f.d(), 10, QStringLiteral("А123ВС"), 1);
    Asked a;
    a.answers = {answer};
    const int code = check(f.d(), typed(), a);
    QCOMPARE(a.asked.size(), 1);
    QCOMPARE(a.asked.first().lines,
             QStringList{
                 QStringLiteral("Транспортное средство с таким номером уже числится под маркой \"ЗИЛ\"!")});
    QCOMPARE(a.asked.first().retry, QStringLiteral("Обновить марку машины"));
    QStringList rowsAfter;
    // The code of an added row isn't known in advance, so it is written as "new". Sorting by make
    // puts 10|1 before new|3.
    for (const QVariantList& r :
         rows(f.d(), QStringLiteral("select CODE, COD_MOD from AUTO_BOOK order by COD_MOD")))
        rowsAfter << (r.value(0).toInt() == 10 ? QStringLiteral("10") : QStringLiteral("new")) +
                         QLatin1Char('|') + r.value(1).toString();
    QCOMPARE(rowsAfter, book);
    // A cancel returns 0, which is no vehicle. Otherwise the code is that of the row to go on
    // with: the added one after Yes, number 10 after Retry.
    if (cancelled)
        QCOMPARE(code, 0);
    else
        QCOMPARE(code, answer == int(TFMess::Yes)
                           ? value(f.d(), QStringLiteral("select CODE from AUTO_BOOK where CODE<>10")).toInt()
                           : 10);
}

// Cancel returns 0, and the other two answers go on with vehicle 10. Only Retry writes the typed
// data to the book, which the owner's spelling reveals.
void TstCheckCar::otherData_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("owner");
    QTest::newRow("cancel") << int(TFMess::Cancel) << 0 << "ООО Ромашка";
    QTest::newRow("update the book") << int(TFMess::Retry) << 10 << "ооо ромашка";
    QTest::newRow("go on") << int(TFMess::Yes) << 10 << "ООО Ромашка";
}

void TstCheckCar::otherData()
{
    QFETCH(int, answer);
    QFETCH(int, code);
    QFETCH(QString, owner);
    Desk f;
    addVehicle(f.d(), 10);
    // Same data: no question.
    Asked same;
    // The first call leaves the book as it was, so the second one below starts from the same row.
    QCOMPARE(check(f.d(), typed(), same), 10);
    QVERIFY(same.asked.isEmpty());

    desk::CarInput in = typed();
    // The owner and the passport both differ now, but they lead to a single question. The blank
    // passport is put into words in its last line.
    in.owner = QStringLiteral("ооо ромашка"); // another case
    in.passport.clear();
    Asked a;
    a.answers = {answer};
    QCOMPARE(check(f.d(), in, a), code);
    QCOMPARE(a.asked.size(), 1);
    QCOMPARE(
        a.asked.first().lines,
        (QStringList{QStringLiteral("Введенные данные о транспортном средстве не соответсвуют справочным!"),
                     QStringLiteral("В справочнике: владелец - ООО Ромашка, водитель - Иванов Петр Сергеевич "
                                    "(паспорт 4500 123456)"),
                     QStringLiteral("Введен: владелец - ооо ромашка, водитель - Иванов Петр Сергеевич "
                                    "(паспортных данных нет)")}));
    QCOMPARE(a.asked.first().retry, QStringLiteral("Обновить данные в справочнике"));
    QCOMPARE(a.asked.first().yes, QStringLiteral("Продолжить операцию не обновляя данные"));
    QCOMPARE(value(f.d(), QStringLiteral("select FIO_OWN from AUTO_BOOK where CODE=10")).toString(), owner);
    // Other data for the same make never add a row, unlike another make answered with Yes.
    QCOMPARE(count(f.d(), QStringLiteral("select count(*) from AUTO_BOOK")), 1);
}

// The class is declared in this source file, so its generated moc code has to be included at the
// end for the test slots to be found.
QTEST_GUILESS_MAIN(TstCheckCar)
#include "tst_checkcar.moc"
