#pragma once
// The visitor windows as the main menu's openers.

class TDMBuro;
class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireVisitors(TFMain& window, printing::SpreadsheetStarter& starter, TDMBuro& buro);
