#pragma once
// The one rule of every grid that edits in place: a key that posts, leaves
// or closes commits the cell still open in the grid first (the value typed
// there goes into the grid as Enter would put it), and only then decides
// what there is to post or ask. A window's post, save, exit and close call
// these before they look for an edited row.

class QAbstractItemView;
class QWidget;

namespace opencell
{

// Commits and closes the cell editor open in `view`; true when one was open.
// A key that runs a command leaves the focus in the editor, and a window that
// is not active gets no focus change, so nothing else commits it. A widget
// the view shows in a cell (setIndexWidget) is no editor and is left alone;
// the focus leaves it for the view, which commits what such a widget holds.
bool commit(QAbstractItemView* view);

// The same for every grid inside `window` (the window's close and exit).
void commitAll(QWidget* window);

} // namespace opencell
