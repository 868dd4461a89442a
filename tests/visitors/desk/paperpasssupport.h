#pragma once
// What the paper pass suites look at besides the rows: the pass copies left
// in the program folder, the last pass number drawn, and a printer that is
// not there.

#include "../guestrows.h"
#include "passprint/printer.h"

#include <QDir>
#include <QStringList>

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

// No printer installed; the set-up offered chooses one when `chosen`.
inline passprint::RecordingPassPrinter absentPrinter(bool chosen)
{
    passprint::RecordingPassPrinter p;
    p.present = false;
    p.chooseOnSetup = chosen;
    return p;
}

} // namespace guesttest
