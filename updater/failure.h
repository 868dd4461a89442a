#pragma once
// Why a step of an update failed. Fetch, check, unpack and install throw it;
// the run turns it into the operator's message (updater.h).

#include <QString>

#include <stdexcept>

namespace updater
{

class Failure : public std::runtime_error
{
public:
    enum Kind {
        Fetch,       // the archive was not fetched
        CannotOpen,  // the archive is no archive this program reads
        Unsupported, // an archive whose format or method cannot be read here
        Damaged,     // an entry did not read to its end with its checksum
        UnsafeEntry, // an entry would leave the program folder; detail is its name
        NoSpace,     // the unpacked files would not fit in the folder
        Unpack,      // unpacking or putting the files in place failed
    };
    // detail: the reason in the operator's words; library: what the
    // archive library or the unpacker said, in its own words (shown only as
    // a line of details).
    Failure(Kind kind, const QString& detail, const QString& library = {})
        : std::runtime_error(detail.toStdString()), kind(kind), detail(detail), library(library)
    {
    }
    Kind kind;
    QString detail;
    QString library;
};

// Why the system refused a file or folder (errno), in the operator's words.
QString systemReason(int error);

} // namespace updater
