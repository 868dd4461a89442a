#pragma once
// "Отчет по ввозу-вывозу ТМЦ": the selection keys, the 25 column boxes
// (ticks but "Предприятие" remembered) and "Создать", which builds the
// report of vehicles/goods/goodsreport.h. The spreadsheet application is
// the window's (core/office/reportwindowparts.h ReportOffice); a second report
// quits it and leaves the first workbook with the operator.

#include "core/office/reportwindowparts.h"
#include "vehicles/goods/goodsfilter.h"

#include <QDialog>

#include <array>

class GoodsKeysPanel;
class IClock;
class IErrorReporter;
class IMessages;
class QCheckBox;
class QPushButton;
struct TOperatorSession;

namespace db
{
class Database;
}

class TFRepTMC : public QDialog
{
    Q_OBJECT
public:
    TFRepTMC(db::Database& database, const TOperatorSession& session, IMessages& messages,
             IErrorReporter& errors, const IClock& clock, printing::SpreadsheetStarter& starter,
             QWidget* parent = nullptr);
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

private:
    db::Database& m_database;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    const IClock& m_clock;
    ReportOffice m_excel;
};
