/*
 * Asks for the type and the owner enterprise of a card that becomes a guest card. The constructor
 * fills both boxes from the database in one read-only transaction and preselects the operator's
 * enterprise; a db::Error there passes to whoever builds the dialog. BBNextClick() copies the
 * choices into TP, NTip and Frm before it accepts, so choice() has meaning only after acceptance.
 */
#include "cards/TFChTpGuest.h"

#include "core/data/scopedsql.h"
#include "core/data/session.h"
#include "shared/bookbox.h"
#include "shared/captionroom.h"
#include "shared/db.h"
#include "shared/messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

TFChTpGuest::TFChTpGuest(db::Database& database, const TOperatorSession& session,
                         const ScopedStatement& plants, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages)
{
    setWindowTitle(QStringLiteral("Выберите тип гостевой карты"));
    CBType = bookBox(this);
    CBPlant = bookBox(this);
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(freecardsql::QGuestTypes)))
        CBType->addItem(r[1].toString(), r[0]);
    CBType->setCurrentIndex(CBType->count() > 0 ? 0 : -1);
    db::Query q(tr, plants.sql());
    q.exec(plants.params());
    // Item data: PLANT_ID and FIRM_ID.
    while (q.next())
        CBPlant->addItem(
            q.value(QStringLiteral("NAME")).toString(),
            QVariantList{q.value(QStringLiteral("PLANT_ID")), q.value(QStringLiteral("FIRM_ID"))});
    q.close();
    tr.commit();
    // QComboBox selects the first item added to an empty box. Without this reset, an operator
    // whose OperPlantId is not in the list would be offered the first enterprise as if it were his
    // own.
    CBPlant->setCurrentIndex(-1);
    for (int i = 0; i < CBPlant->count(); ++i)
        if (CBPlant->itemData(i).toList().value(0).toInt() == session.OperPlantId)
            CBPlant->setCurrentIndex(i);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Укажите тип карты:"), CBType);
    form->addRow(QStringLiteral("Предприятие:"), CBPlant);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Далее"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFChTpGuest::BBNextClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    roomForCaption(this);
}

void TFChTpGuest::BBNextClick()
{
    if (CBPlant->currentIndex() < 0) {
        m_messages.warning(QStringLiteral("Укажите предприятие-владельца карты!"));
        return;
    }
    if (CBType->currentIndex() < 0) {
        m_messages.warning(QStringLiteral("Укажите тип!"));
        return;
    }
    TP = CBType->currentData().toInt();
    NTip = CBType->currentText();
    // The box data is PLANT_ID, FIRM_ID, and it is the firm that is handed on: {12, 5} gives Frm
    // 5, {12, NULL} gives 0.
    const QVariant firm = CBPlant->currentData().toList().value(1);
    Frm = firm.isNull() ? 0 : firm.toInt();
    accept();
}
