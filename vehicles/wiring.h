#pragma once
// The vehicle windows as the main menu's openers: the checkpoints, the
// passage schemes, the vehicle, make, goods, document-type and partner books
// (right letter N) and the vehicle black list (M).

class TDMAuto;
class TDMBuro;
class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireVehicles(TFMain& window, printing::SpreadsheetStarter& starter, TDMBuro& buro, TDMAuto& autoDM);
