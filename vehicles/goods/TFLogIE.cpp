/*
 * Shows goods documents on two tabs, 0 for goods in and 1 for goods out, each with a grid of
 * headers, the lines of the current header and a caption panel. On both tabs a QueryModel runs the
 * statement and a GoodsGridModel over it supplies titles, formats, colours and the set of visible
 * columns. Setting or dropping the filter changes m_applied and calls reopen(), which reruns both
 * header statements; showLines() then follows the current row. The m_ arrays share the tab number
 * as their index, so one tab's entries belong together.
 */
#include "vehicles/goods/TFLogIE.h"

#include "core/data/session.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/querymodel.h"
#include "vehicles/goods/freight.h"
#include "vehicles/goods/goodsjournal.h"
#include "vehicles/goods/goodskeyspanel.h"

#include <QColor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// A format starting with "d" is a date format; any other is taken as a number format whose length
// gives the most decimals: "0.00#" has 5 characters, so 5 - 2 = 3, and "0.00##" gives 4. The null
// test comes first, so a missing quantity shows as an empty cell and not as 0,00.
QString formatted(const QVariant& v, const QString& format)
{
    if (v.isNull() || format.isEmpty())
        return v.toString();
    if (format.startsWith(u'd'))
        return v.toDateTime().toString(format);
    // "0.00#" and "0.00##": two decimals at least, the rest only when set.
    return freight::numberText(v.toDouble(), int(format.size() - 2));
}

} // namespace

GoodsGridModel::GoodsGridModel(bool headers, QObject* parent)
    : QIdentityProxyModel(parent), m_headers(headers)
{
}

// Matches by field name without regard to case, so the column order of the statement doesn't
// matter. Gives nothing when the source isn't a QueryModel, the section is out of range or the
// journal's list lacks the field; shown() then hides the column, and data() and headerData() fall
// back to the base class.
std::optional<goodsjournal::Column> GoodsGridModel::column(int section) const
{
    const auto* source = qobject_cast<const QueryModel*>(sourceModel());
    if (!source || section < 0 || section >= source->columns().size())
        return std::nullopt;
    const QString name = source->columns().at(section);
    for (const goodsjournal::Column& c :
         m_headers ? goodsjournal::headerColumns() : goodsjournal::lineColumns())
        if (name.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

bool GoodsGridModel::shown(int section) const
{
    const std::optional<goodsjournal::Column> c = column(section);
    return c && c->shown;
}

QVariant GoodsGridModel::data(const QModelIndex& index, int role) const
{
    const std::optional<goodsjournal::Column> c = column(index.column());
    if (!c)
        return QIdentityProxyModel::data(index, role);
    // column() has found a match, which it does only over a QueryModel, so this cast can't give
    // null.
    const auto* source = qobject_cast<const QueryModel*>(sourceModel());
    if (role == Qt::ForegroundRole && m_headers) {
        // Each cell looks up RATIFY in its own row, so the whole row turns grey together; the
        // empty variant leaves the view's usual colour.
        const QVariant ratify = source->valueAt(mapToSource(index).row(), QStringLiteral("RATIFY"));
        return goodsjournal::confirmed(ratify) ? QVariant() : QVariant(QColor(Qt::gray));
    }
    const QVariant value = source->valueAt(mapToSource(index).row(), mapToSource(index).column());
    if (m_headers && QLatin1String(c->field) == QLatin1String("RATIFY")) {
        if (role == Qt::CheckStateRole)
            return goodsjournal::confirmed(value) ? Qt::Checked : Qt::Unchecked;
        // The check box alone shows the state; without this the raw field value would stand beside
        // it.
        if (role == Qt::DisplayRole)
            return {};
    }
    if (role == Qt::DisplayRole)
        return formatted(value, c->format);
    if (role == Qt::TextAlignmentRole && !c->format.isEmpty() && !c->format.startsWith(u'd'))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QIdentityProxyModel::data(index, role);
}

QVariant GoodsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A bar in a journal title marks a line break: "A|B" is shown on two lines.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const std::optional<goodsjournal::Column> c = column(section))
            return QString(c->title).replace(u'|', u'\n');
    return QIdentityProxyModel::headerData(section, orientation, role);
}

TFLogIE::TFLogIE(db::Database& database, const TOperatorSession& session, IMessages& messages,
                 IErrorReporter& errors, QWidget* parent)
    : KeysJournalFrame(parent), m_database(database), m_session(session), m_messages(messages),
      m_errors(errors)
{
    setObjectName(QStringLiteral("FLogIE"));
    setWindowTitle(QStringLiteral("Журнал ввоза-вывоза ТМЦ"));
    setProperty("helpContext", 163);
    resize(1200, 800);
    setWindowState(windowState() | Qt::WindowMaximized);

    Keys = new GoodsKeysPanel(goodsfilter::Form::Journal, this);
    makeCommands(session.OperPriv.contains(QLatin1Char('X')));
    for (QPushButton* b : {BSetFilter, BNoFilter, BClear, BReport})
        b->setAutoDefault(false);

    PageControl = new QTabWidget(this);
    // One row for each tab: the header grid, the lines grid and the panel. findChild() further
    // down looks up DBGridE and DBGrid1 by these names, so both places must change together.
    const char* const names[2][3] = {{"DBGridImp", "DBGridE", "PanelNE"},
                                     {"DBGridExp", "DBGrid1", "PanelNI"}};
    for (int tab = 0; tab < 2; ++tab) {
        m_head[tab] = new QueryModel(database, this);
        m_lines[tab] = new QueryModel(database, this);
        auto* headModel = new GoodsGridModel(true, this);
        headModel->setSourceModel(m_head[tab]);
        auto* lineModel = new GoodsGridModel(false, this);
        lineModel->setSourceModel(m_lines[tab]);
        auto* page = new QSplitter(Qt::Horizontal);
        auto* grid = new QTableView(page);
        grid->setObjectName(QString::fromLatin1(names[tab][0]));
        grid->setModel(headModel);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        auto* side = new QWidget(page);
        auto* sv = new QVBoxLayout(side);
        sv->setContentsMargins(0, 0, 0, 0);
        auto* panel = new QLabel(side);
        panel->setObjectName(QString::fromLatin1(names[tab][2]));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        auto* lines = new QTableView(side);
        lines->setObjectName(QString::fromLatin1(names[tab][1]));
        lines->setModel(lineModel);
        lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lines->horizontalHeader()->setStretchLastSection(true);
        sv->addWidget(panel);
        sv->addWidget(lines, 1);
        page->addWidget(grid);
        page->addWidget(side);
        page->setStretchFactor(0, 3);
        page->setStretchFactor(1, 1);
        PageControl->addTab(page, tab == 0 ? QStringLiteral("Ввоз ТМЦ") : QStringLiteral("Вывоз ТМЦ"));
        m_grids[tab] = grid;
        m_panels[tab] = panel;
        // A new statement may bring other columns, so hiding is applied after every reset and not
        // once at set-up. setSourceModel() connected the proxy earlier, so by now headModel
        // already answers for the new columns.
        connect(m_head[tab], &QAbstractItemModel::modelReset, this, [this, grid, headModel] {
            for (int c = 0; c < headModel->columnCount(); ++c)
                grid->setColumnHidden(c, !headModel->shown(c));
            grid->resizeColumnsToContents();
        });
        connect(m_lines[tab], &QAbstractItemModel::modelReset, this, [lines, lineModel] {
            for (int c = 0; c < lineModel->columnCount(); ++c)
                lines->setColumnHidden(c, !lineModel->shown(c));
        });
        // setModel() gives a view a new selection model, so this connection has to come after it.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, tab] { showLines(tab); });
    }
    DBGridImp = m_grids[0];
    DBGridExp = m_grids[1];
    DBGridE = findChild<QTableView*>(QStringLiteral("DBGridE"));
    DBGrid1 = findChild<QTableView*>(QStringLiteral("DBGrid1"));
    PanelNE = m_panels[0];
    PanelNI = m_panels[1];

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BSetFilter, BNoFilter, BClear, BReport})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addWidget(Keys);
    layout->addLayout(buttons);
    layout->addWidget(PageControl, 1);

    try {
        Keys->setLookups(goodskeys::readLookups(database, session.FullDepNames));
    } catch (const db::Error& e) {
        m_errors.report(e);
    }
    // m_applied still holds the default keys here, so the journal opens at the last document they
    // select.
    reopen(true);
}

TFLogIE::~TFLogIE() = default;

void TFLogIE::reopen(bool toLast)
{
    for (int tab = 0; tab < 2; ++tab) {
        // The direction is set on a copy, which leaves m_applied free of any tab.
        goodsfilter::Keys k = m_applied;
        k.direction = tab;
        // The try block lies inside the loop, so a failure on one tab is reported and the other
        // tab is still loaded.
        try {
            std::optional<int> cardN;
            // The header statement wants the card's number, not the code typed, so the code is
            // looked up first, and only when the keys use a card.
            if (goodsfilter::usesCard(k)) {
                db::Transaction tr(m_database, db::Transaction::ReadOnly);
                cardN = goodsfilter::findCardN(tr, k.cardCode);
                tr.commit();
            }
            const goodsfilter::Statement s = goodsjournal::headerStatement(k, cardN);
            m_head[tab]->setQuery(s.sql(), s.params);
            // All rows must be read before the last one can be selected, since rowCount() below
            // decides which row that is.
            if (toLast)
                m_head[tab]->fetchAll();
            const int rows = m_head[tab]->rowCount();
            // Widths by the rows read, not only by the titles.
            m_grids[tab]->resizeColumnsToContents();
            if (rows > 0)
                m_grids[tab]->selectRow(toLast ? rows - 1 : 0);
        } catch (const db::Error& e) {
            m_errors.report(e);
        }
        // Needed besides the currentRowChanged connection: an empty result makes no row current
        // and sends no signal, and the former document's lines would stay.
        showLines(tab);
    }
}

void TFLogIE::showLines(int tab)
{
    // Cleared before the query, so a failed read doesn't leave another document's caption
    // standing.
    m_panels[tab]->clear();
    const int row = m_grids[tab]->currentIndex().row();
    const QVariant code = row < 0 ? QVariant() : m_head[tab]->valueAt(row, QStringLiteral("CODE"));
    try {
        // With no current row the statement still runs, with -1 as the code, so that the former
        // lines are replaced.
        m_lines[tab]->setQuery(QString::fromUtf8(goodsjournal::QLines),
                               {code.isNull() ? QVariant(-1) : code});
    } catch (const db::Error& e) {
        m_errors.report(e);
        return;
    }
    if (!code.isNull())
        m_panels[tab]->setText(
            goodsjournal::panelText(m_head[tab]->valueAt(row, QStringLiteral("TDOC")).toString(),
                                    m_head[tab]->valueAt(row, QStringLiteral("NUM_DOC")).toString()));
}

void TFLogIE::SetFilterClick()
{
    // A refused date leaves m_applied and the grids as they were.
    if (!Keys->checkDates(m_messages))
        return;
    m_applied = Keys->keys();
    reopen(false);
}

void TFLogIE::NoFilterClick()
{
    // The keys are reset before reopen() reads them. The boxes are emptied last and have no part
    // in the reload.
    m_applied = {};
    reopen(true);
    ClearClick();
}

void TFLogIE::ClearClick()
{
    // Empties the boxes only: m_applied and both grids stay until a filter is set or dropped.
    Keys->clear();
}

void TFLogIE::ReportClick()
{
    // The date check comes last because it may show a message, which is of no use without the
    // right or an opener.
    if (!m_session.OperPriv.contains(QLatin1Char('X')) || !openReport || !Keys->checkDates(m_messages))
        return;
    // The keys are read from the boxes as they stand, not from m_applied, so they count even if
    // the filter was not set. The current tab gives the direction.
    openReport(goodsjournal::reportKeys(Keys->keys(), PageControl->currentIndex()));
}
