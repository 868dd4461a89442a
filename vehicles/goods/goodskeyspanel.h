#pragma once
// The selection keys of the goods journal ("Ключи фильтра") and of the goods
// report ("Условия отбора"): the boxes, their lists and couplings, and the
// keys they give (vehicles/goods/goodsfilter.h). The report's form adds the
// direction, the times and the plate field.

#include "vehicles/goods/goodsfilter.h"

#include <QGroupBox>

#include <optional>

class DateField;
class IMessages;
class PeriodGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TimeField;
struct TOperatorSession;

namespace db
{
class Database;
}

namespace goodskeys
{

struct CodeName {
    int code = 0;
    QString name;
};
struct Plate {
    QString num;
    int model = 0; // 0: none
};
// The boxes' lists.
struct Lookups {
    QList<CodeName> goods, deps, orgs, partners, plants, models;
    QList<Plate> plates;
    QStringList drivers, checkpoints, operators;
};
Lookups readLookups(db::Database& database, bool fullDepNames);
// The plates of a model; every plate for 0.
QStringList platesOf(const Lookups& lookups, int model);

} // namespace goodskeys

class GoodsKeysPanel : public QGroupBox
{
    Q_OBJECT
public:
    GoodsKeysPanel(goodsfilter::Form form, QWidget* parent = nullptr);

    void setLookups(const goodskeys::Lookups& lookups);
    // The keys with the names shown.
    goodsfilter::Keys keys() const;
    // The boxes set from keys (the journal's keys handed to the report).
    void setKeys(const goodsfilter::Keys& keys);
    // "Очистить условия".
    void clear();
    // The period's dates are empty or dates; else the first wrong one is
    // told and takes the focus.
    bool checkDates(IMessages& messages) const;

    QComboBox* ComboVV = nullptr; // report
    QComboBox* ComboFr;
    PeriodGroup* Period; // the report's has times
    DateField* DE1;
    TimeField* ME1 = nullptr; // report
    DateField* DE2;
    TimeField* ME2 = nullptr; // report
    QGroupBox* GrBDep;
    QRadioButton* RBDep;
    QComboBox* ComboDep;
    QRadioButton* RBAlien;
    QComboBox* ComboAlOrg;
    QGroupBox* GrBPart;
    QRadioButton* RBPart = nullptr; // report
    QComboBox* ComboPart;
    QComboBox* ComboPlant;
    QComboBox* ComboMod;
    QComboBox* ComboNum;
    QLineEdit* ENum = nullptr; // report
    QComboBox* ComboDriv;
    QComboBox* ComboKPP;
    QComboBox* ComboOper;
    QRadioButton* RBRaz;
    QLineEdit* CENum;
    QRadioButton* RBMulti;
    QLineEdit* EDec;
    QLineEdit* EHex;

private:
    void modelChanged();
    void directionChanged();

    goodsfilter::Form m_form;
    goodskeys::Lookups m_lookups;
    bool m_coupling = false;
};
