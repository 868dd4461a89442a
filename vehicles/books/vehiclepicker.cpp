/*
 * Shows the vehicles of the book in a grid and hides the rows that do not match the boxes of a
 * window. Grid row r stands for m_rows[r], and the lookups here rely on that, so the grid must not
 * be sorted or given rows from outside. The path is follow, then fill or show, then filter. A
 * ticked search reads the boxes kept by follow, so follow has to come first. Filtering only hides
 * rows, and current and shownCodes pass over hidden ones.
 */
#include "vehicles/books/vehiclepicker.h"

#include "shared/db.h"
#include "vehicles/desk/deskrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

VehiclePicker::VehiclePicker(QWidget* parent, const Options& options) : QObject(parent), m_options(options)
{
    find = new QCheckBox(QStringLiteral("автоматический поиск"), parent);
    find->setObjectName(QString::fromLatin1(options.findName));
    find->setChecked(true);
    grid = new QTableWidget(0, 7, parent);
    grid->setObjectName(QString::fromLatin1(options.gridName));
    grid->setHorizontalHeaderLabels({QStringLiteral("Гос.номер"), QStringLiteral("Марка"),
                                     QStringLiteral("Владелец"), QStringLiteral("Фамилия"),
                                     QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                     QStringLiteral("Паспорт")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    if (options.stretchLast)
        grid->horizontalHeader()->setStretchLastSection(true);
    // Without this option a toggle changes nothing at once; its new state counts the next time
    // filter runs.
    if (options.untickedShowsAll)
        connect(find, &QCheckBox::toggled, this, &VehiclePicker::filter);
}

void VehiclePicker::follow(QLineEdit* plate, QLineEdit* owner, QLineEdit* surname, QComboBox* model)
{
    m_plate = plate;
    m_owner = owner;
    m_surname = surname;
    m_model = model;
    for (QLineEdit* e : {plate, owner, surname})
        connect(e, &QLineEdit::textChanged, this, &VehiclePicker::filter);
    connect(model, &QComboBox::currentIndexChanged, this, &VehiclePicker::filter);
}

void VehiclePicker::fill(db::Database& database)
{
    // The rows are read and the transaction ended before the grid is touched, so an error thrown
    // here leaves the previous rows shown.
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QList<TDMBuro::AutoRow> rows = TDMBuro::autos(tr);
    tr.commit();
    show(rows);
}

void VehiclePicker::show(const QList<TDMBuro::AutoRow>& rows)
{
    m_rows = rows;
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const TDMBuro::AutoRow& a = m_rows[r];
        const QStringList cells{a.NUM, a.NAME, a.FIO_OWN, a.F_NAME, a.S_NAME, a.M_NAME, a.PASSPORT};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // BLACK_LIST is text, and only exactly "1" turns the cells red.
            if (m_options.markListed && a.BLACK_LIST == QLatin1String("1"))
                item->setForeground(Qt::red);
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
    // Hidden flags belong to row numbers, not vehicles, so those left from the earlier rows must
    // be worked out again.
    filter();
}

void VehiclePicker::filter()
{
    desk::AutoFilter f;
    if (find->isChecked()) {
        f.num = m_plate->text().trimmed();
        f.own = m_owner->text().trimmed();
        f.fam = m_surname->text().trimmed();
        // With no make chosen the filter carries model 0.
        f.model = m_model->currentIndex() < 0 ? 0 : m_model->currentData().toInt();
    } else if (!m_options.untickedShowsAll) {
        return;
    }
    for (int r = 0; r < m_rows.size() && r < grid->rowCount(); ++r) {
        const TDMBuro::AutoRow& a = m_rows[r];
        grid->setRowHidden(r, !desk::matches(f, {a.NUM, a.FIO_OWN, a.F_NAME, a.COD_MOD.toInt()}));
    }
}

void VehiclePicker::showAll()
{
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowHidden(r, false);
}

std::optional<TDMBuro::AutoRow> VehiclePicker::current() const
{
    // A row hidden by the filter can still be the grid's current one, so it is refused here along
    // with an index of -1.
    const int r = grid->currentRow();
    if (r < 0 || r >= m_rows.size() || grid->isRowHidden(r))
        return std::nullopt;
    return m_rows[r];
}

int VehiclePicker::rowOf(int vehicle) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].CODE == vehicle)
            return r;
    return -1;
}

QList<int> VehiclePicker::shownCodes() const
{
    QList<int> codes;
    for (int r = 0; r < m_rows.size(); ++r)
        if (!grid->isRowHidden(r))
            codes << m_rows[r].CODE;
    return codes;
}
