/*
 * Shows the vehicle cards in a read-only grid and starts the search, filter, export, issue and
 * edit commands on them. The rows come from one statement that reload() builds out of m_selection,
 * m_filter and m_order; a command that changes one of these sets it first and then reloads. The
 * grid sees the rows through ListAutoModel, which keeps row numbers and changes only the look, so
 * the code reads raw values from m_model by grid row. A card is followed across reloads by its N,
 * not by its row, which may shift.
 */
#include "vehicles/cards/TFListAutoC.h"

#include "core/base/bookwindow.h"
#include "core/data/session.h"
#include "core/org/alienorg.h"
#include "printing/spreadsheet.h"
#include "shared/TFProgress.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "vehicles/books/refbooks.h"
#include "vehicles/books/schemes.h"
#include "vehicles/cards/TFFiltrAC.h"
#include "vehicles/cards/TFFindAC.h"
#include "vehicles/cards/vehicleeditor.h"

#include <QAction>
#include <QBrush>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Positions in the statement's column order, so a change to that order must be made here too.
// Columns 0 to 14 are shown; N, at 15, is the first hidden one and identifies the card.
constexpr int Shown = 15;   // the grid's columns, QWork's first
constexpr int DateKd = 7;   // DATE_KD
constexpr int DateExp = 12; // DATE_EXP
constexpr int ColN = 15;    // N

// Moments as "dd.MM.yy hh:mm"; rows whose validity has passed (or that have
// none) in silver.
class ListAutoModel : public QIdentityProxyModel
{
public:
    ListAutoModel(QueryModel& source, const IClock& clock, QObject* parent)
        : QIdentityProxyModel(parent), m_source(source), m_clock(clock)
    {
        setSourceModel(&source);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The clock is asked at painting time, so a row can turn silver without a reload once the
        // view repaints it. The comparison is strict: validity ending at 12:00:00 is not yet
        // silver at 12:00:00, but is a second later.
        if (role == Qt::BackgroundRole) {
            const QVariant exp = m_source.valueAt(index.row(), DateExp);
            return exp.isNull() || exp.toDateTime() < m_clock.now()
                       ? QVariant(QBrush(QColor(0xC0, 0xC0, 0xC0)))
                       : QVariant();
        }
        // Only the displayed text is formatted. The source keeps the moment itself, which the
        // export and the background test above read.
        if (role == Qt::DisplayRole && (index.column() == DateKd || index.column() == DateExp)) {
            const QVariant v = m_source.valueAt(index.row(), index.column());
            return v.isNull() ? QVariant()
                              : QVariant(v.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm")));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QueryModel& m_source;
    const IClock& m_clock;
};

} // namespace

// The order matters towards the end: the model, the grid and m_selection have to be there before
// reload() uses them. The two exec functions run the dialogs modally by default and can be
// replaced by the holder of the window.
TFListAutoC::TFListAutoC(const Services& services, QWidget* parent)
    : VehicleListFrame(services, parent), execFind([](TFFindAC& w) { return w.exec(); }),
      execFilter([](TFFiltrAC& w) { return w.exec(); })
{
    setObjectName(QStringLiteral("FListAutoC"));
    setWindowTitle(QStringLiteral("Список транспортных карт-пропусков"));
    help::setHelpContext(this, 154);
    resize(1200, 650);

    auto* menu = new QMenuBar(this);
    QMenu* actions = menu->addMenu(QStringLiteral(" Действия"));
    NGet = addMenuCommand(this, actions, "NGet", QStringLiteral("Выдать карту"), {}, [this] { NGetClick(); });
    NEdit = addMenuCommand(this, actions, "NEdit", QStringLiteral("Редактировать карту"), {},
                           [this] { NEditClick(); });
    QMenu* find = menu->addMenu(QStringLiteral(" Поиск "));
    NFind = addMenuCommand(this, find, "NFind", QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
                           [this] { NFindClick(); });
    NFindNext = addMenuCommand(this, find, "NFindNext", QStringLiteral("Найти далее  "),
                               QKeySequence(Qt::Key_F3), [this] { NFindNextClick(); });
    QMenu* filter = menu->addMenu(QStringLiteral(" Фильтр "));
    NFilter = addMenuCommand(this, filter, "NFilter", QStringLiteral("Установить фильтр"),
                             QKeySequence(Qt::Key_F9), [this] { NFilterClick(); });
    NNoFilter = addMenuCommand(this, filter, "NNoFilter", QStringLiteral("Отменить фильтр"),
                               QKeySequence(Qt::Key_F10), [this] { NNoFilterClick(); });
    QMenu* report = menu->addMenu(QStringLiteral(" Отчет "));
    NExcel = addMenuCommand(this, report, "NExcel", QStringLiteral("Создать отчет в формате MSExcel"), {},
                            [this] { NExcelClick(); });
    // Passes the current card's N, so a refresh stays on the same card if it is still listed.
    NRefresh = addNamedCommand(this, "NRefresh", QStringLiteral("Обновить данные"), {},
                               [this] { reload(currentN()); });
    QAction* exit = addNamedCommand(this, "NExit", QStringLiteral(" Выход "), {}, [this] { reject(); });
    menu->addAction(exit);

    auto* tools = new QToolBar(this);
    const bookwindow::NavButtons nav = bookwindow::navButtons(this);
    NavFirst = nav.first;
    NavPrior = nav.prior;
    NavNext = nav.next;
    NavLast = nav.last;
    // navButtons makes a full set; the five that would change rows are deleted, as this grid is
    // not edited in place.
    for (QToolButton* b : {nav.insert, nav.remove, nav.edit, nav.post, nav.cancel})
        delete b;
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        tools->addWidget(b);
    tools->addSeparator();
    for (QAction* a : {NGet, NEdit, NFind, NFindNext, NFilter, NNoFilter, NExcel, NRefresh})
        tools->addAction(a);

    m_model = new QueryModel(m_db, this);
    m_model->setErrorReporter(&m_errors);
    auto* proxy = new ListAutoModel(*m_model, m_clock, this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->setModel(proxy);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionsClickable(true);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(tools);
    layout->addWidget(Grid);

    m_find = new TFFindAC(m_messages, this);

    // Goes through the action rather than calling NEditClick, so a disabled NEdit also stops the
    // double click.
    connect(Grid, &QTableView::doubleClicked, NEdit, &QAction::trigger);
    // With no current row currentRow() is -1: prior gives max(0, -2) = 0 and next gives 0, so both
    // go to the first row. Steps past the end, and the -1 that last gives on an empty list, are
    // dropped by setCurrentRow.
    addButtonCommand(this, NavFirst, [this] { setCurrentRow(0); });
    addButtonCommand(this, NavPrior, [this] { setCurrentRow(std::max(0, currentRow() - 1)); });
    addButtonCommand(this, NavNext, [this] { setCurrentRow(currentRow() + 1); });
    addButtonCommand(this, NavLast, [this] { setCurrentRow(m_model->rowCount() - 1); });
    // The clicked section number serves as an index into vehiclelist::columns(), so that list must
    // stand in the order of the grid's columns.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        sortBy(QString::fromLatin1(vehiclelist::columns().value(section).field));
    });

    // A failure is reported and the window still opens, with m_selection as it was initialised.
    try {
        db::Transaction tr(m_db, db::Transaction::ReadOnly);
        m_selection = vehiclelist::selection(tr, m_session);
        tr.commit();
    } catch (const std::exception& e) {
        m_errors.report(e);
    }
    if (m_selection.byLetter)
        m_messages.error(vehiclelist::noTypeText());
    reload();
}

TFListAutoC::~TFListAutoC() = default;

int TFListAutoC::currentRow() const
{
    const QModelIndex i = Grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Returns 0 when no row is current; reload() and NEditClick take 0 as "no card".
int TFListAutoC::currentN() const
{
    const int r = currentRow();
    return r < 0 ? 0 : m_model->valueAt(r, ColN).toInt();
}

void TFListAutoC::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    Grid->setCurrentIndex(Grid->model()->index(row, 0));
    Grid->scrollTo(Grid->currentIndex());
}

// Reads the list again and makes card n current. If n is 0 or no longer listed, for example hidden
// by a new filter, the first row is taken; an empty list gets no current row.
void TFListAutoC::reload(int n)
{
    const vehiclelist::Statement st = vehiclelist::statement(m_selection, m_filter, m_order);
    // Painting is held back while rows, headers and widths change. Standard exceptions from the
    // query are caught below, so the code still reaches the line that turns painting on again.
    Grid->setUpdatesEnabled(false);
    try {
        m_model->setQuery(st.sql, st.params);
        // The whole list is wanted at once: the look for n below, the last-row button, the search
        // and the export all go by rowCount().
        m_model->fetchAll();
        const QStringList fields = m_model->columns();
        for (const vehiclelist::Column& c : vehiclelist::columns())
            m_model->setHeader(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
        // Hides N and whatever follows it; the values stay readable through m_model.
        for (int c = Shown; c < fields.size(); ++c)
            Grid->setColumnHidden(c, true);
    } catch (const std::exception& e) {
        m_errors.report(e);
    }
    int row = 0;
    if (n > 0)
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->valueAt(r, ColN).toInt() == n) {
                row = r;
                break;
            }
    setCurrentRow(row);
    Grid->resizeColumnsToContents();
    Grid->setUpdatesEnabled(true);
}

// The field stays in m_order and so also orders later reloads. A click on a column that cannot be
// sorted leaves the order as it was, and a second click on the same column does not reverse it.
void TFListAutoC::sortBy(const QString& field)
{
    if (!vehiclelist::sortable(field))
        return;
    m_order = field;
    reload(currentN());
}

// Repeats m_lastFind over the loaded rows, so cards left out by the filter are not found. Before
// the first accepted search there is nothing to repeat and the call does nothing.
void TFListAutoC::search(bool next)
{
    if (!m_lastFind)
        return;
    // vehiclelist::find gets the row count and a function that builds a row on request, so it
    // needs no access to the model. A negative row means no match, and its info text is shown
    // instead.
    const vehiclelist::Found found =
        vehiclelist::find(*m_lastFind, next, currentRow(), m_model->rowCount(), [this](int r) {
            return vehiclelist::Row{m_model->valueAt(r, QStringLiteral("NUM_KD")).toString(),
                                    m_model->valueAt(r, QStringLiteral("CODE")).toInt(),
                                    m_model->valueAt(r, QStringLiteral("NUMBER_")).toString(),
                                    m_model->valueAt(r, QStringLiteral("F_NAME")).toString(),
                                    m_model->valueAt(r, QStringLiteral("M_NAME")).toString()};
        });
    if (found.row >= 0)
        setCurrentRow(found.row);
    else
        m_messages.information(found.info);
}

void TFListAutoC::NFindClick()
{
    if (execFind(*m_find) != QDialog::Accepted)
        return;
    // The condition is copied on acceptance: text typed into the dialog and then cancelled does
    // not change what F3 looks for.
    m_lastFind = m_find->state();
    search(m_find->TFind == 2);
}

void TFListAutoC::NFindNextClick()
{
    search(true);
}

// The three books are read afresh for each opening, and if one cannot be read the dialog is not
// shown. The dialog is new each time, so it does not show the filter in force. m_filter changes on
// acceptance only.
void TFListAutoC::NFilterClick()
{
    QStringList models, orgs, schemes;
    try {
        for (const auto& m : refbooks::models(m_db))
            models << m.second;
        for (const alienorg::Org& o : alienorg::read(m_db))
            orgs << o.name;
        for (const schemes::Scheme& s : schemes::read(m_db, m_session))
            schemes << s.name;
    } catch (const std::exception& e) {
        m_errors.report(e);
        return;
    }
    TFFiltrAC dialog(models, orgs, schemes, m_messages, this);
    if (execFilter(dialog) != QDialog::Accepted)
        return;
    m_filter = dialog.Res;
    reload(currentN());
}

void TFListAutoC::NNoFilterClick()
{
    m_filter = {};
    reload(currentN());
}

void TFListAutoC::NExcelClick()
{
    // Exports the loaded rows in their current order and under the current filter, with the 15
    // shown columns and raw values in place of the grid's date texts.
    toExcel([this](printing::Spreadsheet& excel) {
        QList<QVariantList> rows;
        for (int r = 0; r < m_model->rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < Shown; ++c)
                row << m_model->valueAt(r, c);
            rows << row;
        }
        // Made only when there are rows, with their number as the total, hence the null test in
        // the step function. It is declared out here so that it lives until exportList has
        // returned.
        std::unique_ptr<TFProgress> progress;
        if (!rows.isEmpty()) {
            progress = std::make_unique<TFProgress>(this);
            progress->start(QStringLiteral("Идет формирование отчета ..."), static_cast<int>(rows.size()));
        }
        return vehiclelist::exportList(excel, rows, m_clock.now(), [&] {
            if (progress)
                progress->stepIt();
        });
    });
}

// A null preset opens the editor empty. The returned number is the N of the card to show; 0 means
// there is none, and the list is left as it is.
void TFListAutoC::NGetClick()
{
    if (!openEditor)
        return;
    const int n = openEditor(nullptr);
    if (n != 0)
        reload(n);
}

void TFListAutoC::NEditClick()
{
    const int n = currentN();
    if (n == 0 || !openEditor)
        return;
    // The card is read again from the database by its N, not taken from the grid, whose row may be
    // out of date. The transaction is finished before the editor opens, so it is not held while
    // the user works. An empty result, as when the card is gone, opens nothing.
    std::optional<vehicleeditor::Preset> p;
    try {
        db::Transaction tr(m_db, db::Transaction::ReadOnly);
        p = vehicleeditor::preset(tr, n);
        tr.commit();
    } catch (const db::Error& e) {
        m_errors.report(e);
        return;
    }
    if (!p)
        return;
    // The editor gets a pointer to the local preset, valid for this call only. The list is then
    // reloaded whatever number comes back, unlike after an issue.
    reload(openEditor(&*p));
}
