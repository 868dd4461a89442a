#pragma once
// "Поиск посетителя": the registered visitors similar to the one typed at the
// desk by the visitor list (listvisitor::decide), with the choice to add
// another ("Добавить еще одного", OK; disabled without the right L) or to
// use the current one ("Использовать существующего", also Esc; UI its N).
// Closing the window by its own button chooses nothing.

#include "visitors/desk/listvisitor.h"
#include "visitors/foundframe.h"

class QAction;

class TFFindVis : public FoundFrame
{
    Q_OBJECT
public:
    TFFindVis(const QList<VisitorRow>& found, bool canAdd, QWidget* parent = nullptr);

    // The desk's window: TFFindVis shown modally over parent.
    static listvisitor::FindWindow asking(QWidget* parent);
    listvisitor::FindAnswer answer() const { return m_answer; }

    int UI = 0; // the visitor chosen; 0 when none

    QAction* NOk;     // "Добавить еще одного"
    QAction* NCancel; // "Использовать существующего", Esc

private:
    void BBOkClick();
    void BBCancelClick();
    void updateCommands();

    QList<VisitorRow> m_found;
    bool m_canAdd;
    listvisitor::FindAnswer m_answer;
};
