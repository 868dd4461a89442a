/*
 * Shows a form for the database path, user and password and stores the entries in an ini section.
 * The fields start empty until loadFromIni fills them, and the accept button writes them back
 * through BBOKClick. Both use Sect at the moment they run, so a caller that wants another section
 * must set it before loading.
 */
#include "shared/TFCParam.h"

#include "shared/messages.h"
#include "shared/settings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The ini file and the message sink are kept as references and must outlive the dialog. Widgets
// are children of the dialog, which deletes them.
TFCParam::TFCParam(IniFile& ini, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_ini(ini), m_messages(messages)
{
    setWindowTitle(QStringLiteral("Параметры соединения с БД"));
    setObjectName(QStringLiteral("FCParam"));
    // The red text is present from the start, and no method here hides or changes it; a caller
    // that needs it otherwise has to go through the public member.
    LError =
        new QLabel(QStringLiteral("Нет соединения с БД \"Таврен\"!  Укажите параметры подключения:"), this);
    LError->setObjectName(QStringLiteral("LError"));
    LError->setStyleSheet(QStringLiteral("color: red"));
    LError->setWordWrap(true);
    EBase = new QLineEdit(this);
    EBase->setObjectName(QStringLiteral("EBase"));
    EBase->setMinimumWidth(360);
    EUser = new QLineEdit(this);
    EUser->setObjectName(QStringLiteral("EUser"));
    EPass = new QLineEdit(this);
    EPass->setObjectName(QStringLiteral("EPass"));
    EPass->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(this);
    BBOK = buttons->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::AcceptRole);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setDefault(true);
    BBClose = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("База данных:"), EBase);
    form->addRow(QStringLiteral("Пользователь:"), EUser);
    form->addRow(QStringLiteral("Пароль:"), EPass);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LError);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Acceptance goes to BBOKClick rather than straight to accept, so that a failed write can keep
    // the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFCParam::BBOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFCParam::loadFromIni(const QString& defaultDatabase)
{
    const settings::Connection c = settings::readConnection(m_ini, Sect, defaultDatabase);
    EBase->setText(c.database);
    EUser->setText(c.user);
    EPass->setText(c.password);
}

void TFCParam::BBOKClick()
{
    try {
        // The values are passed by position: database, user, password.
        settings::writeConnection(m_ini, {EBase->text(), EUser->text(), EPass->text()}, Sect);
    } catch (const std::exception& e) {
        m_messages.error(QString::fromStdString(e.what()));
        // Returning without accept leaves the entries on screen for another try; an accepted
        // result therefore means the write did not throw.
        return;
    }
    accept();
}
