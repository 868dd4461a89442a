#pragma once
// Grids the operator can read: a header whose titles may share an upper
// title, and columns sized to their header and content.
//
// A title "Upper\nLower" is drawn in two rows; neighbouring columns with the
// same upper title share one cell spanning them ("Код карты" over "dec" and
// "hex"). A column is as wide as its lower title (or its one-line title) and
// its widest shown value; a shared upper title widens the last column under
// it when the lower titles leave it too little room. The stretch column (a
// long description) takes the width the others leave, also when the window
// is resized, but never less than its title: a description longer than
// that is cut, the other columns stay whole. A window that is not maximised
// grows, as far as the screen allows, to show every column whole when its
// grid is shown or filled.

#include <QHeaderView>

class QTableView;

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    // The upper title of a column, empty when it has none.
    QString upperTitle(int logical) const;
    // Its own title: the lower one, or the whole one-line title.
    QString ownTitle(int logical) const;
    // The first and last visual index of the columns sharing logical's upper title.
    QPair<int, int> span(int logical) const;
    // The width a title needs in this header.
    int textWidth(const QString& text) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    QSize sectionSizeFromContents(int logical) const override;
};

// Sizes the columns of view to header and content as shown now; the stretch
// column (-1: none) takes the width left.
void fitColumns(QTableView* view, int stretchColumn = -1);

// Gives view a GridHeader and fits its columns each time its model is
// filled anew (reset, then its first rows), and the stretch column to the
// width whenever the grid is resized.
void fitColumnsWhenFilled(QTableView* view, int stretchColumn = -1);

// The room a cell's text takes drawn bold (a cell's Qt::SizeHintRole): a
// grid whose rows may be drawn bold gives it for its dates, so that a bold
// value is never wrapped or cut by a column fitted to plain rows.
QSize boldTextSize(const QString& text);
