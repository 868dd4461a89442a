#pragma once
// The update archive: RAR, zip or 7z, told by its content. It is tested
// whole before anything is unpacked: every file read to its end with its
// checksum, every name and link checked to stay inside the folder it is
// unpacked into. libarchive reads it; a RAR archive libarchive cannot read
// (a solid RAR4 one) goes to the free unpacker unar (lsar lists and tests
// it), when installed.

#include "shared/progress.h"

#include <QString>
#include <QStringList>

namespace updater
{

// An entry's name as a relative path below the target folder: "\" counts as
// "/", "." parts and doubled separators are dropped. Empty when the name
// could leave the folder: an absolute name, a drive ("C:"), a ".." part, or
// nothing left.
QString entryPath(const QString& name);

// Whether a symbolic link at entry path `link` whose target is `target`
// points inside the folder ("\" counts as "/" here too).
bool linkStaysInside(const QString& link, const QString& target);

// Who unpacks a tested archive.
enum class Unpacker { Library, Unar };

// What the test found: who unpacks the archive and how many bytes its files
// take unpacked.
struct Tested {
    Unpacker unpacker = Unpacker::Library;
    qint64 unpackedSize = 0;
};

// Tests the archive and tells who unpacks it: throws Failure CannotOpen when
// it is no archive this program reads, Unsupported when it is one whose
// format or method neither libarchive nor an installed unar reads (or an
// encrypted one), Damaged when a file does not read to its end or its
// checksum fails, UnsafeEntry (with the entry's name) for a name or link that
// leaves the folder, a device, pipe or socket entry, an entry below a link,
// or a name whose first part is one of `reserved`. Folders are never read
// for bytes. The progress is begun with the archive's size and set to the
// bytes read (with unar: begun with the count of entries, a step each).
// The failures give the reason in the operator's words, the library's or
// unar's own text beside it (Failure::library).
Tested testArchive(const QString& path, const QStringList& reserved, const Progress& progress = {});

// Unpacks the tested archive into the empty folder `target`: libarchive with
// its secure extraction (no absolute names, no "..", nothing through links),
// or unar, whose result is then checked by the same rules as the archive.
// Throws Failure (Unpack) with the reason; what was unpacked stays for the
// caller to remove. The progress as the test's, but unar's has no count:
// begun with -1, a step a file.
void unpackArchive(const QString& path, const QString& target, Unpacker unpacker,
                   const Progress& progress = {});

} // namespace updater
