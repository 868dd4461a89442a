#pragma once
// Starting other programs and opening documents with the desktop's
// application, behind one interface: the real one uses QProcess and
// QDesktopServices, the recording one keeps what it was asked and answers
// from its fields.

#include <QString>
#include <QStringList>

class ILauncher
{
public:
    virtual ~ILauncher() = default;
    // Starts a program on its own (not waited for); false when it could not
    // be started.
    virtual bool startProgram(const QString& path, const QStringList& arguments = {}) = 0;
    // Opens a file or a web address with the desktop's application; false
    // when that was refused.
    virtual bool openDocument(const QString& pathOrUrl) = 0;
};

class ProcessLauncher : public ILauncher
{
public:
    bool startProgram(const QString& path, const QStringList& arguments = {}) override;
    bool openDocument(const QString& pathOrUrl) override;
};

class RecordingLauncher : public ILauncher
{
public:
    QStringList started;
    QStringList opened;
    bool startResult = true;
    bool openResult = true;

    bool startProgram(const QString& path, const QStringList& arguments = {}) override
    {
        started << (arguments.isEmpty() ? path : path + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return startResult;
    }
    bool openDocument(const QString& pathOrUrl) override
    {
        opened << pathOrUrl;
        return openResult;
    }
};
