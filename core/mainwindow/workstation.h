#pragma once
// The workstation's wiring: the start-up's login through the login dialog
// and the windows of the menu that this build brings, registered by the
// component names of their items. The program's entry and the tests call it.

class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireWorkstation(TFMain& window, printing::SpreadsheetStarter& starter);
