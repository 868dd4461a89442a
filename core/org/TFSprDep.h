#pragma once
// The department and profession books "Справочник подразделений" and
// "Справочник должностей": a grid over every row of every enterprise with a
// navigator, find and find next, and the copy of the short name into the
// issued cards. TFSprJob is also a chooser: with PanelCh shown, "Выбрать"
// closes with OK and CdC holds the chosen profession.

#include "core/org/orgbooks.h"

#include <QDialog>

class IMessages;
class QAction;
class QFrame;
class QPushButton;
class QTableWidget;
class QToolButton;
class TFFindDJ;
class TMainDM;

class TFSprBook : public QDialog
{
    Q_OBJECT
public:
    TFSprBook(TMainDM& dm, orgbooks::Book book, IMessages& messages, QWidget* parent = nullptr);
    ~TFSprBook() override;

    enum Column { ColName, ColFullName, ColCypher, ColDateStart, ColDateEnd, ColPlant };

    QTableWidget* Grid;
    QToolButton* SBFind;
    QToolButton* SBCard;
    QToolButton* SBExit;
    QAction* NNext;
    // Navigator.
    QToolButton* NavFirst;
    QToolButton* NavPrior;
    QToolButton* NavNext;
    QToolButton* NavLast;
    QToolButton* NavInsert;
    QToolButton* NavDelete;
    QToolButton* NavEdit;
    QToolButton* NavPost;
    QToolButton* NavCancel;
    TFFindDJ* FFindDJ;

    QString SName;
    QString SKod;

    // The find dialog's modal run; tests replace it.
    std::function<int(TFFindDJ&)> execFind;

    const QList<orgbooks::Row>& rows() const { return m_rows; }
    int current() const;
    void setCurrent(int row);
    bool editing() const { return m_editRow >= 0; }

    void insertRow();
    // Posts the row in editing and reads the rows again (later when
    // deferReload); false when a check or the database refused.
    bool post(bool deferReload = false);
    void cancel();
    void deleteRow();
    void SBCardClick();
    void SBFindClick();
    void NNextClick();
    // Re-reads the rows and returns to key (the first row when gone).
    void reload(int key = 0);
    // A row was posted or deleted since opening.
    bool changed() const { return m_changed; }
    // "Выход" and Escape post the row in editing first, and stay when it is refused.
    void reject() override;

protected:
    orgbooks::Book m_book;
    TMainDM& m_dm;
    IMessages& m_messages;

private:
    void fillRow(int r, const orgbooks::Row& row);
    orgbooks::Row rowAt(int r, bool* datesOk) const;
    void cellChanged(int r);
    QString plantName(const std::optional<int>& p) const;
    QStringList column(int col) const;
    void report(const std::exception& e);

    QList<orgbooks::Row> m_rows;
    QList<std::pair<int, QString>> m_plants;
    int m_editRow = -1;
    bool m_inserting = false;
    bool m_filling = false;
    bool m_changed = false;
    std::optional<int> m_oldPlant; // OldPD: the enterprise when the edit began

public:
    bool InsDep() const { return m_inserting; }
    std::optional<int> OldPD() const { return m_oldPlant; }
};

class TFSprDep : public TFSprBook
{
    Q_OBJECT
public:
    TFSprDep(TMainDM& dm, IMessages& messages, QWidget* parent = nullptr);
};

class TFSprJob : public TFSprBook
{
    Q_OBJECT
public:
    TFSprJob(TMainDM& dm, IMessages& messages, QWidget* parent = nullptr);
    QFrame* PanelCh;
    QPushButton* BBChoose;
    QPushButton* BBChExit;
    int CdC = 0;
    void BBChooseClick();
};
