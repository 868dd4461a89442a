#pragma once
// The pass printing as the holder windows open it: the employee card
// ("Пропуск", F5), the guest card list ("Пропуск", "Печать пропуска") and
// the permanent vehicle card editor ("Пропуск - F5", help 154). Each passes
// its PrintCardRequest; the window prints on the default printer or the one
// chosen under "Принтер".

#include "cards/printrequest.h"

#include <functional>

class QWidget;
class TFMain;
class TFPrintCard;

namespace passprint
{

inline constexpr int HelpPrintCard = 118;
inline constexpr int HelpPrintVehicleCard = 154;

// Creates the window over parent with the request's fields, opens its
// layout list, shows it modally (exec: the modal run, tests replace it) and
// frees it.
void openPrintCard(TFMain& main, const cards::PrintCardRequest& request, QWidget* parent,
                   int helpContext = HelpPrintCard, const std::function<void(TFPrintCard&)>& exec = {});

} // namespace passprint
