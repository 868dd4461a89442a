#pragma once
// "Отчет об истечении срока действия карт": holders whose card expires
// within N days or has expired, the Excel list, and the extension of all
// or of the selected cards.

#include "core/cardchange/changesequence.h"
#include "employees/expiry/termin.h"

#include <QDialog>

#include <functional>
#include <memory>

class IClock;
class IMessages;
class QAction;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TFParTermin;
struct TOperatorSession;
namespace db
{
class Database;
}
namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
class Workbook;
} // namespace printing

class TFTermin : public QDialog
{
    Q_OBJECT
public:
    // Runs "Выбрать" with the defaults.
    TFTermin(db::Database& database, TOperatorSession& session, IMessages& messages, IClock& clock,
             NoticeSender send, printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);
    ~TFTermin() override;

    QRadioButton* RBStaff;
    QRadioButton* RBOutside;
    QRadioButton* RBAll;
    QRadioButton* RBDays;
    QRadioButton* RBExpired;
    QSpinBox* SEDays;
    QPushButton* BBSelect;
    QPushButton* BBExcel;
    QPushButton* BBAllExt;
    QPushButton* BBMarked;
    QPushButton* BBExit;
    QProgressBar* ProgressBar1;
    QTableWidget* DBGrid1;
    QAction* NUnselect;

    // The date dialog's modal run; tests replace it.
    std::function<int(TFParTermin&)> execParTermin;

    bool listOpen() const { return m_open; }
    const QList<termin::Row>& rows() const { return m_rows; }
    termin::Group group() const;
    printing::Workbook* lastWorkbook() const { return m_workbook.get(); }

    void BBSelectClick();
    void BBExcelClick();
    void BBAllClick();
    void BBMarkedClick();
    void NUnselectClick();
    // A click on the title of grid column (FIO, date, level, department,
    // type, enterprise sort; the number does not).
    void titleClick(int column);

private:
    void closeList();
    void fill();
    void extend(const QList<termin::Row>& rows);

    db::Database& m_db;
    TOperatorSession& m_session;
    IMessages& m_messages;
    IClock& m_clock;
    NoticeSender m_send;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    std::unique_ptr<printing::Workbook> m_workbook;
    QList<termin::Row> m_rows;
    QString m_order;
    bool m_open = false;
};
