#pragma once
// "Черный список автомобилей": the entries by plate, the search by the
// plate's beginning, entering, editing and removing (with its question),
// the make filter, and the list as shown in a new workbook ("Черный список
// транспортных средств").

#include "vehicles/blacklist/autoblack.h"
#include "vehicles/vehiclelistframe.h"

#include <functional>

class QAction;
class QLineEdit;
class QTableWidget;
class TFAddAutoBlack;
class TFFiltrAMod;

class TFAutoBlackL : public VehicleListFrame
{
    Q_OBJECT
public:
    explicit TFAutoBlackL(const Services& services, QWidget* parent = nullptr);
    ~TFAutoBlackL() override;

    QTableWidget* Grid;
    QLineEdit* EFind; // "Поиск по номеру:"
    QAction* NAdd;    // "Добавить автомобиль в черный список"
    QAction* NDel;    // "Удалить автомобиль из черного списка"
    QAction* NEdit;   // "Редактировать данные"
    QAction* NExcel;  // "Создать отчет в формате MSExcel"
    QAction* NFilter; // "Установить фильтр", F9
    QAction* NNoFilter;

    const QList<autoblack::Entry>& entries() const { return m_entries; }
    // The entries shown (the filter applied), in order.
    QList<autoblack::Entry> shown() const;
    int current() const;
    void setCurrent(int row);

    void NAddClick();
    void NDelClick();
    void NEditClick();
    void NExcelClick();
    void NFilterClick();
    void NNoFilterClick();
    void reload(int keepCode = -1);

    std::function<int(TFAddAutoBlack&)> execAdd;
    std::function<int(TFFiltrAMod&)> execFilter;

private:
    void applyFilter();

    QList<autoblack::Entry> m_entries;
    QString m_filterMark;
    bool m_filtered = false;
};
