#pragma once
// "Карточка постоянного посетителя": the modal card of one regular visitor.
// The caller fills it (setForm: a new card or regulars::fill's row), shows
// it and reads the modal result (OK after a save) and CodVis. The save runs
// in regulars.h; the card gathers the input, fits the photo and shows what
// the save answers.

#include "photo/acquisition.h"
#include "visitors/regulars/regulars.h"

#include <QDialog>

#include <functional>

class IErrorReporter;
class IMessages;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TFFindDep;
struct TOperatorSession;

class TFGuestCard : public QDialog
{
    Q_OBJECT
public:
    struct Services {
        db::Database& database;
        const TOperatorSession& session;
        IMessages& messages;
        IErrorReporter& errors;
        const QTreeWidget* tree;                // the main window's tree for the department picker
        photo::AcquisitionWindows devices = {}; // the photo chooser's devices
    };
    TFGuestCard(const Services& services, const regulars::Lookups& lookups, QWidget* parent = nullptr);
    ~TFGuestCard() override;

    // The card shown; form() reads the inputs back.
    void setForm(const regulars::Form& form);
    regulars::Form form() const;

    int CodVis() const { return m_form.CodVis; }
    bool FEdit() const { return m_form.FEdit; }
    bool FPhoto() const { return m_form.FPhoto; }

    // The photo chooser: its Res and, for 1, the picture.
    std::function<int(QImage& picture)> choosePhoto;
    // The department picker's run.
    std::function<int(TFFindDep&)> execFindDep;

    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QComboBox* ComboOrg;
    QComboBox* ComboJob;
    QLineEdit* REPass;
    QFrame* Panel1;
    QLabel* ImageF;
    QPushButton* BBPhoto;
    QComboBox* ComboTp;
    QLabel* LDep;
    QComboBox* ComboDep;
    QToolButton* SBFind;
    QComboBox* ComboAlOrg;
    QLabel* LPlant;
    QComboBox* ComboPlant;
    QComboBox* ComboFIO;
    QComboBox* ComboWT;
    QLineEdit* REComm;
    QPushButton* BBSave;
    QPushButton* BBExit;

    void BBSaveClick();
    void BBPhotoClick();
    void SBFindClick();
    void ComboTpChange();
    void ComboDepChange();
    void ComboAlOrgChange();

private:
    void showPhoto();
    void fillEmployees(const QVariant& applier);

    Services m_s;
    regulars::Form m_form; // the photo and the keys the inputs do not show
    QList<regulars::Employee> m_staff;
    bool m_filling = false;
};
