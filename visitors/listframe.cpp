/*
 * Runs a register's statement through one QueryModel and shows it in a grid whose model maps
 * column numbers to field names. setList reads the rows and sets m_open; the actions, the export
 * and the title sort then go by m_open and the current row. makeGrid has to come before whatever
 * asks for the current row or moves it, since m_grid is null until then. In a register, listGrid
 * and listMenu go before layOut, which places the grid and menu bar they made. Order and row
 * meaning come from the register's overrides.
 */
#include "visitors/listframe.h"

#include "core/data/session.h"
#include "core/office/officerun.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "visitors/blacklist/TFAddVisBlack.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// --- the grid's model -------------------------------------------------------

QueryListModel::QueryListModel(QueryModel* source, Names fields, Names titles, QObject* parent)
    : QueryGridModel(source, parent), m_fields(fields), m_titles(titles)
{
}

// The bounds check keeps an odd column from reading past the span. Names is a view and owns
// nothing, so the arrays behind the fields and titles must outlive the model. Field names are
// decoded as Latin-1, titles as UTF-8.
QString QueryListModel::fieldAt(Names fields, int column)
{
    return column >= 0 && column < int(fields.size()) ? QString::fromLatin1(fields[column]) : QString();
}

int QueryListModel::columnCount(const QModelIndex& parent) const
{
    // A table's cells have no children, hence 0 for a valid parent. While the source has no
    // columns the grid has none either, however many fields are listed.
    return parent.isValid() || m_source->columns().isEmpty() ? 0 : int(m_fields.size());
}

QVariant QueryListModel::data(const QModelIndex& index, int role) const
{
    // Other roles get an empty value, so alignment, colours and fonts stay the view's defaults.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_source->valueAt(index.row(), fieldAt(m_fields, index.column()));
}

QVariant QueryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers, other roles and sections past the titles fall through to Qt's default, which
    // numbers the rows from 1.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(m_titles.size()))
        return QString::fromUtf8(m_titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- the window -------------------------------------------------------------

ListFrame::ListFrame(db::Database& database, IMessages& messages, IErrorReporter& errors,
                     printing::SpreadsheetStarter& starter, const QString& title, int helpContext,
                     QWidget* parent)
    : QDialog(parent), m_database(database), m_messages(messages), m_errors(errors), m_excel(starter)
{
    setWindowTitle(title);
    help::setHelpContext(this, helpContext);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    // The window is the model's parent and deletes it; m_work stays valid for as long as the
    // frame's methods can run.
    m_work = new QueryModel(database, this);
    m_work->setErrorReporter(&errors);
}

QTableView* ListFrame::makeGrid(QueryListModel* model, int stretch)
{
    m_grid = new QTableView(this);
    m_grid->setModel(model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumnsWhenFilled(m_grid, stretch);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListFrame::titleClick);
    // Connected after setModel, so the view has handled the reset before updateActions asks for
    // the current row.
    connect(model, &QAbstractItemModel::modelReset, this, &ListFrame::updateActions);
    // The selection model comes from setModel above; giving the grid another model later would
    // replace it and lose this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ListFrame::updateActions);
    return m_grid;
}

void ListFrame::popupOn(QMenu* menu)
{
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the viewport's coordinates, below the header, so it is mapped from the
    // viewport; mapping from the grid would shift the menu by the header's size.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });
}

QAction* ListFrame::command(const QString& text, const QKeySequence& key, const std::function<void()>& run)
{
    return addCommand(this, text, key, run);
}

QToolButton* ListFrame::barButton(const QString& name, QAction* action, const QString& text)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text.isEmpty() ? action->text() : text);
    b->setToolTip(action->toolTip());
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    followAction(b, action);
    return b;
}

int ListFrame::currentRow() const
{
    // -1 stands for no current row, which is what the callers test for with row < 0.
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? at.row() : -1;
}

bool ListFrame::setList(const QString& sql, const QVariantList& params)
{
    try {
        m_work->setQuery(sql, params);
        m_open = true;
    } catch (const std::exception& e) {
        // The flag falls before updateActions so that the actions see a closed list, and both come
        // before the report, so the commands are already updated when the operator is told.
        m_open = false;
        updateActions();
        m_errors.report(e);
        return false;
    }
    return true;
}

int ListFrame::rowWhere(const QString& column, const std::function<bool(const QVariant& value)>& test,
                        int from)
{
    // The column is looked up once, not for each row. value(c) gives test an invalid QVariant when
    // c lies outside the row, where indexing would fail. test is captured by reference, so the
    // lambda must not outlive this call.
    const int c = m_work->columnOf(column);
    return m_work->findRow(from, [c, &test](const QVariantList& v) { return test(v.value(c)); });
}

int ListFrame::rowOfKey(int n)
{
    return rowWhere(QStringLiteral("N"), [n](const QVariant& v) { return v.toInt() == n; });
}

void ListFrame::moveTo(int row)
{
    // Lets callers pass on the -1 of rowWhere or rowOfKey unchecked: the current row then stays
    // where it was.
    if (row < 0 || row >= m_grid->model()->rowCount())
        return;
    m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
    m_grid->scrollTo(m_grid->currentIndex());
}

bool ListFrame::enterInBlackList(const blacklist::Entry& entry, const TOperatorSession& session,
                                 const IClock& clock, IniFile* ini)
{
    // The organisations and jobs are read anew for each dialog. Nothing is caught here, so
    // whatever those reads throw goes to the caller.
    TFAddVisBlack dialog(m_database, session, clock, m_messages, m_errors,
                         TFAddVisBlack::readOrgs(m_database), TFAddVisBlack::readJobs(m_database), ini, this);
    dialog.setEntry(entry);
    return dialog.exec() == QDialog::Accepted;
}

void ListFrame::toExcel(const std::function<void(printing::Spreadsheet& excel)>& fill)
{
    if (!m_excel.ensureStarted()) {
        m_messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return;
    }
    try {
        fill(m_excel.Excel());
        // Shown after fill has returned, so the operator does not watch cells being written, and a
        // fill that throws skips this step.
        m_excel.Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        officerun::failed(m_excel, [this] { m_messages.error(QStringLiteral("Ошибка MS Excel!")); });
    } catch (const db::Error& e) {
        m_errors.report(e);
    }
}

// Accepting, rejecting and closing the dialog all end here, so the clean-up sits in one place. A
// db::Error from close goes to closeFailed and the window still closes.
void ListFrame::done(int result)
{
    if (m_excel.IXLS())
        m_excel.ReleaseExcel();
    try {
        m_work->close();
    } catch (const db::Error&) {
        closeFailed();
    }
    QDialog::done(result);
}

// --- the visitor registers ----------------------------------------------------

VisitorListFrame::VisitorListFrame(const Services& services, const QString& title, int helpContext,
                                   QString order, QWidget* parent)
    : ListFrame(services.database, services.messages, services.errors, services.starter, title, helpContext,
                parent),
      m_s(services), m_order(std::move(order))
{
    NFiltr = command(QStringLiteral("Установить фильтр"), Qt::Key_F9, [this] { NFiltrClick(); });
    NNoFiltr = command(QStringLiteral("Отменить фильтр"), Qt::Key_F10, [this] { NNoFiltrClick(); });
    NExcel = command(QStringLiteral("Создать отчет в формате MSExcel"), {}, [this] { NExcelClick(); });
    NBlack = command(QStringLiteral("Внести посетителя в черный список"), {}, [this] { NBlackClick(); });
    NFiltr->setObjectName(QStringLiteral("actFilter"));
    NNoFiltr->setObjectName(QStringLiteral("actNoFilter"));
    NExcel->setObjectName(QStringLiteral("actExcel"));
    NBlack->setObjectName(QStringLiteral("actBlack"));
    // Kept as a replaceable function, so that the entry into the black list can be swapped without
    // opening the dialog.
    addToBlackList = [this](const blacklist::Entry& entry) {
        return enterInBlackList(entry, m_s.session, m_s.clock, m_s.ini);
    };
}

void VisitorListFrame::listGrid(QueryListModel* model, int stretch, QAction* edit)
{
    DBGrid1 = makeGrid(model, stretch);
    // trigger() does nothing on a disabled action, so a double click obeys the same rights and
    // state as the edit command itself.
    connect(DBGrid1, &QTableView::doubleClicked, edit, &QAction::trigger);
    auto* popup = new QMenu(this);
    popup->addAction(NBlack);
    popupOn(popup);
}

QMenuBar* VisitorListFrame::listMenu(const QString& title, const QList<QAction*>& commands,
                                     const QList<QAction*>& more)
{
    MainMenu1 = new QMenuBar(this);
    QMenu* list = MainMenu1->addMenu(title);
    list->addActions(commands);
    list->addSeparator();
    list->addActions(more + QList<QAction*>{NExcel, NBlack});
    MainMenu1->addMenu(QStringLiteral("Фильтр"))->addActions({NFiltr, NNoFiltr});
    return MainMenu1;
}

void VisitorListFrame::layOut(const QList<BarCommand>& commands, const QList<QWidget*>& boxes)
{
    // Right J, taken when the window opens: without it the button is hidden
    // and stands for nothing, and the menu item stays, disabled.
    if (m_s.session.hasRight(u'J')) {
        SBExcel = barButton(QStringLiteral("SBExcel"), NExcel, QStringLiteral("В MSExcel"));
    } else {
        // The button is made even without the right, so SBExcel is never null after layOut; a
        // hidden widget takes no room in the bar.
        SBExcel = new QToolButton(this);
        SBExcel->setObjectName(QStringLiteral("SBExcel"));
        SBExcel->hide();
    }
    auto* bar = new QHBoxLayout;
    for (const BarCommand& c : commands)
        bar->addWidget(barButton(c.name, c.action, c.text));
    bar->addWidget(SBExcel);
    bar->addSpacing(16);
    for (QWidget* w : boxes)
        bar->addWidget(w);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);
}

// The export needs an open list, the black-list entry a current row too. An open list without
// rows, for a holder of both rights, gives NExcel on, NBlack off and false. The result ignores
// rights, so the register can combine it with its own.
bool VisitorListFrame::updateListActions()
{
    const bool row = m_open && currentRow() >= 0;
    NExcel->setEnabled(m_open && m_s.session.hasRight(u'J'));
    NBlack->setEnabled(row && m_s.session.hasRight(u'X'));
    return row;
}

// Tests the same condition that enables NBlack, so a handler called directly is held to it as
// well.
int VisitorListFrame::blackListRow() const
{
    const int row = currentRow();
    return m_open && row >= 0 && m_s.session.hasRight(u'X') ? row : -1;
}

// Without a current row the operator is not asked at all; that case and a refusal both give -1.
int VisitorListFrame::rowToRemove(const std::function<QString(const QString& fio)>& question)
{
    const int row = currentRow();
    if (!m_open || row < 0)
        return -1;
    return m_messages.question(question(m_work->valueAt(row, QStringLiteral("FIO")).toString())) ? row : -1;
}

// Returns normally after a failure, so code after the call runs either way and must not assume
// that work finished.
void VisitorListFrame::reporting(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        m_errors.report(e);
    }
}

void VisitorListFrame::titleClick(int column)
{
    const QString order = orderOf(column);
    if (order.isEmpty())
        return;
    // The order is kept even while the list is closed, ready for the next read; an open list is
    // reread at once, with -1 because no particular key is asked for.
    m_order = order;
    if (m_open)
        reopenAt(-1);
}

void VisitorListFrame::NExcelClick()
{
    // Checked again here because the method is public and can be called without going through the
    // action.
    if (!m_open || !m_s.session.hasRight(u'J'))
        return;
    toExcel([this](printing::Spreadsheet& excel) { exportTo(excel); });
}
