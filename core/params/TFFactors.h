#pragma once
// "Параметры" (help 106), opened from NFactors: the user types with their
// prefixes, the general switches and the photo device, the guest card's
// settings and guest levels, and the update source. "Сохранить" saves
// through factors::save after posting the user types and guest levels
// typed; the grids commit each row as it is posted.

#include "core/params/factors.h"
#include "shared/lineinput.h"

#include <QDialog>

#include <functional>

class IClock;
class IMessages;
class IniFile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TimeField;
class UserTypesGrid;
struct TOperatorSession;

namespace db
{
class Database;
}

class TFFactors : public QDialog
{
    Q_OBJECT
public:
    TFFactors(db::Database& database, TOperatorSession& session, IniFile& ini, IMessages& messages,
              const IClock& clock, QWidget* parent = nullptr);
    ~TFFactors() override;

    static constexpr int HelpContext = 106;

    // The window's controls as the state to save, and back.
    factors::Params state() const;
    void showState(const factors::Params& p);

    // "Сохранить": false when the save failed (its message shown).
    bool BBSaveClick();
    void RGRenewClick();

    // Guest levels (QGTip): the grid and its navigator.
    void openGuestLevels();
    void insertGuestLevel();
    bool postGuestLevels();
    void deleteGuestLevel();
    // A guest level typed and not posted.
    bool guestLevelsEdited() const;
    // "Выход" and Escape ask to post a typed user type or guest level first.
    void reject() override;

    // After a save: the main window's operator panel is rebuilt by the
    // login's rule (it shows the test-mode warning from TestMode).
    std::function<void()> operatorPanelChanged;

    QTabWidget* PageControl;
    UserTypesGrid* GridTp;
    QComboBox* Combo32;
    QCheckBox* ChFullName;
    QCheckBox* ChManual;
    QCheckBox* ChTest;
    QRadioButton* RBNone; // none of the devices (hidden)
    QRadioButton* RBFoto;
    QRadioButton* RBScan;
    QRadioButton* RBVideo;
    QGroupBox* GBServ;
    QRadioButton* RBTwain;
    QRadioButton* RBWia;
    QRadioButton* RBDirectS;
    QCheckBox* ChNote;
    QTableWidget* GridG;
    QPushButton* BBInsG;
    QPushButton* BBPostG;
    QPushButton* BBDelG;
    QLineEdit* EGuest;
    TimeField* MEStart;
    TimeField* MEEnd;
    QCheckBox* ChFoto;
    QCheckBox* ChImit;
    QCheckBox* ChVis;
    QRadioButton* RGRenew0;
    QRadioButton* RGRenew1;
    QRadioButton* RGRenew2;
    QGroupBox* GBHttp;
    QLineEdit* Ehttp;
    QLineEdit* EhttpR;
    QGroupBox* GBNet;
    QLineEdit* ENet;
    QLineEdit* ENetR;
    QPushButton* BBSave;
    QPushButton* BBClose;

    bool InsTp = false;
    bool InsG = false;

private:
    void addGuestRow(int cliKind, int level, bool inserted);
    bool postGuestRow(int row);
    void openGuestTypes();
    void updateServiceGroup();

    db::Database& m_db;
    TOperatorSession& m_session;
    IniFile& m_ini;
    IMessages& m_messages;
    lineinput::LoadedTexts m_loaded; // the texts as the window opened on them
    const IClock& m_clock;
    QList<QPair<int, QString>> m_guestTypes; // QGTp
    bool m_filling = false;
};

// The opener of NFactors: shows the window modally.
void openFactors(db::Database& database, TOperatorSession& session, IniFile& ini, IMessages& messages,
                 const IClock& clock, QWidget* owner, std::function<void()> operatorPanelChanged = {});
