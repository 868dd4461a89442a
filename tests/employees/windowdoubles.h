#pragma once
// The employee windows' tests share a spreadsheet application that never
// starts.

#include "printing/spreadsheet.h"

namespace windowtest
{

class NoOffice : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("нет"));
    }
};

} // namespace windowtest
