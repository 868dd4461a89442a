#pragma once
// The printer of the desks' paper passes (the guest desks, the vehicle
// desk), checked as "Печать" checks it before anything is written: without
// a printer the operator is told and offered the set-up, and a pass is
// neither journalled nor numbered unless he chooses one. The pass goes to
// the printer chosen there, else to the default one; a failure while it
// prints is the pass's own (its row kept).

#include "cards/papercopy.h"

class IMessages;
class QWidget;

namespace passprint
{

class IPassPrinter;

// The printing of a paper pass through `excel`: `print` (the office's print
// on the printer chosen when empty) after the check of `printer`, whose
// set-up opens over `parent`. printer and messages must outlive it.
papercopy::Printing paperPrinting(printing::ExcelTemplateReport& excel, IPassPrinter& printer,
                                  IMessages& messages, QWidget* parent, papercopy::Printer print = {});

} // namespace passprint
