#pragma once
// The staff reports' tests share a starter of headless offices.

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"

namespace stafftest
{

class HeadlessStarter : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override { return printing::startHeadlessOffice(); }
};

} // namespace stafftest
