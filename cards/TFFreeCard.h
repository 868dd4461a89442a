#pragma once
// "Свободные карты": the registered cards without a holder, free and lost,
// with search, filter, the Excel list, the guest conversion and the
// replacement of a faulty card by a working one.

#include "cards/freecards.h"
#include "core/cardchange/carddesk.h"

#include <QDialog>

#include <functional>
#include <memory>

class CardReader;
class IClock;
class IMessages;
class QAction;
class QLabel;
class QTableWidget;
class QToolBar;
class TFChTpGuest;
class TFFiltrCard;
class TFFindCard;
class TFRegCard;
struct ScopedStatement;
struct TOperatorSession;
namespace db
{
class Database;
}
namespace printing
{
class ExcelTemplateReport;
class Workbook;
class SpreadsheetStarter;
} // namespace printing

class TFFreeCard : public QDialog
{
    Q_OBJECT
public:
    TFFreeCard(const CardDesk& desk, CardReader& reader, printing::SpreadsheetStarter& starter,
               const ScopedStatement& plants, QWidget* parent = nullptr);
    ~TFFreeCard() override;

    QTableWidget* DBGrid1;
    QLabel* StatusBar1;
    QAction* NGuest;
    QAction* NReplace;
    QAction* NExcel;
    QAction* NFind;
    QAction* NFiltr;
    QAction* NCancelFiltr;
    // The tool bar: the list's commands and the navigator.
    QToolBar* ToolBar;
    QAction* NavFirst;
    QAction* NavPrior;
    QAction* NavNext;
    QAction* NavLast;

    // The modal runs of the dialogs it opens; tests replace them.
    std::function<int(TFFindCard&)> execFind;
    std::function<int(TFFiltrCard&)> execFiltr;
    std::function<int(TFChTpGuest&)> execChTpGuest;
    std::function<int(TFRegCard&)> execRegCard;
    // The reader settings dialog the replacement window offers.
    std::function<void(QWidget* owner)> readerSettings;

    const QList<freecards::Item>& items() const { return m_items; }
    freecards::Filter filter() const { return m_filter; }
    const freecards::GuestSettings& guestSettings() const { return m_guest; }
    // The current row's card; null when none.
    const freecards::Item* current() const;
    // The workbook of the last Excel list (kept open for the operator).
    printing::Workbook* lastWorkbook() const { return m_workbook.get(); }

    void reread();
    void SBFindClick();
    void SBFiltrClick();
    void SBCancelFiltrClick();
    // A click on the title of column (0 dec, 1 hex, 2 type, 3 state).
    void titleClick(int column);
    void NGuestClick();
    void NReplaceClick();
    void NExcelClick();
    // The navigator: row, kept within the list.
    void moveTo(int row);

private:
    void fill();

    CardDesk m_desk;
    CardReader& m_reader;
    const ScopedStatement& m_plants;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    std::unique_ptr<printing::Workbook> m_workbook;
    QList<freecards::Item> m_items;
    freecards::Filter m_filter = freecards::Filter::All;
    QString m_order;
    freecards::GuestSettings m_guest;
};
