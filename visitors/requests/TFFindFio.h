#pragma once
// "Поиск" of the request list: a surname's start to find. TFind after the
// run: 1 find, 2 find next, 0 cancelled. Created with the list and kept, so
// the last surname stays.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFFindFio : public QDialog
{
    Q_OBJECT
public:
    explicit TFFindFio(QWidget* parent = nullptr);

    QLineEdit* EName;
    QPushButton* BBFind;
    QPushButton* BBNext;
    QPushButton* BBCancel;
    int TFind = 0;
};
