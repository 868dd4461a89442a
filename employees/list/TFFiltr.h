#pragma once
// The employee list's filter "Фильтр": department or organisation,
// enterprise, user type, access level, card issue dates and card status; Ok
// leaves the condition in SRes.

#include "employees/list/listusers.h"
#include "shared/datefield.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>

class IMessages;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

// The look-ups the filter offers: key and shown text.
struct FiltrLookups {
    QList<QPair<int, QString>> departments;
    QList<QPair<int, QString>> organisations;
    QList<QPair<int, QString>> plants;
    QList<QPair<int, QString>> types;
};

class TFFiltr : public QDialog
{
    Q_OBJECT
public:
    TFFiltr(const FiltrLookups& lookups, listusers::DepChildren children, QWidget* parent = nullptr);

    QRadioButton* RBDep;
    QRadioButton* RBOrg;
    QComboBox* ComboDep;
    QCheckBox* ChIn;
    QToolButton* SBDep;
    QComboBox* ComboOrg;
    QRadioButton* RBPlant;
    QComboBox* ComboPlant;
    QRadioButton* RBTip;
    QRadioButton* RBStaff;
    QRadioButton* RBOutside;
    QComboBox* ComboTip;
    QCheckBox* ChLevel;
    QSpinBox* SLevel;
    QCheckBox* ChCard;
    DateField* DE1;
    DateField* DE2;
    QList<QRadioButton*> RGUser; // "Всех" .. "Без пропусков"
    QPushButton* BBSet;
    QPushButton* BBClear;
    QPushButton* BBCancel;

    // The department picker; a department code, or 0 when none was picked.
    std::function<int()> pickDepartment;
    // Where a date that does not read is told; the list sets it.
    IMessages* messages = nullptr;

    listusers::FilterState state() const;
    // The enterprise chosen, "По предприятию" ticked.
    void presetPlant(int plantId);
    // Picks department code into the department box.
    void setDepartment(int code);
    void setDate(DateField* edit, const QDate& date);

    // "Установить - F9": SRes built, closed with Ok; a date that does not
    // read is told instead.
    void BBSetClick();
    // "Очистить - F12": every condition cleared.
    void BBClearClick();
    void SBDepClick();

    // The condition of the last Ok.
    listusers::Condition SRes;

private:
    static void selectIn(QComboBox* box, const QVariant& key);
    static QVariant keyOf(const QComboBox* box);
    void uncheck(QButtonGroup* group);

    listusers::DepChildren m_children;
    QButtonGroup* m_dep;
    QButtonGroup* m_tip;
    QButtonGroup* m_user;
};
