/*
 * Takes a new password twice and stores it for the operator of the session. The dialog only
 * collects the two texts: operators::changePassword checks them and writes, and BBSaveClick shows
 * its refusal or reports the exception.
 */
#include "core/operators/TFPassw.h"

#include "core/data/session.h"
#include "core/operators/operators.h"
#include "shared/messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFPassw::TFPassw(TMainDM& dm, const TOperatorSession& session, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_session(session), m_messages(messages)
{
    setObjectName(QStringLiteral("FPassw"));
    setWindowTitle(QStringLiteral("Смена пароля"));
    setProperty("helpContext", 102);

    EPass = new QLineEdit(this);
    EPass->setObjectName(QStringLiteral("EPass"));
    EPass2 = new QLineEdit(this);
    EPass2->setObjectName(QStringLiteral("EPass2"));
    for (QLineEdit* e : {EPass, EPass2}) {
        // The login dialog takes 20 characters as well; a longer limit here would allow a password
        // that cannot be typed there.
        e->setMaxLength(20);
        e->setEchoMode(QLineEdit::Password);
    }
    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClose = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFPassw::BBSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Введите пароль:"), EPass);
    form->addRow(QStringLiteral("Подтвердите пароль:"), EPass2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TFPassw::BBSaveClick()
{
    try {
        // A text that is not empty means that nothing was stored. The operator's number is read
        // from the session at this moment, not when the dialog was built.
        const QString refusal =
            operators::changePassword(m_dm, m_session.OperId, EPass->text(), EPass2->text());
        if (!refusal.isEmpty())
            m_messages.error(refusal);
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
    }
    // Reached after a refusal or a reported error too, so Accepted does not tell the caller that
    // the password changed.
    accept();
}
