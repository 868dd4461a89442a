#pragma once
// "Ключи фильтра": the fourteen keys of the vehicle pass journal with their
// labels and controls, shared by the journal and the report window. The
// panel hands its keys to autojournal (vehicles/journal/autojournal.h).

#include "vehicles/journal/autojournal.h"

#include <QGroupBox>

#include <optional>

class DateField;
class PeriodGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TimeField;

class AutoFilterPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit AutoFilterPanel(QWidget* parent = nullptr);

    void setLookups(const autojournal::Lookups& lookups);
    // The keys with the names shown; none, with the message in error, when
    // a date or a time does not convert (a wrong date takes the focus).
    std::optional<autojournal::Keys> keys(QString* error) const;
    // "Очистить условия".
    void clear();

    QComboBox* DBLCBModel;
    QComboBox* DBLCBNAuto;
    QLineEdit* ETrailer;
    QComboBox* DBLCBPurp;
    QComboBox* DBLCBPlant;
    QComboBox* CBTpP;
    QLineEdit* ENumber;
    QLineEdit* EBlank;
    // "ВЫДАН в период"; the report window couples its dates.
    PeriodGroup* Period;
    DateField* DTPStart;
    TimeField* METStart;
    DateField* DTPEnd;
    TimeField* METEnd;
    QComboBox* DBLCBAlienOrg;
    QComboBox* DBLCBPart;
    QComboBox* DBLCBKpp;
    QComboBox* DBLCBOper;
    QRadioButton* RBReturned;
    QRadioButton* RBOut;

private:
    void modelChanged();

    autojournal::Lookups m_lookups;
};
