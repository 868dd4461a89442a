#pragma once
// "Список транспортных карт-пропусков": the issued vehicle cards of the
// operator's firm (vehiclelist), sorted by a title click, found by code,
// number, plate or driver (TFFindAC, F3 for the next), filtered by make,
// organisation or scheme (TFFiltrAC), refreshed on the current card, and
// shown in a new workbook.

#include "vehicles/cards/vehiclelist.h"
#include "vehicles/vehiclelistframe.h"

#include <functional>
#include <optional>

class QAction;
class QTableView;
class QToolButton;
class QueryModel;
class TFFiltrAC;
class TFFindAC;

namespace vehicleeditor
{
struct Preset;
}

class TFListAutoC : public VehicleListFrame
{
    Q_OBJECT
public:
    explicit TFListAutoC(const Services& services, QWidget* parent = nullptr);
    ~TFListAutoC() override;

    QTableView* Grid;
    QAction* NGet;      // "Выдать карту"
    QAction* NEdit;     // "Редактировать карту", a double click
    QAction* NFind;     // "Найти", Ctrl+F
    QAction* NFindNext; // "Найти далее", F3
    QAction* NFilter;   // "Установить фильтр", F9
    QAction* NNoFilter; // "Отменить фильтр", F10
    QAction* NExcel;    // "Создать отчет в формате MSExcel"
    QAction* NRefresh;  // "Обновить данные"
    // The navigator: first, prior, next, last.
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;

    QueryModel& model() { return *m_model; }
    const vehiclelist::Selection& selection() const { return m_selection; }
    // The card N of the current row; 0 when none.
    int currentN() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // Reopens the list and goes to card n (the first row when it is gone).
    void reload(int n = 0);
    void sortBy(const QString& field);

    void NGetClick();
    void NEditClick();
    void NFindClick();
    void NFindNextClick();
    void NFilterClick();
    void NNoFilterClick();
    void NExcelClick();

    // The editor, empty (none) or preset on a card; the editor's CliN after
    // it closed. None: issue and edit do nothing.
    std::function<int(const vehicleeditor::Preset*)> openEditor;
    std::function<int(TFFindAC&)> execFind;
    std::function<int(TFFiltrAC&)> execFilter;
    TFFindAC& findDialog() { return *m_find; }

private:
    void search(bool next);

    QueryModel* m_model;
    TFFindAC* m_find;
    vehiclelist::Selection m_selection;
    vehiclelist::Filter m_filter;
    QString m_order;
    std::optional<vehiclelist::Find> m_lastFind; // NF
};
