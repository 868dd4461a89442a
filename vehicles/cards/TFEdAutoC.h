#pragma once
// "Редактирование транспортного пропуска": the permanent vehicle card
// editor, opened by the vehicle card list only, empty to issue a card read
// at the reader or preset on an issued card. The reader is polled as on the
// desk (a card of another firm is not taken); the vehicle book follows what
// is typed; the scheme ticks the doors and sets the level. The operations
// are windowless: the issue (vehicleissue.h), save, block, unblock and
// annulment (vehiclecard.h); the shown state (CliN, OldLvl, OldS, OldT,
// OldNum) follows a committed change only.
//
// [FVAutoCard] "Схема": the last scheme used (1). The placement is stored
// in the same section.

#include "cards/printrequest.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "shared/lineinput.h"
#include "visitors/TDMBuro.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class CardCodeBoxes;
class CardPolling;
class CardReader;
class DateField;
class DoorCheckList;
class IClock;
class IErrorReporter;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TDMAuto;
class TDMOper;
class TFFAutoBL;
class TFMess;
class VehiclePicker;
struct CardRead;

namespace vehicleeditor
{
struct Preset;
}
namespace vehiclecard
{
struct Shown;
}

class TFEdAutoC : public QDialog
{
    Q_OBJECT
public:
    struct Env {
        TDMOper& oper;
        TDMAuto& autoDM;
        IErrorReporter& errors;
        IClock& clock; // the reader's
        CardDesk desk;
        CardReader* reader = nullptr; // none: no reader
        // The pass printing (help 154); none: "Пропуск - F5" stays disabled.
        std::function<void(const cards::PrintCardRequest&, QWidget* parent)> openPrintCard = {};
    };
    explicit TFEdAutoC(Env env, QWidget* parent = nullptr);
    ~TFEdAutoC() override;

    // The list's edit, steps 1-8.
    void preset(const vehicleeditor::Preset& p);
    void ManualCreate();

    // The operations.
    void BBGetClick();
    void BBSaveClick();
    void BBBlockClick();
    void BBAnnulClick();
    void BBPrintClick();
    void BBFillClick();
    void BBClearClick();
    void ComboSchChange();
    // A code from the reader.
    void cardRead(const CardRead& read);
    void holdExpired();

    // What F5 hands the pass printing.
    cards::PrintCardRequest printRequest() const;

    // State.
    int TAuto = 0;
    int RCliN = 0;
    CardSnapshot readCard;
    QString CardNum;
    int CliN = 0;
    QString OldNum, OldS, OldT;
    int OldLvl = 0;
    QDateTime OldDT; // the card's DATE_KD as shown
    QString KPP;

    // Controls.
    QLineEdit* ENum;
    QComboBox* ComboMod;
    QPushButton* SBMark;
    QLineEdit* EFio;
    QRadioButton* RBAlOrg;
    QComboBox* ComboOrg;
    QRadioButton* RBPart;
    QComboBox* ComboPart;
    QPushButton* SBPartCP;
    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QPlainTextEdit* EPass;
    QPlainTextEdit* Memo1;
    QLineEdit* ERes;
    QComboBox* ComboSch;
    QComboBox* ComboTip;
    QSpinBox* SpinLevel;
    QComboBox* ComboPlant;
    QLineEdit* ETabN;
    QLineEdit* ECHex;
    QLineEdit* ECDec;
    DateField* DEGet;
    QLineEdit* MEGet;
    DateField* DEExp;
    QLineEdit* METime;
    QLineEdit* EHex;
    QLineEdit* EDec;
    QCheckBox* ChManual; // "Ручной ввод", when the ACS allows typed codes
    DoorCheckList* ChDoors;
    QTableWidget* DBGridEh1;
    QCheckBox* ChFind;
    QPushButton* BBGet;
    QPushButton* BBBlock;
    QPushButton* BBAnnul;
    QPushButton* BBPrint;
    QPushButton* BBSave;
    QPushButton* BBExit;
    QPushButton* BBFill;
    QPushButton* BBClear;

    // Dialogs; tests replace them.
    std::function<int(TFMess&)> execMess;
    std::function<int(TFFAutoBL&)> execAutoBL;
    std::function<bool(const QString& f, const QString& s, const QString& m)> checkPerson;
    std::function<int(QDialog&)> execPicker;
    std::function<QDate(const QString& text, const QDate& offered)> askDate;

    CardPolling* polling() const { return m_polling.get(); }
    // The vehicle book rows shown (filter applied).
    QList<int> shownBookRows() const;

protected:
    void done(int result) override;

private:
    // The card as shown, as the card operations check it.
    vehiclecard::Shown shownCard() const;
    void openLookups();
    void fillBook();
    void pickModel();
    void pickPartner();
    void setBlockCaption();
    void setPrintEnabled();
    int schemeCode() const;
    // "Действителен до:" empty or a date; else refused naming the box, which
    // takes the focus. Every key that writes asks it first.
    bool validityReads();

    Env m_env;
    std::unique_ptr<CardPolling> m_polling;
    CardCodeBoxes* m_codeBoxes = nullptr;
    VehiclePicker* m_picker = nullptr;
    QAction* m_print = nullptr;      // the pass printing, F5
    lineinput::LoadedTexts m_loaded; // the card's texts as the edit opened on them
};
