/*
 * Edits travel schemes, the checkpoints linked to each and its door mask in three panels.
 * m_schemes and m_links mirror the grid rows by index, and m_shown is the scheme whose links and
 * ticks are on screen. A change in a grid marks its row as under edit; the post methods write it,
 * and the cancel methods read the stored state again. leaveScheme() settles what is pending before
 * another scheme is shown or the window closes. m_filling tells the signal handlers that the code,
 * not the operator, is changing the widgets.
 */
#include "vehicles/books/TFSchem.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMOper.h"
#include "core/data/session.h"
#include "core/org/choicedelegate.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString IniSection = QStringLiteral("FSchem");

QTableWidget* grid(const QString& name, const QStringList& titles, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The cell shows the name but carries the key under KeyRole. Posting reads the key, so text and
// key have to be set together.
QTableWidgetItem* keyItem(ChoiceDelegate* d, const QVariant& key)
{
    auto* item = new QTableWidgetItem(d->nameOf(key));
    item->setData(ChoiceDelegate::KeyRole, key);
    return item;
}

} // namespace

TFSchem::TFSchem(db::Database& database, TDMOper& oper, const TOperatorSession& session, IMessages& messages,
                 IErrorReporter& errors, QWidget* parent)
    : QDialog(parent), m_db(database), m_oper(oper), m_session(session), m_messages(messages),
      m_errors(errors)
{
    setObjectName(QStringLiteral("FSchem"));
    setWindowTitle(QStringLiteral("Схемы проезда"));
    help::setHelpContext(this, 147);
    resize(1150, 560);

    QList<std::pair<int, QString>> plants;
    QList<std::pair<int, QString>> kpps;
    QList<Door> doors;
    try {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, oper.QMyPlant.sql());
        q.exec(oper.QMyPlant.params());
        while (q.next())
            plants.append(
                {q.value(QStringLiteral("PLANT_ID")).toInt(), q.value(QStringLiteral("NAME")).toString()});
        q.close();
        doors = doormask::readDoors(tr);
        tr.commit();
        // checkpoints() takes the database rather than tr, so it is called once this transaction
        // has been committed.
        kpps = schemes::checkpoints(database);
    } catch (const std::exception& e) {
        // A failure is reported and the window is still built, with whichever lists were read
        // before it.
        report(e);
    }

    Splitter = new QSplitter(Qt::Horizontal, this);
    // Builds one captioned panel inside the splitter. The order of the calls fixes the panel's
    // index, on which widget(0) and widget(1) below depend.
    auto panel = [this](const QString& caption, QLabel*& label) {
        auto* w = new QWidget(Splitter);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(2, 2, 2, 2);
        label = new QLabel(caption, w);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        l->addWidget(label);
        Splitter->addWidget(w);
        return l;
    };
    QLabel* lSch = nullptr;
    QVBoxLayout* schLayout = panel(QStringLiteral(" Схемы проезда"), lSch);
    m_schPanel = Splitter->widget(0);
    QVBoxLayout* kppLayout = panel(QStringLiteral(" КПП"), LKpp);
    m_kppPanel = Splitter->widget(1);
    QVBoxLayout* maskLayout = panel(QStringLiteral(" Маска проходов"), LMask);

    GridSch = grid(
        QStringLiteral("GridSch"),
        {QStringLiteral("Наименование"), QStringLiteral("Ур.доступа"), QStringLiteral("Предприятие")}, this);
    m_plants = new ChoiceDelegate(plants, GridSch);
    GridSch->setItemDelegateForColumn(ColPlant, m_plants);
    GridKpp = grid(QStringLiteral("GridKpp"), {QStringLiteral("КПП")}, this);
    m_kpps = new ChoiceDelegate(kpps, GridKpp);
    GridKpp->setItemDelegateForColumn(0, m_kpps);
    Doors = new DoorCheckList(this);
    Doors->setDoors(doors, session, false);

    const auto tools = [this](QVBoxLayout* l, const QString& prefix) {
        const bookwindow::NavButtons nav = bookwindow::navButtons(this);
        auto* row = new QHBoxLayout;
        for (QToolButton* b : nav.all()) {
            // The prefix keeps object names distinct, as both panels get the same set of buttons.
            b->setObjectName(prefix + b->objectName());
            row->addWidget(b);
        }
        for (QToolButton* b : {nav.first, nav.prior, nav.next, nav.last, nav.edit})
            b->hide();
        row->addStretch();
        l->addLayout(row);
        return nav;
    };
    const bookwindow::NavButtons sch = tools(schLayout, QStringLiteral("Sch"));
    schLayout->addWidget(GridSch);
    const bookwindow::NavButtons kpp = tools(kppLayout, QStringLiteral("Kpp"));
    kppLayout->addWidget(GridKpp);
    maskLayout->addWidget(Doors);
    SchInsert = sch.insert;
    SchDelete = sch.remove;
    SchPost = sch.post;
    SchCancel = sch.cancel;
    KppInsert = kpp.insert;
    KppDelete = kpp.remove;
    KppPost = kpp.post;
    KppCancel = kpp.cancel;
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addLayout(buttons);

    if (session.Ini) {
        const int first = session.Ini->readInteger(IniSection, QStringLiteral("Panel1"), 380);
        const int second = session.Ini->readInteger(IniSection, QStringLiteral("Panel2"), 260);
        // The mask panel takes what the first two leave, but at least 200. At width 1150 with 380
        // and 260 it gets 510; with 600 and 500 only 50 would be left, so it gets 200.
        Splitter->setSizes({first, second, std::max(200, width() - first - second)});
    } else {
        Splitter->setSizes({380, 260, 480});
    }

    addButtonCommand(this, SchInsert, [this] { insertScheme(); });
    addButtonCommand(this, SchDelete, [this] { deleteScheme(); });
    addButtonCommand(this, SchPost, [this] { postScheme(); });
    addButtonCommand(this, SchCancel, [this] { cancelScheme(); });
    addButtonCommand(this, KppInsert, [this] { insertLink(); });
    addButtonCommand(this, KppDelete, [this] { deleteLink(); });
    addButtonCommand(this, KppPost, [this] { postLink(); });
    addButtonCommand(this, KppCancel, [this] { cancelLink(); });
    addButtonCommand(this, BBExit, [this] { reject(); });
    // itemChanged also fires for cells written by the code, so m_filling is passed along to tell
    // those from the operator's typing.
    connect(GridSch, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { bookwindow::startEdit(m_filling, m_schEdit, item->row()); });
    connect(GridKpp, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { bookwindow::startEdit(m_filling, m_kppEdit, item->row()); });
    connect(Doors, &DoorCheckList::changed, this, [this] {
        // Ticks count as unsaved only while a scheme is shown and the change is not showScheme()'s
        // own.
        if (!m_filling && m_shown >= 0)
            FSave = true;
    });
    connect(GridSch, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Moving between columns of one row does not change the scheme, so nothing is posted or
        // read again.
        if (m_filling || row == previous)
            return;
        // Only the scheme really shown has pending changes to settle. The grid has already moved
        // when this signal comes, so after a refusal the return to the old row is queued and runs
        // once the grid has finished its own change.
        if (previous >= 0 && previous == m_shown && !leaveScheme(previous)) {
            QMetaObject::invokeMethod(
                this, [this, previous] { setCurrent(previous); }, Qt::QueuedConnection);
            return;
        }
        showScheme();
    });
    // Leaving a panel posts the row inserted there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // now is null when the application loses focus, and that does not count as leaving a
        // panel. m_leaving stops a message box opened by the post from starting a second post
        // through its own focus change.
        if (!now || m_leaving || !old)
            return;
        m_leaving = true;
        // Only an inserted row is posted here; an edit of an existing row waits for the post
        // button or for leaving the scheme.
        if (m_schPanel->isAncestorOf(old) && !m_schPanel->isAncestorOf(now) && InsMod && m_schEdit >= 0)
            postScheme();
        else if (m_kppPanel->isAncestorOf(old) && !m_kppPanel->isAncestorOf(now) && m_kppInserting)
            postLink();
        m_leaving = false;
    });
    reloadSchemes(-1);
}

TFSchem::~TFSchem() = default;

// The grid's current row as an index into m_schemes, or -1 when there is none or the list has no
// such row. Callers may index m_schemes with any result that is not negative.
int TFSchem::current() const
{
    const int r = GridSch->currentRow();
    return r >= 0 && r < m_schemes.size() ? r : -1;
}

void TFSchem::setCurrent(int row)
{
    bookwindow::setCurrentRow(GridSch, row);
}

// During closing a lost connection is only noted, so that reject() can show its single message
// instead of the usual report. Any other exception, or a loss at another time, goes to the
// reporter.
void TFSchem::report(const std::exception& e)
{
    const auto* lost = dynamic_cast<const db::Error*>(&e);
    if (m_closing && lost && lost->isConnectionLost()) {
        m_lostOnClosing = true;
        return;
    }
    m_errors.report(e);
}

// Reads the schemes again and drops any scheme edit in progress. keepCode names the scheme to stay
// on, with -1 for none. The filling guard ends with the inner block, and showScheme() is then
// called directly because the grid's handler ignored the row changes made under the guard.
void TFSchem::reloadSchemes(int keepCode)
{
    {
        const bookwindow::Filling filling(m_filling);
        m_schEdit = -1;
        InsMod = false;
        try {
            m_schemes = schemes::read(m_db, m_session);
        } catch (const std::exception& e) {
            // The list is emptied so that the grid is filled to match it and no stale row remains
            // to be edited.
            m_schemes.clear();
            report(e);
        }
        GridSch->clearContents();
        bookwindow::fillRows(
            GridSch, int(m_schemes.size()),
            [this](int r) {
                const schemes::Scheme& s = m_schemes[r];
                GridSch->setItem(r, ColName, new QTableWidgetItem(s.name));
                GridSch->setItem(r, ColLevel,
                                 new QTableWidgetItem(s.level ? QString::number(*s.level) : QString()));
                GridSch->setItem(r, ColPlant,
                                 keyItem(m_plants, s.plantId ? QVariant(*s.plantId) : QVariant()));
                return s.code;
            },
            keepCode);
        bookwindow::fitColumns(GridSch);
    }
    showScheme();
}

void TFSchem::captions()
{
    const int r = m_shown;
    if (r < 0 || r >= m_schemes.size()) {
        LKpp->setText(QStringLiteral(" КПП"));
        LMask->setText(QStringLiteral(" Маска проходов"));
        return;
    }
    // The name comes from the cell, so one typed but not yet posted already appears in the
    // captions.
    const QString name = GridSch->item(r, ColName) ? GridSch->item(r, ColName)->text() : m_schemes[r].name;
    LKpp->setText(QStringLiteral(" КПП (") + name + QLatin1Char(')'));
    LMask->setText(QStringLiteral(" Маска проходов (") + name + QLatin1Char(')'));
}

// Fills the checkpoints and mask panels for the current scheme and makes it m_shown. Any link edit
// and unsaved ticks are discarded, so whoever needs them must post or save them first, as
// leaveScheme() does, or keep a copy, as cancelLink() does.
void TFSchem::showScheme()
{
    const bookwindow::Filling filling(m_filling);
    m_shown = current();
    m_kppEdit = -1;
    m_kppInserting = false;
    Doors->setTicks({});
    m_links.clear();
    // A scheme still being inserted is not stored yet, so there are no links or mask to read and
    // both panels stay empty.
    if (m_shown >= 0 && !(InsMod && m_schEdit == m_shown)) {
        try {
            m_links = schemes::links(m_db, m_schemes[m_shown].code);
            const QByteArray mask = schemes::readMask(m_db, m_schemes[m_shown].code);
            // With no stored mask the ticks cleared above remain clear.
            if (!mask.isEmpty())
                Doors->setTicks(doormask::ticksFromBlob(Doors->doors(), mask));
        } catch (const std::exception& e) {
            report(e);
        }
    }
    GridKpp->clearContents();
    GridKpp->setRowCount(int(m_links.size()));
    for (int r = 0; r < m_links.size(); ++r)
        GridKpp->setItem(r, 0, keyItem(m_kpps, m_links[r]));
    if (!m_links.isEmpty())
        GridKpp->setCurrentCell(0, 0);
    // The ticks now equal the stored mask, so there is nothing to save.
    FSave = false;
    captions();
}

// Writes the ticks on screen under the given row's code, so row has to be the scheme shown. It
// does nothing for a row out of range or a code of 0. Database errors pass to the caller.
void TFSchem::saveMask(int row)
{
    if (row < 0 || row >= m_schemes.size() || m_schemes[row].code == 0)
        return;
    schemes::saveMask(m_db, m_schemes[row].code, Doors->mask());
    FSave = false;
    captions();
}

// Settles pending work in a fixed order: open cell editors, ticks, the scheme row, then the link
// row. A false result means the caller must stay on this scheme.
bool TFSchem::leaveScheme(int row)
{
    // Values still open in a cell go in first: they may start an edit.
    bookwindow::commitEditor(GridSch);
    bookwindow::commitEditor(GridKpp);
    if (FSave) {
        FSave = false;
        if (m_messages.question(QStringLiteral("Сохранить изменения?"))) {
            // A scheme under edit is posted whole, because its post writes the mask too; otherwise
            // the mask alone is saved.
            if (m_schEdit == row) {
                if (!postScheme())
                    return false;
            } else {
                try {
                    saveMask(row);
                } catch (const std::exception& e) {
                    report(e);
                    return false;
                }
            }
        }
    }
    if (m_schEdit == row && !postScheme())
        return false;
    // The link comes last, since it is stored under the code of a scheme that has to exist by
    // then.
    return postLink();
}

// Adds an empty row for a new scheme of the operator's enterprise; nothing is stored until
// postScheme(). The code is fetched before the grid is touched, so a failure there leaves the rows
// as they were.
void TFSchem::insertScheme()
{
    const int cur = current();
    if (cur >= 0 && cur == m_shown && !leaveScheme(cur))
        return;
    schemes::Scheme s;
    try {
        s.code = schemes::newCode(m_db);
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    s.plantId = m_session.OperPlantId;
    const int r = int(m_schemes.size());
    {
        // Under this guard the new cells and the move to them neither start an edit nor run the
        // row change handler, so the edit state is set by hand and showScheme() is called
        // afterwards.
        const bookwindow::Filling filling(m_filling);
        m_schemes.append(s);
        GridSch->insertRow(r);
        GridSch->setItem(r, ColName, new QTableWidgetItem);
        GridSch->setItem(r, ColLevel, new QTableWidgetItem);
        GridSch->setItem(r, ColPlant, keyItem(m_plants, *s.plantId));
        GridSch->setCurrentCell(r, ColName);
        m_schEdit = r;
        InsMod = true;
    }
    showScheme();
}

// Writes the scheme under edit together with its mask. True means nothing is left pending, also
// when no row was under edit, so callers may call it without checking. False keeps the operator on
// the row.
bool TFSchem::postScheme()
{
    // A value still open in a cell goes in first: it may start the edit.
    bookwindow::commitEditor(GridSch);
    const int r = m_schEdit;
    if (r < 0)
        return true;
    schemes::Scheme s = m_schemes[r];
    s.name = GridSch->item(r, ColName)->text();
    bool ok = false;
    // " 3 " gives level 3. An empty or non-numeric cell leaves ok false, and the level is stored
    // as absent rather than as 0.
    const int level = GridSch->item(r, ColLevel)->text().trimmed().toInt(&ok);
    s.level = ok ? std::optional<int>(level) : std::nullopt;
    const QVariant plant = GridSch->item(r, ColPlant)->data(ChoiceDelegate::KeyRole);
    s.plantId = plant.isNull() ? std::nullopt : std::optional<int>(plant.toInt());
    const QString refused = schemes::checkName(s.name);
    if (!refused.isEmpty()) {
        m_messages.error(refused);
        return false;
    }
    try {
        if (InsMod)
            schemes::insert(m_db, s);
        else
            schemes::update(m_db, s);
        // The list takes the new values only after the database has, so a failed write leaves the
        // old ones in it.
        m_schemes[r] = s;
        m_schEdit = -1;
        saveMask(r);
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    if (InsMod) {
        InsMod = false;
        // The inserted scheme is now stored, so its panels can be filled from the database.
        if (m_shown == r)
            showScheme();
    }
    return true;
}

void TFSchem::cancelScheme()
{
    const int r = current();
    // An inserted row was never stored, so reading again makes it vanish and there is no code to
    // return to; otherwise the same scheme stays current.
    reloadSchemes(InsMod || r < 0 ? -1 : m_schemes[r].code);
}

void TFSchem::deleteScheme()
{
    const int r = current();
    if (r < 0)
        return;
    // A row not yet posted has nothing to delete in the database, so it is cancelled without a
    // question.
    if (InsMod && r == m_schEdit) {
        cancelScheme();
        return;
    }
    if (!m_messages.question(QStringLiteral("Удалить запись?")))
        return;
    try {
        schemes::remove(m_db, m_schemes[r].code);
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // m_schemes still holds the deleted row here, so r + 1 is its successor: after deleting row 2
    // the scheme of row 3 becomes current. For the last row value() returns a default Scheme
    // instead of reading past the end.
    reloadSchemes(m_schemes.value(r + 1).code);
}

void TFSchem::insertLink()
{
    if (m_shown < 0)
        return;
    bookwindow::commitEditor(GridSch);
    // The scheme has to be stored before a link can refer to it, and an earlier link edit is
    // finished before a new one begins.
    if (m_schEdit == m_shown && !postScheme())
        return;
    if (!postLink())
        return;
    const int r = int(m_links.size());
    {
        const bookwindow::Filling filling(m_filling);
        // The 0 only holds the place, keeping m_links as long as the grid; postLink() replaces it
        // with the chosen checkpoint.
        m_links.append(0);
        GridKpp->insertRow(r);
        GridKpp->setItem(r, 0, keyItem(m_kpps, QVariant()));
        GridKpp->setCurrentCell(r, 0);
    }
    m_kppEdit = r;
    m_kppInserting = true;
}

void TFSchem::setLinkKpp(int row, int kpp)
{
    if (row < 0 || row >= m_links.size())
        return;
    // The edit starts before the guard is set, because with m_filling on the change would not
    // count as the operator's.
    bookwindow::startEdit(m_filling, m_kppEdit, row);
    const bookwindow::Filling filling(m_filling);
    GridKpp->item(row, 0)->setData(ChoiceDelegate::KeyRole, kpp);
    GridKpp->item(row, 0)->setText(m_kpps->nameOf(kpp));
}

// Writes the link row under edit. True also covers having nothing to write; false means the
// database refused and the edit stays open.
bool TFSchem::postLink()
{
    // A checkpoint still open in its cell goes in first: it may start the edit.
    bookwindow::commitEditor(GridKpp);
    const int r = m_kppEdit;
    if (r < 0 || m_shown < 0)
        return true;
    const QVariant kpp = GridKpp->item(r, 0)->data(ChoiceDelegate::KeyRole);
    if (kpp.isNull()) {
        // Nothing chosen: the new row is dropped, an old one kept as it was.
        cancelLink();
        return true;
    }
    try {
        if (m_kppInserting)
            schemes::insertLink(m_db, m_schemes[m_shown].code, kpp.toInt());
        else if (kpp.toInt() != m_links[r])
            schemes::updateLink(m_db, m_schemes[m_shown].code, m_links[r], kpp.toInt());
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    m_links[r] = kpp.toInt();
    m_kppEdit = -1;
    m_kppInserting = false;
    return true;
}

// Drops the link edit by reading the scheme's panels again. showScheme() also resets the ticks and
// FSave, so both are saved before it and put back after.
void TFSchem::cancelLink()
{
    const bool keep = FSave;
    const QList<bool> ticks = Doors->ticks();
    showScheme();
    // The ticks are the operator's still.
    const bookwindow::Filling filling(m_filling);
    Doors->setTicks(ticks);
    FSave = keep;
}

void TFSchem::deleteLink()
{
    const int r = GridKpp->currentRow();
    if (m_shown < 0 || r < 0 || r >= m_links.size())
        return;
    if (m_kppInserting && r == m_kppEdit) {
        cancelLink();
        return;
    }
    if (!m_messages.question(QStringLiteral("Удалить запись?")))
        return;
    try {
        schemes::removeLink(m_db, m_schemes[m_shown].code, m_links[r]);
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // Used as a reload: the links are read again while unsaved ticks survive.
    cancelLink();
}

// Closes the window once leaveScheme() has settled the shown scheme; a refusal keeps it open,
// unless the connection was lost meanwhile. m_closing is on only during that step, so report()
// holds back the loss there and nowhere else.
void TFSchem::reject()
{
    const int r = current();
    m_closing = true;
    m_lostOnClosing = false;
    // With no current scheme, or one the panels do not show, there is nothing to settle and
    // leaveScheme() is not called.
    const bool left = r < 0 || r != m_shown || leaveScheme(r);
    m_closing = false;
    if (m_lostOnClosing)
        // The window's own message; it closes all the same.
        m_messages.error(QStringLiteral("Потеря связи с БД! Перезапустите программу."));
    else if (!left)
        return;
    if (m_session.Ini) {
        const QList<int> sizes = Splitter->sizes();
        try {
            m_session.Ini->writeInteger(IniSection, QStringLiteral("Panel1"), sizes.value(0));
            m_session.Ini->writeInteger(IniSection, QStringLiteral("Panel2"), sizes.value(1));
        } catch (const std::exception&) {
            // The widths are a convenience; the window closes without them.
        }
    }
    QDialog::reject();
}
