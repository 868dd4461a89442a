#pragma once
// The update archive: RAR, zip or 7z, told by its content. It is tested
// whole before anything is unpacked: every entry read to its end with its
// checksum, every name and link checked to stay inside the folder it is
// unpacked into.

#include "updater/fetch.h"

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

// Tests the archive: throws Failure CannotOpen when it is no archive this
// program reads, Damaged when an entry does not read to its end or its
// checksum fails, UnsafeEntry (with the entry's name) for a name or link that
// leaves the folder, a device, pipe or socket entry, an entry below a link,
// or a name whose first part is one of `reserved`. Progress is in bytes of
// the entries.
void testArchive(const QString& path, const QStringList& reserved, const Progress& progress = {});

// Unpacks the tested archive into the empty folder `target` with libarchive's
// secure extraction (no absolute names, no "..", nothing through links).
// Throws Failure (Unpack) with the reason; what was unpacked stays for the
// caller to remove.
void unpackArchive(const QString& path, const QString& target, const Progress& progress = {});

} // namespace updater
