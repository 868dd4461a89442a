#pragma once
// "Фильтр" of the vehicle card list: by make, by outside organisation or by
// passage scheme; one condition at a time (vehiclelist::Filter).

#include "vehicles/cards/vehiclelist.h"

#include <QDialog>

class IMessages;
class QComboBox;
class QPushButton;
class QRadioButton;

class TFFiltrAC : public QDialog
{
    Q_OBJECT
public:
    TFFiltrAC(const QStringList& models, const QStringList& orgs, const QStringList& schemes,
              IMessages& messages, QWidget* parent = nullptr);

    QRadioButton* RBMod;
    QRadioButton* RBPart;
    QRadioButton* RBSch;
    QComboBox* ComboMod;
    QComboBox* ComboPart;
    QComboBox* ComboSch;
    QPushButton* BBSet;   // "Установить"
    QPushButton* BBClear; // "Очистить"

    // The condition chosen ("Установить").
    vehiclelist::Filter Res;
    vehiclelist::Filter state() const;
    void BBSetClick();

private:
    IMessages& m_messages;
};
