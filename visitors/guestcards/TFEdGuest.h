#pragma once
// "Редактирование гостевой карты": one guest card's type, owner, level,
// validity, doors, holder, photo clearing, pass number, passages and
// withdrawal. The window gathers what is shown; visitors/guestcards/
// guestcards.h saves, changes the number, reads the passages and withdraws.

#include "core/cardchange/carddesk.h"
#include "shared/lineinput.h"
#include "visitors/guestcards/guestcards.h"

#include <QDialog>

#include <functional>

class DateField;
class DoorCheckList;
class PeriodGroup;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TFNewNumP;
class TimeField;

class TFEdGuest : public QDialog
{
    Q_OBJECT
public:
    // plants: TDMOper.QMyPlant's rows.
    TFEdGuest(const CardDesk& desk, const QList<guestcards::Plant>& plants, QWidget* parent = nullptr);
    ~TFEdGuest() override;

    // Fills the boxes from the list's card (the caller's part before
    // ManualCreate).
    void setCard(const guestcards::ListCard& card);
    // Photo, validity and doors of the card.
    void ManualCreate();

    int CliN = 0;
    qint32 CDec = 0;
    QString NGuest;
    bool FEdit = false;
    bool FPhoto = false;

    QComboBox* ComboTp;
    QLineEdit* ENumPr;
    QPushButton* BBNum; // "Изменить"
    QSpinBox* SpinLevel;
    DateField* DEExp;
    TimeField* METime;
    QComboBox* ComboPlant;
    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QComboBox* ComboOrg;
    QLabel* ImageF;
    QPushButton* BBClearPhoto;
    DoorCheckList* Doors;
    PeriodGroup* Period;
    DateField* DE1;
    TimeField* ME1;
    DateField* DE2;
    TimeField* ME2;
    QCheckBox* ChPerm;
    QPushButton* BBEvents;
    QTableWidget* GridMove;
    QPushButton* BBSave;
    QPushButton* BBReturn;
    QPushButton* BBClose;
    QAction* NSave;       // F9
    QAction* NClearPhoto; // F12
    QAction* NReturn;     // F6, for an operator who may withdraw
    QAction* NEvents;     // F5
    QAction* NNum;        // for a superadmin

    // The pass number dialog's modal run; tests replace it.
    std::function<int(TFNewNumP&)> execNewNum;

    bool FDoor() const;
    void BBSaveClick();
    void BBClearPhotoClick();
    void BBNumClick();
    // The passages of the period; a time that is no time is told instead.
    void BBEventsClick();
    void BBReturnClick();

protected:
    void done(int result) override;

private:
    // "Изменить" for a superadmin, "Изъять" for an operator who may withdraw.
    void updateCommands();
    void showPhoto(const QByteArray& jpeg);
    guestcards::ListCard m_card;
    lineinput::LoadedTexts m_loaded; // the card's texts as the edit opened on them
    CardDesk m_desk;
    QList<guestcards::Plant> m_plants;
    QByteArray m_photo;
};
