#pragma once
// "Фильтр": the choice of one make, the filter of the vehicle book and of
// the vehicle black list. "Установить" needs a make ("Укажите марку
// транспортного средства!"); CM and NM are its CODE and name.

#include <QDialog>
#include <QList>

#include <utility>

class IMessages;
class QComboBox;
class QPushButton;

class TFFiltrAMod : public QDialog
{
    Q_OBJECT
public:
    TFFiltrAMod(const QList<std::pair<int, QString>>& models, IMessages& messages, QWidget* parent = nullptr);

    QComboBox* CBModel;
    QPushButton* BBSet;   // "Установить"
    QPushButton* BBClear; // "Очистить"
    QPushButton* BBCancel;
    int CM = 0;
    QString NM;

    void BBSetClick();

private:
    IMessages& m_messages;
};
