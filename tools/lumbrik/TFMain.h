#pragma once
// Lumbrik's window "Миграция данных при выданных картах": the tab
// "Перенос данных" (the file, sixteen column edits, the first data row, the
// door list whose ticks every imported card gets, the import and the
// clearing, cardimport.h) and the tab "Перенос фотографий" (card photos,
// photoload.h), with the progress bar below. Columns, CEStr and the window
// state are kept in section "Lumbrik" of Velcora.INI.

#include "core/base/toolstart.h"
#include "printing/spreadsheet.h"
#include "tools/lumbrik/cardimport.h"

#include <QDialog>

#include <functional>

class DoorCheckList;
class IniFile;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TFErrList;
struct CardDesk;

namespace sheetimport
{
class FileEdit;
class PhotoTab;
} // namespace sheetimport

namespace lumbrik
{

// What the import, the clearing and the photo load need of the database
// (LoginK): the ACS's card tables, doors, command rows, photos and version,
// and the pass office's PERSONNEL, which every card change locks the
// holder in; they write.
QList<toolstart::Needs> databaseNeeds();

class TFMain : public QDialog
{
    Q_OBJECT
public:
    // desk: the database, messages and clock of the tool, its session in the
    // door form of the database (NewDMask), able to tick every door.
    TFMain(CardDesk& desk, IniFile& ini, printing::SpreadsheetStarter& starter, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    sheetimport::FileEdit* FE1;
    QSpinBox* CETabN;
    QSpinBox* CEDec;
    QSpinBox* CEHex;
    QSpinBox* CEFn;
    QSpinBox* CESn;
    QSpinBox* CEMn;
    QSpinBox* CEDep;
    QSpinBox* CEJob;
    QSpinBox* CEBrs;
    QSpinBox* CERt;
    QSpinBox* CEDt;
    QSpinBox* CENum;
    QSpinBox* CEIss;
    QSpinBox* CEIssD;
    QSpinBox* CEAddr;
    QSpinBox* CELevel;
    QSpinBox* CEStr;
    DoorCheckList* ChDoors;
    QPushButton* BBGo;
    QPushButton* BBClear;
    QPushButton* BBExit;
    sheetimport::PhotoTab* photos;
    QProgressBar* PBar;

    // Fills the door list (DOORSTAB); throws db::Error.
    void FormCreate();

    Settings settings() const;

    void BBGoClick();
    void BBClearClick();
    void BBFotoClick();

    // Shows the report list. Modal unless replaced.
    std::function<void(TFErrList&)> showErrorList;
    // "Выполнено." with a single Yes button unless replaced.
    std::function<void(const QString&)> showDone;

    // Keeps the columns, CEStr and the window state as the window closes.
    void done(int r) override;

private:
    sheetimport::Progress progress();

    CardDesk& m_desk;
    IniFile& m_ini;
    printing::ExcelTemplateReport m_excel;
};

} // namespace lumbrik
