/*
 * Employee list window, with a table model that turns database rows into the shown columns.
 * Filtering, clearing the filter and sorting each replace m_statement and go through open, which
 * runs the query again. Commands that may change an employee remember the USER_ID, reread the list
 * and look the employee up again, because row numbers do not survive a new query. Rows are loaded
 * in batches, so moving past the loaded part has to fetch first. Session rights set the state of
 * the menu items, and the tool buttons follow those items. Cards and the black list entry are
 * opened through callbacks that may be unset.
 */
#include "employees/list/TFListUsers.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/cardchange.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "employees/list/TFFind.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/refusal.h"
#include "visitors/blacklist/addblack.h"

#include <QAction>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QToolButton* toolButton(const QString& hint, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The text of a database error or refusal for the operator.
QString reasonOf(const std::exception& e)
{
    // Refusals and database errors carry their own text; other exceptions fall back to what(),
    // read as UTF-8.
    if (const auto* r = dynamic_cast<const Refusal*>(&e))
        return r->text();
    if (const auto* d = dynamic_cast<const db::Error*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

// Tells a lost connection from an ordinary failure, so that the callers can send the first to the
// error reporter and show the second as a message with its reason. Exceptions that are not a
// db::Error give false.
bool lostConnection(const std::exception& e)
{
    const auto* d = dynamic_cast<const db::Error*>(&e);
    return d && d->isConnectionLost();
}

// The columns a search looks at, by name.
const QStringList SearchColumns{QStringLiteral("USER_ID"), QStringLiteral("INDICATION"),
                                QStringLiteral("F_NAME"),  QStringLiteral("TABN"),
                                QStringLiteral("NUM"),     QStringLiteral("W_PHONE"),
                                QStringLiteral("H_PHONE"), QStringLiteral("M_PHONE"),
                                QStringLiteral("NUM_KD"),  QStringLiteral("CODE")};

} // namespace

// --- the grid's model ---------------------------------------------------------

ListUsersModel::ListUsersModel(QueryModel& source, QHash<int, QString> plants, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_plants(std::move(plants))
{
    // Row numbers are the same in both models, so the source's resets and insertions are passed on
    // unchanged. The begin and end calls must stay paired around the source's own change, or the
    // view would lose track of the rows.
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(&source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

// The order here is the column order of the grid: data, headerData and the title click turn a
// section number into a name through this list. FIO, TN, DEP, NJob, Status and Plant are worked
// out in data; the other names are read straight from the query's columns.
QStringList ListUsersModel::fields()
{
    return {QStringLiteral("FIO"),     QStringLiteral("TN"),        QStringLiteral("DEP"),
            QStringLiteral("NJob"),    QStringLiteral("KIND_OPIS"), QStringLiteral("Status"),
            QStringLiteral("CODE"),    QStringLiteral("NUM_KD"),    QStringLiteral("GETTINGDATE"),
            QStringLiteral("LREAL"),   QStringLiteral("Plant"),     QStringLiteral("W_PHONE"),
            QStringLiteral("H_PHONE"), QStringLiteral("M_PHONE")};
}

QString ListUsersModel::title(const QString& field)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("FIO"), QStringLiteral("ФИО")},
        {QStringLiteral("TN"), QStringLiteral("Таб.№")},
        {QStringLiteral("DEP"), QStringLiteral("Подразделение")},
        {QStringLiteral("NJob"), QStringLiteral("Должность")},
        {QStringLiteral("KIND_OPIS"), QStringLiteral("Тип пользователя")},
        {QStringLiteral("Status"), QStringLiteral("Статус пропуска")},
        {QStringLiteral("CODE"), QStringLiteral("Код карты\ndec")},
        {QStringLiteral("NUM_KD"), QStringLiteral("Код карты\nhex")},
        {QStringLiteral("GETTINGDATE"), QStringLiteral("Дата выдачи")},
        {QStringLiteral("LREAL"), QStringLiteral("Уровень доступа")},
        {QStringLiteral("Plant"), QStringLiteral("Предприятие")},
        {QStringLiteral("W_PHONE"), QStringLiteral("Телефоны\nрабочий")},
        {QStringLiteral("H_PHONE"), QStringLiteral("Телефоны\nдомашний")},
        {QStringLiteral("M_PHONE"), QStringLiteral("Телефоны\nмобильный")}};
    // A name without a title gives an empty string, which is also what a section outside the list
    // ends up with.
    return titles.value(field);
}

int ListUsersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.rowCount();
}

int ListUsersModel::columnCount(const QModelIndex& parent) const
{
    // Until the source has columns the grid has none either, so no headers stand over a query that
    // was not opened.
    return parent.isValid() || m_source.columnCount() == 0 ? 0 : static_cast<int>(fields().size());
}

// Collects the whole source row by column name, including values the grid does not show, such as
// USER_ID and CLI_KIND, which the commands need.
listusers::Row ListUsersModel::row(int r) const
{
    listusers::Row values;
    const QStringList columns = m_source.columns();
    for (int c = 0; c < columns.size(); ++c)
        values.insert(columns[c], m_source.valueAt(r, c));
    return values;
}

QVariant ListUsersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ForegroundRole))
        return {};
    const int r = index.row();
    if (role == Qt::ForegroundRole) {
        // A BLACK_LIST value of 1 colours the row's text red; trimming lets a padded "1 " count
        // too. The empty QVariant leaves the view's normal colour.
        return m_source.valueAt(r, QStringLiteral("BLACK_LIST")).toString().trimmed() == u"1"
                   ? QVariant(QBrush(Qt::red))
                   : QVariant();
    }
    const QString field = fields().value(index.column());
    if (field == u"FIO" || field == u"TN" || field == u"DEP" || field == u"NJob") {
        // The text builders see only the ten columns copied here. If one of them starts to use
        // another column, that name has to be added to this list, or the builder will find no
        // value for it.
        listusers::Row values;
        for (const char* c :
             {"INDICATION", "F_NAME", "S_NAME", "M_NAME", "TABN", "NUM", "DEPN", "ORGN", "JOBN", "JOB"})
            values.insert(QString::fromLatin1(c), m_source.valueAt(r, QString::fromLatin1(c)));
        if (field == u"FIO")
            return listusers::FIO(values);
        if (field == u"TN")
            return listusers::TN(values);
        if (field == u"DEP")
            return listusers::DEP(values);
        return listusers::NJob(values);
    }
    if (field == u"Status")
        return listusers::statusText(m_source.valueAt(r, QStringLiteral("CARD_STS")));
    if (field == u"Plant") {
        const QVariant plant = m_source.valueAt(r, QStringLiteral("PLANT_ID"));
        // A null plant leaves the cell empty, and an id that is not in m_plants shows an empty
        // text.
        return plant.isNull() ? QVariant() : QVariant(m_plants.value(plant.toInt()));
    }
    const QVariant v = m_source.valueAt(r, field);
    // The date becomes text here so that the grid shows day, month and year without the time; a
    // null stays empty instead of being formatted.
    if (field == u"GETTINGDATE")
        return v.isNull() ? QVariant() : QVariant(v.toDateTime().toString(QStringLiteral("dd.MM.yyyy")));
    return v;
}

QVariant ListUsersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return title(fields().value(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The view asks this as it nears the last loaded row and then calls fetchMore. The new rows come
// back through the source's insertion signals, so nothing is inserted here. The table is flat,
// hence the test for a valid parent.
bool ListUsersModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_source.canFetchMore();
}

void ListUsersModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        m_source.fetchMore();
}

// --- the list ------------------------------------------------------------------

TFListUsers::TFListUsers(ListUsersContext context, QWidget* parent)
    : QDialog(parent), m_ctx(std::move(context)), m_excel(m_ctx.starter)
{
    setWindowTitle(QStringLiteral("Работа со списком пользователей"));
    help::setHelpContext(this, 111);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    m_work = new QueryModel(m_ctx.database, this);
    // The list keeps a few pages of rows, however far it is scrolled.
    m_work->setRowLimit(4 * QueryModel::BatchSize);
    m_work->setErrorReporter(&m_ctx.errors);
    m_model = new ListUsersModel(*m_work, m_ctx.plants, this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumnsWhenFilled(DBGrid1);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    // The section number is turned into a field name before sorting, because titleClick works with
    // names.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { titleClick(ListUsersModel::fields().value(section)); });

    SBAdd = toolButton(QStringLiteral("Добавить пользователя"), QStringLiteral("Добавить"), this);
    SBEdit = toolButton(QStringLiteral("Редактировать пользователя"), QStringLiteral("Редактировать"), this);
    SBView = toolButton(QStringLiteral("Просмотр карточки"), QStringLiteral("Просмотр"), this);
    SBRefresh = toolButton(QStringLiteral("Обновить данные"), QStringLiteral("Обновить"), this);
    SBFiltr = toolButton(QStringLiteral("Фильтр"), QStringLiteral("Фильтр"), this);
    SBNoFiltr = toolButton(QStringLiteral("Отменить фильтр"), QStringLiteral("Без фильтра"), this);
    SBFind = toolButton(QStringLiteral("Поиск"), QStringLiteral("Поиск"), this);
    SBExcel = toolButton(QStringLiteral("Создать отчет в формате MSExcel"), QStringLiteral("Excel"), this);
    SBStOrg = toolButton(QStringLiteral("Загрузка списка сотрудников сторонней организации"),
                         QStringLiteral("Загрузка"), this);
    SBPropOrg = toolButton(QStringLiteral("Продление пропуска сотрудникам сторонней организации"),
                           QStringLiteral("Продление"), this);
    SBExit = toolButton(QStringLiteral("Выход"), QStringLiteral("Выход"), this);
    NavFirst = toolButton(QStringLiteral("Первая запись"), QStringLiteral("|<"), this);
    NavPrior = toolButton(QStringLiteral("Предыдущая запись"), QStringLiteral("<"), this);
    NavNext = toolButton(QStringLiteral("Следующая запись"), QStringLiteral(">"), this);
    NavLast = toolButton(QStringLiteral("Последняя запись"), QStringLiteral(">|"), this);

    // The group commands are callbacks that may be unset, in which case the item does nothing.
    // They are looked up when the item is triggered, so they can be assigned after the constructor
    // has run.
    const auto run = [](const std::function<void()>& command) {
        if (command)
            command();
    };
    MainMenu = new QMenuBar(this);
    QMenu* users = MainMenu->addMenu(QStringLiteral("Пользователи"));
    NAdd = addMenuCommand(this, users, "NAdd", QStringLiteral("Добавить пользователя"),
                          QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { SBAddClick(); });
    NEdit = addMenuCommand(this, users, "NEdit", QStringLiteral("Редактировать пользователя"), {},
                           [this] { SBEditClick(); });
    NView = addMenuCommand(this, users, "NView", QStringLiteral("Просмотр карточки без редактирования"), {},
                           [this] { SBViewClick(); });
    NDel = addMenuCommand(this, users, "NDel", QStringLiteral("Удалить пользователя"), {},
                          [this] { NDelClick(); });
    users->addSeparator();
    NAddBlack = addMenuCommand(this, users, "NAddBlack", QStringLiteral("Внести сотрудника в черный список"),
                               {}, [this] { NAddBlackClick(); });
    NDelBlack =
        addMenuCommand(this, users, "NDelBlack", QStringLiteral("Удалить сотрудника из черного списка"), {},
                       [this] { NDelBlackClick(); });
    users->addSeparator();
    NStOrg = addMenuCommand(this, users, "NStOrg",
                            QStringLiteral("Загрузка списка сотрудников сторонней организации"), {},
                            [this, run] { run(groupLoad); });
    NPropOrg = addMenuCommand(this, users, "NPropOrg",
                              QStringLiteral("Продление пропуска сотрудникам сторонней организации"), {},
                              [this, run] { run(groupExtend); });
    users->addSeparator();
    NExit = addMenuCommand(this, users, "NExit", QStringLiteral("Выход"), {}, [this] { reject(); });
    QMenu* list = MainMenu->addMenu(QStringLiteral("Список"));
    NFiltr = addMenuCommand(this, list, "NFiltr", QStringLiteral("Установить фильтр"), Qt::Key_F9,
                            [this] { SBFiltrClick(); });
    NNoFiltr = addMenuCommand(this, list, "NNoFiltr", QStringLiteral("Отменить фильтр"), Qt::Key_F10,
                              [this] { SBNoFiltrClick(); });
    NFind = addMenuCommand(this, list, "NFind", QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
                           [this] { SBFindClick(); });
    NNext = addMenuCommand(this, list, "NNext", QStringLiteral("Найти далее"), Qt::Key_F3,
                           [this] { SBNextClick(); });
    NRefresh = addMenuCommand(this, list, "NRefresh", QStringLiteral("Обновить данные"), {},
                              [this] { SBRefreshClick(); });
    NExcel = addMenuCommand(this, list, "NExcel", QStringLiteral("Создать отчет в формате MSExcel"), {},
                            [this] { SBExcelClick(); });

    // The popup holds the same actions as the main menu, so the rights set in applyRights hold in
    // both places.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(NAddBlack);
    PopupMenu1->addAction(NDelBlack);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, so it is mapped from the viewport and not from
    // the table, whose headers would shift it.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    auto* bar = new QHBoxLayout;
    for (QToolButton* b :
         {SBAdd, SBEdit, SBView, SBRefresh, SBFiltr, SBNoFiltr, SBFind, SBExcel, SBStOrg, SBPropOrg})
        bar->addWidget(b);
    bar->addSpacing(16);
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(SBExit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);

    // Each tool button runs its menu item's command.
    for (const auto& [button, item] :
         {std::pair{SBStOrg, NStOrg}, std::pair{SBPropOrg, NPropOrg}, std::pair{SBAdd, NAdd},
          std::pair{SBEdit, NEdit}, std::pair{SBView, NView}, std::pair{SBRefresh, NRefresh},
          std::pair{SBFiltr, NFiltr}, std::pair{SBNoFiltr, NNoFiltr}, std::pair{SBFind, NFind},
          std::pair{SBExcel, NExcel}, std::pair{SBExit, NExit}})
        takeAction(button, item);
    // A double click goes through the menu item and so through SBEditClick, which tests the item's
    // state before it opens the card.
    connect(DBGrid1, &QTableView::doubleClicked, NEdit, &QAction::trigger);
    addButtonCommand(this, NavFirst, [this] { moveTo(0); });
    // The lower bound keeps the first row in place and also covers a missing current row: -1 - 1 =
    // -2 becomes 0.
    addButtonCommand(this, NavPrior, [this] { moveTo(std::max(0, currentRow() - 1)); });
    addButtonCommand(this, NavNext, [this] {
        // On the last loaded row the next batch is fetched first, because moveTo ignores a row
        // that is not loaded. With 50 rows loaded and row 49 current, 49 + 1 >= 50 holds, so the
        // fetch comes before the move to row 50.
        if (m_work->canFetchMore() && currentRow() + 1 >= m_work->rowCount())
            m_work->fetchMore();
        moveTo(currentRow() + 1);
    });
    addButtonCommand(this, NavLast, [this] {
        // The last record is known only once the remaining rows have been fetched. An empty list
        // gives row -1, which moveTo ignores.
        m_work->fetchAll();
        moveTo(m_work->rowCount() - 1);
    });

    // The filter and search dialogs are run through this function, so a caller can replace how
    // they are executed.
    execDialog = [](QDialog& d) { return d.exec(); };

    // m_base carries the line built from the operator's session. Filters are added to m_base and
    // clearing a filter returns to it, so that line stays in the statement either way.
    m_base = listusers::baseStatement(listusers::rightsLine(m_ctx.session));
    m_statement = {m_base, {}};
    m_filtr = new TFFiltr(m_ctx.lookups, m_ctx.depChildren, this);
    m_filtr->messages = &m_ctx.messages;
    // An operator who is not a super administrator finds the filter preset to the operator's own
    // enterprise.
    if (!m_ctx.session.IsSuperAdmin)
        m_filtr->presetPlant(m_ctx.session.OperPlantId);
    // Both dialogs are created once and kept, so their entries are still there the next time they
    // are opened, and SBNextClick can search again without showing one.
    m_find = new TFFind(m_ctx.messages, m_ctx.clock, m_ctx.ini, m_ctx.reader, this);
    applyRights();
}

TFListUsers::~TFListUsers() = default;

// Letter U allows editing, A adding and E both black list items, while the group commands need the
// Cyrillic letter У, code 0x0423, which is not the Latin Y. Deleting depends on IsSuperAdmin
// instead of a letter. Viewing a card has no condition here.
void TFListUsers::applyRights()
{
    const TOperatorSession& s = m_ctx.session;
    const bool edit = s.hasRight(u'U');
    const bool add = s.hasRight(u'A');
    const bool black = s.hasRight(u'E');
    const bool group = s.hasRight(QChar(0x0423)); // У
    NEdit->setEnabled(edit);                      // the buttons follow their items
    NAdd->setEnabled(add);
    NAddBlack->setEnabled(black);
    NDelBlack->setEnabled(black);
    NDel->setVisible(s.IsSuperAdmin);
    NDel->setEnabled(s.IsSuperAdmin);
    for (QAction* a : {NStOrg, NPropOrg}) { // and their tool buttons
        a->setVisible(group);
        a->setEnabled(group);
    }
}

void TFListUsers::reopen()
{
    // m_open stays false when setQuery throws, and search, moveToUser, SBRefreshClick and
    // SBExcelClick then do nothing. The statement's text must end in its order list, because the
    // key is appended to it after a comma.
    m_open = false;
    // Ties in the order are broken by the key, so that every page of the
    // list reads its rows in the same order.
    m_work->setQuery(m_statement.sql() + QStringLiteral(", USER_ID"), m_statement.params);
    m_open = true;
    // The first row becomes current here; callers that want another one move on afterwards.
    if (m_work->rowCount() > 0)
        moveTo(0);
}

// Reports a failed query instead of passing the exception on, so the commands that call it can
// carry on after a failure.
void TFListUsers::open()
{
    try {
        reopen();
    } catch (const std::exception& e) {
        m_ctx.errors.report(e);
    }
}

void TFListUsers::SBFiltrClick()
{
    if (execDialog(*m_filtr) != QDialog::Accepted)
        return;
    // Built from m_base and not from the current statement, so a new filter replaces the earlier
    // one instead of narrowing it. An order chosen by a title click is dropped as well.
    m_statement = listusers::withFilter(m_base, m_filtr->SRes);
    open();
}

// Resets the statement only; the entries in the filter dialog stay as they were and can be applied
// again with Ok.
void TFListUsers::SBNoFiltrClick()
{
    m_statement = {m_base, {}};
    open();
}

void TFListUsers::titleClick(const QString& field)
{
    if (field.isEmpty())
        return;
    // Unlike a filter, sorting starts from the current statement, which holds the condition in
    // force.
    m_statement = listusers::withSort(m_statement, field);
    // Repainting is held back while the rows are replaced. Since open catches the query's
    // exceptions, the line that turns updates on again is reached after a failure too.
    DBGrid1->setUpdatesEnabled(false);
    open();
    DBGrid1->setUpdatesEnabled(true);
}

// Gives -1 when no row is current; callers rely on this, for example when adding 1 to start a
// search at row 0.
int TFListUsers::currentRow() const
{
    const QModelIndex at = DBGrid1->currentIndex();
    return at.isValid() ? at.row() : -1;
}

// Returns 0 when there is no current row, a value that moveToUser turns down.
int TFListUsers::currentUserId() const
{
    const int r = currentRow();
    return r < 0 ? 0 : m_work->valueAt(r, QStringLiteral("USER_ID")).toInt();
}

// Rows outside the loaded range are ignored, so callers may pass -1 or the row after the last one
// without testing first.
void TFListUsers::moveTo(int row)
{
    if (row < 0 || row >= m_work->rowCount())
        return;
    const QModelIndex at = m_model->index(row, 0);
    DBGrid1->setCurrentIndex(at);
    DBGrid1->scrollTo(at);
}

bool TFListUsers::moveToUser(int userId)
{
    // Zero means no employee. It is turned down early also because an empty value reads as 0 in
    // toInt and would match.
    if (!m_open || userId == 0)
        return false;
    // The column is looked up once, before the scan, and not again for each row.
    const int column = m_work->columnOf(QStringLiteral("USER_ID"));
    const int row = m_work->findRow(
        0, [column, userId](const QVariantList& values) { return values.value(column).toInt() == userId; });
    if (row < 0)
        return false;
    moveTo(row);
    return true;
}

// The id must be taken before this call, because reopen moves the current row to the first one. If
// the employee is no longer in the list, for example because the filter now leaves them out, the
// first row stays current.
void TFListUsers::refreshTo(int userId)
{
    try {
        reopen();
        moveToUser(userId);
    } catch (const std::exception& e) {
        m_ctx.errors.report(e);
    }
}

// Has no test of its own, unlike SBRefreshClick, so it runs the query again even when the list is
// empty or its last opening failed.
void TFListUsers::reread()
{
    refreshTo(currentUserId());
}

void TFListUsers::SBRefreshClick()
{
    if (!m_open || m_work->rowCount() == 0)
        return;
    refreshTo(currentUserId());
}

// Looks for the next match beginning at row from. The flag first only selects the text shown when
// nothing is found. Before a search has been accepted NF is NFNone, so F3 does nothing.
void TFListUsers::search(int from, bool first)
{
    if (!m_open || NF == listusers::NFNone)
        return;
    const listusers::FindState find = m_find->state();
    // Column positions are resolved once. For each row only the columns in SearchColumns are
    // copied for matches, so a new kind of search that needs another column must have it added
    // there.
    QHash<QString, int> at;
    for (const QString& c : SearchColumns)
        at.insert(c, m_work->columnOf(c));
    const int nf = NF;
    int row = -1;
    try {
        row = m_work->findRow(from, [&](const QVariantList& values) {
            listusers::Row r;
            for (auto it = at.cbegin(); it != at.cend(); ++it)
                r.insert(it.key(), values.value(it.value()));
            return listusers::matches(nf, find, r);
        });
    } catch (const std::exception& e) {
        // A failed read is reported and ends the search; falling through would also claim that
        // nothing was found.
        m_ctx.errors.report(e);
        return;
    }
    if (row >= 0)
        moveTo(row);
    else
        m_ctx.messages.information(listusers::notFoundText(nf, first));
}

void TFListUsers::SBFindClick()
{
    if (execDialog(*m_find) != QDialog::Accepted)
        return;
    // Set only after Ok, so cancelling the dialog leaves the kind of search used by F3 unchanged.
    NF = listusers::nfOf(m_find->state());
    // "Найти далее" starts below the current row, while "Найти" starts at the top. With row 4
    // current the first begins at row 5; with no current row it begins at -1 + 1 = 0.
    if (m_find->TFind == 2)
        search(currentRow() + 1, false);
    else
        search(0, true);
}

void TFListUsers::SBNextClick()
{
    search(currentRow() + 1, false);
}

UserCardRequest TFListUsers::cardRequest(UserCardMode mode) const
{
    UserCardRequest request;
    request.mode = mode;
    const int r = currentRow();
    // A new card, or a list without a current row, gets a request that holds only the mode.
    if (mode == UserCardMode::Add || r < 0)
        return request;
    request.row = m_model->row(r);
    request.UID = request.row.value(QStringLiteral("USER_ID")).toInt();
    const QVariant cli = request.row.value(QStringLiteral("CLI_N"));
    // A null CLI_N becomes 0, while a null CLI_KIND becomes -1, which keeps a missing kind apart
    // from a stored 0.
    request.CliN = cli.isNull() ? 0 : cli.toInt();
    const QVariant kind = request.row.value(QStringLiteral("CLI_KIND"));
    request.CliTp = kind.isNull() ? -1 : kind.toInt();
    request.FBlack = listusers::blackListed(request.row);
    return request;
}

void TFListUsers::SBAddClick()
{
    if (!NAdd->isEnabled() || !openCard)
        return;
    UserCardRequest request = cardRequest(UserCardMode::Add);
    // The type and organisation kept in the settings prefill the new card. A missing entry reads
    // as 0 and, like a negative one, is left out of the request.
    if (m_ctx.ini) {
        const int type = m_ctx.ini->readInteger(QStringLiteral("TFUserCard"), QStringLiteral("NewCliTp"), 0);
        const int org = m_ctx.ini->readInteger(QStringLiteral("TFUserCard"), QStringLiteral("NewOrg"), 0);
        if (type > 0)
            request.row.insert(QStringLiteral("CLI_KIND"), type);
        if (org > 0)
            request.row.insert(QStringLiteral("ORG_ID"), org);
    }
    const int uid = openCard(request);
    // Zero means that there is no employee to show, so the list is not reread and the current row
    // stays where it is.
    if (uid != 0)
        refreshTo(uid);
}

void TFListUsers::SBEditClick()
{
    if (!NEdit->isEnabled() || !openCard || currentRow() < 0)
        return;
    // The request is filled before the card opens, and its UID brings the list back to the same
    // employee. The card's result is not used, so the list is reread however the card was closed.
    const UserCardRequest request = cardRequest(UserCardMode::Edit);
    openCard(request);
    refreshTo(request.UID);
}

void TFListUsers::SBViewClick()
{
    // No right is tested here, in contrast to editing.
    if (!openCard || currentRow() < 0)
        return;
    const UserCardRequest request = cardRequest(UserCardMode::View);
    openCard(request);
    refreshTo(request.UID);
}

void TFListUsers::NDelClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    // The right is tested here as well as on the menu item, and its lack is told to the operator
    // before the question is asked.
    if (!m_ctx.session.IsSuperAdmin) {
        m_ctx.messages.error(listusers::deleteErrorText(listusers::notSuperAdminText()));
        return;
    }
    const listusers::Row row = m_model->row(r);
    const int uid = row.value(QStringLiteral("USER_ID")).toInt();
    if (!m_ctx.messages.question(listusers::deleteQuestion(listusers::FIO(row))))
        return;
    // The neighbour's id is read before the deletion, while the row still exists. Deleting row 5
    // returns to the employee of row 4; deleting row 0 gives 0, which leaves the first row current
    // after the reread.
    const int back = r > 0 ? m_work->valueAt(r - 1, QStringLiteral("USER_ID")).toInt() : 0;
    try {
        listusers::deleteUser(m_ctx.database, m_ctx.session, m_ctx.clock, m_ctx.send, uid);
    } catch (const std::exception& e) {
        // Neither kind of failure rereads the list, so the current row stays on the employee who
        // was to be deleted.
        if (lostConnection(e))
            m_ctx.errors.report(e);
        else
            m_ctx.messages.error(listusers::deleteErrorText(reasonOf(e)));
        return;
    }
    refreshTo(back);
}

void TFListUsers::NAddBlackClick()
{
    if (!NAddBlack->isEnabled() || currentRow() < 0)
        return;
    // Taken before the callback runs, so the return position does not depend on what happens to
    // the current row meanwhile.
    const int uid = currentUserId();
    if (openAddBlack)
        openAddBlack(uid);
    refreshTo(uid);
}

void TFListUsers::NDelBlackClick()
{
    if (!NDelBlack->isEnabled() || currentRow() < 0)
        return;
    // The row is copied first, since the removal needs the name and number texts as well as the
    // id.
    const listusers::Row row = m_model->row(currentRow());
    const int uid = row.value(QStringLiteral("USER_ID")).toInt();
    try {
        addblack::removeFromBlackList(m_ctx.database, m_ctx.session, m_ctx.clock, uid, listusers::FIO(row),
                                      listusers::TN(row));
    } catch (const std::exception& e) {
        // With the connection lost a reread would fail too, so the method ends here. After another
        // error the message is shown and the list is still reread, bringing the black list colour
        // up to date.
        if (lostConnection(e)) {
            m_ctx.errors.report(e);
            return;
        }
        m_ctx.messages.error(addblack::removeBlackErrorText(reasonOf(e)));
    }
    refreshTo(uid);
}

void TFListUsers::SBExcelClick()
{
    if (!m_open)
        return;
    // Without the spreadsheet application there is nothing to show.
    if (!m_excel.ensureStarted())
        return;
    try {
        // The rows are read from the database with the current statement and not taken from the
        // grid, which holds only a few pages. The report thus follows the filter in force.
        const QList<QVariantList> rows = listusers::readExportRows(m_ctx.database, m_statement);
        std::unique_ptr<printing::Workbook> wb =
            listusers::exportUsers(m_excel.Excel(), rows, m_ctx.clock.now());
        // Shown only after the export has finished, so a failure on the way does not bring up a
        // half-filled book. The book's pointer is released when the try block is left, before a
        // handler runs.
        m_excel.Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        // A failed application ends the list quietly and is let go: the
        // next press starts a new one.
        officerun::failed(m_excel);
        return;
    } catch (const db::Error& e) {
        m_ctx.errors.report(e);
        return;
    }
    // After a successful export the list moves to its last record, which first needs the remaining
    // rows loaded.
    m_work->fetchAll();
    moveTo(m_work->rowCount() - 1);
}

// Ok, cancel and the exit item end here. The spreadsheet application is let go only if one is
// held.
void TFListUsers::done(int result)
{
    if (m_excel.IXLS())
        m_excel.ReleaseExcel();
    try {
        m_work->close();
    } catch (const db::Error&) {
        // A database error while closing the query is told to the operator but does not keep the
        // window open.
        m_ctx.messages.error(QStringLiteral("Потеря связи с БД! Перезапустите программу."));
    }
    QDialog::done(result);
}
