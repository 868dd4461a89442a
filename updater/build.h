#pragma once
// What tells the two builds of the updater apart: Brisgow updates the
// workstation, Quellin the sibling request workstation. Everything else is
// the same code.

#include <QString>

namespace updater
{

struct Build {
    // The program's name.
    QString program;
    // The window's caption.
    QString caption;
    // The location of the archive in OperFactors: its first column is
    // DoUpdate, its second the location.
    const char* QVers;
    // The archive's name in the program folder.
    QString archiveName;
    // The workstation's program: moved into place last, so that a run cut
    // short leaves the old workstation, which starts the updater again.
    // Empty when this build knows none.
    QString workstationProgram;
};

Build brisgow();
Build quellin();

} // namespace updater
