/*
 * Builds a dialog with a bold note, a grid of found rows, four record buttons and two answer
 * buttons, one under another. The constructor takes the texts and sizes from Look and ties each
 * record button to moveTo(), which changes the grid's current row and ignores a target outside the
 * model. The answer buttons are created but not connected here, so the window that uses the frame
 * decides what they do.
 */
#include "visitors/foundframe.h"

#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/gridcolumns.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QToolButton* navButton(const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

FoundFrame::FoundFrame(const Look& look, QAbstractItemModel* model, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(look.title);
    Label1 = new QLabel(look.note, this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    DBGridEh1 = new QTableView(this);
    // The grid owns the model from here on and deletes it with itself, so the caller must not
    // delete it.
    model->setParent(DBGridEh1);
    DBGridEh1->setModel(model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setHorizontalHeader(new GridHeader(DBGridEh1));
    NavFirst = navButton(QStringLiteral("|<"), QStringLiteral("Первая запись"), this);
    NavPrior = navButton(QStringLiteral("<"), QStringLiteral("Предыдущая запись"), this);
    NavNext = navButton(QStringLiteral(">"), QStringLiteral("Следующая запись"), this);
    NavLast = navButton(QStringLiteral(">|"), QStringLiteral("Последняя запись"), this);
    auto* buttons = new NoDefaultButtonBox(this);
    BBOk = buttons->addButton(look.ok, QDialogButtonBox::AcceptRole);
    BBCancel = buttons->addButton(look.cancel, QDialogButtonBox::RejectRole);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBCancel->setObjectName(QStringLiteral("BBCancel"));

    auto* nav = new QHBoxLayout;
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        nav->addWidget(b);
    nav->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(nav);
    layout->addWidget(buttons);

    addButtonCommand(this, NavFirst, [this] { moveTo(0); });
    // With no current row the index is -1: this asks for -2 and nothing moves, while NavNext asks
    // for 0 and lands on the first row.
    addButtonCommand(this, NavPrior, [this] { moveTo(DBGridEh1->currentIndex().row() - 1); });
    addButtonCommand(this, NavNext, [this] { moveTo(DBGridEh1->currentIndex().row() + 1); });
    addButtonCommand(this, NavLast, [this] { moveTo(DBGridEh1->model()->rowCount() - 1); });
    moveTo(0);
    fitColumns(DBGridEh1, look.stretchColumn);
    // A window already wider than minWidth keeps its width; the height is taken from Look as it
    // is.
    resize(std::max(width(), look.minWidth), look.height);
}

void FoundFrame::moveTo(int row)
{
    if (row < 0 || row >= DBGridEh1->model()->rowCount())
        return;
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, 0));
}
