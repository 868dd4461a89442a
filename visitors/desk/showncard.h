#pragma once
// What the two guest desk windows share: their surroundings, and the card
// shown ("Карта №:", its codes, the manual tick and the card they stand
// for) kept together through reads, typing and the hold.

#include "core/cardchange/carddesk.h"
#include "visitors/desk/guestdesk.h"

class CardReader;
class IClock;
class IErrorReporter;
class IniFile;
class TDMOper;
namespace printing
{
class SpreadsheetStarter;
}
class QCheckBox;
class QLineEdit;

namespace guestdesk
{

// A guest desk window's surroundings.
struct DeskEnv {
    TDMOper& oper;
    IErrorReporter& errors;
    IClock& clock; // the reader's
    CardDesk desk;
    CardReader* reader = nullptr; // none: no reader
    printing::SpreadsheetStarter& starter;
    IniFile& ini;
};

struct ShownCard {
    QLineEdit* card = nullptr;
    QLineEdit* hex = nullptr;
    QLineEdit* dec = nullptr;
    QCheckBox* manual = nullptr;
    HeldCard held;

    // No card held; the texts shown instead.
    void showNone(const QString& cardText, const QString& hexText);
    // The card of a read or typed code looked up and shown; a failure goes
    // to errors.
    void lookUp(CardDesk& desk, const QList<GuestType>& types, IErrorReporter& errors, const QString& hexCode,
                int decimal);
    // The hold ran out: "нет карты".
    void holdExpired();
    // A decimal code typed with the manual tick on passes the same look-up,
    // firm check included.
    void typedCode(CardDesk& desk, const QList<GuestType>& types, IErrorReporter& errors);
    // The manual tick set: the card shown goes (the reader group does the rest).
    void manualClicked();
};

} // namespace guestdesk
