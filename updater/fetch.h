#pragma once
// Fetching the update archive into the program folder. The bytes go to a
// temporary file beside the archive, which becomes the archive only when the
// whole file has arrived; a failed fetch leaves the folder as it was, an
// archive kept from an earlier fetch included.

#include "shared/progress.h"

#include <QString>

class QNetworkAccessManager;

namespace updater
{

// Both report their progress in bytes: begun with the file's size (-1
// while it is unknown, begun again once it is known), then the bytes done.

// Copies the file `source` to `archive`. False, with nothing written, when
// `source` is not a file; throws Failure (Fetch) when the copy fails.
bool getNetFile(const QString& source, const QString& archive, const Progress& progress = {});

// Downloads `address` (http or https) into `archive`. Redirects are followed
// unless they lead from https to http; the download counts only with a final
// status 200 and the whole body (as long as the announced length, when one is
// announced); a TLS error fails it. Throws Failure (Fetch) with the reason.
// The caller's manager brings its proxy settings; without one a manager of
// its own with Qt's defaults.
void getInetFile(const QString& address, const QString& archive, const Progress& progress = {},
                 QNetworkAccessManager* manager = nullptr);

} // namespace updater
