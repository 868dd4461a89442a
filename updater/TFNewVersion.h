#pragma once
// The updater's one window: where the archive lies, "Выполнить" and "Выход".
// The work is Updater's (updater.h); the window reads the location at
// creation and shows the progress. While a run goes on both buttons are off
// and the window does not close: files may be half-way into place.

#include "updater/location.h"
#include "updater/updater.h"

#include <QDialog>
#include <QLockFile>

#include <memory>

class IMessages;
class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace updater
{

class TFNewVersion : public QDialog
{
    Q_OBJECT
public:
    TFNewVersion(const Build& build, IMessages& messages, const QString& exeDir, QWidget* parent = nullptr);

    QLabel* Label7;
    QLineEdit* DENew;
    QProgressBar* PBar;
    QPushButton* BBRenew;
    QPushButton* BBClose;

    // Takes the program folder's lock, undoes an update cut short, connects
    // to the database of Velcora.INI in the program folder and shows the
    // archive's location. False when the folder cannot be written, another
    // updater holds it or there is no connection (its text has been shown):
    // the program ends.
    bool FormCreate();
    // The refusal of a second updater in the same folder.
    static QString alreadyRunningText();
    // The refusal in a program folder that cannot be written, with the
    // system's reason.
    static QString notWritableText(const QString& folder, const QString& reason);
    // The folder lies on a disk mounted read-only: no user can write it.
    static QString readOnlyDiskText(const QString& folder);
    // Runs the update for the location in DENew.
    void BBRenewClick();
    void BBCloseClick();

    Mode mode() const { return m_mode; }
    bool running() const { return m_running; }
    Updater& updater() { return m_updater; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // PBar as a run's progress: the stage's caption with the share done in
    // per cent, or the caption alone on a bar that only shows work.
    Progress barProgress();
    void showDone(qint64 done);
    void clearProgress();
    void updateCommands();

    IMessages& m_messages;
    QString m_exeDir;
    Updater m_updater;
    Mode m_mode = Mode::Folder;
    bool m_running = false;
    QAction* m_renew = nullptr;
    QAction* m_close = nullptr;
    std::unique_ptr<QLockFile> m_lock;
    // The stage on the bar: its caption, its count (none when not above 0)
    // and where it stands.
    QString m_stage;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

} // namespace updater
