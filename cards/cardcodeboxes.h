#pragma once
// The two boxes of a card code an operator may type, "hex" and "dec".
//
// Typing in one writes the other: "dec" shows the signed value of the hex
// text, "hex" the 8 digits of a decimal code read signed or unsigned
// (core/cardchange/cardmodel.h). The code is taken once per edit when the focus leaves
// either box (Tab, a click elsewhere) or on Enter; a decimal text that is
// no code is told then (warning), and code 0 is no card. While typing is
// off the boxes are read-only: the reader fills them.

#include <QObject>
#include <QString>

#include <functional>

class IMessages;
class QLineEdit;

namespace cards
{

// The hex box of a typed decimal text; empty when the text is no code.
QString hexOfDecimal(const QString& text);
// The dec box of a typed hexadecimal text; empty for an empty text.
QString decimalOfHex(const QString& text);

} // namespace cards

class CardCodeBoxes : public QObject
{
    Q_OBJECT
public:
    CardCodeBoxes(QLineEdit* hex, QLineEdit* dec, IMessages& messages, QObject* parent = nullptr);

    void setTyping(bool on);
    bool typing() const { return m_typing; }

    // A typed code, its 8 hexadecimal digits and its value (never 0).
    std::function<void(const QString& hex, qint32 code)> onCode;

private:
    void take();

    QLineEdit* m_hex;
    QLineEdit* m_dec;
    IMessages& m_messages;
    bool m_typing = false;
    bool m_edited = false;
};
