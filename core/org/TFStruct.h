#pragma once
// "Структура предприятия": edits the organisation tree in memory (the
// model of core/structmodel.h) and saves it by replacing the STRUCTURE rows
// it was read from, each kept in its stored enterprise, in one transaction. A saved tree replaces the main
// window's tree; a failed save leaves the stored rows, the main window's tree and the edits as they were.

#include "core/org/structmodel.h"
#include "shared/db.h"

#include <QDialog>

#include <functional>
#include <memory>

class IMessages;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TFNewLevel;
class TMainDM;

class TFStruct : public QDialog
{
    Q_OBJECT
public:
    // Copies the nodes of mainTree, which a save replaces.
    TFStruct(TMainDM& dm, QTreeWidget* mainTree, IMessages& messages, QWidget* parent = nullptr);
    ~TFStruct() override;

    QTreeWidget* TreeDep;
    QToolButton* SBLevel;
    QToolButton* SBSubLevel;
    QToolButton* SBDel;
    QToolButton* SBMove;
    QToolButton* SBUp;
    QToolButton* SBDown;
    QToolButton* SBExpand;
    QToolButton* SBCollapse;
    QPushButton* BBSave;
    QPushButton* BBStop;

    // The dialog's modal run; tests replace it.
    std::function<int(TFNewLevel&)> execNewLevel;

    bool FEdit() const { return m_model.edited(); }
    const structmodel::StructModel& model() const { return m_model; }

    void SBLevelClick();
    void SBSubLevelClick();
    void SBDelClick();
    void SBMoveClick();
    void SBUpClick();
    void SBDownClick();
    // True when the tree was stored.
    bool BBSaveClick();
    // Asks to save unsaved changes; true when the window may close.
    bool FormCloseQuery();

    // Selects the first node of department code.
    void selectCode(int code);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int selectedId() const;
    bool noStruct() const;
    void tell(const structmodel::Outcome& o);
    void refresh(int selectId, int expandCode = 0);
    std::unique_ptr<TFNewLevel> newLevel();

    TMainDM& m_dm;
    QTreeWidget* m_mainTree;
    IMessages& m_messages;
    structmodel::StructModel m_model;
    structmodel::PlantOf m_plantOf;
    QHash<int, int> m_plants; // QDep: the enterprise of every department
    db::Transaction pFIBTransS;
    bool m_closing = false;
};
