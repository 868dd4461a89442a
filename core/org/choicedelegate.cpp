/*
 * Lets a grid cell be edited through a combo box whose entries carry the key as item data. The
 * editor is preset from the cell's key, and on commit the key and the shown name are written
 * together, so the cell's text follows its key.
 */
#include "core/org/choicedelegate.h"

#include <QComboBox>

ChoiceDelegate::ChoiceDelegate(Choices choices, QObject* parent)
    : QStyledItemDelegate(parent), m_choices(std::move(choices))
{
}

QString ChoiceDelegate::nameOf(const QVariant& key) const
{
    if (key.isNull())
        return {};
    for (const auto& [id, name] : m_choices)
        if (id == key.toInt())
            return name;
    return {};
}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    for (const auto& [id, name] : m_choices)
        combo->addItem(name, id);
    return combo;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QVariant v = index.data(KeyRole);
    combo->setCurrentIndex(v.isNull() ? -1 : combo->findData(v.toInt()));
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // Nothing is selected when the cell's key is null or not in the list; returning here leaves
    // the old key and text untouched.
    if (combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentData(), KeyRole);
    model->setData(index, combo->currentText(), Qt::DisplayRole);
}
