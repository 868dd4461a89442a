/*
 * Shows the journal of issued vehicle passes in a grid and makes a report of the same selection.
 * The window turns on one pair of values, the current statement and the keys it was built from:
 * the filter and reset commands replace both, and a click on a column title changes the order.
 * reopen turns the statement into grid rows, while runAutoReport reads it again for the workbook.
 * The lists of the filter boxes are read by a second thread on its own connection, started only
 * after the grid has opened, and takeLookups hands them to the panel once.
 */
#include "vehicles/journal/TFLogAuto.h"

#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/TFProgress.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "vehicles/journal/autofilterpanel.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

struct Column {
    const char* field;
    const char* title;
};

// The array order is the column order: fields, headerData and data index it by section. A field
// the source does not have under that name also needs its own branch in data.
const Column columns[] = {
    {"NUMBER_", "Пропуск|№"},
    {"TpP", "Пропуск|Тип"},
    {"Plant", "Пропуск|Предприятие"},
    {"BLANK", "№ бланка"},
    {"DT", "Дата выдачи"},
    {"NUM", "Автомобиль|Гос.номер"},
    {"MARK", "Автомобиль|Марка"},
    {"FIO_DR", "Автомобиль|ФИО водителя"},
    {"FIO_OWN", "Автомобиль|Владелец"},
    {"DT_START", "Пропуск действителен|с"},
    {"DT_END", "Пропуск действителен|по"},
    {"PURPOSE", "Куда"},
    {"FIO_OPER", "Выдан|Оператором"},
    {"KPP", "Выдан|На КПП"},
    {"COMP", "Выдан|На компьютере"},
    {"Part", "Выдан|Организации"},
    {"REASON", "Выдан|Основание"},
    {"TRAILER", "№ прицепа"},
    {"DT_RETURN", "Изъятие|Дата"},
    {"FIO_OPER_RETURN", "Изъятие|Оператор"},
    {"KPP_RETURN", "Изъятие|На КПП"},
    {"COMP_RETURN", "Изъятие|На компьютере"},
    {"COMM_RETURN", "Изъятие|Комментарий"},
    {"COMM", "Примечание"},
    {"SCHEME", "Схема проезда"},
};

// These four get the date and time format in data; any other field goes to the view as the raw
// value.
bool isMoment(const QString& field)
{
    return field == u"DT" || field == u"DT_START" || field == u"DT_END" || field == u"DT_RETURN";
}

} // namespace

// --- the grid's model -------------------------------------------------------

LogAutoModel::LogAutoModel(QueryModel& source, QObject* parent) : QueryGridModel(&source, parent) {}

QStringList LogAutoModel::fields()
{
    QStringList f;
    for (const Column& c : columns)
        f << QString::fromLatin1(c.field);
    return f;
}

QString LogAutoModel::title(const QString& field)
{
    for (const Column& c : columns)
        if (field == QLatin1String(c.field))
            return QString::fromUtf8(c.title);
    return {};
}

int LogAutoModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(columns));
}

QVariant LogAutoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    // The colour depends on the row alone, so a pass with TP "1" is teal in all its cells.
    // Trimming lets a padded "1 " count too.
    if (role == Qt::ForegroundRole)
        return m_source->valueAt(r, QStringLiteral("TP")).toString().trimmed() == u"1"
                   ? QVariant(QColor(0, 128, 128))
                   : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const QString field = QString::fromLatin1(columns[index.column()].field);
    const auto v = [this, r](const char* name) { return value(r, name); };
    // TpP, Part and Plant are put together from other fields of the row, so they have to be caught
    // before the source is asked for a field by the column's name.
    if (field == u"TpP")
        return autojournal::passTypeName(v("TP"), autojournal::TypeNames::Journal);
    if (field == u"Part")
        return autojournal::partName(v("COD_PART"), v("PART_NAME"), v("ORG_ID"), v("ORG_NAME"));
    if (field == u"Plant")
        return v("PLANT_NAME");
    const QVariant cell = m_source->valueAt(r, field);
    // A null moment leaves the cell empty; 5 March 2024, 8:07 reads "05.03.2024 08:07".
    if (isMoment(field))
        return cell.isNull() ? QVariant()
                             : QVariant(cell.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    return cell;
}

QVariant LogAutoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bar becomes a line break, so "Автомобиль|Марка" stands on two lines and a title without
    // a bar stays on one.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(std::size(columns)))
        return QString::fromUtf8(columns[section].title).replace(u'|', u'\n');
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- the journal --------------------------------------------------------------

TFLogAuto::TFLogAuto(LogAutoContext context, QWidget* parent)
    : KeysJournalFrame(parent), m_ctx(context), m_statement(autojournal::unfiltered()),
      m_excel(m_ctx.starter, autoreport::report().release, m_ctx.errors)
{
    setWindowTitle(QStringLiteral("Журнал выдачи транспортных пропусков"));
    help::setHelpContext(this, 155);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    m_work = new QueryModel(m_ctx.database, this);
    m_work->setRowLimit(RowLimit);
    m_work->setErrorReporter(&m_ctx.errors);
    m_model = new LogAutoModel(*m_work, this);

    Keys = new AutoFilterPanel(this);
    // The right is looked at here for the commands and once more in ReportClick before a report is
    // made.
    const bool reports = m_ctx.session.hasRight(u'T');
    makeCommands(reports);
    addActions({NFilter, NNoFilter});
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BSetFilter, BNoFilter, BClear, BReport})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Keys, 1);
    top->addLayout(buttons);

    DBGrid = new QTableView(this);
    DBGrid->setModel(m_model);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumnsWhenFilled(DBGrid);
    DBGrid->horizontalHeader()->setSectionsClickable(true);
    // The header reports the logical section, which is the index in columns; value() gives an
    // empty name for a section outside the list.
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { titleClick(LogAutoModel::fields().value(section)); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addLayout(top);
    layout->addWidget(DBGrid, 1);

    try {
        // The first opening shows the unfiltered journal at its last row. If it fails, the reading
        // thread is not started, m_lookupRead stays invalid and takeLookups returns at once.
        reopen(true);
    } catch (const db::Error& e) {
        m_ctx.errors.report(e);
        return;
    }
    // The lists take whole scans of the journal, so the grid does not wait
    // for them. Until the window is gone the reading thread may post to it.
    m_lookupRead = std::async(std::launch::async, [this, params = m_ctx.database.params()] {
        // The destructor posts on return and on an exception alike, so a failed read reaches the
        // window too. Being declared before the connection, it runs after the connection is
        // destroyed. The call is queued to run in the window's thread; the future may become ready
        // a moment later, and get() waits for that.
        struct Posted {
            TFLogAuto* w;
            ~Posted() { QMetaObject::invokeMethod(w, &TFLogAuto::takeLookups, Qt::QueuedConnection); }
        } posted{this};
        // params was copied in the window's thread when the lambda was made, so this thread does
        // not use the window's own connection.
        db::Database own;
        own.connect(params);
        return autojournal::readLookups(own);
    });
}

TFLogAuto::~TFLogAuto()
{
    // The thread holds a pointer to this window, so the window may not go before it ends. A call
    // still queued then is dropped by Qt together with the object.
    if (m_lookupRead.valid())
        m_lookupRead.wait();
}

void TFLogAuto::takeLookups()
{
    // get() uses the future up even when it throws, so whichever comes second, the queued call or
    // SetFilterClick, ends here.
    if (!m_lookupRead.valid())
        return;
    autojournal::Lookups lookups;
    try {
        lookups = m_lookupRead.get();
    } catch (const db::Error&) {
        // No second connection: the window's own reads them.
        try {
            lookups = autojournal::readLookups(m_ctx.database);
        } catch (const db::Error& e) {
            // The future is spent by now, so after this failure the boxes stay without lists as
            // long as the window lives.
            m_ctx.errors.report(e);
            return;
        }
    }
    Keys->setLookups(lookups);
}

void TFLogAuto::reopen(bool toLast)
{
    m_work->setQuery(autojournal::gridText(m_statement), m_statement.params,
                     autojournal::countText(m_statement));
    // The last row can be selected only once all rows are fetched; the other case needs just row
    // 0.
    if (toLast)
        m_work->fetchAll();
    // On an empty result row is -1 with toLast and 0 without it; both fail the test below and
    // nothing is selected.
    const int row = toLast ? m_work->rowCount() - 1 : 0;
    if (row >= 0 && row < m_work->rowCount()) {
        DBGrid->selectRow(row);
        DBGrid->scrollTo(m_model->index(row, 0));
    }
}

void TFLogAuto::SetFilterClick()
{
    // May block until the reading thread is done, so that the keys are taken from filled boxes.
    takeLookups();
    QString error;
    const std::optional<autojournal::Keys> keys = Keys->keys(&error);
    if (!keys) {
        m_ctx.messages.error(error);
        return;
    }
    try {
        // The statement and its keys change together before the grid is reread, so the report's
        // sentence keeps matching its rows.
        m_statement = autojournal::buildStatement(*keys);
        m_applied = *keys;
        reopen(false);
    } catch (const db::Error& e) {
        m_ctx.errors.report(e);
    }
}

void TFLogAuto::NoFilterClick()
{
    try {
        m_statement = autojournal::unfiltered();
        m_applied = {};
        reopen(true);
    } catch (const db::Error& e) {
        m_ctx.errors.report(e);
    }
    // Stands outside the try, so the panel is emptied even when the journal could not be reread.
    ClearClick();
}

void TFLogAuto::ClearClick()
{
    Keys->clear();
}

void TFLogAuto::titleClick(const QString& field)
{
    // For a refused field the grid stays as it is. An accepted order remains in m_statement and so
    // applies to the report too.
    if (!autojournal::sortBy(m_statement, field))
        return;
    try {
        reopen(false);
    } catch (const db::Error& e) {
        m_ctx.errors.report(e);
    }
}

void TFLogAuto::ReportClick()
{
    // The report follows the applied filter; keys changed in the panel since the last
    // SetFilterClick do not count.
    if (m_ctx.session.hasRight(u'T'))
        runAutoReport(this, m_ctx, m_excel, m_statement, m_applied);
}

void runAutoReport(QWidget* owner, const LogAutoContext& ctx, const ReportOffice& office,
                   const autojournal::Statement& statement, const autojournal::Keys& applied)
{
    QList<autojournal::Row> rows;
    try {
        // The rows are read from the database again, not from the grid, which keeps at most
        // RowLimit of them in memory. A failure here ends the report before the progress window
        // exists.
        rows = autojournal::readRows(ctx.database, statement);
    } catch (const db::Error& e) {
        office.fail(e);
        return;
    }
    TFProgress progress(owner);
    try {
        // The workbook stays open in the application for the operator.
        autoreport::make(ctx.session.ExeDir, ctx.clock.now().date(), office.excel(),
                         autojournal::sentence(applied), rows, ctx.messages, progress.progress());
    } catch (const printing::SpreadsheetError& e) {
        // The progress window is hidden before the office handles the failure, so it does not stay
        // up over it.
        progress.hide();
        office.fail(e);
        return;
    }
    progress.hide();
}

void TFLogAuto::done(int result)
{
    // accept and reject both pass through done, which makes this the one place to release the
    // spreadsheet application.
    m_excel.release();
    QDialog::done(result);
}
