#pragma once
// The frame of the two guest desk windows (TFVGuest, TFVRequest): the
// visitor, photo, destination, mask, pass and reader groups laid out alike
// with the list's three buttons below, the desk's commands and their keys,
// the card shown through the reader group, the photo chosen, the pass
// period's defaults, the mask kept in the desk's section, and an issue
// command's round. A desk adds its own rows and boxes and its list.

#include "cards/papercopy.h"
#include "core/cardchange/carddesk.h"
#include "visitors/desk/guestdesk.h"
#include "visitors/desk/showncard.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class CardReaderPanel;
class DateField;
class TimeField;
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
class QVBoxLayout;
class QueryModel;

namespace printing
{
class ExcelTemplateReport;
class Sheet;
} // namespace printing
namespace passprint
{
class IPassPrinter;
}
namespace whom
{
struct Choice;
}
namespace requests
{
struct Lookups;
}
namespace factors
{
struct Params;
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
    // The paper pass's print step; empty: the office prints on the printer
    // checked first.
    std::function<void(printing::Sheet& sheet, const QString& area)> printPass;
    // The printer the paper pass checks before it writes anything; the
    // computer's (made at the first pass) unless a test sets its own.
    std::unique_ptr<passprint::IPassPrinter> paperPrinter;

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
    TimeField* MEStart;
    DateField* DEExp;
    TimeField* METime;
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
    // section: the desk's own in the settings file.
    GuestDeskWindow(Env env, QString section, QWidget* parent = nullptr);

    // How a desk lays its groups out.
    struct Look {
        QString title;
        int helpContext = 0;
        QString passportLabel;
        // The visitor group's own rows of the desk, after the note.
        std::function<void(QFormLayout* rows)> visitorRows = {};
        bool photoStretch = false; // the photo group keeps its height
        // The destination is chosen, with the department picker (else only
        // shown, as the record gives it).
        bool chooseWhere = false;
        int blankLength = 0;
        QString hexLabel;
        QString decLabel;
    };
    // The window laid out: the visitor group (the names, where from, the
    // passport, the note into `comment`, the desk's rows), the photo, and
    // the where, mask, pass and reader groups in a column; the list goes
    // into the layout returned, below them.
    QVBoxLayout* layOut(const Look& look, QLineEdit*& comment);
    // The list: the desk's own widgets before BBFill, BBClear and BBExit,
    // the grid below, and the source the grid shows.
    QGroupBox* listGroup(const QString& title, const QList<QWidget*>& leading);
    // The commands' keys and buttons, the dates' check and the reader
    // group's own events; after the groups are made.
    void connectCommands();
    // The factors the desk opens with: the pass period's default times and
    // the paper pass command (its button hidden when not allowed). Throws
    // what the database threw.
    factors::Params readFactors();
    // The destination lists.
    void fillWhere(const requests::Lookups& lists);
    // The mask choice kept in the desk's section.
    void restoreMask();
    void storeMask(int mask);
    // The opening's end: today's pass period and the reader group, its
    // "Manual" kept in the desk's section.
    void startDesk();
    // A record's enterprise (the operator's when the record's is not listed
    // and it is the host's, host "1"), the destination emptied.
    void showPlant(const QVariant& plant, const QString& host);
    // A record's destination: a department for host "1", an outside
    // organisation for "0".
    void showDest(const QString& host, const QVariant& dest);
    // "Очистить поля" but the surname and where from: the visitor's boxes,
    // the destination, the photo, the card held and the pass period.
    void clearFields();
    // "Очистить поля": the photo, the card held and the pass period.
    void clearShown();
    // A stored photo shown as the visitor's (none: no photo).
    void showStoredPhoto(const QByteArray& jpeg);
    // The paper pass's printing: the office, the printer check, the print.
    papercopy::Printing paperPrinting();
    // An issue command: the desk paused while run works; an issue (run's
    // true) forgets the photo and clears the fields; what fails is reported.
    void issueRound(const std::function<bool()>& run);
    virtual void pauseDesk();
    virtual void resumeDesk();
    virtual void afterRound([[maybe_unused]] bool issued) {}
    // Closing, once: the desk's own steps, then the reader, the office and
    // the list.
    void done(int result) override;
    virtual void closing() {}
    // Every command's state from the desk's: the paper pass shown when the
    // factors allow it.
    void updateCommands();

    void checkDate(DateField* box);
    guestdesk::Photo photoToStore();
    void setPicture(const QImage& image, const QByteArray& jpeg);

    static void fillCombo(QComboBox* box, const QList<whom::Choice>& items);
    static void selectKey(QComboBox* box, const QVariant& key);

    Env m_env;
    QString m_section;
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
    bool m_getImit = true;

private:
    QFormLayout* visitorGroup(QGroupBox*& box, const QString& passportLabel, QLineEdit*& comment);
    QGroupBox* photoGroup(bool stretch);
    QGroupBox* whereGroup(bool withFind);
    QGroupBox* maskGroup();
    QGroupBox* passGroup(int blankLength);
    QGroupBox* readerGroup(const QString& hexLabel, const QString& decLabel);

    QLineEdit* m_comment = nullptr;
};
