#include "core/operators/TFPassw.h"

#include "core/operators/operators.h"
#include "core/session.h"
#include "shared/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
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
        e->setMaxLength(20);
        e->setEchoMode(QLineEdit::Password);
    }
    BBSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClose = new QPushButton(QStringLiteral("Выход"), this);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    connect(BBSave, &QPushButton::clicked, this, &TFPassw::BBSaveClick);
    connect(BBClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Введите пароль:"), EPass);
    form->addRow(QStringLiteral("Подтвердите пароль:"), EPass2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBSave);
    buttons->addWidget(BBClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFPassw::BBSaveClick()
{
    try {
        const QString refusal =
            operators::changePassword(m_dm, m_session.OperId, EPass->text(), EPass2->text());
        if (!refusal.isEmpty())
            m_messages.error(refusal);
    } catch (const std::exception&) {
        operators::reportActionError(m_messages, m_dm);
    }
    accept();
}
