#pragma once
// "Фильтр" of the free cards: all, free only or lost only.

#include <QDialog>

class QRadioButton;

class TFFiltrCard : public QDialog
{
    Q_OBJECT
public:
    explicit TFFiltrCard(QWidget* parent = nullptr);
    // 0 "Все", 1 "Только свободные", 2 "Только неисправные"; -1 none chosen.
    int choice() const;
    QRadioButton* RBAll;
    QRadioButton* RBFree;
    QRadioButton* RBLost;
};
