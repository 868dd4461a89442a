#pragma once
// The card office's windows as the main menu's openers: registration, the
// free cards and the card collectors.

class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireCards(TFMain& window, printing::SpreadsheetStarter& starter);
