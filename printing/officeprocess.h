#pragma once
// The office process behind an application: its start on a profile of its
// own, reached over a private pipe, and its end. Private to the printing
// library (see unobridge.h).
//
// A headless office is this program's child and ends with the application.
// The operator's (visible) office runs detached under a small watcher that
// removes its profile once the office has ended, whoever ended it.

#include "printing/libreoffice.h"
#include "printing/unobridge.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace printing::office
{

class OfficeProcess
{
public:
    OfficeProcess(std::unique_ptr<QProcess> child, std::unique_ptr<QTemporaryDir> profile, QString pipe,
                  QString profileUrl);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // For a child office asked to quit: waits for its end, ends it by force
    // when it does not, and removes what it left behind. Nothing for the
    // operator's office.
    void waitForEnd();

private:
    std::unique_ptr<QProcess> m_child;
    std::unique_ptr<QTemporaryDir> m_profile;
    QString m_pipe;
    QString m_profileUrl;
};

struct StartedOffice {
    std::shared_ptr<Office> office;
    std::unique_ptr<OfficeProcess> process;
};

// Starts an office and connects to it; throws SpreadsheetError when it
// cannot (the office is then ended again).
StartedOffice startOffice(const LibreOfficeOptions& options);

// The settings a new profile starts with: the office's own texts in Russian
// and, when known, version as the one that last ran on it.
QByteArray profileSettings(const QString& version);

// The name of the pipe an office guards its profile with: the MD5 of the
// profile's URL in UTF-16, each byte in hex, unpadded.
QString profilePipeName(const QString& profileUrl);

} // namespace printing::office
