#pragma once
// What the paper pass suites look at besides the rows: the pass copies left
// in the program folder, the last pass number drawn; and a printer that is
// not there.

#include "../guestrows.h"
#include "passprint/paperprinter.h"
#include "passprint/printer.h"

#include <QDir>
#include <QStringList>

#include <utility>

namespace guesttest
{

inline QStringList copiesLeft(const QString& exeDir)
{
    return QDir(exeDir).entryList({QStringLiteral("Временный пропуск_*")}, QDir::Files);
}

inline qint64 lastPassNumber(db::Database& d)
{
    return value(d, QStringLiteral("select gen_id(GEN_BP_NUM, 0) from RDB$DATABASE")).toLongLong();
}

// Printing through `excel` on a printer that is not installed; the set-up
// offered chooses one when `chosen`.
struct AbsentPrinter {
    AbsentPrinter(printing::ExcelTemplateReport& excel, IMessages& messages, papercopy::Printer print,
                  bool chosen)
        : paper(passprint::paperPrinting(excel, printer, messages, nullptr, std::move(print)))
    {
        printer.present = false;
        printer.chooseOnSetup = chosen;
    }
    AbsentPrinter(const AbsentPrinter&) = delete;
    AbsentPrinter& operator=(const AbsentPrinter&) = delete;

    passprint::RecordingPassPrinter printer;
    papercopy::Printing paper; // holds printer
};

} // namespace guesttest
