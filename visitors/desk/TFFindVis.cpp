/*
 * Shows the visitors found similar to the one being entered and returns the operator's choice: add
 * another, or use an existing one. Both buttons store the choice in m_answer before closing the
 * window, and asking wraps the whole exchange into a function that callers can hold. The result is
 * read from answer(), not from the dialog code, since using an existing visitor closes through
 * reject.
 */
#include "visitors/desk/TFFindVis.h"

#include "shared/actionbutton.h"
#include "shared/personname.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QPushButton>
#include <QTableView>

namespace
{

// Read-only table over its own copy of the found rows. The column numbers in data and the titles
// in headerData must stay in step.
class FoundModel : public QAbstractTableModel
{
public:
    FoundModel(QList<VisitorRow> rows, QObject* parent) : QAbstractTableModel(parent), m_rows(std::move(rows))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const VisitorRow& r = m_rows.at(index.row());
        switch (index.column()) {
        case 0:
            return personname::full(r.FAMNAME, r.GIVENNAME, r.MIDNAME);
        case 1:
            return r.PASSPORT;
        case 2:
            return r.DEPTORENT;
        default:
            return r.NAMESPEC;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[] = {"ФИО", "Паспортные данные", "Организация", "Должность"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<VisitorRow> m_rows;
};

} // namespace

TFFindVis::TFFindVis(const QList<VisitorRow>& found, bool canAdd, QWidget* parent)
    : FoundFrame({.title = QStringLiteral("Поиск посетителя"),
                  .note = QStringLiteral("    В списке посетителей найдены похожие записи:"),
                  .ok = QStringLiteral("Добавить еще одного"),
                  .cancel = QStringLiteral("Использовать существующего"),
                  .stretchColumn = 0,
                  .minWidth = 720,
                  .height = 300},
                 new FoundModel(found, nullptr), parent),
      m_found(found), m_canAdd(canAdd)
{
    NOk = addButtonCommand(this, BBOk, [this] { BBOkClick(); });
    // Esc is the "Использовать существующего" button; only the window's own
    // close button leaves without a choice.
    NCancel = addCommand(this, BBCancel->text(), QKeySequence(Qt::Key_Escape), [this] { BBCancelClick(); });
    // Ties the button to the command created just above, so Esc and a click take the same path.
    followAction(BBCancel, NCancel);
    updateCommands();
}

void TFFindVis::updateCommands()
{
    // Without the right to add, only the choice of an existing visitor is left.
    NOk->setEnabled(m_canAdd);
}

void TFFindVis::BBOkClick()
{
    m_answer = {listvisitor::Choice::AddAnother, 0};
    accept();
}

void TFFindVis::BBCancelClick()
{
    // The row is -1 when nothing is selected, which gives 0 in place of a visitor's number. The
    // row indexes m_found directly, so the grid has to show the rows in the order of that list.
    const int row = DBGridEh1->currentIndex().row();
    UI = row >= 0 && row < m_found.size() ? m_found.at(row).N : 0;
    m_answer = {listvisitor::Choice::UseExisting, UI};
    reject();
}

listvisitor::FindWindow TFFindVis::asking(QWidget* parent)
{
    // The parent is captured as a bare pointer and must outlive the returned function. Each call
    // builds a new window, so no choice carries over from an earlier one.
    return [parent](const QList<VisitorRow>& found, bool canAdd) {
        TFFindVis window(found, canAdd, parent);
        window.exec();
        return window.answer();
    };
}
