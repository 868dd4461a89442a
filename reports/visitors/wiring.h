#pragma once
// The visitor reports as the main menu's openers.

class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireVisitorReports(TFMain& window, printing::SpreadsheetStarter& starter);
