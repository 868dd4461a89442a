#pragma once
// Doubles the employee windows' tests share: an error reporter that keeps
// the texts, and a spreadsheet application that never starts.

#include "printing/spreadsheet.h"
#include "shared/errorreport.h"

#include <QStringList>

namespace windowtest
{

class Reporter : public IErrorReporter
{
public:
    void report(const std::exception& e) override { texts << QString::fromUtf8(e.what()); }
    bool connectionLost() const override { return false; }
    QStringList texts;
};

class NoOffice : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("нет"));
    }
};

} // namespace windowtest
