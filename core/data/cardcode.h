#pragma once
// The card code in its two forms: the signed 32-bit CLITAB.CODE and NUM_KD,
// the same value as exactly 8 upper-case hexadecimal digits; code 0 stands
// for no card. The key filters and boxes that take a typed code.

#include <QString>
#include <QValidator>

#include <optional>

class QLineEdit;

namespace cardcode
{

// 8 upper-case hexadecimal digits of a code: -1 is "FFFFFFFF".
QString toHex(qint32 code);
// The code of a hexadecimal text (blanks before it and a leading "$" allowed,
// either letter case, at most 8 digits); 0 when the text is not hexadecimal.
qint32 fromHex(const QString& text);

// A typed decimal code: any value a 32-bit card code can take, read either
// signed (-2147483648..-1) or unsigned (up to 4294967295).
struct Decimal {
    std::optional<qint32> code; // none: refused
    QString error;              // the Russian message when refused
};
Decimal fromDecimal(const QString& text);
// The code of a decimal box: 0 when it is empty or refused. Any other value,
// of either sign, is a code.
qint32 decimalOrZero(const QString& text);

// The key filter of a typed decimal code: an optional "-" and at most 10
// digits (fromDecimal then says whether the value is a code).
class DecimalValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The key filter of a typed hexadecimal code: "0"-"9" and "A"-"F" only, at
// most 8 of them; "a"-"f" are taken as typed in upper case.
class HexValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The card-code boxes of a window, either may be null: hex takes the hex
// key filter, dec the decimal one. Every box that
// takes a typed card code is set up here and read through fromHex() and
// fromDecimal().
void setUpBoxes(QLineEdit* hex, QLineEdit* dec);

} // namespace cardcode
