#include "shared/opencell.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>

namespace opencell
{

namespace
{

// The editing state Qt keeps protected: read through a member pointer named
// in a class derived from the view (never made).
struct ViewState : QAbstractItemView {
    static bool editing(const QAbstractItemView* view)
    {
        return (view->*(&ViewState::state))() == EditingState;
    }
};

} // namespace

bool commit(QAbstractItemView* view)
{
    // Only an edit puts the view in its editing state: a cell's own widget
    // is open too (isPersistentEditorOpen() cannot tell them apart).
    const QModelIndex at = view->currentIndex();
    if (QWidget* editor = at.isValid() ? view->indexWidget(at) : nullptr;
        editor && ViewState::editing(view)) {
        QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(view, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        return true;
    }
    if (QWidget* focus = QApplication::focusWidget(); focus && view->isAncestorOf(focus))
        view->setFocus();
    return false;
}

void commitAll(QWidget* window)
{
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
        if (ViewState::editing(view))
            commit(view);
}

} // namespace opencell
