#pragma once
// "Список постоянных посетителей": the register of regular visitors, with
// add and edit through the card, delete, find by surname, sort by a column,
// the filter, the export to a workbook and the entry of a visitor into the
// black list. The statement, its values and every decision come from
// regulars.h; the dialogs are members a test replaces.

#include "photo/acquisition.h"
#include "printing/spreadsheet.h"
#include "visitors/regulars/regulars.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <optional>

class IClock;
class IErrorReporter;
class IMessages;
class IniFile;
class QAction;
class QLineEdit;
class QMenuBar;
class QTableView;
class QToolButton;
class QTreeWidget;
class QueryModel;
struct TOperatorSession;

// The register's grid: eight columns of the statement.
class RegularListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RegularListModel(QueryModel* source, QObject* parent = nullptr);
    // FIO, DEPTORENT, NAMESPEC, PASSPORT, FIOZ, ORGZ, PLANT, WT.
    static QString fieldOf(int column);
    QVariant value(int row, const char* field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    QueryModel* m_source;
};

class TFListGuest : public QDialog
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
    bool isOpen() const { return m_open; }
    RegularListModel& grid() const { return *m_model; }
    int currentRow() const;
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
    void titleClick(int column);

protected:
    void done(int result) override;

private:
    void reopenAt(int n);
    void moveTo(int row);
    void openCard(const regulars::Form& form);
    void updateActions();

    Services m_s;
    regulars::Filter m_filter;
    QString m_order;
    printing::ExcelTemplateReport m_excel;
    QueryModel* m_work;
    RegularListModel* m_model;
    bool m_open = false;
};
