// The card model without a database: the two forms of a card code, the hex
// key filter, levels, the names and texts of card states and reasons, and
// the bits of a door mask.

#include "core/cardchange/cardmodel.h"
#include "core/cardchange/doormask.h"

#include <QTest>

#include <stdexcept>

// Calls the card code, level, text and door mask functions directly with fixed values and compares
// the results. Each slot ending in _data fills a table, and Qt Test runs the slot of the same name
// without the ending once for each row, fetching the columns by name and type. The slots share no
// fields, so each can run alone and in any order. Many rows sit on both sides of a limit, where a
// sign, a 32-bit wrap or the last bit of the mask would go wrong first.
class TstCardModel : public QObject
{
    Q_OBJECT

private slots:
    void hexAndCode_data();
    void hexAndCode();
    void typedDecimal_data();
    void typedDecimal();
    void hexKeyFilter_data();
    void hexKeyFilter();
    void levels_data();
    void levels();
    void stateNames();
    void statusTexts_data();
    void statusTexts();
    void reasons_data();
    void reasons();
    void maskBits_data();
    void maskBits();
    void doorBeyondTheMaskIsRefused();
};

// The code is a signed int holding the same 32 bits that the eight hex digits show, so codes from
// 80000000 up are negative. The shown column differs from hex where the input is short, in lower
// case or unreadable.
void TstCardModel::hexAndCode_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown"); // toHex(code)
    QTest::newRow("0") << "00000000" << 0 << "00000000";
    QTest::newRow("7FFFFFFF") << "7FFFFFFF" << 0x7FFFFFFF << "7FFFFFFF";
    // The unsigned constant does not fit an int; the cast keeps its bits and gives -2147483648.
    QTest::newRow("80000000") << "80000000" << int(0x80000000u) << "80000000";
    QTest::newRow("FFFFFFFF") << "FFFFFFFF" << -1 << "FFFFFFFF";
    // Unreadable text gives 0, the same value as the valid 00000000, so the returned number alone
    // does not tell the two apart.
    QTest::newRow("not hexadecimal") << "12G4" << 0 << "00000000";
    QTest::newRow("short") << "1A2B" << 0x1A2B << "00001A2B";
    QTest::newRow("lower case") << "1a2b" << 0x1A2B << "00001A2B";
    QTest::newRow("nine digits") << "100000000" << 0 << "00000000";
    QTest::newRow("empty") << "" << 0 << "00000000";
}

void TstCardModel::hexAndCode()
{
    QFETCH(QString, hex);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QCOMPARE(cardcode::fromHex(hex), code);
    QCOMPARE(cardcode::toHex(code), shown);
    // The way back must hold for negative codes too: -1 becomes FFFFFFFF and is read as -1 again.
    QCOMPARE(cardcode::fromHex(cardcode::toHex(code)), code);
}

// The accepted range joins the signed and the unsigned 32-bit ranges, so one card can be typed in
// two ways: 4294967295 and -1 both give FFFFFFFF.
void TstCardModel::typedDecimal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("error");
    // Both messages are compared whole, so new wording in the core has to be repeated here.
    const QString range = QStringLiteral("Код карты вне допустимых пределов (от -2147483648 до 4294967295)!");
    const QString notNumber = QStringLiteral("Код карты должен быть целым числом!");
    QTest::newRow("0") << "0" << true << "00000000"
                       << "";
    QTest::newRow("2147483647") << "2147483647" << true << "7FFFFFFF"
                                << "";
    QTest::newRow("2147483648") << "2147483648" << true << "80000000"
                                << "";
    QTest::newRow("4294967295") << "4294967295" << true << "FFFFFFFF"
                                << "";
    QTest::newRow("-1 as stored") << "-1" << true << "FFFFFFFF"
                                  << "";
    QTest::newRow("-2147483648") << "-2147483648" << true << "80000000"
                                 << "";
    // 4294967296 is 2 to the power 32 and its low 32 bits are 0. Cutting it to an int would
    // quietly pick card 0, so it must be refused.
    QTest::newRow("4294967296 wraps to card 0") << "4294967296" << false << "" << range;
    QTest::newRow("4294967297 wraps to card 1") << "4294967297" << false << "" << range;
    QTest::newRow("-2147483649") << "-2147483649" << false << "" << range;
    QTest::newRow("not a number") << "12A" << false << "" << notNumber;
    QTest::newRow("empty") << "" << false << "" << notNumber;
}

void TstCardModel::typedDecimal()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, hex);
    QFETCH(QString, error);
    const cardcode::Decimal d = cardcode::fromDecimal(typed);
    QCOMPARE(d.code.has_value(), accepted);
    // The comparison above leaves the slot when it fails, so an accepted row surely holds a code
    // here and may be dereferenced.
    if (accepted)
        QCOMPARE(cardcode::toHex(*d.code), hex);
    // Checked for accepted rows as well: their error has to stay empty.
    QCOMPARE(d.error, error);
}

void TstCardModel::hexKeyFilter_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("taken"); // the text as the field keeps it when not refused
    QTest::newRow("digits and A-F") << "0123ABCF" << int(QValidator::Acceptable) << "0123ABCF";
    // Intermediate lets the user clear the field and type on, while the empty text does not count
    // as a finished code.
    QTest::newRow("empty") << "" << int(QValidator::Intermediate) << "";
    // Typed in lower case, taken in upper case: not another card.
    QTest::newRow("lower case") << "1a" << int(QValidator::Acceptable) << "1A";
    QTest::newRow("lower case code") << "0030d46a" << int(QValidator::Acceptable) << "0030D46A";
    QTest::newRow("G") << "1G" << int(QValidator::Invalid) << "";
    QTest::newRow("lower g") << "1g" << int(QValidator::Invalid) << "";
    // This letter looks like the Latin A but is another character, so it is no hex digit.
    QTest::newRow("Cyrillic A") << QStringLiteral("1А") << int(QValidator::Invalid) << "";
    QTest::newRow("blank") << "1 2" << int(QValidator::Invalid) << "";
    // Invalid rather than Intermediate, since no further typing could mend a text that is already
    // too long.
    QTest::newRow("nine digits") << "123456789" << int(QValidator::Invalid) << "";
}

void TstCardModel::hexKeyFilter()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(QString, taken);
    cardcode::HexValidator v;
    // validate() takes the text and the cursor by reference and may rewrite them; afterwards input
    // holds what the field would show, such as 1A for 1a.
    int pos = int(input.size());
    QCOMPARE(int(v.validate(input, pos)), state);
    if (state != int(QValidator::Invalid))
        QCOMPARE(input, taken);
}

void TstCardModel::levels_data()
{
    QTest::addColumn<bool>("use256");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("valid");
    QTest::newRow("32 levels: 1") << false << 1 << true;
    QTest::newRow("32 levels: 32") << false << 32 << true;
    QTest::newRow("32 levels: 33") << false << 33 << false;
    QTest::newRow("32 levels: 0") << false << 0 << false;
    QTest::newRow("256 levels: 256") << true << 256 << true;
    QTest::newRow("256 levels: 257") << true << 257 << false;
}

void TstCardModel::levels()
{
    QFETCH(bool, use256);
    QFETCH(int, level);
    QFETCH(bool, valid);
    QCOMPARE(cardlevel::valid(level, use256), valid);
    // Level 32 is valid in both modes yet opens no doors; 31 does. These two checks do not depend
    // on the row.
    QVERIFY(!cardlevel::opensDoors(32));
    QVERIFY(cardlevel::opensDoors(31));
    QVERIFY(cardlevel::rangeMessage(use256).contains(QString::number(use256 ? 256 : 32)));
}

void TstCardModel::stateNames()
{
    QCOMPARE(CardStateName(CardState::Free), QStringLiteral("Свободная карта"));
    QCOMPARE(CardStateName(CardState::Lost), QStringLiteral("Карта утеряна (неисправна)"));
    // A name passed as the second argument is shown in place of the built-in one for a guest card.
    QCOMPARE(CardStateName(CardState::Guest, QStringLiteral("Разовый пропуск")),
             QStringLiteral("Разовый пропуск"));
}

void TstCardModel::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("history");
    QTest::newRow("0") << 0 << "Не выдан"
                       << "не выдан";
    QTest::newRow("1") << 1 << "Выдан"
                       << "выдан";
    QTest::newRow("2") << 2 << "Заблокирован"
                       << "заблокирован";
    QTest::newRow("3") << 3 << "Заблокирован с отсрочкой"
                       << "заблокирован с отсрочкой";
    // A status outside 0 to 3 gives an empty text in both forms, not an error.
    QTest::newRow("unknown") << 4 << ""
                             << "";
}

void TstCardModel::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, editor);
    QFETCH(QString, history);
    QCOMPARE(cardStatusText(status), editor);
    QCOMPARE(cardStatusHistoryText(status), history);
}

void TstCardModel::reasons_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << reason::Fault << "неисправность";
    QTest::newRow("1") << reason::Loss << "утеря";
    QTest::newRow("2") << reason::PersonalData << "изменение персональных данных";
    QTest::newRow("3") << reason::AccessParams << "изменение параметров доступа";
    QTest::newRow("null") << QString() << "";
    QTest::newRow("4") << "4"
                       << "";
}

void TstCardModel::reasons()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QCOMPARE(reasonText(code), text);
    // The code read as a number is the position of its text in the list, so reordering the list
    // would break stored codes. Rows without a text are skipped: a null code reads as 0 and would
    // pick the first text.
    if (!text.isEmpty())
        QCOMPARE(reasonTexts().at(code.toInt()), text);
}

// A door's bit is its N minus the N of the first door, counted from the low bit of the first byte.
// Doors 101, 102 and 105 take bits 0, 1 and 4: 01 + 02 + 10 = 13 hexadecimal.
void TstCardModel::maskBits_data()
{
    QTest::addColumn<QList<int>>("doors"); // DOORSTAB N in order
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<QByteArray>("blob"); // the first bytes; the rest 0
    QTest::newRow("101, 102, 105") << QList<int>{101, 102, 103, 104, 105}
                                   << QList<bool>{true, true, false, false, true} << QByteArray("\x13");
    QTest::newRow("98 hexadecimal") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8}
                                    << QList<bool>{false, false, false, true, true, false, false, true}
                                    << QByteArray("\x98");
    // Numbers missing from the list still use up bits: door 20 is bit 10 (byte 1, value 04) and
    // door 30 is bit 20 (byte 2, value 10). The length is given because the leading zero byte
    // would otherwise end the string.
    QTest::newRow("a gap") << QList<int>{10, 20, 30} << QList<bool>{false, true, true}
                           << QByteArray("\x00\x04\x10", 3);
    // Door 512 counted from door 1 is bit 511, the top bit of byte 63 and the last one in a
    // 64-byte mask.
    QTest::newRow("bit 511") << QList<int>{1, 512} << QList<bool>{false, true}
                             << QByteArray(63, '\0') + QByteArray("\x80");
}

void TstCardModel::maskBits()
{
    QFETCH(QList<int>, doors);
    QFETCH(QList<bool>, ticks);
    QFETCH(QByteArray, blob);
    QList<Door> list;
    for (int n : doors)
        list.append({n, QStringLiteral("Дверь %1").arg(n), 0});
    QByteArray expected = blob + QByteArray(doormask::Bytes - blob.size(), '\0');
    const QByteArray written = doormask::blobFromTicks(list, ticks);
    QCOMPARE(written.size(), doormask::Bytes);
    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(written.toHex(), expected.toHex());
    QCOMPARE(doormask::ticksFromBlob(list, written), ticks);
    // A blob cut short denies the doors beyond its end.
    const QList<bool> none(ticks.size(), false);
    QCOMPARE(doormask::ticksFromBlob(list, QByteArray()), none);
}

void TstCardModel::doorBeyondTheMaskIsRefused()
{
    const QList<Door> list{{1, QStringLiteral("Вход"), 0}, {513, QStringLiteral("Склад"), 0}};
    // 513 - 1 = 512 is one past the last bit, and -1 marks a door without a bit.
    QCOMPARE(doormask::bitOf(513, 1), -1);
    QCOMPARE(doormask::bitOf(512, 1), 511);
    // Even with all bits set, the door without a bit reads as not ticked.
    QCOMPARE(doormask::ticksFromBlob(list, QByteArray(64, '\xFF')), (QList<bool>{true, false}));
    // Writing is stricter than reading: a tick that cannot be stored throws instead of being lost.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, doormask::blobFromTicks(list, {false, true}));
}

QTEST_GUILESS_MAIN(TstCardModel)
#include "tst_cardmodel.moc"
