/*
 * Runs the vehicle book on BookDialog, adding search, a filter by make and black list commands.
 * Menu entries and tool buttons share the same actions. m_models holds the makes used for the
 * COD_MOD choices, the filter and the black list texts, so refreshModels() runs before the rows
 * are first loaded and after the book of makes closes. The black list commands first save the
 * current row through savedCurrent(), then change the list and reload on the same code. The search
 * dialog lives as long as the window, so its text serves later searches.
 */
#include "vehicles/books/TFSpr_Auto.h"

#include "core/base/bookwindow.h"
#include "core/data/session.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "vehicles/blacklist/TFFiltrAMod.h"
#include "vehicles/blacklist/autoblack.h"
#include "vehicles/books/TFFindAuto.h"
#include "vehicles/books/TFModel.h"
#include "vehicles/books/platevalidator.h"
#include "vehicles/books/refbooks.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Positions in vbook::Row::values; the order has to match the fields of refbooks::autoBook().
enum Field { FNum, FMod, FOwn, FTp, FF, FS, FM, FPass, FCli, FBlack };

} // namespace

TFSpr_Auto::TFSpr_Auto(db::Database& database, const TOperatorSession& session, IMessages& messages,
                       IErrorReporter& errors, const IClock& clock, QWidget* parent)
    : BookDialog(database, messages, errors, refbooks::autoBook(), parent),
      execModel([](TFModel& w) { return w.exec(); }), execFind([](TFFindAuto& w) { return w.exec(); }),
      execFilter([](TFFiltrAMod& w) { return w.exec(); }), m_session(session), m_clock(clock),
      m_find(new TFFindAuto(messages, this))
{
    setObjectName(QStringLiteral("FSpr_Auto"));
    setWindowTitle(QStringLiteral("Справочник автомобилей"));
    help::setHelpContext(this, 149);
    resize(1200, 600);
    // Not a field of the book: this column is the grid's last, and decorate() finds it by that
    // place and fills it.
    addGridColumn(QStringLiteral("Выдана карта"));

    auto* menu = new QMenuBar(this);
    QMenu* actions = menu->addMenu(QStringLiteral(" Действия "));
    NModel = addMenuCommand(this, actions, "NModel", QStringLiteral("Справочник марок автомобилей"), {},
                            [this] { NModelClick(); });
    actions->addSeparator();
    NInBlack = addMenuCommand(this, actions, "NInBlack", QStringLiteral("Внести автомобиль в черный список"),
                              {}, [this] { NInBlackClick(); });
    NOutBlack =
        addMenuCommand(this, actions, "NOutBlack", QStringLiteral("Удалить автомобиль из черного списка"), {},
                       [this] { NOutBlackClick(); });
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
    addMenuCommand(this, menu, "NExit", QStringLiteral(" Выход "), {}, [this] { reject(); });
    m_layout->setMenuBar(menu);

    m_tools->insertWidget(0, bookwindow::commandTool(NModel, QStringLiteral("Марки"), this));
    m_tools->insertWidget(1, bookwindow::commandTool(NFind, QStringLiteral("Поиск"), this));
    m_tools->insertWidget(2, bookwindow::commandTool(NFilter, QStringLiteral("Фильтр"), this));
    m_tools->insertWidget(3, bookwindow::commandTool(NNoFilter, QStringLiteral("Отменить фильтр"), this));
    EFind = new QLineEdit(this);
    EFind->setObjectName(QStringLiteral("EFind"));
    EFind->setMaxLength(20);
    EFind->setValidator(new PlateValidator(EFind));
    m_tools->addWidget(new QLabel(QStringLiteral("Поиск по номеру:"), this));
    m_tools->addWidget(EFind);

    // Stays null without the right M, in which case the grid gets no context menu.
    PopupMenu = nullptr;
    if (session.hasRight(QLatin1Char('M'))) {
        PopupMenu = new QMenu(this);
        PopupMenu->addAction(NInBlack);
        PopupMenu->addAction(NOutBlack);
        Grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the viewport's coordinates, so the viewport, not the grid, maps
        // it to the screen.
        connect(Grid, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu->popup(Grid->viewport()->mapToGlobal(at)); });
    }

    connect(EFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            locate([&](const vbook::Row& r) {
                return r.values[FNum].toString().startsWith(text, Qt::CaseInsensitive);
            });
    });

    setChoices("TP", refbooks::autoKinds());
    addRefresh();
    // Called here so that this class's override runs; during the base constructor it could not.
    updateCommands();
    refreshModels();
    reload();
}

void TFSpr_Auto::updateCommands()
{
    BookDialog::updateCommands();
    // The black list is the right M's.
    const bool m = m_session.hasRight(QLatin1Char('M'));
    NInBlack->setEnabled(m);
    NOutBlack->setEnabled(m);
}

void TFSpr_Auto::refresh()
{
    // A make added elsewhere is offered too.
    refreshModels();
    BookDialog::refresh();
}

TFSpr_Auto::~TFSpr_Auto() = default;

// Reads the makes again. If that fails, m_models keeps its previous list and the choices are set
// from it.
void TFSpr_Auto::refreshModels()
{
    try {
        m_models = refbooks::models(m_db);
    } catch (const std::exception& e) {
        report(e);
    }
    setChoices("COD_MOD", m_models);
}

// The name of the row's make, or an empty string when the row has none or its code is not in
// m_models.
QString TFSpr_Auto::markOf(const vbook::Row& row) const
{
    for (const auto& [code, name] : m_models)
        if (!row.values[FMod].isNull() && code == row.values[FMod].toInt())
            return name;
    return {};
}

void TFSpr_Auto::setPicker(const QString& plate, bool readOnly)
{
    // The plate ignoring case; failing that, the first plate beginning with it.
    if (!plate.isEmpty() && !locate([&](const vbook::Row& r) {
            return r.values[FNum].toString().compare(plate, Qt::CaseInsensitive) == 0;
        }))
        locate([&](const vbook::Row& r) {
            return r.values[FNum].toString().startsWith(plate, Qt::CaseInsensitive);
        });
    // Set after the search and whether or not a plate was found.
    setReadOnly(readOnly);
}

// Only puts the plate into its normal form before the row is saved; the empty result means that no
// row is refused here.
QString TFSpr_Auto::checkRow(vbook::Row& row)
{
    row.values[FNum] = refbooks::normalizePlate(row.values[FNum].toString());
    return {};
}

void TFSpr_Auto::newRow(vbook::Row& row)
{
    // A new vehicle starts with kind 1 of the TP choices.
    row.values[FTp] = 1;
}

void TFSpr_Auto::decorate(int r, const vbook::Row& row)
{
    const int getCard = Grid->columnCount() - 1;
    if (QTableWidgetItem* item = Grid->item(r, getCard))
        item->setText(row.values[FCli].isNull() ? QStringLiteral("нет") : QStringLiteral("да"));
    // The whole row turns red when the flag is "1". Otherwise an empty brush is set, which
    // restores the default colour after a vehicle leaves the black list.
    const bool black = row.values[FBlack].toString() == QLatin1String("1");
    for (int c = 0; c < Grid->columnCount(); ++c)
        if (QTableWidgetItem* item = Grid->item(r, c))
            item->setForeground(black ? QBrush(Qt::red) : QBrush());
}

void TFSpr_Auto::NModelClick()
{
    TFModel models(m_db, m_messages, m_errors, this);
    const int result = execModel(models);
    // Done whatever the result, since makes may have been changed before the book was cancelled.
    // It also comes before setValue(), so a make just added is already among the choices.
    refreshModels();
    // The chosen make is used only if a vehicle row is under edit; otherwise the visit changes
    // nothing here but the list of makes.
    if (result == QDialog::Accepted && models.CM() != 0 && editing())
        setValue(editRow(), "COD_MOD", models.CM());
}

// Prepares the current row for a black list change: posts pending edits, reloads and returns the
// row's index, or -1 when the command must not go on. That is the case without the right M,
// without a current row, on a row still being inserted, when the post fails, or, with blackListed
// set, when the vehicle is not on the list.
int TFSpr_Auto::savedCurrent(bool blackListed)
{
    const int r = current();
    if (!m_session.hasRight(QLatin1Char('M')) || r < 0 || r >= rows().size() ||
        (inserting() && editRow() == r) ||
        (blackListed && rows()[r].values[FBlack].toString() != QLatin1String("1")))
        return -1;
    // The code is taken before the post, because the reload may move the vehicle: one at row 3 may
    // come back at row 5, and rowOf() finds it by code.
    const int code = rows()[r].code;
    if (!post())
        return -1;
    reload(code);
    return rowOf(code);
}

void TFSpr_Auto::NInBlackClick()
{
    const int r = savedCurrent(false);
    if (r < 0)
        return;
    const int code = rows()[r].code;
    const vbook::Row& row = rows()[r];
    try {
        autoblack::enter(m_db, {code, row.values[FNum].toString(), row.values[FOwn].toString(), markOf(row)},
                         m_session.OperFio, m_clock.now(), std::nullopt);
    } catch (const db::Error& e) {
        // A lost connection goes to the common reporter; other database errors are turned into a
        // message about this command.
        if (e.isConnectionLost())
            report(e);
        else
            m_messages.error(autoblack::enterErrorText(e.text()));
        return;
    }
    // Reading again brings the new flag, by which decorate() colours the row.
    reload(code);
}

void TFSpr_Auto::NOutBlackClick()
{
    const int r = savedCurrent(true);
    if (r < 0)
        return;
    const int code = rows()[r].code;
    const vbook::Row& row = rows()[r];
    // Asked after savedCurrent(), so the make and plate in the question are the stored ones.
    if (!m_messages.question(autoblack::removeQuestion(markOf(row), row.values[FNum].toString())))
        return;
    try {
        autoblack::removeVehicle(m_db, code);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            report(e);
        else
            m_messages.error(autoblack::removeErrorText(e.text()));
        return;
    }
    reload(code);
}

// Makes the first matching row at or after from current, without wrapping round to the start. With
// 10 rows and the last one current, "next" starts at 10, finds nothing and shows the end-of-search
// text; a first search that fails says that nothing was found.
void TFSpr_Auto::search(int from, bool next)
{
    const auto criterion = static_cast<refbooks::Criterion>(NF);
    const QString text = m_find->text();
    for (int i = std::max(0, from); i < rows().size(); ++i) {
        // Rows hidden in the grid are passed over, so the search never lands on a vehicle the
        // operator cannot see.
        if (Grid->isRowHidden(i))
            continue;
        const vbook::Row& row = rows()[i];
        // Before any search the next vehicle is the match.
        if (text.isEmpty() || refbooks::matches({row.values[FNum].toString(), row.values[FOwn].toString(),
                                                 row.values[FF].toString()},
                                                criterion, text)) {
            setCurrent(i);
            return;
        }
    }
    m_messages.information(next ? refbooks::searchEndText() : refbooks::notFoundText(criterion));
}

void TFSpr_Auto::NFindClick()
{
    if (execFind(*m_find) != QDialog::Accepted)
        return;
    // Kept in NF so that "Найти далее" can repeat the search by the same criterion without opening
    // the dialog.
    NF = static_cast<int>(m_find->criterion());
    const bool next = m_find->TFind == 2;
    // TFind 2 continues below the current row, anything else starts from the top. With no current
    // row, current() + 1 is expected to be 0, and search() raises a negative start to 0.
    search(next ? current() + 1 : 0, next);
}

void TFSpr_Auto::NFindNextClick()
{
    search(current() + 1, true);
}

void TFSpr_Auto::NFilterClick()
{
    TFFiltrAMod filter(m_models, m_messages, this);
    if (execFilter(filter) != QDialog::Accepted)
        return;
    // Copied out because the row filter outlives this local dialog. Vehicles without a make do not
    // pass the filter.
    const int cm = filter.CM;
    setRowFilter(
        [cm](const vbook::Row& r) { return !r.values[FMod].isNull() && r.values[FMod].toInt() == cm; });
}

void TFSpr_Auto::NNoFilterClick()
{
    // An empty function takes the filter off.
    setRowFilter({});
}
