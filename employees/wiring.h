#pragma once
// The employee windows as the main menu's openers.

class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter);
