/*
 * Shows the vehicle black list in a grid and runs adding, editing, removing, filtering and export
 * on it. Grid row r and m_entries[r] are the same entry, so the filter only hides rows and never
 * drops or reorders them. reload reads the list, fills the grid and ends in applyFilter, which
 * hides rows and settles the current one; adding, editing and removing call it after their work.
 * Editing and removing take their entry from current(), which does not count a hidden row.
 */
#include "vehicles/blacklist/TFAutoBlackL.h"

#include "core/base/bookwindow.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "vehicles/blacklist/TFAddAutoBlack.h"
#include "vehicles/blacklist/TFFiltrAMod.h"
#include "vehicles/books/platevalidator.h"
#include "vehicles/books/refbooks.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The dialogs run modally by default; another function put into execAdd or execFilter can fill the
// dialog and return a result code without showing it.
TFAutoBlackL::TFAutoBlackL(const Services& services, QWidget* parent)
    : VehicleListFrame(services, parent), execAdd([](TFAddAutoBlack& w) { return w.exec(); }),
      execFilter([](TFFiltrAMod& w) { return w.exec(); })
{
    setObjectName(QStringLiteral("FAutoBlackL"));
    setWindowTitle(QStringLiteral("Черный список автомобилей"));
    help::setHelpContext(this, 153);
    resize(1100, 600);

    auto* menu = new QMenuBar(this);
    QMenu* actions = menu->addMenu(QStringLiteral(" Действия "));
    NAdd = addMenuCommand(this, actions, "NAdd", QStringLiteral("Добавить автомобиль в черный список"), {},
                          [this] { NAddClick(); });
    NDel = addMenuCommand(this, actions, "NDel", QStringLiteral("Удалить автомобиль из черного списка"), {},
                          [this] { NDelClick(); });
    actions->addSeparator();
    NExcel = addMenuCommand(this, actions, "NExcel", QStringLiteral("Создать отчет в формате MSExcel"), {},
                            [this] { NExcelClick(); });
    // Editing gets no line in the menus: it is reached by its tool button and by a double click on
    // a row.
    NEdit =
        addNamedCommand(this, "NEdit", QStringLiteral("Редактировать данные"), {}, [this] { NEditClick(); });
    QMenu* filter = menu->addMenu(QStringLiteral(" Фильтр "));
    NFilter = addMenuCommand(this, filter, "NFilter", QStringLiteral("Установить фильтр"),
                             QKeySequence(Qt::Key_F9), [this] { NFilterClick(); });
    NNoFilter = addMenuCommand(this, filter, "NNoFilter", QStringLiteral("Отменить фильтр"),
                               QKeySequence(Qt::Key_F10), [this] { NNoFilterClick(); });
    // Added to the menu bar itself, not to a drop-down, so one click closes the window.
    QAction* exit = addNamedCommand(this, "NExit", QStringLiteral(" Выход "), {}, [this] { reject(); });
    menu->addAction(exit);

    Grid = new QTableWidget(0, 6, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Гос. номер"), QStringLiteral("Марка автомобиля"), QStringLiteral("Владелец"),
         QStringLiteral("Дата занесения в черн.список"), QStringLiteral("Выполнил оператор"),
         QStringLiteral("Причина занесения в черный список")});
    // Cells are read-only because a change has to go through the dialog and the database; the grid
    // only mirrors m_entries.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);

    auto* tools = new QHBoxLayout;
    tools->addWidget(bookwindow::commandTool(NAdd, QStringLiteral("Добавить"), this));
    tools->addWidget(bookwindow::commandTool(NEdit, QStringLiteral("Редактировать"), this));
    tools->addWidget(bookwindow::commandTool(NDel, QStringLiteral("Удалить"), this));
    tools->addWidget(bookwindow::commandTool(NExcel, QStringLiteral("Excel"), this));
    tools->addWidget(bookwindow::commandTool(NFilter, QStringLiteral("Фильтр"), this));
    tools->addWidget(bookwindow::commandTool(NNoFilter, QStringLiteral("Отменить фильтр"), this));
    const bookwindow::NavButtons nav = bookwindow::navButtons(this);
    for (QToolButton* b : {nav.first, nav.prior, nav.next, nav.last})
        tools->addWidget(b);
    // The window has its own commands for adding, editing and removing, so these buttons get no
    // place in the layout and must be hidden.
    for (QToolButton* b : {nav.insert, nav.remove, nav.edit, nav.post, nav.cancel})
        b->hide();
    bookwindow::connectMoves(this, Grid, nav);
    tools->addStretch();
    EFind = new QLineEdit(this);
    EFind->setObjectName(QStringLiteral("EFind"));
    // 20 is also the width to which autoblack::enter cuts a plate, so a longer text could not
    // match an entry made there.
    EFind->setMaxLength(20);
    EFind->setValidator(new PlateValidator(EFind));
    tools->addWidget(new QLabel(QStringLiteral("Поиск по номеру:"), this));
    tools->addWidget(EFind);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(tools);
    layout->addWidget(Grid);

    connect(Grid, &QTableWidget::cellDoubleClicked, NEdit, &QAction::trigger);
    // Searches on each change of the text and goes to the first visible row whose plate begins
    // with it, in either case. With plates A100, A123 and A129 the text A12 selects A123. An empty
    // text or no match leaves the current row alone.
    connect(EFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            return;
        for (int r = 0; r < m_entries.size(); ++r)
            if (!Grid->isRowHidden(r) && m_entries[r].num.startsWith(text, Qt::CaseInsensitive)) {
                setCurrent(r);
                return;
            }
    });
    // Comes last because it fills Grid, which must exist by then.
    reload();
}

TFAutoBlackL::~TFAutoBlackL() = default;

// The current row as an index into m_entries, or -1. The grid may have no current cell, and hiding
// a row does not by itself move the current cell off it, so both cases are checked here.
int TFAutoBlackL::current() const
{
    const int r = Grid->currentRow();
    return r >= 0 && r < m_entries.size() && !Grid->isRowHidden(r) ? r : -1;
}

void TFAutoBlackL::setCurrent(int row)
{
    bookwindow::setCurrentRow(Grid, row);
}

void TFAutoBlackL::reload(int keepCode)
{
    try {
        m_entries = autoblack::read(m_db);
    } catch (const std::exception& e) {
        // After a failed read the grid is emptied too, so that rows and m_entries stay in step and
        // no command acts on an old entry.
        m_entries.clear();
        m_errors.report(e);
    }
    // Painting is held back until the rows are filled and filtered, so rows the filter hides do
    // not flash up.
    Grid->setUpdatesEnabled(false);
    Grid->clearContents();
    bookwindow::fillRows(
        Grid, int(m_entries.size()),
        [this](int r) {
            const autoblack::Entry& e = m_entries[r];
            const QStringList cells{
                e.num, e.mark, e.owner, e.dt.toString(QStringLiteral("dd.MM.yyyy hh:mm")), e.oper, e.comm};
            for (int c = 0; c < cells.size(); ++c)
                Grid->setItem(r, c, new QTableWidgetItem(cells[c]));
            // The entry's CODE identifies the row; keepCode is a value of the same kind, since a
            // row number may mean another entry after a reload.
            return e.code;
        },
        keepCode);
    bookwindow::fitColumns(Grid);
    // The filter outlives a reload: the new rows are hidden by the same make as before.
    applyFilter();
    Grid->setUpdatesEnabled(true);
}

// Makes are compared by exact name, as an entry holds the make as text and no model code. If the
// current row gets hidden, the first visible one takes over: with makes A, B, A and the filter B,
// row 0 gives way to row 1. If no row matches, current() gives -1 and editing and removing do
// nothing.
void TFAutoBlackL::applyFilter()
{
    int first = -1;
    for (int r = 0; r < m_entries.size(); ++r) {
        const bool keep = !m_filtered || m_entries[r].mark == m_filterMark;
        Grid->setRowHidden(r, !keep);
        if (keep && first < 0)
            first = r;
    }
    if (current() < 0 && first >= 0)
        setCurrent(first);
}

QList<autoblack::Entry> TFAutoBlackL::shown() const
{
    QList<autoblack::Entry> out;
    for (int r = 0; r < m_entries.size(); ++r)
        if (!Grid->isRowHidden(r))
            out << m_entries[r];
    return out;
}

void TFAutoBlackL::NAddClick()
{
    TFAddAutoBlack add(m_db, m_session, m_messages, m_errors, m_clock, this);
    if (execAdd(add) != QDialog::Accepted)
        return;
    // The dialog hands back a plate and no entry code, so the row is looked up by add.NM after the
    // reload. If the filter hides the entry, the selection stays where the reload left it.
    reload();
    for (int r = 0; r < m_entries.size(); ++r)
        if (m_entries[r].num == add.NM && !Grid->isRowHidden(r)) {
            setCurrent(r);
            break;
        }
}

void TFAutoBlackL::NEditClick()
{
    const int r = current();
    if (r < 0)
        return;
    TFAddAutoBlack edit(m_db, m_session, m_messages, m_errors, m_clock, this);
    edit.setEdit(m_entries[r]);
    if (execAdd(edit) == QDialog::Accepted)
        reload(edit.CB);
}

void TFAutoBlackL::NDelClick()
{
    const int r = current();
    if (r < 0)
        return;
    // A copy, so the entry asked about is the one removed, whatever happens to m_entries while the
    // question is open.
    const autoblack::Entry e = m_entries[r];
    if (!m_messages.question(autoblack::removeQuestion(e.mark, e.num)))
        return;
    try {
        autoblack::removeEntry(m_db, e);
    } catch (const db::Error& err) {
        // With the connection lost a reload could not read either, so the old list stays on
        // screen. After another database error the reload shows what the table really holds.
        if (err.isConnectionLost()) {
            m_errors.report(err);
            return;
        }
        m_messages.error(autoblack::removeErrorText(err.text()));
    }
    reload();
}

void TFAutoBlackL::NFilterClick()
{
    QList<std::pair<int, QString>> models;
    try {
        // Read anew for each opening of the dialog; if that fails, the filter in force stays.
        models = refbooks::models(m_db);
    } catch (const std::exception& e) {
        m_errors.report(e);
        return;
    }
    TFFiltrAMod filter(models, m_messages, this);
    if (execFilter(filter) != QDialog::Accepted)
        return;
    // The name alone is taken, since applyFilter compares names.
    m_filterMark = filter.NM;
    m_filtered = true;
    applyFilter();
}

void TFAutoBlackL::NNoFilterClick()
{
    m_filtered = false;
    applyFilter();
}

void TFAutoBlackL::NExcelClick()
{
    // Only the visible rows go to the workbook, so an active filter narrows the report as well.
    toExcel([this](printing::Spreadsheet& excel) {
        return autoblack::exportList(excel, shown(), m_clock.now());
    });
}
