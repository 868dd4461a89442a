/*
 * Shows the guest cards as a read-only grid over one query and runs the commands on the current
 * row. reopenAt() is where the query is set: opening the list, a click on a title, an edit and a
 * loss mark lead to it, and it can go back to the same card by its cN value. The commands read the
 * row through GuestCardModel, which maps grid columns to query fields. updateActions() keeps the
 * actions in step with m_open, the current row and the operator's rights. The constructor only
 * prepares the condition, so openList() has to follow it before there are rows.
 */
#include "visitors/guestcards/TFGCards.h"

#include "cards/TFFindCard.h"
#include "cards/listbar.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/scopedsql.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "visitors/desk/withdrawal.h"
#include "visitors/guestcards/TFEdGuest.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{
constexpr int HelpGuestCards = 117;
constexpr int NameColumn = 5; // "Фамилия" takes the width left
} // namespace

// --- the grid's model -------------------------------------------------------

GuestCardModel::GuestCardModel(QueryModel* source, QObject* parent)
    : QueryGridModel(source, parent), m_columns(guestcards::gridColumns())
{
}

QVariantList GuestCardModel::row(int r) const
{
    // Takes the fields from 0 to cOffKd at their places in the query, shown in the grid or not, so
    // callers index the result with the guestcards constants and not with grid columns.
    QVariantList out;
    for (int c = 0; c <= guestcards::cOffKd; ++c)
        out << m_source->valueAt(r, c);
    return out;
}

int GuestCardModel::columnCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no columns; until the source has columns the grid
    // shows none either.
    return parent.isValid() || m_source->columns().isEmpty() ? 0 : int(m_columns.size());
}

QVariant GuestCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // m_columns turns the grid column into the query's field, so the grid's order does not depend
    // on that of the select list.
    return m_source->valueAt(index.row(), m_columns.value(index.column()));
}

QVariant GuestCardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // "Upper|lower" titles are drawn in two rows by the grid header
    return guestcards::sheetTitles().value(section);
}

// --- the window -------------------------------------------------------------

TFGCards::TFGCards(const CardDesk& desk, CardReader& reader, IErrorReporter& errors,
                   printing::SpreadsheetStarter& starter, const ScopedStatement& plants, QWidget* parent)
    : QDialog(parent), m_desk(desk), m_reader(reader), m_errors(errors), m_plants(plants), m_excel(starter)
{
    setWindowTitle(QStringLiteral("Гостевые карты"));
    help::setHelpContext(this, HelpGuestCards);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    // The modal runs are held as functions, so they can be replaced before a dialog is opened.
    execFind = [](TFFindCard& d) { return d.exec(); };
    execEdit = [](TFEdGuest& d) { return d.exec(); };

    m_work = new QueryModel(m_desk.database, this);
    m_work->setErrorReporter(&errors);
    m_model = new GuestCardModel(m_work, this);
    DBGrid = new QTableView(this);
    DBGrid->setHorizontalHeader(new GridHeader(DBGrid));
    DBGrid->setModel(m_model);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->verticalHeader()->hide();
    DBGrid->horizontalHeader()->setSectionsClickable(true);
    fitColumnsWhenFilled(DBGrid, NameColumn);

    auto* bar = new QMenuBar(this);
    QMenu* actions = bar->addMenu(QStringLiteral("Действия "));
    NEdit = addCommand(this, QStringLiteral("Редактировать карту"), {}, [this] { NEditClick(); });
    NLost = addCommand(this, QStringLiteral("Отметить карту как утерянную (неисправную)"), {},
                       [this] { NLostClick(); });
    NPrint = addCommand(this, QStringLiteral("Печать пропуска"), {}, [this] { BBPrintClick(); });
    NExcel =
        addCommand(this, QStringLiteral("Создать отчет в формате MSExcel"), {}, [this] { NExcelClick(); });
    actions->addActions({NEdit, NLost, NPrint, NExcel});
    NFind = addCommand(this, QStringLiteral("Поиск "), QKeySequence(Qt::CTRL | Qt::Key_F),
                       [this] { SBFindClick(); });
    bar->addAction(NFind);
    NExit = addCommand(this, QStringLiteral("Выход "), {}, [this] { reject(); });
    bar->addAction(NExit);
    // the grid's pop-up lists its own actions
    NLostPop =
        addCommand(DBGrid, QStringLiteral("Отметить карту как неисправную"), {}, [this] { NLostClick(); });
    DBGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto& [a, name] :
         {std::pair{NEdit, "actEdit"}, std::pair{NLost, "actLost"}, std::pair{NPrint, "actPrint"},
          std::pair{NExcel, "actExcel"}, std::pair{NFind, "actFind"}, std::pair{NExit, "actExit"},
          std::pair{NLostPop, "actLostPop"}})
        a->setObjectName(QString::fromLatin1(name));

    // The tool bar takes the menu's items under shorter names.
    NExcel->setIconText(QStringLiteral("Excel"));
    NExcel->setToolTip(QStringLiteral("Создать отчет в формате MSExcel"));
    NFind->setIconText(QStringLiteral("Поиск"));
    NFind->setToolTip(QStringLiteral("Поиск"));
    NEdit->setIconText(QStringLiteral("Редактировать"));
    NEdit->setToolTip(QStringLiteral("Редактировать график"));
    NPrint->setIconText(QStringLiteral("Пропуск"));
    NPrint->setToolTip(QStringLiteral("Печать пропуска"));
    NExit->setIconText(QStringLiteral("Выход"));
    // make() fills nav with the navigation items; nav is local, so they are copied into the
    // members afterwards.
    listbar::Navigator nav;
    ToolBar = listbar::make(this, {NExcel, NFind, NEdit}, nav,
                            {.current = [this] { return currentRow(); },
                             .last =
                                 [this] {
                                     // The row count may cover only the rows fetched so far;
                                     // without fetching the rest the jump could stop short of the
                                     // list's end.
                                     m_work->fetchAll();
                                     return m_model->rowCount() - 1;
                                 },
                             .to = [this](int row) { moveTo(row); }},
                            {NPrint}, NExit);
    NavFirst = nav.first;
    NavPrior = nav.prior;
    NavNext = nav.next;
    NavLast = nav.last;

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(ToolBar);
    layout->addWidget(DBGrid, 1);

    // NEditClick() checks the row and the right itself, so a double click is held to the same
    // conditions as the menu.
    connect(DBGrid, &QTableView::doubleClicked, NEdit, &QAction::trigger);
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFGCards::titleClick);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFGCards::updateActions);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFGCards::updateActions);

    // The condition and its bound values come from one call and must stay a pair: reopenAt() uses
    // both again for each new order.
    std::tie(m_where, m_params) = guestcards::scope(m_desk.session);
    // Set before the read, so that a failed read still leaves a name for the editor to withdraw
    // with.
    NGuest = guestreturn::editorNameFallback();
    cards::run(
        m_desk, [](const QString& text) { return text; },
        [this] {
            db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
            NGuest = guestreturn::nameGuest(tr, guestreturn::editorNameFallback());
            tr.commit();
            return true;
        });
    // No row is current yet, so the commands that need one start out disabled.
    updateActions();
}

TFGCards::~TFGCards() = default;

QString TFGCards::statement() const
{
    return guestcards::statement(m_where, m_order);
}

bool TFGCards::mayEdit() const
{
    // Either letter is enough. The state of NEdit and NEditClick() both ask here, so the rule has
    // one place.
    return m_desk.session.hasRight(u'D') || m_desk.session.hasRight(u'W');
}

int TFGCards::currentRow() const
{
    const QModelIndex at = DBGrid->currentIndex();
    // -1 stands for no row; callers must test for it before they read the model.
    return at.isValid() ? at.row() : -1;
}

bool TFGCards::openList()
{
    // 0 asks for no particular card and so leads to the first row. A failure has been reported by
    // the time this returns, and the caller only gets false.
    reopenAt(0);
    return m_open;
}

void TFGCards::reopenAt(int cliN)
{
    try {
        m_work->setQuery(statement(), m_params);
        m_open = true;
    } catch (const std::exception& e) {
        // The commands are switched off before the error is shown, so that none of them is offered
        // for a list that did not open.
        m_open = false;
        updateActions();
        m_errors.report(e);
        return;
    }
    // If cliN 25 is in the third row, r is 2 and that row is selected. A card no longer in the
    // list gives -1, as does cliN 0, and the first row is taken instead.
    const int r =
        cliN > 0 ? m_work->findRow(
                       0, [cliN](const QVariantList& v) { return v.value(guestcards::cN).toInt() == cliN; })
                 : -1;
    moveTo(r >= 0 ? r : 0);
    // A model reset during setQuery() can run this while m_open still has its earlier value, so
    // the state is worked out again at the end.
    updateActions();
}

void TFGCards::moveTo(int row)
{
    // A target outside the list is ignored: -1, the row count itself, or row 0 of an empty list.
    // Callers may therefore pass a computed row unchecked.
    if (row < 0 || row >= m_model->rowCount())
        return;
    DBGrid->setCurrentIndex(m_model->index(row, 0));
    DBGrid->scrollTo(DBGrid->currentIndex());
}

void TFGCards::updateActions()
{
    const bool row = m_open && currentRow() >= 0;
    NEdit->setEnabled(mayEdit() && row);
    NLost->setEnabled(row);
    NLostPop->setEnabled(row);
    // The export takes the whole list, so it needs rows but no current one.
    NExcel->setEnabled(m_open && m_model->rowCount() > 0);
    // The pass printing comes with its own window.
    NPrint->setEnabled(row && static_cast<bool>(printCard));
}

void TFGCards::titleClick(int column)
{
    // A column outside the mapping falls back to ordering by cCode.
    const int field = guestcards::gridColumns().value(column, guestcards::cCode);
    m_order = field;
    // The current card's cN is read before the query is replaced, so the same card is selected at
    // its new place. m_order stays set for later reopenings too.
    const int r = currentRow();
    reopenAt(r >= 0 ? m_model->row(r).value(guestcards::cN).toInt() : 0);
}

void TFGCards::SBFindClick()
{
    if (!m_open)
        return;
    TFFindCard dialog(m_desk.session.Ini, m_desk.messages, m_reader, this);
    dialog.GBFio->setVisible(true);
    if (execFind(dialog) != QDialog::Accepted)
        return;
    guestcards::Search s;
    s.byName = dialog.ChFio->isChecked();
    s.name = dialog.EFio->text().trimmed();
    s.byHex = dialog.RGch() == 0;
    s.hex = dialog.EHex->text();
    // Text that gives no code is passed on as 0.
    s.code = cardcode::fromDecimal(dialog.EDec->text().trimmed()).code.value_or(0);
    // The search starts from row 0 each time, so repeating it finds the same first match again.
    const int r = m_work->findRow(0, [&s](const QVariantList& v) { return guestcards::matches(v, s); });
    if (r < 0) {
        m_desk.messages.information(s.byName ? guestcards::nameNotFoundText()
                                             : guestcards::cardNotFoundText());
        return;
    }
    moveTo(r);
}

void TFGCards::NEditClick()
{
    const int r = currentRow();
    if (!m_open || r < 0 || !mayEdit())
        return;
    // A copy of the row is taken, because the card's cN is still needed after the editor has
    // closed.
    const QVariantList values = m_model->row(r);
    bool edited = false;
    cards::run(
        m_desk, [](const QString& text) { return text; },
        [&] {
            db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
            const guestcards::ListCard card = guestcards::listCard(tr, values);
            const QList<guestcards::Plant> plants =
                guestcards::readPlants(tr, m_plants.sql(), m_plants.params());
            // Committed before the editor opens, so this transaction is not held while the
            // operator works; the editor starts its own.
            tr.commit();
            TFEdGuest editor(m_desk, plants, this);
            // The order matters: setCard() sets the CliN by which ManualCreate() then reads photo,
            // validity and doors.
            editor.NGuest = NGuest;
            editor.setCard(card);
            editor.ManualCreate();
            execEdit(editor);
            // FEdit decides and not the dialog's result: the editor saves without closing and its
            // "Выход" rejects, so an edited card can well come back as Rejected.
            edited = editor.FEdit;
            return true;
        });
    if (edited)
        reopenAt(values.value(guestcards::cN).toInt());
}

void TFGCards::NLostClick()
{
    const int r = currentRow();
    if (!m_open || r < 0)
        return;
    const int cliN = m_model->row(r).value(guestcards::cN).toInt();
    // The card is read afresh instead of being taken from the grid, whose row may be older than
    // the database.
    CardSnapshot shown;
    const cards::Outcome read = cards::run(
        m_desk, [](const QString& text) { return text; },
        [&] {
            db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
            shown = readCardSnapshot(tr, cliN);
            tr.commit();
            return true;
        });
    // Without a completed read, shown may be no more than an empty snapshot and must not reach
    // markLost().
    if (read != cards::Outcome::Done)
        return;
    if (guestcards::markLost(m_desk, shown) == cards::Outcome::Done)
        reopenAt(cliN);
}

std::optional<cards::PrintCardRequest> TFGCards::BBPrintClick()
{
    const int r = currentRow();
    // Without an open list or a current row the value passed is 0. The request is returned even
    // when printCard is not set, so the caller can still see it.
    const std::optional<cards::PrintCardRequest> request =
        guestcards::printRequest(m_open && r >= 0 ? m_model->row(r).value(guestcards::cN).toInt() : 0);
    if (request && printCard)
        printCard(*request);
    return request;
}

void TFGCards::NExcelClick()
{
    if (!m_open || m_model->rowCount() == 0)
        return;
    if (!m_excel.ensureStarted()) {
        m_desk.messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return;
    }
    // The loop runs to rowCount(), so the rows not yet fetched for display have to be there first.
    m_work->fetchAll();
    const QList<int> columns = guestcards::gridColumns();
    QList<QStringList> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList line;
        // Goes by gridColumns(), as the grid does, so that the values stand under the same titles
        // in the sheet.
        for (int c : columns)
            line << m_work->valueAt(r, c).toString();
        rows << line;
    }
    try {
        // The workbook is kept in a member after the export, until a failure, the next export or
        // done(). Excel is made visible only once the list is in it.
        m_workbook = guestcards::exportList(m_excel.Excel(), guestcards::sheetTitles(), rows);
        m_excel.Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        // The workbook is let go before officerun::failed() deals with the application it belongs
        // to.
        m_workbook.reset();
        officerun::failed(m_excel, [this] { m_desk.messages.error(QStringLiteral("Ошибка MS Excel!")); });
    }
}

void TFGCards::done(int result)
{
    // Released from the inside out: the workbook first, then Excel, then the query. A failing
    // close() is told to the operator but does not keep the window open, since QDialog::done()
    // follows either way.
    m_workbook.reset();
    if (m_excel.IXLS())
        m_excel.ReleaseExcel();
    try {
        m_work->close();
    } catch (const std::exception&) {
        m_desk.messages.error(QStringLiteral("Потеря связи с БД! Перезапустите программу."));
    }
    QDialog::done(result);
}
