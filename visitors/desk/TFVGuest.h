#pragma once
// "Выдача гостевых карт по списку": the guest-card issue desk that works from
// the register of regular visitors. The window gathers its inputs and calls
// listdesk.h (the issue and the paper pass with the visitor registered or
// updated on the way), listvisitor.h (the list's statement) and guestdesk.h
// (the card's look-up); the dialogs it opens are members a test replaces.

#include "core/carddesk.h"
#include "visitors/desk/listdesk.h"
#include "visitors/desk/showncard.h"

#include <QDialog>

#include <functional>
#include <memory>

class CardReader;
class CardReaderPanel;
class DateField;
class IClock;
class IErrorReporter;
class IniFile;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QueryModel;
class TDMOper;

namespace printing
{
class ExcelTemplateReport;
class Sheet;
class SpreadsheetStarter;
} // namespace printing

class TFVGuest : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 134;
    using Env = guestdesk::DeskEnv;
    TFVGuest(Env env, QWidget* parent = nullptr);
    ~TFVGuest() override;

    // The photo chooser: its Res (1 picture, 2 removed, else cancelled) and
    // the picture for 1.
    std::function<int(QImage& picture)> choosePhoto;
    // The black-list hit window.
    blacklist::HitWindow hits;
    // TFFindVis over the similar visitors.
    listvisitor::FindWindow findVis;
    // The department picker: the department chosen (CdDep, NDep), none when
    // cancelled.
    std::function<std::optional<std::pair<int, QString>>()> findDep;
    // The paper pass's print step.
    std::function<void(printing::Sheet& sheet, const QString& area)> printPass;

    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QComboBox* ComboOrg;
    QLineEdit* REPass;
    QLineEdit* REComm;
    QComboBox* ComboFio;
    QComboBox* ComboWT;
    QLabel* ImageF;
    QPushButton* BBPhoto;
    QRadioButton* RBDep;
    QRadioButton* RBOrg;
    QComboBox* ComboDep;
    QToolButton* SBFind;
    QComboBox* ComboAlOrg;
    QComboBox* ComboPlant;
    QRadioButton* RGMask0;
    QRadioButton* RGMask1;
    QCheckBox* ChFind;
    QPushButton* BBFill;
    QPushButton* BBClear;
    QPushButton* BBExit;
    QTableView* DBGridEh1;
    QLineEdit* ECard;
    DateField* DEStart;
    QLineEdit* MEStart;
    DateField* DEExp;
    QLineEdit* METime;
    QLineEdit* EBlank;
    QPushButton* BBGet;
    QPushButton* BBImit;
    QLineEdit* EHex;
    QLineEdit* EDec;
    QCheckBox* ChManual;
    QAction* NGet;
    QAction* NImit;
    QAction* NFill;
    QAction* NClear;
    QAction* NPhoto;

    QueryModel& list() const { return *m_source; }
    int currentRow() const;
    const guestdesk::HeldCard& held() const { return m_shown.held; }
    bool FAdd() const { return m_context.canAdd; }
    bool FPhoto() const { return m_fPhoto; }
    QString NGuest() const { return m_context.nGuest; }
    CardReaderPanel* reader() const { return m_reader; }

    void openList();
    void applyFilter();
    void cardRead(const QString& hex, qint32 code);
    void holdExpired();
    void typedCode(); // leaving EHex or EDec
    void ChManualClick();
    void BBGetClick();
    void BBImitClick();
    void BBFillClick();
    void BBClearClick();
    void BBPhotoClick();
    void SBFindClick();
    void ComboFioChange();

protected:
    void done(int result) override;

private:
    void build();
    void pause();
    void resume();
    void checkDate(DateField* box);
    guestdesk::Photo photoToStore();
    listdesk::Typed typed() const;
    void takeBack(const listdesk::Typed& typed);
    void setPicture(const QImage& image, const QByteArray& jpeg);

    Env m_env;
    listdesk::Context m_context;
    bool m_fPhoto = false;
    bool m_photoRemoved = false;
    QString m_tStart = QStringLiteral("09:00");
    QString m_tEnd = QStringLiteral("19:00");
    QList<guestdesk::GuestType> m_types;
    guestdesk::ShownCard m_shown;
    QImage m_picture;
    QByteArray m_pictureJpeg;
    QueryModel* m_source = nullptr;
    CardReaderPanel* m_reader = nullptr;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    bool m_closed = false;
};
