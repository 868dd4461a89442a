#pragma once
// The card office's windows as the main menu's openers: registration, the
// free cards and the card collectors.

class CardReader;
class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireCards(TFMain& window, printing::SpreadsheetStarter& starter);

// The reader the card windows poll; a closed stand-in when the program has
// none, so that manual entry still works.
CardReader& readerOf(TFMain& window);
