/*
 * Shows the computers found by netbrowse::walk() in a list and hands one back. The constructor
 * fills the list once; BBSelectClick() stores the name in NC and accepts, so a caller reads NC
 * after an accepted run.
 */
#include "vehicles/books/TFNetComp.h"

#include "shared/actionbutton.h"
#include "shared/messages.h"
#include "vehicles/books/netbrowse.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFNetComp::TFNetComp(netbrowse::INetBrowser& browser, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FNetComp"));
    setWindowTitle(QStringLiteral("Список компьютеров, найденных в сети"));
    resize(420, 480);
    Computers = new QListWidget(this);
    Computers->setObjectName(QStringLiteral("Computers"));
    BBSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    BBSelect->setObjectName(QStringLiteral("BBSelect"));
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBSelect);
    buttons->addWidget(BBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Computers);
    layout->addLayout(buttons);
    QAction* select = addButtonCommand(this, BBSelect, [this] { BBSelectClick(); });
    // A double click triggers the button's own action, so both ways pass the same check.
    connect(Computers, &QListWidget::itemDoubleClicked, select, &QAction::trigger);
    connect(BBExit, &QPushButton::clicked, this, &TFNetComp::reject);
    Computers->addItems(netbrowse::walk(browser));
}

void TFNetComp::BBSelectClick()
{
    QListWidgetItem* item = Computers->currentItem();
    // An item can be current without being selected, for example after Ctrl+click takes the
    // selection off it, so both are checked.
    if (!item || !item->isSelected()) {
        m_messages.error(QStringLiteral("Ни один компьютер не выбран!"));
        return;
    }
    NC = item->text();
    accept();
}
