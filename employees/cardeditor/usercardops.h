#pragma once
// The card operations of the employee card editor on its buttons:
// "Заменить карту" (F3), "Аннулировать" (Shift+Del), "Утеря карты",
// "Заблокировать"/"Разблокировать", "Изменить" of the pass number,
// "История" and "Пропуск" (F5). Each click reads the editor's fields and
// state (usercard::Editor), runs the operation (cardops.h, cardreplace.h)
// through the editor's dialogs, and hands the stored state of the card back
// through showCard. The window enables and connects the buttons; this
// helper touches no widget.

#include "cards/printrequest.h"
#include "core/cardchange/carddesk.h"
#include "employees/cardeditor/cardops.h"
#include "employees/cardeditor/cardreplace.h"
#include "employees/cardeditor/usercard.h"

class UserCardDialogs;

class UserCardOps
{
public:
    UserCardOps(usercard::Editor& editor, CardDesk desk, UserCardDialogs& dialogs);

    void BBChangeClick();
    void BBAnnulClick();
    void BBBreakClick();
    void BBBlockClick();
    void BNewNumClick();
    void BBHistClick();
    void BBPrintClick();

    // What the window shows, for the operations.
    cardops::ShownCard shown() const;
    cardreplace::ReplacePerson replacePerson() const;
    // The request the pass printing gets.
    cards::PrintCardRequest printRequest() const;

    // The card part as stored: card, status, dates, level, count, number,
    // validity and doors read again and shown.
    void reloadCard();

private:
    // After an operation: the stored card, and what a committed one says
    // the editor shows.
    void showAfter(const cardops::Result& r);

    usercard::Editor& m_editor;
    CardDesk m_desk;
    UserCardDialogs& m_dialogs;
};
