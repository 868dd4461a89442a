#include "visitors/blacklist/TFFInBlack.h"

#include "shared/buttonbox.h"
#include "shared/gridcolumns.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

class HitsModel : public QAbstractTableModel
{
public:
    HitsModel(QList<TDMBuro::BlackListHit> hits, QObject* parent)
        : QAbstractTableModel(parent), m_hits(std::move(hits))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const TDMBuro::BlackListHit& h = m_hits.at(index.row());
        switch (index.column()) {
        case 0:
            return h.FIO();
        case 1:
            return h.PASSPORT;
        case 2:
            return h.N_ORG;
        case 3:
            return h.JOB;
        case 4:
            return h.COMMENT;
        case 5:
            return h.DT.isNull() ? QVariant() : QVariant(h.DT.toString(QStringLiteral("dd.MM.yyyy")));
        default:
            return h.NICKNAME;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[] = {"ФИО",     "Паспортные данные", "Организация",      "Должность",
                                             "Причина", "Дата занесения",    "Выполнил оператор"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<TDMBuro::BlackListHit> m_hits;
};

QToolButton* navButton(const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

TFFInBlack::TFFInBlack(const QList<TDMBuro::BlackListHit>& hits, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Проверка по \"чёрному списку\""));
    Label1 = new QLabel(QStringLiteral("    Внимание! В чёрном списке найдены следующие данные:"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setModel(new HitsModel(hits, DBGridEh1));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setHorizontalHeader(new GridHeader(DBGridEh1));
    NavFirst = navButton(QStringLiteral("|<"), QStringLiteral("Первая запись"), this);
    NavPrior = navButton(QStringLiteral("<"), QStringLiteral("Предыдущая запись"), this);
    NavNext = navButton(QStringLiteral(">"), QStringLiteral("Следующая запись"), this);
    NavLast = navButton(QStringLiteral(">|"), QStringLiteral("Последняя запись"), this);
    // Enter goes on with nothing: going on despite a hit takes the button.
    auto* buttons = new NoDefaultButtonBox(this);
    BBOk = buttons->addButton(QStringLiteral("Продолжить операцию"), QDialogButtonBox::AcceptRole);
    BBCancel = buttons->addButton(QStringLiteral("Отменить операцию"), QDialogButtonBox::RejectRole);

    auto* nav = new QHBoxLayout;
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        nav->addWidget(b);
    nav->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(nav);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(NavFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { moveTo(DBGridEh1->currentIndex().row() - 1); });
    connect(NavNext, &QToolButton::clicked, this, [this] { moveTo(DBGridEh1->currentIndex().row() + 1); });
    connect(NavLast, &QToolButton::clicked, this, [this] { moveTo(DBGridEh1->model()->rowCount() - 1); });
    moveTo(0);
    fitColumns(DBGridEh1, 4);
    resize(std::max(width(), 900), 320);
}

void TFFInBlack::moveTo(int row)
{
    if (row < 0 || row >= DBGridEh1->model()->rowCount())
        return;
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, 0));
}

blacklist::HitWindow TFFInBlack::asking(QWidget* parent, const QString& caption)
{
    return [parent, caption](const QList<TDMBuro::BlackListHit>& hits) {
        TFFInBlack window(hits, parent);
        if (!caption.isEmpty())
            window.setWindowTitle(caption);
        return window.exec() == QDialog::Accepted;
    };
}
