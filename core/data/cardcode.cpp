/*
 * Converts card codes between the signed 32-bit number and its hexadecimal or decimal text, and
 * filters what is typed into the boxes for both. The validators check only characters and length,
 * so a text they accept can still be refused by fromDecimal, which checks the value. fromHex and
 * decimalOrZero return 0 for a refused text and for a typed zero alike; fromDecimal tells the two
 * apart.
 */
#include "core/data/cardcode.h"

#include <QLineEdit>

namespace cardcode
{

QString toHex(qint32 code)
{
    // The cast to unsigned gives -1 the digits of 4294967295, "FFFFFFFF".
    return QStringLiteral("%1").arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0')).toUpper();
}

qint32 fromHex(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    QString s = text.mid(i);
    if (s.startsWith(QLatin1Char('$')))
        s.remove(0, 1);
    // Eight digits fill 32 bits, so the loop below cannot overflow. A trailing blank counts here
    // and is refused.
    if (s.isEmpty() || s.size() > 8)
        return 0;
    quint32 value = 0;
    for (QChar c : s) {
        int d;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else
            return 0;
        // "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<quint32>(d);
    }
    return static_cast<qint32>(value);
}

Decimal fromDecimal(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return {std::nullopt, QStringLiteral("Код карты должен быть целым числом!")};
    // Beyond 32 bits the low bits would name another card.
    if (value < -2147483648LL || value > 4294967295LL)
        return {std::nullopt,
                QStringLiteral("Код карты вне допустимых пределов (от -2147483648 до 4294967295)!")};
    // The low 32 bits are kept, so "4294967295" and "-1" both give code -1.
    return {static_cast<qint32>(static_cast<quint32>(value & 0xFFFFFFFFLL)), QString()};
}

qint32 decimalOrZero(const QString& text)
{
    return fromDecimal(text).code.value_or(0);
}

QValidator::State DecimalValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const QString digits = input.startsWith(QLatin1Char('-')) ? input.mid(1) : input;
    if (digits.size() > 10)
        return Invalid;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    // Empty or a lone "-" stays Intermediate, so that typing can go on.
    return digits.isEmpty() ? Intermediate : Acceptable;
}

QValidator::State HexValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // Typed in lower case, taken in upper case: "0030d46a" is card 0030D46A.
    input = input.toUpper();
    if (input.size() > 8)
        return Invalid;
    for (QChar c : input)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return Invalid;
    return input.isEmpty() ? Intermediate : Acceptable;
}

// setValidator takes no ownership: each validator is its box's child and is deleted with it.
void setUpBoxes(QLineEdit* hex, QLineEdit* dec)
{
    // No maximum length: a box may show a longer text ("нет карты") set by
    // the window; the filters keep what is typed to a code's length.
    if (hex)
        hex->setValidator(new HexValidator(hex));
    if (dec)
        dec->setValidator(new DecimalValidator(dec));
}

} // namespace cardcode
