#pragma once
// "Личная карточка пользователя": the card of one person, a staff employee
// or an employee of an outside organisation. It shows and saves the personal
// data, the photo and the card the person holds (status, level, validity,
// pass number, doors). The data work is in employees/usercard.h; the window
// gathers its fields, calls it and shows the result.
//
// The caller sets NewCard (add mode), or UID, CliN, CliTp and FBlack and the
// fields of an existing person and then calls ManualCreate. After the modal
// run it reads UID (non-zero when a new person was stored).
//
// The card buttons (issue, replacement, annulment, loss, blocking, pass
// number, history, pass printing) follow the rights; their operations
// (usercardissue.h, usercardops.h) read the window through usercard::Editor
// and hand the card back through showCard. Only this window touches its
// widgets.

#include "employees/cardeditor/usercard.h"
#include "shared/datefield.h"
#include "shared/lineinput.h"

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <memory>

class CardReader;
class CardReaderPanel;
class DoorCheckList;
class IniFile;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TFFindDep;
class TFMain;
class TFSprJob;
class TimeField;
class UserCardDialogs;
class UserCardIssue;
class UserCardOps;

namespace photo
{
class TFLPhoto;
}

class TFUserCard : public QDialog, public usercard::Editor
{
    Q_OBJECT
public:
    TFUserCard(TFMain& main, QWidget* parent = nullptr);
    ~TFUserCard() override;

    // Caller's fields.
    bool NewCard = true;
    bool FBlack = false;
    int UID = 0;
    int CliN = 0;
    int CliTp = -1;

    // The type, personal data and organisation.
    QComboBox* ComboTip;
    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QLabel* LPlant;
    QComboBox* ComboPlant;
    QLabel* LDep; // "Подразделение:" or "Организация:"
    QComboBox* ComboDep;
    QToolButton* SBFind;
    QLabel* LJob;
    QComboBox* ComboJob;
    QToolButton* SBSprJob;
    QComboBox* ComboOrg;
    QLabel* LAlJob;
    QComboBox* ComboAlJob; // free text with the jobs already used
    QLabel* LTabN;         // "Табельный номер:" or "Номер карты:"
    QLineEdit* ETabN;
    DateField* DEBrs;
    QLineEdit* ESerNum;
    QLineEdit* EIssued;
    DateField* DEIsDat;
    QPlainTextEdit* REReg;
    QPlainTextEdit* REAddr;
    QLineEdit* EDt;
    QLineEdit* ERt;
    QLineEdit* EMt;
    QPlainTextEdit* REDecision;

    // Reader group "Считыватель".
    QGroupBox* GBReader;
    QLineEdit* EHex;
    QLineEdit* EDec;
    QCheckBox* ChManual;
    bool HID = false;
    bool FStart = false;

    // Card group "Пропуск".
    QGroupBox* GBCard;
    QLineEdit* ECHex;
    QLineEdit* ECDec;
    QComboBox* ComboStatus;
    DateField* DEGet;
    QSpinBox* SpinLevel;
    QSpinBox* SpinLost;
    DateField* DEExp;
    TimeField* METime;
    QLineEdit* ENumProp;
    QPushButton* BNewNum;

    // Doors.
    DoorCheckList* Doors;

    // The reader group (an operator who may annul); none otherwise.
    CardReaderPanel* Reader = nullptr;

    // Photo.
    QLabel* ImageF;
    QPushButton* BBPhoto;

    // Buttons.
    QPushButton* BBSave;
    QPushButton* BBExit;
    QPushButton* BBGet;
    QPushButton* BBChange;
    QPushButton* BBAnnul;
    QPushButton* BBBreak;
    QPushButton* BBBlock;
    QPushButton* BBHist;
    QPushButton* BBPrint;

    // The commands: keys and pop-up items. A button stands for its command,
    // enabled and shown with it; the window switches the command.
    QAction* NGet;
    QAction* NChange;
    QAction* NPhoto;
    QAction* NPrint;
    QAction* NAnnul;
    QAction* NCheckAll;
    QAction* NUnCheckAll;
    QAction* NSave;
    QAction* NExit;

    // What the rights allow (letters V, Z, З and the built-in administrator).
    bool mayIssue() const { return m_mayIssue; }
    bool mayReplace() const { return m_mayReplace; }
    bool mayAnnul() const { return m_mayAnnul; }
    // Viewing without editing: nothing that writes but blocking (with Ч).
    void setViewOnly();

    // The text an empty date field shows.
    QString NullDt;

    // Change flags since loading or saving.
    bool FExp = false;
    bool FPhoto = false;
    bool FLevel = false;
    bool FDoor() const;

    // The person's state as the card operations need it.
    int type() const;           // the chosen CLI_KIND; -1 none
    QString indication() const; // "1" staff, "0" outside, empty: no type
    std::optional<int> plant() const;
    int plantFirm() const; // FIRM_ID of the chosen plant, 0 none
    std::optional<int> department() const;
    std::optional<int> profession() const;
    std::optional<int> organisation() const;
    QString personName() const; // trimmed names joined by blanks
    int status() const;         // ComboStatus index, -1 none
    void setStatus(int status);

    // The fields as the data work reads them, and back.
    usercard::Fields fields() const override;
    void setFields(const usercard::Fields& f);
    usercard::State state() const override;
    void setState(const usercard::State& s);
    // What a card operation hands back.
    void showCard(const usercard::CardView& view) override;
    CardDesk env();
    // The shown picture: JPEG bytes it came from, or a bitmap.
    const usercard::Picture& picture() const { return m_picture; }
    void setPicture(const usercard::Picture& picture);

    // The caller's filling of an existing person from its ListUsers row
    // (column names in any letter case).
    void fillFromRow(const QVariantMap& row, bool presetPlant);
    // Loads the card part of an existing person (also after a card change):
    // photo, validity, pass number, doors, and the card as shown, which the
    // next save compares with what it locks.
    void ManualCreate();

    void BBSaveClick();
    // The checks every key that writes the fields runs before anything
    // else: each date field empty or a date, and (texts) each text as the
    // save takes it; false when one was refused, naming its field.
    bool checkEntries(bool texts);
    void BBPhotoClick();
    void BBExitClick();
    void ComboTipChange();
    void ComboPlantChange();
    void SBFindClick();
    void SBSprJobClick();
    void EF_NameExit(QLineEdit* edit);
    // False when the passport date is not a date (the message is shown).
    bool DEBrsExit();
    void DEExpChange();
    void SpinLevelChange();
    // Caption of the blocking button from the status.
    void StatusChange();

    // The dialogs of the card operations (their modal runs replaceable), and
    // the operations on the card buttons.
    UserCardDialogs& dialogs() { return *m_dialogs; }
    UserCardOps& ops() { return *m_ops; }

    // The modal runs of the pickers and the photo chooser; tests replace them.
    std::function<int(photo::TFLPhoto&)> execLPhoto;
    std::function<int(TFFindDep&)> execFindDep;
    std::function<int(TFSprJob&)> execSprJob;

    TFMain& main() { return m_main; }

    // Closing by any way stores the placement.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Dep {
        int code;
        QString text;
        int plant;
    };
    struct Job {
        int id;
        QString name;
        int plant;
    };
    void FormCreate();
    void FormShow();
    void FormClose();
    // The staff or the outside employee's fields; staff until a type is chosen.
    void showKindFields(bool staff);
    void readLists();
    void fillDeps(int plant);
    void fillJobs(std::optional<int> plant);
    void showPicture();
    void restorePlacement();
    void savePlacement();
    void report(const std::exception& e);
    cards::ReaderInput readerInput() const;
    void wireCardOps();
    void setUpReader();
    // An operation run with the reader's timer stopped.
    void withReaderPaused(const std::function<void()>& operation);
    void followStatus();
    // Every command's enabled and visible state from the rights, the mode,
    // the person and the card's status.
    void updateCommands();

    TFMain& m_main;
    // The person row's texts as loaded: the save writes those left so back as
    // stored.
    lineinput::LoadedTexts m_loaded;
    QList<Dep> m_deps;
    QList<Job> m_jobs;
    usercard::Picture m_picture;
    CardSnapshot m_shown;
    std::optional<usercard::PersonPass> m_shownPass; // the pass fields as read
    bool m_mayIssue = false;
    bool m_mayReplace = false;
    bool m_mayAnnul = false;
    bool m_viewOnly = false;
    bool m_staff = true; // the staff fields are shown
    QAction* m_break;
    QAction* m_block;
    QAction* m_newNum;
    QAction* m_hist;
    QAction* m_find;
    QAction* m_sprJob;
    bool m_shownOnce = false;
    bool m_filling = false;
    std::unique_ptr<IniFile> m_ownIni; // the settings when the session has none
    std::unique_ptr<UserCardDialogs> m_dialogs;
    std::unique_ptr<UserCardIssue> m_issue;
    std::unique_ptr<UserCardOps> m_ops;
};
