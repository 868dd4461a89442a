#pragma once
// "Справочник организаций": the outside organisations with their lease,
// card type, default level and doors, and the pushes of a new type and
// lease end, the level and the doors to the cards of their employees
// (core/alienorg.h).

#include "core/cardchange/changesequence.h"
#include "core/org/alienorg.h"

#include <QDialog>

class ChoiceDelegate;
class DoorCheckList;
class IClock;
class IMessages;
class QAction;
class QTableWidget;
class QToolButton;
class TMainDM;

class TFOrgBook : public QDialog
{
    Q_OBJECT
public:
    TFOrgBook(TMainDM& dm, IMessages& messages, const IClock& clock, NoticeSender send,
              QWidget* parent = nullptr);
    ~TFOrgBook() override;

    enum Column { ColName, ColStart, ColEnd, ColTp, ColLevel };

    QTableWidget* Grid;
    DoorCheckList* Doors;
    QToolButton* SBRenew;
    QToolButton* NavInsert;
    QToolButton* NavDelete;
    QToolButton* NavPost;
    QToolButton* NavCancel;
    QToolButton* SBExit;
    QAction* NIns;
    QAction* NDel;
    QAction* NRenew;
    QAction* NLevel;

    std::optional<int> OldTp; // none for a new row
    QDate OldDE;
    bool InsMod = false;

    const QList<alienorg::Org>& rows() const { return m_rows; }
    int current() const;
    void setCurrent(int row);
    bool editing() const { return m_editRow >= 0; }
    // Sets a cell of a row (text; the type column by its key) and starts its edit.
    void setCell(int row, int column, const QVariant& value);

    void insertRow();
    bool post();
    void cancel();
    void deleteRow();
    void NRenewClick();
    void NLevelClick();
    void reload(int id = 0);

protected:
    void reject() override;

private:
    void showRow();
    void fillRow(int r, const alienorg::Org& o);
    void report(const std::exception& e, const QString& prefix = {});
    cardpush::Context context(class TFProgress& progress, const QString& caption);

    TMainDM& m_dm;
    IMessages& m_messages;
    const IClock& m_clock;
    NoticeSender m_send;
    ChoiceDelegate* m_types;
    QList<alienorg::Org> m_rows;
    int m_editRow = -1;
    bool m_filling = false;
};
