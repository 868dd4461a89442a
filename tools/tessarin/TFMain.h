#pragma once
// Tessarin's window "Перенос данных в СКУД Таврен из xls-файла": the tab
// "Перенос данных" (the file, fifteen column edits, the first data row and
// the two import buttons, staffimport.h) and the tab "Перенос фотографий"
// (the employees' photos, photoload.h), with the progress bar below. The
// file and the columns are kept in section "Tessarin" of Velcora.INI.

#include "core/base/toolstart.h"
#include "printing/spreadsheet.h"
#include "tools/tessarin/staffimport.h"

#include <QDialog>

#include <functional>

class IMessages;
class IniFile;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TFErrList;

namespace db
{
class Database;
}
namespace sheetimport
{
class FileEdit;
class PhotoTab;
} // namespace sheetimport

namespace tessarin
{

// What the import and the photo load need of the database (LoginK): the
// pass office's employees, departments, jobs and photos over the ACS's
// cards; they write.
QList<toolstart::Needs> databaseNeeds();

class TFMain : public QDialog
{
    Q_OBJECT
public:
    TFMain(db::Database& database, IniFile& ini, IMessages& messages, printing::SpreadsheetStarter& starter,
           QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    sheetimport::FileEdit* FEExc;
    QSpinBox* CETabN;
    QSpinBox* CEFn;
    QSpinBox* CESn;
    QSpinBox* CEMn;
    QSpinBox* CEDep;
    QSpinBox* CEJob;
    QSpinBox* CEKodDep;
    QSpinBox* CEKodJob;
    QSpinBox* CEBrs;
    QSpinBox* CERt;
    QSpinBox* CEDt;
    QSpinBox* CENum;
    QSpinBox* CEIss;
    QSpinBox* CEIssD;
    QSpinBox* CEAddr;
    QSpinBox* CEStr;
    QPushButton* BBGo;
    QPushButton* BBAdd;
    sheetimport::PhotoTab* photos;
    QProgressBar* PBar;

    // The window's state as the import takes it.
    Settings settings() const;

    // Both import buttons: BBGo replaces the register, BBAdd adds to it.
    void BBGoClick(Mode mode);
    void BBFotoClick();

    // Shows the report list. Modal unless replaced.
    std::function<void(TFErrList&)> showErrorList;

    // Keeps the file and the columns as the window closes.
    void done(int r) override;

private:
    sheetimport::Progress progress();

    db::Database& m_db;
    IniFile& m_ini;
    IMessages& m_messages;
    printing::ExcelTemplateReport m_excel;
};

} // namespace tessarin
