#pragma once
// The employee windows as the main menu's openers.

#include <functional>

class QWidget;
class TFMain;

namespace printing
{
class SpreadsheetStarter;
}

void wireEmployees(TFMain& window, printing::SpreadsheetStarter& starter);

// The employee list's two group commands (letter У): the dialog, then the
// run over its folder with the progress window; reread re-reads the list on
// its current person at the end (also when nothing was done but the dialog
// was accepted).
void openStOrg(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner,
               const std::function<void()>& reread);
void openPropOrg(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner,
                 const std::function<void()>& reread);
