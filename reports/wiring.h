#pragma once
// The report windows as the main menu's openers.

class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireReports(TFMain& window, printing::SpreadsheetStarter& starter);
