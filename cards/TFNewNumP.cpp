/*
 * Asks for a new pass number and accepts it only after cards::checkPassNumber finds nothing
 * against it for UID and Tp. These two have to be set before the dialog runs, as askPassNumber()
 * does; it then returns NM, or nothing on a cancel. Nothing is written here: storing the number is
 * the caller's task.
 */
#include "cards/TFNewNumP.h"

#include "cards/passnumber.h"
#include "shared/captionroom.h"
#include "shared/db.h"
#include "shared/messages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFNewNumP::TFNewNumP(db::Database& database, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_db(database), m_messages(messages)
{
    setWindowTitle(QStringLiteral("Изменение номера прпуска"));
    LWarning = new QLabel(QStringLiteral("Используйте эту функцию только для экстренных случаев!"), this);
    LWarning->setWordWrap(true);
    LNum = new QLabel(QStringLiteral("Укажите новый номер пропуска:"), this);
    ENumProp = new QLineEdit(this);
    // QLineEdit also cuts text set from code to this length: a current number of 20 characters
    // would show its first 15.
    ENumProp->setMaxLength(15);
    LNum->setBuddy(ENumProp);
    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    BBSave->setDefault(true);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LWarning);
    layout->addWidget(LNum);
    layout->addWidget(ENumProp);
    layout->addWidget(buttons);
    roomForCaption(this);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFNewNumP::BBSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFNewNumP::BBSaveClick()
{
    QString refusal;
    // A failed check accepts nothing: the dialog stays open with the typed text, and NM is left as
    // it was.
    try {
        db::Transaction tr(m_db, db::Transaction::ReadOnly);
        refusal = cards::checkPassNumber(tr, UID, Tp, ENumProp->text());
        tr.commit();
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return;
    }
    // An empty text means no objection. The message is shown only after the transaction has ended.
    if (!refusal.isEmpty()) {
        m_messages.warning(refusal);
        return;
    }
    NM = ENumProp->text();
    accept();
}

std::optional<QString> askPassNumber(QWidget* owner, db::Database& database, IMessages& messages, int uid,
                                     int tp, const QString& current,
                                     const std::function<int(TFNewNumP&)>& run)
{
    TFNewNumP dialog(database, messages, owner);
    dialog.UID = uid;
    dialog.Tp = tp;
    dialog.ENumProp->setText(current);
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.NM;
}
