/*
 * Edits the organisations in a grid, one row at a time, and passes changed data on to the cards of
 * their staff. m_rows holds the stored records and row r of Grid shows m_rows[r]; m_editRow is the
 * row under edit, or -1, and InsMod tells that it is new. An edit starts from a cell or a door
 * tick and lives in the widgets until post() checks and stores it, after which the book is read
 * again. Filling guards mark changes made by the program, so that they are not taken for the
 * user's edits.
 */
#include "core/org/TFOrgBook.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/choicedelegate.h"
#include "shared/TFProgress.h"
#include "shared/actionbutton.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace
{

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

using bookwindow::tool;

} // namespace

TFOrgBook::TFOrgBook(TMainDM& dm, IMessages& messages, const IClock& clock, NoticeSender send,
                     QWidget* parent)
    : QDialog(parent), m_dm(dm), m_messages(messages), m_clock(clock), m_send(std::move(send))
{
    setObjectName(QStringLiteral("FOrgBook"));
    setWindowTitle(QStringLiteral("Справочник организаций"));
    resize(1000, 560);
    Grid = new QTableWidget(0, 5, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование"), QStringLiteral("Дата начала\nаренды\n(подряда)"),
         QStringLiteral("Дата окон-\nчания аренды\n(подряда)"),
         QStringLiteral("Тип пользователя\nдля сотрудников"), QStringLiteral("Уровень\nдоступа")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    bookwindow::fitTitles(Grid);
    // Needed before reload(), since fillRow() asks it for the text of a type.
    m_types = new ChoiceDelegate(alienorg::cardTypes(dm.database()), Grid);
    Grid->setItemDelegateForColumn(ColTp, m_types);
    Doors = new DoorCheckList(this);

    SBRenew = tool(QStringLiteral("SBRenew"), QStringLiteral("Обновить"),
                   QStringLiteral("Обновить маску турникетов всем сотрудникам организации"), this);
    const bookwindow::NavButtons nav = bookwindow::navButtons(this);
    NavInsert = nav.insert;
    NavDelete = nav.remove;
    NavPost = nav.post;
    NavCancel = nav.cancel;
    SBExit = tool(QStringLiteral("SBExit"), QStringLiteral("Выход"), QStringLiteral("Выход"), this);

    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(QStringLiteral(" Действия"));
    NIns = addMenuCommand(this, menu, "NIns", QStringLiteral("Добавить организацию"), {},
                          [this] { insertRow(); });
    NDel = addMenuCommand(this, menu, "NDel", QStringLiteral("Удалить организацию"), {},
                          [this] { deleteRow(); });
    NRenew = addMenuCommand(this, menu, "NRenew",
                            QStringLiteral("Обновить маску турникетов всем сотрудникам организации"), {},
                            [this] { NRenewClick(); });
    NLevel = addMenuCommand(this, menu, "NLevel",
                            QStringLiteral("Обновить уровень доступа всем сотрудникам организации"), {},
                            [this] { NLevelClick(); });
    QAction* exitMenu =
        addMenuCommand(this, menuBar, "NExit", QStringLiteral(" Выход "), {}, [this] { reject(); });
    takeAction(SBRenew, NRenew);
    takeAction(SBExit, exitMenu);

    auto* tools = new QHBoxLayout;
    tools->addWidget(SBRenew);
    tools->addSpacing(12);
    for (QToolButton* b : nav.all())
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(SBExit);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Маска турникетов"), this));
    right->addWidget(Doors);
    auto* body = new QHBoxLayout;
    body->addWidget(Grid, 3);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(tools);
    layout->addLayout(body);

    {
        // No door is disabled here, whoever the operator.
        TOperatorSession all = dm.session();
        // Changed in a copy, so the real session keeps its rights.
        all.IsSuperAdmin = true;
        db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
        // The door list must exist before reload() below, whose showRow() ticks the doors of the
        // current row.
        Doors->buildMaskList(tr, all);
        tr.commit();
    }

    bookwindow::connectLeaveRow(
        this, Grid, m_filling, m_editRow, [this] { return post(); }, [this] { showRow(); });
    connect(Grid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { bookwindow::startEdit(m_filling, m_editRow, item->row()); });
    // The doors lie outside the grid, so a tick there starts the edit of the current row.
    connect(Doors, &DoorCheckList::changed, this,
            [this] { bookwindow::startEdit(m_filling, m_editRow, current()); });
    bookwindow::connectRecords(this, Grid, nav,
                               bookwindow::recordCommands(this, ColName, {.insert = NIns, .remove = NDel}));
    reload();
}

TFOrgBook::~TFOrgBook() = default;

int TFOrgBook::current() const
{
    return Grid->currentRow();
}

void TFOrgBook::setCurrent(int row)
{
    bookwindow::setCurrentRow(Grid, row);
}

void TFOrgBook::fillRow(int r, const alienorg::Org& o)
{
    Grid->setItem(r, ColName, new QTableWidgetItem(o.name));
    Grid->setItem(r, ColStart, new QTableWidgetItem(o.start.toString(DateFormat)));
    Grid->setItem(r, ColEnd, new QTableWidgetItem(o.end.toString(DateFormat)));
    const QVariant k = o.cliKind ? QVariant(*o.cliKind) : QVariant();
    auto* tp = new QTableWidgetItem(m_types->nameOf(k));
    // The key is kept beside the shown text; post() reads the type from it and not from the text.
    tp->setData(ChoiceDelegate::KeyRole, k);
    Grid->setItem(r, ColTp, tp);
    Grid->setItem(r, ColLevel, new QTableWidgetItem(o.level ? QString::number(*o.level) : QString()));
}

// For ColTp value is the type's key, for other columns the text itself.
void TFOrgBook::setCell(int row, int column, const QVariant& value)
{
    // Starts the edit by hand, because the cell is written under the Filling guard below.
    if (m_editRow < 0)
        m_editRow = row;
    const bookwindow::Filling filling(m_filling);
    if (column == ColTp) {
        Grid->item(row, column)->setData(ChoiceDelegate::KeyRole, value);
        Grid->item(row, column)->setText(m_types->nameOf(value));
    } else {
        Grid->item(row, column)->setText(value.toString());
    }
}

// Drops an edit in progress and reads the records again; id names the record to return to. If the
// read fails, the error is reported and m_rows keeps its former records, which are then shown
// again.
void TFOrgBook::reload(int id)
{
    {
        bookwindow::Filling filling(m_filling);
        m_editRow = -1;
        InsMod = false;
        filling.orReport([this] { m_rows = alienorg::read(m_dm.database()); },
                         [this](const std::exception& e) { report(e); });
        bookwindow::fillRows(Grid, m_rows, std::bind_front(&TFOrgBook::fillRow, this), &alienorg::Org::id,
                             id);
    }
    showRow();
}

// Shows the doors of the current row and remembers its type and end date, against which post()
// later decides whether to ask about updating the staff. Without a valid row only the ticks are
// cleared.
void TFOrgBook::showRow()
{
    const bookwindow::Filling filling(m_filling);
    Doors->setTicks({});
    const int r = current();
    if (r >= 0 && r < m_rows.size()) {
        Doors->applyMask(m_rows[r].doors);
        OldTp = m_rows[r].cliKind;
        OldDE = m_rows[r].end;
    }
}

void TFOrgBook::report(const std::exception& e, const QString& prefix)
{
    // A lost connection that the data module has dealt with gets no second message.
    if (const auto* d = dynamic_cast<const db::Error*>(&e); d && m_dm.handleLostConnection(*d))
        return;
    m_messages.error(prefix + cardpush::errorText(e));
}

void TFOrgBook::insertRow()
{
    // If the pending row is refused, no new one is added and the user stays with the unfinished
    // one.
    if (!post())
        return;
    alienorg::Org o;
    try {
        // The id is fetched before anything is added, so a failure leaves the grid and m_rows as
        // they were.
        o.id = alienorg::newId(m_dm.database());
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    const int r = int(m_rows.size());
    {
        const bookwindow::Filling filling(m_filling);
        // The record goes into m_rows and the grid at the same index r, which keeps the two in
        // step.
        m_rows.append(o);
        Grid->insertRow(r);
        fillRow(r, o);
        Grid->setCurrentCell(r, ColName);
    }
    Doors->setTicks({});
    OldTp.reset();
    OldDE = QDate();
    // Set by hand although nothing has been typed, so post() treats the empty row as one to store.
    m_editRow = r;
    InsMod = true;
}

// Stores the row under edit. True means that nothing is left to store, also when there was no
// edit; false means that the row was refused and is still under edit, so callers stop there.
bool TFOrgBook::post()
{
    // A value still open in a cell goes in first: it may start the edit.
    bookwindow::commitEditor(Grid);
    if (m_editRow < 0)
        return true;
    const int row = m_editRow;
    // Works on a copy: m_rows[row] keeps the stored values, which update() needs as the former
    // record, until the database has accepted the new ones.
    alienorg::Org o = m_rows[row];
    // A name left as shown keeps its blanks; a typed one is trimmed.
    const QString name = Grid->item(row, ColName)->text();
    o.name = name == m_rows[row].name ? name : name.trimmed();
    auto date = [&](int col, QDate& out) {
        const QString t = Grid->item(row, col)->text().trimmed();
        // An empty cell is allowed and gives a null date. Text that is no date, such as
        // 31.02.2024, gives an invalid QDate and is refused.
        out = t.isEmpty() ? QDate() : QDate::fromString(t, DateFormat);
        return t.isEmpty() || out.isValid();
    };
    if (!date(ColStart, o.start) || !date(ColEnd, o.end)) {
        m_messages.error(QStringLiteral("Неверная дата! Укажите дату в виде ДД.ММ.ГГГГ."));
        return false;
    }
    const QVariant tp = Grid->item(row, ColTp)->data(ChoiceDelegate::KeyRole);
    o.cliKind = tp.isNull() ? std::nullopt : std::optional<int>(tp.toInt());
    const QString levelText = Grid->item(row, ColLevel)->text().trimmed();
    const bool use256 = m_dm.session().Use256Levels;
    if (levelText.isEmpty()) {
        o.level.reset();
    } else {
        bool ok = false;
        o.level = levelText.toInt(&ok);
        // Only text that is no integer is refused here, such as "12a". A number goes on to
        // insert() or update() together with use256.
        if (!ok) {
            m_messages.error(cardlevel::rangeMessage(use256));
            return false;
        }
    }
    try {
        o.doors = Doors->mask();
        if (InsMod)
            alienorg::insert(m_dm.database(), o, use256);
        else
            alienorg::update(m_dm.database(), o, use256, m_rows[row]);
    } catch (const std::exception& e) {
        // m_editRow and InsMod are left alone, so what was typed stays in the grid for another
        // try.
        report(e);
        return false;
    }
    // The record is stored from here on. The questions and the push below cannot undo that, and a
    // failed push still ends in true.
    m_editRow = -1;
    m_rows[row] = o;
    if (InsMod) {
        InsMod = false;
    } else {
        // Both questions are put before the work starts, so one push covers the type, the date or
        // both. A newly inserted organisation is not asked about.
        const bool type = alienorg::asksType(OldTp, o) && m_messages.question(alienorg::typeQuestion(o.name));
        const bool date = alienorg::asksDate(OldDE, o) && m_messages.question(alienorg::dateQuestion(o.name));
        if (type || date) {
            TFProgress progress(this);
            cardpush::Context ctx = context(progress, QStringLiteral("Идет обновление данных ..."));
            try {
                alienorg::pushTypeAndDate(ctx, o, type, date);
                // Hidden before the message, so the progress window does not stay up beside it.
                progress.hide();
                m_messages.information(QStringLiteral("Обновление выполнено!"));
            } catch (const std::exception& e) {
                progress.hide();
                report(e, QStringLiteral("Ошибка при обновлении данных сотрудникам организации: \r"));
            }
        }
    }
    OldTp = o.cliKind;
    OldDE = o.end;
    const int id = o.id;
    // Queued because post() is also handed to connectLeaveRow(), where refilling the grid at once
    // would replace its items during the row change. The id is captured by value, and Qt drops the
    // call if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, id] { reload(id); }, Qt::QueuedConnection);
    return true;
}

// The result is built from progress, so the caller must keep progress alive for as long as the
// context.
cardpush::Context TFOrgBook::context(TFProgress& progress, const QString& caption)
{
    return {{m_dm.database(), m_dm.session(), m_messages, m_clock, m_send}, progress.progress(caption)};
}

void TFOrgBook::cancel()
{
    // A new row has no stored record to return to, hence 0. value() gives a default Org when there
    // is no current row.
    reload(InsMod ? 0 : m_rows.value(current()).id);
}

void TFOrgBook::deleteRow()
{
    const int r = current();
    if (r < 0 || r >= m_rows.size())
        return;
    // A new row not yet stored is just dropped, without a question or a database call.
    if (InsMod && r == m_editRow) {
        cancel();
        return;
    }
    if (!m_messages.question(alienorg::deleteQuestion()))
        return;
    try {
        // False means that the organisation still has staff; the user is told and the row stays.
        if (!alienorg::remove(m_dm.database(), m_rows[r].id)) {
            m_messages.information(alienorg::hasStaffText());
            return;
        }
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // Goes on to the record after the deleted one: after deleting row 2, the id of row 3, taken
    // from m_rows before it is read again. After the last row value() gives a default Org.
    reload(m_rows.value(r + 1).id);
}

void TFOrgBook::NLevelClick()
{
    const int r = current();
    // Does nothing while a row is under edit, so the level sent is the stored one. NRenewClick()
    // posts the edit instead.
    if (r < 0 || r >= m_rows.size() || m_editRow >= 0)
        return;
    const alienorg::Org& o = m_rows[r];
    // The level must lie between 1 and the maximum for the session's setting; an empty level or 0
    // gets the warning.
    if (!o.level || *o.level <= 0 || *o.level > cardlevel::maximum(m_dm.session().Use256Levels)) {
        m_messages.warning(alienorg::levelMissingText());
        return;
    }
    if (!m_messages.question(alienorg::levelQuestion(o.name)))
        return;
    TFProgress progress(this);
    cardpush::Context ctx = context(progress, QStringLiteral("Идет обновление данных ..."));
    try {
        const alienorg::LevelResult result = alienorg::pushLevel(ctx, o);
        progress.hide();
        // pushLevel() can also return normally with an error text, so the result is checked apart
        // from the exceptions.
        if (!result.error.isEmpty())
            m_messages.error(result.error);
    } catch (const Refusal& e) {
        progress.hide();
        m_messages.warning(e.text());
    } catch (const std::exception& e) {
        progress.hide();
        report(e, QStringLiteral("Ошибка при обновлении уровня доступа сотрудникам организации: \r"));
    }
}

void TFOrgBook::NRenewClick()
{
    const int r = current();
    if (r < 0 || r >= m_rows.size() || m_rows[r].id == 0)
        return;
    // Stores the ticks first, so the mask sent to the staff is also the organisation's own.
    if (!post())
        return;
    // A copy, since the reload queued by post() can replace m_rows while the question is open.
    const alienorg::Org o = m_rows[r];
    if (!m_messages.question(alienorg::maskQuestion(o.name)))
        return;
    TFProgress progress(this);
    cardpush::Context ctx = context(progress, QStringLiteral("Идет обновление данных ..."));
    try {
        alienorg::pushMask(ctx, o, cardpush::DoorSet::fromTicks(Doors->doors(), Doors->ticks()));
    } catch (const std::exception& e) {
        progress.hide();
        report(e, QStringLiteral("Ошибка при обновлении маски турникетов сотрудникам организации: \r"));
    }
}

// Qt also calls this for Esc and the window's close button, so they too post the row. If it is
// refused, the dialog stays open.
void TFOrgBook::reject()
{
    // Leaving posts the row under edit, a value still open in a cell included.
    if (!post())
        return;
    QDialog::reject();
}
