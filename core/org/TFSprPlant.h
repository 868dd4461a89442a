#pragma once
// "Справочник предприятий": the enterprises with their owner firm, default
// user type and pass layout, and the doors of their guest cards
// (core/plants.h). Row 0 is the service row "Не определено".

#include "core/org/plants.h"

#include <QDialog>

class ChoiceDelegate;
class DoorCheckList;
class IMessages;
class QTableWidget;
class QToolButton;
class TMainDM;

class TFSprPlant : public QDialog
{
    Q_OBJECT
public:
    TFSprPlant(TMainDM& dm, IMessages& messages, QWidget* parent = nullptr);
    ~TFSprPlant() override;

    enum Column { ColName, ColFirm, ColKind, ColShabl };

    QTableWidget* Grid;
    DoorCheckList* Doors;
    QToolButton* NavInsert;
    QToolButton* NavDelete;
    QToolButton* NavPost;
    QToolButton* NavCancel;
    QToolButton* SBExit;

    const QList<plants::Plant>& rows() const { return m_rows; }
    int current() const;
    void setCurrent(int row);
    bool editing() const { return m_editRow >= 0; }
    // Sets a choice column (ColFirm, ColKind, ColShabl) of a row by key.
    void setChoice(int row, int column, const QVariant& key);

    void insertRow();
    bool post();
    void cancel();
    void deleteRow();
    void reload(int key = -1);

protected:
    void reject() override;

private:
    void showRow();
    void fillRow(int r, const plants::Plant& p);
    void report(const std::exception& e);

    TMainDM& m_dm;
    IMessages& m_messages;
    ChoiceDelegate* m_firms;
    ChoiceDelegate* m_kinds;
    ChoiceDelegate* m_layouts;
    QList<plants::Plant> m_rows;
    int m_editRow = -1;
    bool m_inserting = false;
    bool m_filling = false;
};
