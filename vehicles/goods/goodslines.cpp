/*
 * Supplies the editors of the goods lines grid and carries values between them and the model.
 * Opening a cell creates an editor by column, loads it from the item's roles, and on closing
 * writes back both the value under its role and the text to display. The owner learns of a stored
 * edit through onEdited.
 */
#include "vehicles/goods/goodslines.h"

#include "vehicles/goods/freight.h"

#include <QComboBox>

QuantityBox::QuantityBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    // Typed and shown in one form, whatever the workstation's locale.
    QLocale russian(QLocale::Russian, QLocale::Russia);
    // Without this, the locale would put separators between thousands.
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(russian);
    setDecimals(3);
    setRange(0, 1e8);
    setGroupSeparatorShown(false);
}

QString QuantityBox::textFromValue(double value) const
{
    return freight::numberText(value, decimals());
}

GoodsLineDelegate::GoodsLineDelegate(std::function<QList<goodslines::Goods>()> goods, QObject* parent)
    : QStyledItemDelegate(parent), m_goods(std::move(goods))
{
}

QWidget* GoodsLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    if (index.column() == goodslines::GoodsColumn) {
        auto* box = new QComboBox(parent);
        box->setMaxVisibleItems(10);
        // The book is asked for anew each time an editor opens, so changes to it show without
        // rebuilding the delegate.
        for (const goodslines::Goods& g : m_goods())
            box->addItem(g.name, g.code);
        return box;
    }
    if (index.column() == goodslines::QuantityColumn)
        return new QuantityBox(parent);
    Q_UNUSED(option);
    // No editor makes the other columns read-only.
    return nullptr;
}

void GoodsLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Goods missing from the book give -1, an empty choice that setModelData does not store. A
    // null quantity opens as 0.
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(box->findData(index.data(goodslines::GoodsRole)));
    else if (auto* quantity = qobject_cast<QuantityBox*>(editor))
        quantity->setValue(index.data(goodslines::QuantityRole).toDouble());
}

void GoodsLineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A line keeps its goods: there is no line without goods.
        if (box->currentIndex() < 0)
            return;
        model->setData(index, box->currentData(), goodslines::GoodsRole);
        model->setData(index, box->currentText(), Qt::DisplayRole);
    } else if (auto* quantity = qobject_cast<QuantityBox*>(editor)) {
        // Typed text may not have been turned into a value yet; without this the old number could
        // be stored.
        quantity->interpretText();
        model->setData(index, quantity->value(), goodslines::QuantityRole);
        model->setData(index, freight::numberText(quantity->value()), Qt::DisplayRole);
    } else {
        return;
    }
    // Runs after both roles are written, so the callback reads the new values; it may be left
    // unset.
    if (onEdited)
        onEdited(index.row());
}
