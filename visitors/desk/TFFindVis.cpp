#include "visitors/desk/TFFindVis.h"

#include "shared/buttonbox.h"
#include "shared/gridcolumns.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

class FoundModel : public QAbstractTableModel
{
public:
    FoundModel(QList<VisitorRow> rows, QObject* parent) : QAbstractTableModel(parent), m_rows(std::move(rows))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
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
            return r.FAMNAME + QLatin1Char(' ') + r.GIVENNAME + QLatin1Char(' ') + r.MIDNAME;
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

QToolButton* navButton(const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

TFFindVis::TFFindVis(const QList<VisitorRow>& found, bool canAdd, QWidget* parent)
    : QDialog(parent), m_found(found)
{
    setWindowTitle(QStringLiteral("Поиск посетителя"));
    Label1 = new QLabel(QStringLiteral("    В списке посетителей найдены похожие записи:"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setModel(new FoundModel(found, DBGridEh1));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setHorizontalHeader(new GridHeader(DBGridEh1));
    NavFirst = navButton(QStringLiteral("|<"), QStringLiteral("Первая запись"), this);
    NavPrior = navButton(QStringLiteral("<"), QStringLiteral("Предыдущая запись"), this);
    NavNext = navButton(QStringLiteral(">"), QStringLiteral("Следующая запись"), this);
    NavLast = navButton(QStringLiteral(">|"), QStringLiteral("Последняя запись"), this);
    auto* buttons = new NoDefaultButtonBox(this);
    BBOk = buttons->addButton(QStringLiteral("Добавить еще одного"), QDialogButtonBox::AcceptRole);
    BBCancel = buttons->addButton(QStringLiteral("Использовать существующего"), QDialogButtonBox::RejectRole);
    BBOk->setEnabled(canAdd);

    auto* nav = new QHBoxLayout;
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        nav->addWidget(b);
    nav->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(nav);
    layout->addWidget(buttons);

    connect(BBOk, &QPushButton::clicked, this, &TFFindVis::BBOkClick);
    connect(BBCancel, &QPushButton::clicked, this, &TFFindVis::BBCancelClick);
    connect(NavFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { moveTo(DBGridEh1->currentIndex().row() - 1); });
    connect(NavNext, &QToolButton::clicked, this, [this] { moveTo(DBGridEh1->currentIndex().row() + 1); });
    connect(NavLast, &QToolButton::clicked, this, [this] { moveTo(DBGridEh1->model()->rowCount() - 1); });
    moveTo(0);
    fitColumns(DBGridEh1, 0);
    resize(std::max(width(), 720), 300);
}

void TFFindVis::moveTo(int row)
{
    if (row < 0 || row >= DBGridEh1->model()->rowCount())
        return;
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, 0));
}

void TFFindVis::BBOkClick()
{
    if (!BBOk->isEnabled())
        return;
    m_answer = {listvisitor::Choice::AddAnother, 0};
    accept();
}

void TFFindVis::BBCancelClick()
{
    const int row = DBGridEh1->currentIndex().row();
    UI = row >= 0 && row < m_found.size() ? m_found.at(row).N : 0;
    m_answer = {listvisitor::Choice::UseExisting, UI};
    reject();
}

void TFFindVis::keyPressEvent(QKeyEvent* event)
{
    // Esc is the "Использовать существующего" button; only the window's own
    // close button leaves without a choice.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BBCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

listvisitor::FindWindow TFFindVis::asking(QWidget* parent)
{
    return [parent](const QList<VisitorRow>& found, bool canAdd) {
        TFFindVis window(found, canAdd, parent);
        window.exec();
        return window.answer();
    };
}
