#include "updater/TFNewVersion.h"

#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "updater/failure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace updater
{

TFNewVersion::TFNewVersion(const Build& build, IMessages& messages, const QString& exeDir, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_exeDir(exeDir), m_updater(build, exeDir, messages)
{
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
    PBar->setRange(0, 1000);
    PBar->setValue(0);
    PBar->setTextVisible(false);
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

    Updater::Hooks& h = m_updater.hooks();
    h.progress = [this](Stage stage, qint64 done, qint64 total) { showProgress(stage, done, total); };
    h.downloading = [this] { QApplication::alert(this); };

    connect(BBRenew, &QPushButton::clicked, this, &TFNewVersion::BBRenewClick);
    connect(BBClose, &QPushButton::clicked, this, &TFNewVersion::BBCloseClick);
}

bool TFNewVersion::FormCreate()
{
    try {
        recover(m_exeDir);
    } catch (const Failure& e) {
        m_messages.error(Updater::messageFor(e, m_updater.archivePath()));
    }
    try {
        const IniFile ini(settings::filePath(m_exeDir));
        db::Database database;
        database.connect(settings::readConnection(ini).params());
        const Location location = readLocation(database, m_updater.build());
        database.disconnect();
        m_mode = location.mode;
        DENew->setText(location.text);
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return false;
    } catch (const std::exception& e) {
        m_messages.error(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TFNewVersion::BBRenewClick()
{
    if (m_running)
        return;
    // Whatever happens, the button comes back.
    struct Running {
        TFNewVersion& w;
        explicit Running(TFNewVersion& window) : w(window)
        {
            w.m_running = true;
            w.BBRenew->setEnabled(false);
            w.BBClose->setEnabled(false);
        }
        ~Running()
        {
            w.m_running = false;
            w.BBRenew->setEnabled(true);
            w.BBClose->setEnabled(true);
        }
    } running(*this);
    PBar->setTextVisible(false);
    PBar->setRange(0, 1000);
    PBar->setValue(0);
    try {
        m_updater.run(m_mode, DENew->text());
    } catch (const std::exception& e) {
        m_messages.error(QString::fromUtf8(e.what()));
    }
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

void TFNewVersion::reject()
{
    if (!m_running)
        QDialog::reject();
}

void TFNewVersion::showProgress(Stage stage, qint64 done, qint64 total)
{
    static const char* const captions[] = {"Получение файла", "Проверка архива", "Распаковка"};
    PBar->setFormat(QString::fromUtf8(captions[int(stage)]) +
                    (total > 0 ? QStringLiteral(": %p%") : QString()));
    PBar->setTextVisible(true);
    if (total > 0) {
        PBar->setRange(0, 1000);
        PBar->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    } else {
        PBar->setRange(0, 0);
    }
    // The window paints while the work goes on; the run itself keeps a
    // second press and closing away.
    QCoreApplication::processEvents();
}

} // namespace updater
