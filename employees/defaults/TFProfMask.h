#pragma once
// "Присвоение маски проходов по умолчанию по коду профессии": gives every
// staffing position of one profession, in every department, the ticked
// doors (levels and cards untouched).

#include <QDialog>

class DoorCheckList;
class IMessages;
class QComboBox;
class QPushButton;
class TMainDM;

class TFProfMask : public QDialog
{
    Q_OBJECT
public:
    TFProfMask(TMainDM& dm, IMessages& messages, QWidget* parent = nullptr);

    QComboBox* ComboPlant;
    QComboBox* ComboProf;
    DoorCheckList* Doors;
    QPushButton* BBRun;
    QPushButton* BBExit;

    // Chooses the profession when the list holds it.
    void setProfession(int professionId);
    int profession() const;
    // "Выполнить": true when the positions were written.
    bool BBRunClick();

private:
    void plantChanged();

    TMainDM& m_dm;
    IMessages& m_messages;
};
