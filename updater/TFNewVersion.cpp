/*
 * Runs the updater's dialog from start-up to closing. FormCreate() comes first: it takes the
 * folder lock, lets recover() deal with an earlier run, then reads the mode and the archive's
 * location from the database. BBRenewClick() hands that mode and the current text of DENew to the
 * Updater, which reports back through the hooks set in the constructor. Those hooks end in
 * showDone(), which processes events in the middle of a run, so m_running guards every way to
 * start again or close.
 */
#include "updater/TFNewVersion.h"

#include "shared/actionbutton.h"
#include "shared/connection.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "updater/failure.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace updater
{

TFNewVersion::TFNewVersion(const Build& build, IMessages& messages, const QString& exeDir, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_exeDir(exeDir), m_updater(build, exeDir, messages)
{
    // The bold font is set before any width is measured, since fontMetrics() follows the window's
    // current font.
    setObjectName(QStringLiteral("FNewVersion"));
    setWindowTitle(build.caption);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Label7 = new QLabel(QStringLiteral("Путь к файлу обновлений:"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    DENew = new QLineEdit(this);
    DENew->setObjectName(QStringLiteral("DENew"));
    DENew->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    Label7->setBuddy(DENew);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    clearProgress();
    auto* buttons = new QDialogButtonBox(this);
    BBRenew = buttons->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::ActionRole);
    BBRenew->setObjectName(QStringLiteral("BBRenew"));
    BBClose = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label7);
    layout->addWidget(DENew);
    layout->addWidget(PBar);
    layout->addWidget(buttons);
    // Wide enough for the whole caption.
    setMinimumWidth(fontMetrics().horizontalAdvance(build.caption) + 160);

    // The hooks capture this window, which owns the Updater, so they live no longer than the
    // window does.
    Updater::Hooks& h = m_updater.hooks();
    h.progress = barProgress();
    h.downloading = [this] { QApplication::alert(this); };

    m_renew = addButtonCommand(this, BBRenew, [this] { BBRenewClick(); });
    m_close = addButtonCommand(this, BBClose, [this] { BBCloseClick(); });
    updateCommands();
}

void TFNewVersion::updateCommands()
{
    // Off while a run goes on.
    m_renew->setEnabled(!m_running);
    m_close->setEnabled(!m_running);
}

// The steps depend on their order: recover() touches the program folder only once the lock is
// held. A Failure from recover() is shown and the start goes on, while a failed lock or any
// exception from the database part returns false.
bool TFNewVersion::FormCreate()
{
    // Another updater at work in this folder would have its install undone
    // by recover() below and mixed with this one's.
    FolderLock lock = lockFolder(m_exeDir);
    switch (lock.state) {
    case FolderLock::NotWritable:
        m_messages.error(lock.error == EROFS ? readOnlyDiskText(m_exeDir)
                                             : notWritableText(m_exeDir, lock.reason));
        return false;
    case FolderLock::Held:
        m_messages.error(alreadyRunningText());
        return false;
    case FolderLock::Taken:
        break;
    }
    // Kept in a member because a QLockFile unlocks when destroyed: held locally, the lock would be
    // gone before the first run.
    m_lock = std::move(lock.lock);
    try {
        recover(m_exeDir);
    } catch (const Failure& e) {
        m_messages.error(Updater::messageFor(e, m_updater.archivePath()));
    }
    // Declared outside the try so the handler can name the database; it is still empty when
    // reading the settings is what failed.
    QString databasePath;
    try {
        const IniFile ini(settings::filePath(m_exeDir));
        const settings::Connection c = settings::readConnection(ini);
        databasePath = c.database;
        db::Database database;
        database.connect(c.params());
        // A file of another kind is told so, not with the engine's words.
        if (!database.relationExists(QStringLiteral("OPERFACTORS")))
            throw std::runtime_error(
                (database.relationExists(QStringLiteral("CLITAB"))
                     ? QStringLiteral("В базе данных нет таблицы OPERFACTORS. Запустите Ostrand.")
                     : QStringLiteral(
                           "Это не база данных системы Таврен: в ней нет таблиц CLITAB, OPERFACTORS. "
                           "Проверьте параметры подключения к БД."))
                    .toStdString());
        const Location location = readLocation(database, m_updater.build());
        database.disconnect();
        // Set only after everything that can throw here, so a failed start leaves the default mode
        // and an empty field.
        m_mode = location.mode;
        DENew->setText(location.text);
    } catch (const std::exception& e) {
        // The reason in Russian, as every program tells it, and which
        // database it was.
        QString text = connection::withReason(connection::noConnectionText(), connection::failureReason(e));
        if (!databasePath.isEmpty())
            text = connection::withReason(text, QStringLiteral("База данных: ") + databasePath);
        m_messages.error(text);
        return false;
    }
    return true;
}

QString TFNewVersion::alreadyRunningText()
{
    return QStringLiteral("Обновление уже выполняется другой копией программы обновления!");
}

QString TFNewVersion::notWritableText(const QString& folder, const QString& reason)
{
    // Both values go into one arg() call, so a "%2" inside the folder's name is not taken for the
    // reason's place.
    return QStringLiteral("Папка программы %1 недоступна для записи (%2)!\n"
                          "Обновление невозможно: запустите программу обновления от имени пользователя, "
                          "которому разрешена запись в эту папку.")
        .arg(QDir::toNativeSeparators(folder), reason);
}

QString TFNewVersion::readOnlyDiskText(const QString& folder)
{
    return QStringLiteral("Папка программы %1 находится на диске, доступном только для чтения!\n"
                          "Обновление невозможно, пока диск не подключен для записи.")
        .arg(QDir::toNativeSeparators(folder));
}

void TFNewVersion::BBRenewClick()
{
    // A click can arrive from within a run, through the processEvents() in showDone().
    if (m_running)
        return;
    // Whatever happens, the button comes back.
    struct Running {
        TFNewVersion& w;
        explicit Running(TFNewVersion& window) : w(window)
        {
            w.m_running = true;
            w.updateCommands();
        }
        ~Running()
        {
            w.m_running = false;
            w.updateCommands();
        }
    } running(*this);
    clearProgress();
    bool done = false;
    try {
        // The path is read at each press, so the operator's edits count; the mode stays as
        // FormCreate() read it.
        done = m_updater.run(m_mode, DENew->text());
    } catch (const std::exception& e) {
        m_messages.error(QString::fromUtf8(e.what()));
    }
    // A refused run leaves no progress of its own behind.
    if (!done)
        clearProgress();
}

// Also ends the busy state, as a range of 0 to 0 would keep the bar moving.
void TFNewVersion::clearProgress()
{
    PBar->setTextVisible(false);
    PBar->setRange(0, 1000);
    PBar->setValue(0);
}

void TFNewVersion::BBCloseClick()
{
    close();
}

void TFNewVersion::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes here without passing through closeEvent(), so the running check is needed in both.
void TFNewVersion::reject()
{
    if (!m_running)
        QDialog::reject();
}

Progress TFNewVersion::barProgress()
{
    Progress p;
    // Only stored: the bar shows it at the next start, so a stage's caption has to be given before
    // its start.
    p.caption = [this](const QString& caption) { m_stage = caption; };
    p.start = [this](qint64 total) {
        m_total = total;
        // QProgressBar replaces %p with the percentage itself; without a known total the caption
        // stands alone.
        PBar->setFormat(m_stage + (total > 0 ? QStringLiteral(": %p%") : QString()));
        PBar->setTextVisible(true);
        if (total > 0)
            PBar->setRange(0, 1000);
        else
            PBar->setRange(0, 0);
        // Puts the count back to 0, from which p.step goes on, and paints the new stage at once.
        showDone(0);
    };
    p.step = [this] { showDone(m_done + 1); };
    p.value = [this](qint64 done) { showDone(done); };
    return p;
}

void TFNewVersion::showDone(qint64 done)
{
    // Kept without a total too, as p.step counts on from it.
    m_done = done;
    // The bar runs in thousandths whatever the total: 3 of 8 gives 3000 / 8 = 375. A count past
    // the total, such as 9 of 8, gives 1125 and is held at 1000. The check avoids dividing by zero
    // and leaves a busy bar alone.
    if (m_total > 0)
        PBar->setValue(int(std::clamp<qint64>(done * 1000 / m_total, 0, 1000)));
    // The window paints while the work goes on; the run itself keeps a
    // second press and closing away.
    QCoreApplication::processEvents();
}

} // namespace updater
