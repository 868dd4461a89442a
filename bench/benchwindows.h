#pragma once
// What a benchmark of a list window passes in for the outside world: errors
// printed, no office.

#include "printing/spreadsheet.h"
#include "shared/errorreport.h"

#include <QTextStream>

namespace benchsupport
{

class Reporter : public IErrorReporter
{
public:
    explicit Reporter(QTextStream& out) : m_out(out) {}
    void report(const std::exception& e) override { m_out << "error: " << e.what() << Qt::endl; }
    bool connectionLost() const override { return false; }

private:
    QTextStream& m_out;
};

class NoOffice : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("none"));
    }
};

} // namespace benchsupport
