#pragma once
// The frame of the two guest desk windows (TFVGuest, TFVRequest): the
// photo, destination, mask, pass and reader groups with the list's three
// buttons, the desk's commands and their keys, the card shown through the
// reader group, the photo chosen, and the pass period's defaults. A desk
// builds the groups where its layout wants them and adds its visitor part
// and its list.

#include "core/carddesk.h"
#include "visitors/desk/guestdesk.h"
#include "visitors/desk/showncard.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class CardReaderPanel;
class DateField;
class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QueryModel;

namespace printing
{
class ExcelTemplateReport;
class Sheet;
} // namespace printing
namespace whom
{
struct Choice;
}

class GuestDeskWindow : public QDialog
{
    Q_OBJECT
public:
    using Env = guestdesk::DeskEnv;
    ~GuestDeskWindow() override;

    // The photo chooser: its Res (1 picture, 2 removed, else cancelled) and
    // the picture for 1.
    std::function<int(QImage& picture)> choosePhoto;
    // The black-list hit window.
    blacklist::HitWindow hits;
    // The paper pass's print step.
    std::function<void(printing::Sheet& sheet, const QString& area)> printPass;

    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QComboBox* ComboOrg;
    QLineEdit* REPass;
    QLabel* ImageF;
    QPushButton* BBPhoto;
    QRadioButton* RBDep;
    QRadioButton* RBOrg;
    QComboBox* ComboDep;
    QToolButton* SBFind = nullptr; // the department picker, where the desk has one
    QComboBox* ComboAlOrg;
    QComboBox* ComboPlant;
    QRadioButton* RGMask0;
    QRadioButton* RGMask1;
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
    QPushButton* BBFill;
    QPushButton* BBClear;
    QPushButton* BBExit;
    QTableView* DBGridEh1;
    QAction* NGet;
    QAction* NImit;
    QAction* NFill;
    QAction* NClear;
    QAction* NPhoto;

    const guestdesk::HeldCard& held() const { return m_shown.held; }
    bool FPhoto() const { return m_fPhoto; }
    CardReaderPanel* reader() const { return m_reader; }
    int currentRow() const;

    void cardRead(const QString& hex, qint32 code);
    void holdExpired();
    void typedCode(); // leaving EHex or EDec
    void ChManualClick();
    void BBPhotoClick();
    virtual void BBGetClick() = 0;
    virtual void BBImitClick() = 0;
    virtual void BBFillClick() = 0;
    virtual void BBClearClick() = 0;

protected:
    explicit GuestDeskWindow(Env env, QWidget* parent = nullptr);

    // The groups, each made where the desk lays it out. The visitor's: the
    // names, where from, the passport and the note (`comment`); the desk
    // adds its own rows.
    QFormLayout* visitorGroup(QGroupBox*& box, const QString& passportLabel, QLineEdit*& comment);
    QGroupBox* photoGroup(bool stretch);
    QGroupBox* whereGroup(bool withFind);
    QGroupBox* maskGroup();
    QGroupBox* passGroup(int blankLength);
    QGroupBox* readerGroup(const QString& hexLabel, const QString& decLabel);
    // The list: the desk's own widgets before BBFill, BBClear and BBExit,
    // the grid below, and the source the grid shows.
    QGroupBox* listGroup(const QString& title, const QList<QWidget*>& leading);
    // The commands' keys and buttons, the dates' check and the reader
    // group's own events; after the groups are made.
    void connectCommands();
    // The opening's end: today's pass period and the reader group, its
    // "Manual" kept in the desk's section.
    void startDesk(const QString& section);
    // "Очистить поля": the photo, the card held and the pass period.
    void clearShown();
    // A stored photo shown as the visitor's (none: no photo).
    void showStoredPhoto(const QByteArray& jpeg);
    // Closing: the reader, the office and the list.
    void closeDesk();

    void checkDate(DateField* box);
    guestdesk::Photo photoToStore();
    void setPicture(const QImage& image, const QByteArray& jpeg);

    static void fillCombo(QComboBox* box, const QList<whom::Choice>& items);
    static void selectKey(QComboBox* box, const QVariant& key);

    Env m_env;
    bool m_fPhoto = false;
    bool m_photoRemoved = false;
    QString m_tStart = QStringLiteral("09:00");
    QString m_tEnd = QStringLiteral("19:00");
    QList<guestdesk::GuestType> m_types;
    guestdesk::ShownCard m_shown;
    QImage m_picture;
    QByteArray m_pictureJpeg;
    CardReaderPanel* m_reader = nullptr;
    QueryModel* m_source = nullptr;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    bool m_closed = false;
};
