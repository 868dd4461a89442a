#pragma once
// "Черный список автомобилей": the entries by plate, the search by the
// plate's beginning, entering, editing and removing (with its question),
// the make filter, and the list as shown in a new workbook ("Черный список
// транспортных средств").

#include "vehicles/blacklist/autoblack.h"

#include <QDialog>

#include <functional>
#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QAction;
class QLineEdit;
class QTableWidget;
class TFAddAutoBlack;
class TFFiltrAMod;
struct TOperatorSession;

namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
class Workbook;
} // namespace printing

class TFAutoBlackL : public QDialog
{
    Q_OBJECT
public:
    TFAutoBlackL(db::Database& database, const TOperatorSession& session, IMessages& messages,
                 IErrorReporter& errors, const IClock& clock, printing::SpreadsheetStarter& starter,
                 QWidget* parent = nullptr);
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
    printing::Workbook* lastWorkbook() const { return m_workbook.get(); }

protected:
    void done(int result) override;

private:
    void applyFilter();

    db::Database& m_db;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    const IClock& m_clock;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    std::unique_ptr<printing::Workbook> m_workbook;
    QList<autoblack::Entry> m_entries;
    QString m_filterMark;
    bool m_filtered = false;
};
