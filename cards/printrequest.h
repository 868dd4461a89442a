#pragma once
// What a card holder's window hands the pass printing (TFPrintCard): the
// card, the person, FPrint when there is no card, Ind 1 for staff
// (department shown).

namespace cards
{

struct PrintCardRequest {
    int CLI_N = 0;
    int UID = 0;
    bool FPrint = false;
    int Ind = 0;
};

} // namespace cards
