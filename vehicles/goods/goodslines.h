#pragma once
// The lines grid of a goods tab at the desk: the quantity box, shown in the
// goods windows' number form (freight.h), and the grid's editors, a goods
// box over the goods book in the "ТМЦ" column and a quantity box in
// "Количество"; the units column is not edited.
//
// The grid's items: column 0 holds the line's CODE (LineRole) and its goods
// (GoodsRole), column 1 the quantity (QuantityRole, null when none).

#include <QDoubleSpinBox>
#include <QStyledItemDelegate>

#include <functional>

class QuantityBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit QuantityBox(QWidget* parent = nullptr);
    QString textFromValue(double value) const override;
};

namespace goodslines
{

constexpr int LineRole = Qt::UserRole;
constexpr int GoodsRole = Qt::UserRole + 1;
constexpr int QuantityRole = Qt::UserRole + 2;
constexpr int GoodsColumn = 0;
constexpr int QuantityColumn = 1;

struct Goods {
    int code = 0;
    QString name;
};

} // namespace goodslines

class GoodsLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // goods: the goods book as the editor lists it.
    GoodsLineDelegate(std::function<QList<goodslines::Goods>()> goods, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // After an edit was put into the grid: the line's row.
    std::function<void(int row)> onEdited;

private:
    std::function<QList<goodslines::Goods>()> m_goods;
};
