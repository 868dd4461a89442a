#pragma once
// Doubles the staff reports' tests share: an error reporter that keeps the
// texts, and a starter of headless offices.

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/errorreport.h"

#include <QStringList>

namespace stafftest
{

class Reporter : public IErrorReporter
{
public:
    void report(const std::exception& e) override { texts << QString::fromUtf8(e.what()); }
    bool connectionLost() const override { return false; }
    QStringList texts;
};

class HeadlessStarter : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override { return printing::startHeadlessOffice(); }
};

} // namespace stafftest
