#pragma once
// The spreadsheet application over LibreOffice Calc, driven through UNO.
// Each start runs its own office process with its own temporary user
// profile (the office's texts in Russian), reached over a private pipe. The
// profile is removed once its office has ended, also for the operator's
// office left running after the release.

#include "printing/spreadsheet.h"

#include <QString>

namespace printing
{

struct LibreOfficeOptions {
    // Headless: no window ever (tests, batch work); the process always ends
    // on release. Otherwise the workbooks are shown to the operator.
    bool headless = true;
    // The office program folder; empty: found from "soffice" on the PATH,
    // else /usr/lib/libreoffice/program.
    QString programDir;
    // How long the office may take to accept the connection.
    int startTimeoutMs = 60000;
};

class LibreOfficeStarter : public SpreadsheetStarter
{
public:
    explicit LibreOfficeStarter(LibreOfficeOptions options = {});
    std::unique_ptr<Spreadsheet> start() override;
    const LibreOfficeOptions& options() const { return m_options; }

private:
    LibreOfficeOptions m_options;
};

// Starts a headless office right away (tests, benchmarks, batch tools).
std::unique_ptr<Spreadsheet> startHeadlessOffice();

// The version of the office in programDir ("7.4") as its settings name it;
// empty when they do not.
QString officeVersion(const QString& programDir);

} // namespace printing
