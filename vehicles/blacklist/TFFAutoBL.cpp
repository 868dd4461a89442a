/*
 * Warns that a plate is on the black list and lets the operator go on or stop. checkAutoBlack is
 * the way in: it looks the plate up and builds the dialog only when there are entries to show.
 * Going on takes two steps, the button and then a Yes to the question, and only that path ends in
 * Accepted.
 */
#include "vehicles/blacklist/TFFAutoBL.h"

#include "core/base/bookwindow.h"
#include "shared/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Copies the hits into grid cells and keeps no reference to the list, so the caller's list need
// not outlive the constructor.
TFFAutoBL::TFFAutoBL(const QList<autoblack::Entry>& hits, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FFAutoBL"));
    setWindowTitle(QStringLiteral("Проверка по \"чёрному списку\" автомобилей"));
    resize(900, 360);
    auto* banner = new QLabel(
        QStringLiteral("    Внимание! В чёрном списке автомобилей найдены следующие данные:"), this);
    QFont bold = banner->font();
    bold.setBold(true);
    banner->setFont(bold);
    banner->setStyleSheet(QStringLiteral("color: maroon"));
    // The row count is fixed here because the entries do not change while the dialog is open.
    Grid = new QTableWidget(int(hits.size()), 5, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Гос. номер"), QStringLiteral("Марка автомобиля"),
                                     QStringLiteral("Владелец"),
                                     QStringLiteral("Причина занесения в черный список"),
                                     QStringLiteral("Дата занесения в черный список")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < hits.size(); ++r) {
        const autoblack::Entry& e = hits[r];
        // The order of the cells must follow the header labels above: here the reason comes before
        // the date, unlike in the full list.
        const QStringList cells{e.num, e.mark, e.owner, e.comm,
                                e.dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"))};
        for (int c = 0; c < cells.size(); ++c)
            Grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    bookwindow::fitColumns(Grid);
    // Gives the move buttons a row to start from; the check matters only for a caller that passes
    // an empty list, as checkAutoBlack does not.
    if (!hits.isEmpty())
        Grid->setCurrentCell(0, 0);
    const bookwindow::NavButtons nav = bookwindow::navButtons(this);
    auto* moves = new QHBoxLayout;
    for (QToolButton* b : {nav.first, nav.prior, nav.next, nav.last})
        moves->addWidget(b);
    moves->addStretch();
    // Nothing can be changed from this warning, so just the four move buttons are laid out and the
    // others are hidden.
    for (QToolButton* b : {nav.insert, nav.remove, nav.edit, nav.post, nav.cancel})
        b->hide();
    bookwindow::connectMoves(this, Grid, nav);
    BBGo = new QPushButton(QStringLiteral("Продолжить операцию"), this);
    BBGo->setObjectName(QStringLiteral("BBGo"));
    BBCancel = new QPushButton(QStringLiteral("Отменить операцию"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBGo);
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(moves);
    layout->addWidget(Grid);
    layout->addLayout(buttons);
    connect(BBGo, &QPushButton::clicked, this, &TFFAutoBL::BBGoClick);
    connect(BBCancel, &QPushButton::clicked, this, &TFFAutoBL::reject);
}

// A No leaves the dialog open, so the operator can read the entries again or cancel.
void TFFAutoBL::BBGoClick()
{
    if (m_messages.question(QStringLiteral("Вы уверены, что необходимо продолжить операцию?")))
        accept();
}

// Nothing here catches an error of the lookup: it goes up to the caller and is not taken for a
// plate without entries.
bool checkAutoBlack(db::Database& database, IMessages& messages, const QString& plate,
                    const std::function<int(TFFAutoBL&)>& execHits, QWidget* parent)
{
    const QList<autoblack::Entry> hits = autoblack::hits(database, plate);
    if (hits.isEmpty())
        return true;
    TFFAutoBL dialog(hits, messages, parent);
    // Any result other than Accepted counts as a refusal, so closing the window stops the
    // operation too.
    return execHits(dialog) == QDialog::Accepted;
}
