#pragma once
// "Поиск" of the vehicle card list: by hex or decimal code, card number,
// plate or driver. Typing into a field chooses its item and empties the
// others; the dialog closes only with its field filled. It lives as long
// as the list and keeps its fields between searches.

#include "vehicles/cards/vehiclelist.h"

#include <QDialog>

class IMessages;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFFindAC : public QDialog
{
    Q_OBJECT
public:
    explicit TFFindAC(IMessages& messages, QWidget* parent = nullptr);

    QRadioButton* RBItem[5];
    QLineEdit* EHex;
    QLineEdit* EDec;
    QLineEdit* ETab;
    QLineEdit* ENum;
    QLineEdit* EFio;
    QPushButton* BBFind;     // "Найти"
    QPushButton* BBFindNext; // "Найти далее"

    int TFind = 1; // 1 find, 2 find next
    vehiclelist::Find state() const;
    void close(int tFind);

private:
    void choose(int item);

    IMessages& m_messages;
};
