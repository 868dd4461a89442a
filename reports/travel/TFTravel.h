#pragma once
// "Информация о входах/выходах человека": one employee's passages over a
// period (reports/travel/travel.h) in a grid, put into a new workbook or a
// text list. The spreadsheet application is held from the first export
// until the window closes.

#include "core/office/reportwindow.h"
#include "reports/passages/passages.h"

class DateField;
class QCheckBox;
class QComboBox;
class QTableWidget;
class TFErrList;

class TFTravel : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFTravel(const Services& services, QWidget* parent = nullptr);

    QComboBox* ComboSotr;
    QComboBox* ComboTab;
    DateField* DEn;
    DateField* DEk;
    QCheckBox* ChDozv;
    QPushButton* BBDoIt;
    QPushButton* BBExcel;
    QPushButton* BBPrint;
    QPushButton* BBClose;
    QTableWidget* DBGrid1;

    // "Выполнить" (F9).
    void BBDoItClick();
    // "В MSExcel", "В текстовый файл": only after a run.
    void BBExcelClick();
    void BBPrintClick();
    void DEnExit();

    // Shows the text list; exec() unless replaced.
    std::function<void(TFErrList&)> execList;
    bool moveOpen() const { return m_open; }
    const QList<passages::Passage>& moves() const { return m_moves; }

private:
    void closeMove();
    void chooseEmployee(QComboBox* from, QComboBox* to);

    QList<passages::Passage> m_moves;
    bool m_open = false;
};
