#pragma once
// The frame of the visitor forms (TFGuestCard, TFNewReq): the visitor's
// names, organisation, position and document, whom the visitor comes to
// (kind, department or outside organisation with the department picker,
// enterprise, employee), the photo button, and Save and Exit. The window
// lays the groups out, adds its own inputs and decides what a choice
// changes; the frame shows and reads the inputs it owns.

#include "photo/acquisition.h"
#include "shared/lineinput.h"
#include "visitors/whom.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QVariant>

#include <functional>
#include <initializer_list>

class IErrorReporter;
class IMessages;
class NoDefaultButtonBox;
class QAction;
class QGridLayout;
class QGroupBox;
class QImage;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TFFindDep;
struct TOperatorSession;

class VisitorFormFrame : public QDialog
{
    Q_OBJECT
public:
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
    QPushButton* BBPhoto;
    QComboBox* ComboTp;
    QLabel* LDep;
    QComboBox* ComboDep;
    QToolButton* SBFind;
    QComboBox* ComboAlOrg;
    QLabel* LPlant;
    QComboBox* ComboPlant;
    QComboBox* ComboFio;
    QPushButton* BBSave;
    QPushButton* BBExit;
    QAction* NSave;  // F9
    QAction* NPhoto; // F4

    virtual void BBSaveClick() = 0;
    // The photo chooser run: its picture, or the placeholder, is shown and
    // stored with the next save.
    void BBPhotoClick();
    void SBFindClick();
    virtual void ComboTpChange() = 0;
    virtual void ComboDepChange() = 0;
    virtual void ComboAlOrgChange() = 0;

protected:
    struct Services {
        const TOperatorSession& session;
        IMessages& messages;
        IErrorReporter& errors;
        const QTreeWidget* tree;
        photo::AcquisitionWindows devices;
    };
    VisitorFormFrame(const Services& services, QWidget* parent);

    // The window builds the frame's parts in its own order (the order of
    // the focus chain), then connects them.
    struct Lengths {
        int name, org, job, passport;
    };
    // "Посетитель": the names, organisation, position and document.
    QGroupBox* visitorBox(const QStringList& orgs, const QStringList& jobs, const Lengths& lengths);
    // BBPhoto.
    void photoButton(QWidget* parent);
    // Whom: kind, department or organisation, enterprise, employee in rows
    // 0 to 3 of m_whomGrid.
    QGroupBox* whomBox(const QString& title, const QList<whom::Choice>& deps,
                       const QList<whom::Choice>& alienOrgs, const QList<whom::Choice>& plants);
    // BBSave; then the box of BBSave, the window's actions and BBExit.
    void saveButton();
    NoDefaultButtonBox* buttonBox(std::initializer_list<QPushButton*> actions = {});
    void connectFrame();

    // The choice of key in a combo (its empty first item when none).
    static void selectKey(QComboBox* combo, const QVariant& key);

    // The kind chosen shows its inputs: staff a department with the picker
    // and an enterprise, outside an organisation.
    void showKind();
    // The JPEG BBPhotoClick chose.
    virtual void photoChosen(const QByteArray& jpeg) = 0;

    // What the save answered shown: false when nothing was written.
    bool saved(const whom::SaveResult& result);

    // A form's names, document and whom into the inputs and back.
    template <class Form> void showNames(const Form& f)
    {
        EF_Name->setText(f.F_NAME);
        ES_Name->setText(f.S_NAME);
        EM_Name->setText(f.M_NAME);
    }
    // A form read from a stored row (its `stored` texts by field name) shows
    // them as loaded: readPerson() gives back as `kept` those still shown so,
    // which the save writes back as they were read (lineinput::LoadedTexts).
    template <class Form> void showPerson(const Form& f)
    {
        m_loaded.clear();
        showText(EF_Name, f.stored, QStringLiteral("F_NAME"), f.F_NAME);
        showText(ES_Name, f.stored, QStringLiteral("S_NAME"), f.S_NAME);
        showText(EM_Name, f.stored, QStringLiteral("M_NAME"), f.M_NAME);
        showText(REPass, f.stored, QStringLiteral("PASSPORT"), f.PASSPORT);
    }
    template <class Form> void readPerson(Form& f) const
    {
        f.F_NAME = EF_Name->text();
        f.S_NAME = ES_Name->text();
        f.M_NAME = EM_Name->text();
        f.PASSPORT = REPass->text();
        f.kept = m_loaded.kept();
    }
    // Shows text in field (a line edit or an editable combo box); with the
    // stored value of `key`, as loaded from it.
    void showText(QWidget* field, const fieldtext::Kept& stored, const QString& key, const QString& text);
    template <class Form> void showWhom(const Form& f)
    {
        ComboTp->setCurrentIndex(f.tp);
        selectKey(ComboDep, f.dep);
        selectKey(ComboAlOrg, f.alOrg);
        selectKey(ComboPlant, f.plant);
    }
    template <class Form> void readWhom(Form& f) const
    {
        f.tp = ComboTp->currentIndex();
        f.dep = f.tp == whom::StaffEmployee ? ComboDep->currentData() : QVariant();
        f.alOrg = f.tp == whom::OutsideEmployee ? ComboAlOrg->currentData() : QVariant();
        f.plant = ComboPlant->currentData();
        f.applier = ComboFio->currentData();
    }

    QGridLayout* m_whomGrid = nullptr;
    bool m_filling = false; // the inputs set by the program: no reaction
    lineinput::LoadedTexts m_loaded;

private:
    const TOperatorSession& m_session;
    IMessages& m_frameMessages;
    IErrorReporter& m_frameErrors;
    const QTreeWidget* m_tree;
    photo::AcquisitionWindows m_devices;
};
