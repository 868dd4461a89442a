#pragma once
// "Поиск": the search dialog of the vehicle book, by plate, owner or
// driver's surname. Typing into one edit chooses its criterion and empties
// the others; the chosen edit must not be empty. TFind: 1 "Найти", 2
// "Найти далее".

#include "vehicles/books/refbooks.h"

#include <QDialog>

class IMessages;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFFindAuto : public QDialog
{
    Q_OBJECT
public:
    explicit TFFindAuto(IMessages& messages, QWidget* parent = nullptr);

    QRadioButton* RBNum;
    QRadioButton* RBOwn;
    QRadioButton* RBDriver;
    QLineEdit* ENum;
    QLineEdit* EOwn;
    QLineEdit* EDriver;
    QPushButton* BBFind;
    QPushButton* BBNext;
    QPushButton* BBCancel;
    int TFind = 0;

    refbooks::Criterion criterion() const;
    QString text() const;
    void findClick(int tFind);

private:
    QLineEdit* edit(refbooks::Criterion c) const;
    IMessages& m_messages;
    bool m_clearing = false;
};
