#pragma once
// The profiles of the offices this program starts, in the temporary folder:
// "velcora-office-PID-XXXXXX", PID the number of the program that made it.
// An office normally removes its profile when it ends (the headless one
// with its application, the operator's one by its watcher); one that ended
// otherwise (its program or watcher killed) leaves it, and the next start
// removes it. Private to the printing library; no office behind it.

#include <QString>

namespace printing::office
{

// Whether a process runs; one that ended but was not collected yet (a
// zombie, kept by a parent that reaps late) has ended too.
bool processAlive(qint64 pid);

// The template of a new profile folder of this program in folder.
QString profileTemplate(const QString& folder);

// Held while an office is being started on the profile at path: the
// profile is this process's, before an office runs on it.
class StartingProfile
{
public:
    explicit StartingProfile(QString path);
    ~StartingProfile();
    StartingProfile(const StartingProfile&) = delete;
    StartingProfile& operator=(const StartingProfile&) = delete;

private:
    QString m_path;
};

// Removes from folder the profiles of this user whose office has ended.
// Kept: a profile an office running here may use (or an office whose
// arguments cannot be read), one whose program still runs (it may be
// starting an office on it), one this process is starting, and one without
// a program's number until it is an hour old.
void removeEndedProfiles(const QString& folder);

} // namespace printing::office
