/*
 * Sizes a grid's columns and draws a header in which neighbours can share a title. One
 * ColumnFitter per view, found again by its object name, does the sizing: fit() measures the
 * columns, widens them for shared titles, notes the stretch column's full width and then lets
 * spread() cut or extend that column. Model signals start a new fit, while resize and show events
 * of the viewport start spread() and widenWindow(). GridHeader supplies the title widths for the
 * measuring and paints a shared cell slice by slice.
 */
#include "shared/gridcolumns.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

namespace
{

const QString FitterName = QStringLiteral("columnFitter");

// What fits the columns of one grid and keeps its stretch column filling
// the width.
class ColumnFitter : public QObject
{
public:
    // Owned by the view, so it goes when the view does. The filter sits on the viewport because
    // its width, without frame and scroll bar, is what the columns have to fill.
    ColumnFitter(QTableView* view, int stretch) : QObject(view), m_view(view), m_stretch(stretch)
    {
        setObjectName(FitterName);
        view->viewport()->installEventFilter(this);
    }

    void setStretch(int stretch) { m_stretch = stretch; }

    void fit()
    {
        QHeaderView* header = m_view->horizontalHeader();
        if (header->count() == 0)
            return;
        m_view->resizeColumnsToContents();
        // Must follow resizeColumnsToContents(), which would undo the widening, and precede
        // m_natural, which has to include it.
        if (const auto* grid = qobject_cast<GridHeader*>(header))
            widenForUpperTitles(*grid);
        // The stretch column's values whole, as the window would show them
        // given the room.
        m_natural = validStretch() ? header->sectionSize(m_stretch) : 0;
        spread();
        // A grid not yet visible has no final width to compare with; its Show event calls
        // widenWindow() later.
        if (m_view->viewport()->isVisible())
            widenWindow();
    }

    // A window that is not maximised grows, up to the screen's width, until
    // its grid shows every column.
    void widenWindow()
    {
        QWidget* window = m_view->window();
        if (window->isMaximized() || window->isFullScreen())
            return;
        // With a stretch column the lack is what its content needs beyond the room left: content
        // 300, room 180, so 120 are missing. Without one it is whatever the columns together
        // exceed the viewport by.
        const int missing = validStretch()
                                ? m_natural - free()
                                : m_view->horizontalHeader()->length() - m_view->viewport()->width();
        if (missing <= 0)
            return;
        const QScreen* screen = window->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const int widest = screen ? area.width() : window->width() + missing;
        if (window->width() >= widest)
            return;
        const int grown = std::min(window->width() + missing, widest);
        // It stays where it was centred, on the screen.
        int left = window->x() - (grown - window->width()) / 2;
        // right() is the last pixel inside the area, hence the + 1. The max() keeps the upper
        // bound from falling below the lower one, which std::clamp requires.
        if (screen)
            left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - grown));
        window->resize(grown, window->height());
        window->move(left, window->y());
    }

    // The stretch column takes what the others leave of the grid's width,
    // never less than its title.
    void spread()
    {
        if (!validStretch())
            return;
        QHeaderView* header = m_view->horizontalHeader();
        // With a viewport of 500 and the other columns at 380, the column gets 120; if its title
        // needs 150 it gets 150, and the grid scrolls sideways by 30.
        header->resizeSection(m_stretch, std::max(header->sectionSizeHint(m_stretch), free()));
    }

    // The width the columns other than the stretch column leave.
    int free() const
    {
        const QHeaderView* header = m_view->horizontalHeader();
        // The stretch column's present size is taken out of the total, so the result does not
        // depend on how wide it was left before.
        return m_view->viewport()->width() - (header->length() - header->sectionSize(m_stretch));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // This also catches the vertical scroll bar coming or going, which changes the viewport's
        // width while the window keeps its size.
        if (watched == m_view->viewport() && event->type() == QEvent::Resize)
            spread();
        else if (watched == m_view->viewport() && event->type() == QEvent::Show)
            // Once the window's layouts have given the grid its width.
            QMetaObject::invokeMethod(this, &ColumnFitter::widenWindow, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

    // Filled anew: fitted now and again with its first rows.
    void reset()
    {
        m_pending = true;
        fit();
    }
    void rowsArrived()
    {
        // Only the first insertion after a reset fits the columns; rows added later leave the
        // widths alone.
        if (!m_pending)
            return;
        m_pending = false;
        fit();
    }

private:
    // Checked at each use, since a model reset can change the number of columns; -1, an index past
    // the end and a hidden column all mean no stretch column.
    bool validStretch() const
    {
        const QHeaderView* header = m_view->horizontalHeader();
        return m_stretch >= 0 && m_stretch < header->count() && !header->isSectionHidden(m_stretch);
    }

    void widenForUpperTitles(const GridHeader& grid)
    {
        QHeaderView* header = m_view->horizontalHeader();
        // Walks in visual order and jumps past each span, so a shared title is handled once.
        for (int v = 0; v < header->count();) {
            const int logical = header->logicalIndex(v);
            const QPair<int, int> span = grid.span(logical);
            const QString upper = grid.upperTitle(logical);
            if (!upper.isEmpty()) {
                int have = 0;
                for (int i = span.first; i <= span.second; ++i)
                    have += header->sectionSize(header->logicalIndex(i));
                const int need = grid.textWidth(upper);
                if (have < need) {
                    const int last = header->logicalIndex(span.second);
                    // For example, a title needing 120 over columns of 40 and 50 has 90, so the
                    // last column grows by 30 to 80.
                    header->resizeSection(last, header->sectionSize(last) + need - have);
                }
            }
            v = span.second + 1;
        }
    }

    QTableView* m_view;
    int m_stretch;
    // Width the stretch column's content asked for at the last fit, before spread() changed it; 0
    // without a valid stretch column.
    int m_natural = 0;
    bool m_pending = false;
};

ColumnFitter* fitterOf(QTableView* view, int stretch)
{
    // ColumnFitter has no Q_OBJECT, so it is looked up as a plain QObject by name and then cast.
    // Reusing it keeps a second call from installing another event filter on the same viewport.
    auto* fitter =
        dynamic_cast<ColumnFitter*>(view->findChild<QObject*>(FitterName, Qt::FindDirectChildrenOnly));
    if (!fitter)
        fitter = new ColumnFitter(view, stretch);
    fitter->setStretch(stretch);
    return fitter;
}

} // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QString GridHeader::upperTitle(int logical) const
{
    if (!model())
        return {};
    const QString title = model()->headerData(logical, orientation()).toString();
    const qsizetype cut = title.indexOf(u'\n');
    return cut < 0 ? QString() : title.left(cut);
}

QString GridHeader::ownTitle(int logical) const
{
    if (!model())
        return {};
    const QString title = model()->headerData(logical, orientation()).toString();
    const qsizetype cut = title.indexOf(u'\n');
    return cut < 0 ? title : title.mid(cut + 1);
}

QPair<int, int> GridHeader::span(int logical) const
{
    const int visual = visualIndex(logical);
    const QString upper = upperTitle(logical);
    int first = visual;
    int last = visual;
    // Without this return, neighbouring columns that have no upper title would compare equal and
    // be joined.
    if (upper.isEmpty())
        return {first, last};
    // Only direct neighbours join: the same upper title further along, past a different one,
    // starts a span of its own.
    while (first > 0 && upperTitle(logicalIndex(first - 1)) == upper)
        --first;
    while (last + 1 < count() && upperTitle(logicalIndex(last + 1)) == upper)
        ++last;
    return {first, last};
}

int GridHeader::textWidth(const QString& text) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.text = text;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this).width();
}

QSize GridHeader::sectionSizeFromContents(int logical) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    // The base class measured the title with both its rows, which gives the right height; the
    // width is replaced so that a long upper title does not widen each column under it.
    size.setWidth(textWidth(ownTitle(logical)));
    return size;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    if (!rect.isValid())
        return;
    auto cell = [&](const QRect& r, const QString& text) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logical;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        if (isEnabled())
            opt.state |= QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    };
    const QString upper = upperTitle(logical);
    if (upper.isEmpty()) {
        cell(rect, ownTitle(logical));
        return;
    }
    // The lower cell takes the remainder, so an odd height leaves no gap: 41 splits into 20 and
    // 21.
    const int upperHeight = rect.height() / 2;
    const QPair<int, int> s = span(logical);
    const int left = sectionViewportPosition(logicalIndex(s.first));
    const int lastLogical = logicalIndex(s.second);
    const int right = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
    const QRect upperRect(left, rect.top(), right - left, upperHeight);
    painter->save();
    // Each section draws the whole shared cell but shows only its own slice. Over columns 40 and
    // 50 wide the title is centred in 90, and the two slices join into one picture even when just
    // one section is repainted.
    painter->setClipRect(rect.intersected(upperRect));
    cell(upperRect, upper);
    painter->restore();
    cell(QRect(rect.left(), rect.top() + upperHeight, rect.width(), rect.height() - upperHeight),
         ownTitle(logical));
}

// Fits once, but the fitter stays on the view, so the stretch column goes on following the grid's
// width.
void fitColumns(QTableView* view, int stretchColumn)
{
    fitterOf(view, stretchColumn)->fit();
}

void fitColumnsWhenFilled(QTableView* view, int stretchColumn)
{
    if (!qobject_cast<GridHeader*>(view->horizontalHeader()))
        view->setHorizontalHeader(new GridHeader(view));
    ColumnFitter* fitter = fitterOf(view, stretchColumn);
    // Connects to the model the view has now, so the model must be set before this call. Nothing
    // is fitted until that model is reset.
    if (QAbstractItemModel* model = view->model()) {
        QObject::connect(model, &QAbstractItemModel::modelReset, fitter, [fitter] { fitter->reset(); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, fitter,
                         [fitter] { fitter->rowsArrived(); });
    }
}

QSize boldTextSize(const QString& text)
{
    // Measured in the application's default font made bold, not in a font set on the view.
    QFont bold;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // the cell's margins on both sides, as the item delegate draws them
    constexpr int Margins = 12;
    return {metrics.horizontalAdvance(text) + Margins, metrics.height() + 4};
}
