#pragma once
// "Ввоз-вывоз ТМЦ": the vehicle pass desk. Tabs by the operator's letters
// (deskrules.h): the paper pass (paperpass.h), the vehicle card pass
// (tempcard.h), the goods documents in and out (vehicles/goods/goodstab.h)
// and the withdrawal (withdrawal.h). One desk context: the card reader, the checkpoint, the transport
// type and the window's vehicle list. The window gathers the boxes, asks its
// questions and calls the modules.

#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "vehicles/desk/deskrules.h"
#include "vehicles/desk/vehicledesk.h"
#include "vehicles/desk/withdrawal.h"
#include "vehicles/goods/goodsdoc.h"
#include "visitors/TDMBuro.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class CardCodeBoxes;
class QAction;
class CardPolling;
class CardReader;
class DoorCheckList;
class IClock;
class IErrorReporter;
class IniFile;
class QCheckBox;
class DateField;
class TimeField;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
namespace passprint
{
class IPassPrinter;
}
namespace db
{
class Transaction;
}
class TDMAuto;
class TDMFirm;
class TDMOper;
class TFMess;
class TFFAutoBL;
class GoodsTab;
class VehiclePicker;
class TMainDM;
struct CardRead;

namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
class Sheet;
} // namespace printing

class TFInOutTM : public QDialog
{
    Q_OBJECT
public:
    struct Env {
        TMainDM& dm;
        TDMFirm& firm;
        TDMOper& oper;
        TDMAuto& autoDM;
        IErrorReporter& errors;
        IClock& clock; // the reader's
        CardDesk desk;
        CardReader* reader = nullptr; // none: no reader
        printing::SpreadsheetStarter& starter;
    };
    TFInOutTM(Env env, QWidget* parent = nullptr);
    ~TFInOutTM() override;

    // A tab's boxes of vehicle and driver.
    struct VehicleBoxes {
        QLineEdit* ENum;
        QComboBox* ComboMod;
        QLineEdit* EOwn;
        QLineEdit* ETrail;
        QLineEdit* EF;
        QLineEdit* EI;
        QLineEdit* EO;
        QLineEdit* EPass;
        QDoubleSpinBox* EBr;
        QDoubleSpinBox* ENt;
        QDoubleSpinBox* EPk;
        QComboBox* ComboPart;
        QRadioButton* RBDep;
        QRadioButton* RBOrg;
        QComboBox* ComboDep;
        QComboBox* ComboOrg;
        QLineEdit* EComm;
        QLineEdit* EReason;
        VehiclePicker* picker;
        QCheckBox* ChFind;
        QTableWidget* DBGridAuto;
        QPushButton* SBDep;
        QPushButton* SBPart;
        QPushButton* BBFill;
        QPushButton* BBClear;
    };

    QTabWidget* PageControl1;
    QWidget* TSCard;
    QWidget* TSCardP;
    QWidget* TSIn;
    QWidget* TSOut;
    QWidget* TSReturn;

    // Paper tab.
    VehicleBoxes P;
    DateField* DEStart;
    TimeField* ETStart;
    DateField* DEEnd;
    TimeField* ETEnd;
    QComboBox* ComboSch;
    QComboBox* ComboPlant;
    QLineEdit* EBlank;
    QPushButton* BBImit;
    QPushButton* BBtoTMC;

    // Card tab.
    VehicleBoxes C;
    DateField* DEEndC;
    TimeField* ETEndC;
    QComboBox* ComboSchC;
    QSpinBox* SELevel;
    QComboBox* ComboPlantC;
    QLineEdit* ECardNum;
    QLineEdit* EDec;
    QLineEdit* EHex;
    DoorCheckList* ChDoors;
    QPushButton* BBGet;
    QPushButton* BBToTMCc;

    // Withdrawal tab.
    QRadioButton* RBPaper;
    QLineEdit* ERetB;
    QRadioButton* RBCard;
    QLineEdit* ECRet;
    QLineEdit* ERetDec;
    QLineEdit* ERetHex;
    QPushButton* BBFindCard;
    QPushButton* BBReturn;
    DateField* DERet;
    TimeField* ETRet;
    QLineEdit* ECommRet;
    QPlainTextEdit* MRes;

    // Goods tabs (TSIn, TSOut).
    GoodsTab* GI;
    GoodsTab* GO;

    QPushButton* BBExit;

    // The desk's context.
    int TAuto = 0;
    QString PrefAuto;
    QString KPP;
    int RCliN = 0;
    CardSnapshot shownCard; // the card as it was read

    // Dialogs; tests replace them.
    std::function<int(TFMess&)> execMess;
    std::function<int(TFFAutoBL&)> execAutoBL;
    // The person black-list check of the driver (any patronymic when none
    // is typed): true when the operation goes on.
    std::function<bool(const QString& f, const QString& s, const QString& m)> checkPerson;
    // A picker shown modally: the department picker, the partner book.
    std::function<int(QDialog&)> execPicker;
    // Printing of a filled paper pass; empty: the office prints on the
    // printer checked first.
    std::function<void(printing::Sheet&, const QString&)> printPass;
    // The printer the paper pass checks before it writes anything; the
    // computer's (made at the first pass) unless a test sets its own.
    std::unique_ptr<passprint::IPassPrinter> paperPrinter;

    // Commands.
    void BBImitClick(bool toGoodsTab = false);
    void BBClearClick();
    void BBFillClick(bool cardTab);
    void BBGetClick();
    void bbClearCPClick();
    void BBFindCardClick();
    void BBReturnClick();
    void ComboCardSchChange();
    void FiltrAuto(bool cardTab);
    // A code read (or typed on the card tab with manual entry).
    void cardRead(const CardRead& read);
    void holdExpired();
    void bbToTabInClick();

    desk::Tabs tabs() const { return m_tabs; }
    const std::optional<withdrawal::Found>& found() const { return m_found; }
    CardPolling* polling() const { return m_polling.get(); }
    printing::ExcelTemplateReport* excel() const { return m_excel.get(); }

    static QString noCardText() { return QStringLiteral("нет карты"); }

protected:
    void done(int result) override;

private:
    void buildPaperTab();
    void buildCardTab();
    void buildReturnTab();
    VehicleBoxes vehicleBoxes(QWidget* tab, bool paper);
    void openLookups();
    void fillAutos();
    void setUpReader();
    // Dates that must be given: each set and a date.
    bool requiredDates(std::initializer_list<DateField*> fields);
    vehicledesk::Vehicle vehicleForm(const VehicleBoxes& b) const;
    void showBack(VehicleBoxes& b, const vehicledesk::Vehicle& v);
    vehicledesk::Hooks hooks(std::function<bool()> dates);
    void clearVehicle(VehicleBoxes& b);
    void pickDepartment(VehicleBoxes& b);
    void pickPartner(VehicleBoxes& b);
    void readReturnBoxes(withdrawal::Search& s) const;
    void paperToGoods(const QString& number);
    bool closeGoods();

    Env m_env;
    desk::Tabs m_tabs;
    std::unique_ptr<CardPolling> m_polling;
    CardCodeBoxes* m_codeBoxes = nullptr;
    QList<QAction*> m_toGoodsCommands; // the commands that go on to the goods tabs
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    std::optional<withdrawal::Found> m_found;
};
