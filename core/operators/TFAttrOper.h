#pragma once
// The operator editor "Свойства оператора": names, nickname, password,
// superadmin flag, enterprise and the rights boxes on four pages. Saving
// writes the row at once and closes with OK; a refused or failed save keeps
// the editor open with what was typed.

#include "core/operators/login.h"
#include "shared/lineinput.h"

#include <QDialog>
#include <QList>

class IMessages;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TMainDM;

class TFAttrOper : public QDialog
{
    Q_OBJECT
public:
    // One rights box: its page (0-3), group (nullptr: none), caption and letter.
    struct RightBox {
        const char* name;
        int page;
        const char* group;
        const char* caption;
        const char* letter;
    };
    static const QList<RightBox>& rightBoxes();

    TFAttrOper(TMainDM& dm, IMessages& messages, QWidget* parent = nullptr);

    bool InsMod = false;
    int CdOper = 0;

    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QLineEdit* ENick;
    QLineEdit* EPass;
    QLineEdit* EPass2;
    QCheckBox* ChSAdm;
    QComboBox* ComboPlant; // enterprises of TDMFirm.QPlant; item data PLANT_ID
    QTabWidget* Pages;
    QPushButton* BBSave;
    QPushButton* BBClose;
    // The rights box of that component name.
    QCheckBox* box(const QString& name) const;

    // Fills the editor with an existing operator.
    void fill(const login::OperatorRow& row);
    // The enterprise chooser on PLANT_ID (nothing when no such enterprise).
    void setPlant(int plantId);
    // Entering an empty nickname takes the surname.
    void ENickEnter();
    void BBSaveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainDM& m_dm;
    IMessages& m_messages;
    QList<QCheckBox*> m_boxes; // in the order of rightBoxes()
    lineinput::LoadedTexts m_loaded;
};
