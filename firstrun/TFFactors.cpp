/*
 * Wraps the shared UserTypesGrid in a dialog with save and exit buttons. The grid does the work:
 * the dialog's methods pass straight through to it, and only leaving adds a decision of its own.
 */
#include "firstrun/TFFactors.h"

#include "shared/UserTypesGrid.h"
#include "shared/buttonbox.h"
#include "shared/help.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace firstrun
{

TFFactors::TFFactors(db::Database& database, IMessages& messages, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FFactors"));
    // The user-types page of the workstation's "Параметры" window: its page.
    help::setHelpContext(this, 106);
    setWindowTitle(QStringLiteral("Параметры"));

    Grid = new UserTypesGrid(database, messages, {.showPrefix = false, .reopenAfterInsert = false}, this);
    // Shortcuts to widgets that the grid creates; they are valid only while Grid lives.
    GridTp = Grid->GridTp;
    BBInsert = Grid->BBInsert;
    BBDelete = Grid->BBDelete;
    // Enter in the grid takes a cell, never a button: no button is the
    // dialog's default.
    auto* buttons = new NoDefaultButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClose = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    // Must follow the creation of every button: the search goes down through all children, so it
    // reaches the grid's insert and delete buttons too.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addWidget(buttons);
    resize(520, 360);

    // Saving is tied to post() and not to accept(), so the dialog stays open after it, whether or
    // not the rows were taken.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { post(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &TFFactors::reject);
}

void TFFactors::openList()
{
    Grid->openList();
}

void TFFactors::insertRow()
{
    Grid->insertRow();
}

void TFFactors::deleteCurrent()
{
    Grid->deleteCurrent();
}

bool TFFactors::post()
{
    return Grid->post();
}

QComboBox* TFFactors::kindBox(int row) const
{
    return Grid->kindBox(row);
}

int TFFactors::cliKind(int row) const
{
    return Grid->cliKind(row);
}

bool TFFactors::isDirty(int row) const
{
    return Grid->isDirty(row);
}

void TFFactors::reject()
{
    // When leave() returns false the dialog stays open with its edits.
    if (Grid->leave())
        QDialog::reject();
}

} // namespace firstrun
