#pragma once
// "Список постоянных посетителей": the register of regular visitors, with
// add and edit through the card, delete, find by surname, sort by a column,
// the filter, the export to a workbook and the entry of a visitor into the
// black list. The statement, its values and every decision come from
// regulars.h; the dialogs are members a test replaces.

#include "photo/acquisition.h"
#include "visitors/listframe.h"
#include "visitors/regulars/regulars.h"

#include <functional>
#include <optional>

class IClock;
class IniFile;
class QAction;
class QLineEdit;
class QMenuBar;
class QTableView;
class QToolButton;
class QTreeWidget;
struct TOperatorSession;

// The register's grid: eight columns of the statement.
class RegularListModel : public QueryListModel
{
    Q_OBJECT
public:
    explicit RegularListModel(QueryModel* source, QObject* parent = nullptr);
    // FIO, DEPTORENT, NAMESPEC, PASSPORT, FIOZ, ORGZ, PLANT, WT.
    static QString fieldOf(int column);
};

class TFListGuest : public ListFrame
{
    Q_OBJECT
public:
    struct Services {
        db::Database& database;
        TDMFirm& firm;
        TDMOper& oper;
        const TOperatorSession& session;
        const IClock& clock;
        IMessages& messages;
        IErrorReporter& errors;
        printing::SpreadsheetStarter& starter;
        IniFile* ini;
        const QTreeWidget* tree;
        photo::AcquisitionWindows devices = {};
    };
    explicit TFListGuest(const Services& services, QWidget* parent = nullptr);
    ~TFListGuest() override;

    // The card over a filling: its CodVis after an OK, else unset.
    std::function<std::optional<int>(const regulars::Form& form)> runCard;
    // TFFiltrGuest: the choice, unset when cancelled.
    std::function<std::optional<regulars::Filter>()> chooseFilter;
    // TFAddVisBlack prefilled: true on OK.
    std::function<bool(const blacklist::Entry& entry)> addToBlackList;

    QTableView* DBGrid1;
    QMenuBar* MainMenu1;
    QLineEdit* EFind;
    QAction* NAdd;
    QAction* NEdit;
    QAction* NDel;
    QAction* NFiltr;
    QAction* NNoFiltr;
    QAction* NExcel;
    QAction* NBlack;
    QToolButton* SBExcel;

    // Opens the list (reporting a failure); false when it could not.
    bool openList();
    RegularListModel& grid() const { return *m_model; }
    regulars::Filter filter() const { return m_filter; }
    regulars::Statement statement() const;

    void NAddClick();
    void NEditClick();
    void NDelClick();
    void NFiltrClick();
    void NNoFiltrClick();
    void NExcelClick();
    void NBlackClick();
    void EFindChange();
    void titleClick(int column) override;

protected:
    void closeFailed() override;

private:
    void reopenAt(int n);
    void openCard(const regulars::Form& form);
    void updateActions() override;

    Services m_s;
    regulars::Filter m_filter;
    QString m_order;
    RegularListModel* m_model;
};
