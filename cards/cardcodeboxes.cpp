/*
 * Keeps a hexadecimal and a decimal field in step while the operator types, then hands the
 * finished code to onCode. A keystroke raises m_edited and rewrites the other box; the end of
 * editing runs take(), which reads the decimal box whichever one was typed in. Both steps go
 * through the cardcode conversions.
 */
#include "cards/cardcodeboxes.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "shared/messages.h"

#include <QLineEdit>

namespace cards
{

QString hexOfDecimal(const QString& text)
{
    const QString t = text.trimmed();
    const cardcode::Decimal typed = cardcode::fromDecimal(t);
    // The error text is dropped here, so a half-typed number just blanks the result; take()
    // reports it once editing ends.
    return t.isEmpty() || !typed.code ? QString() : cardcode::toHex(*typed.code);
}

QString decimalOfHex(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : QString::number(TMainDM::Hex2Dec(t));
}

} // namespace cards

CardCodeBoxes::CardCodeBoxes(QLineEdit* hex, QLineEdit* dec, IMessages& messages, QObject* parent)
    : QObject(parent), m_hex(hex), m_dec(dec), m_messages(messages)
{
    cardcode::setUpBoxes(m_hex, m_dec);
    setTyping(false);
    // textEdited comes from typing only, never from the other box's update.
    connect(m_dec, &QLineEdit::textEdited, this, [this] {
        m_edited = true;
        m_hex->setText(cards::hexOfDecimal(m_dec->text()));
    });
    connect(m_hex, &QLineEdit::textEdited, this, [this] {
        m_edited = true;
        m_dec->setText(cards::decimalOfHex(m_hex->text()));
    });
    for (QLineEdit* box : {m_hex, m_dec})
        connect(box, &QLineEdit::editingFinished, this, &CardCodeBoxes::take);
}

void CardCodeBoxes::setTyping(bool on)
{
    m_typing = on;
    // An edit left pending by the previous mode must not be delivered in the new one.
    m_edited = false;
    m_hex->setReadOnly(!on);
    m_dec->setReadOnly(!on);
}

void CardCodeBoxes::take()
{
    if (!m_typing || !m_edited)
        return;
    // Lowered before the checks, so a rejected text warns once, not again until another keystroke.
    m_edited = false;
    const QString text = m_dec->text().trimmed();
    if (text.isEmpty())
        return;
    const cardcode::Decimal typed = cardcode::fromDecimal(text);
    if (!typed.code) {
        m_messages.warning(typed.error);
        return;
    }
    if (*typed.code != 0 && onCode)
        onCode(cardcode::toHex(*typed.code), *typed.code);
}
