#pragma once
// A grid column chosen from a list: the names shown, the key kept in
// ChoiceDelegate::KeyRole (null when none chosen).

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <utility>

class ChoiceDelegate : public QStyledItemDelegate
{
public:
    static constexpr int KeyRole = Qt::UserRole + 10;
    using Choices = QList<std::pair<int, QString>>;
    ChoiceDelegate(Choices choices, QObject* parent);
    const Choices& choices() const { return m_choices; }
    // The name of a key; empty when it is not in the list.
    QString nameOf(const QVariant& key) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Choices m_choices;
};
