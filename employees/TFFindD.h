#pragma once
// "Поиск": the search dialog of the department defaults windows. The caller
// fills Edit1 with the last search text and reads the result: FindFirst
// ("Найти", Enter), FindNext ("Найти далее - F3") or Rejected ("Закрыть").

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFFindD : public QDialog
{
    Q_OBJECT
public:
    enum Result { FindFirst = 10, FindNext = 11 };
    explicit TFFindD(QWidget* parent = nullptr);
    QLineEdit* Edit1;
    QPushButton* BBFind;
    QPushButton* BBNext;
    QPushButton* BBClose;
};
