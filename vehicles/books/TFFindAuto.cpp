/*
 * Asks what to search vehicles by and for which text, without searching itself. Three radio
 * buttons each go with one edit, and typing in an edit selects its button and empties the other
 * two. findClick checks the text of the selected criterion, stores which button was pressed in
 * TFind and accepts; the caller then reads criterion(), text() and TFind.
 */
#include "vehicles/books/TFFindAuto.h"

#include "shared/messages.h"
#include "vehicles/books/platevalidator.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFFindAuto::TFFindAuto(IMessages& messages, QWidget* parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FFindAuto"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto* group = new QGroupBox(this);
    RBNum = new QRadioButton(QStringLiteral("По № автомобиля"), group);
    RBOwn = new QRadioButton(QStringLiteral("По владельцу"), group);
    RBDriver = new QRadioButton(QStringLiteral("По фамилии водителя"), group);
    // One button is checked from the start, and buttons sharing a parent exclude each other, so a
    // criterion is always set.
    RBNum->setChecked(true);
    ENum = new QLineEdit(group);
    ENum->setObjectName(QStringLiteral("ENum"));
    ENum->setMaxLength(20);
    ENum->setValidator(new PlateValidator(ENum));
    EOwn = new QLineEdit(group);
    EOwn->setObjectName(QStringLiteral("EOwn"));
    EOwn->setMaxLength(180);
    EDriver = new QLineEdit(group);
    EDriver->setObjectName(QStringLiteral("EDriver"));
    EDriver->setMaxLength(64);
    auto* g = new QGridLayout(group);
    g->addWidget(RBNum, 0, 0);
    g->addWidget(ENum, 0, 1);
    g->addWidget(RBOwn, 1, 0);
    g->addWidget(EOwn, 1, 1);
    g->addWidget(RBDriver, 2, 0);
    g->addWidget(EDriver, 2, 1);
    g->setColumnMinimumWidth(1, 260);
    BBFind = new QPushButton(QStringLiteral("Найти"), this);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    // Enter starts a search from the beginning, not the next one.
    BBFind->setDefault(true);
    BBNext = new QPushButton(QStringLiteral("Найти далее"), this);
    BBNext->setObjectName(QStringLiteral("BBNext"));
    BBCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBFind);
    buttons->addWidget(BBNext);
    buttons->addStretch();
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Ties each edit to its radio button; the handlers copy the two pointers, since this array
    // ends with the constructor.
    const std::pair<QLineEdit*, QRadioButton*> pairs[] = {{ENum, RBNum}, {EOwn, RBOwn}, {EDriver, RBDriver}};
    for (const auto& [e, rb] : pairs) {
        connect(e, &QLineEdit::textChanged, this, [this, e, rb](const QString& t) {
            // Emptying an edit leaves the choice alone, so deleting a text does not change the
            // criterion.
            if (m_clearing || t.isEmpty())
                return;
            rb->setChecked(true);
            // Clearing the others fires their textChanged too; the flag makes those calls return
            // at once. With A1 in ENum, typing in EOwn checks RBOwn and empties ENum.
            m_clearing = true;
            for (QLineEdit* other : {ENum, EOwn, EDriver})
                if (other != e)
                    other->clear();
            m_clearing = false;
        });
    }
    connect(BBFind, &QPushButton::clicked, this, [this] { findClick(1); });
    connect(BBNext, &QPushButton::clicked, this, [this] { findClick(2); });
    connect(BBCancel, &QPushButton::clicked, this, &TFFindAuto::reject);
}

// The plate is what remains when neither of the other two is checked.
refbooks::Criterion TFFindAuto::criterion() const
{
    if (RBOwn->isChecked())
        return refbooks::Criterion::Owner;
    if (RBDriver->isChecked())
        return refbooks::Criterion::Driver;
    return refbooks::Criterion::Plate;
}

// Must pair criteria and edits as the constructor does, or text() would read an edit the user did
// not fill.
QLineEdit* TFFindAuto::edit(refbooks::Criterion c) const
{
    return c == refbooks::Criterion::Owner ? EOwn : c == refbooks::Criterion::Driver ? EDriver : ENum;
}

QString TFFindAuto::text() const
{
    return edit(criterion())->text();
}

// Only the selected criterion's text counts: with A1 in ENum and RBOwn then clicked by hand, EOwn
// is empty, so the message appears and the dialog stays open.
void TFFindAuto::findClick(int tFind)
{
    if (text().isEmpty()) {
        m_messages.error(refbooks::emptySearchText(criterion()));
        return;
    }
    // 1 comes from BBFind and 2 from BBNext; it is set before accept() so that it is ready when
    // the dialog's run returns.
    TFind = tFind;
    accept();
}
