#pragma once
// "Отчет по ввозу-вывозу ТМЦ": the selection keys, the 25 column boxes
// (ticks but "Предприятие" remembered) and "Создать", which builds the
// report of vehicles/goods/goodsreport.h. The spreadsheet application is
// the window's (core/office/reportwindow.h); a second report quits it and
// leaves the first workbook with the operator.

#include "core/office/reportwindow.h"
#include "vehicles/goods/goodsfilter.h"

#include <array>

class GoodsKeysPanel;
class QAction;
class QCheckBox;

class TFRepTMC : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFRepTMC(const Services& services, QWidget* parent = nullptr);
    ~TFRepTMC() override;

    GoodsKeysPanel* Keys;
    std::array<QCheckBox*, goodsfilter::TickCount> Ticks;
    QPushButton* BBNext;
    QPushButton* BBClear;
    QPushButton* BBExit;
    QAction* NNext;  // "Создать"
    QAction* NClear; // "Очистить условия"
    QAction* NExit;  // "Выход"
    QAction* NAll;   // "Выделить все"
    QAction* NNone;  // "Снять выделение"

    // The box captions in the window's order.
    static QStringList tickCaptions();
    goodsfilter::Ticks ticks() const;

    void BBNextClick();
    void done(int result) override;

    static inline const char* const Section = "TFRepTMC";

    printing::ExcelTemplateReport& excel() { return m_excel.excel(); }
};
