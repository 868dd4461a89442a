#pragma once
// "Заявки на пропуска": the visitors' pass requests whose validity overlaps
// the chosen range, with add, edit, copy and delete through the editor, one
// filter at a time, find by surname, the export to a workbook and the entry
// of a visitor into the black list. The statement, its values and every
// decision come from requests.h; the dialogs are members a test replaces.

#include "photo/acquisition.h"
#include "printing/spreadsheet.h"
#include "visitors/requests/requests.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <optional>

class DateField;
class IErrorReporter;
class IMessages;
class IniFile;
class QAction;
class QCheckBox;
class QMenuBar;
class QTableView;
class QToolButton;
class QTreeWidget;
class QueryModel;
class TFFindFio;
struct TOperatorSession;

// The list's grid: fourteen columns of the statement, dates shortened, the
// multi-use mark a check box, each row drawn by requests::look.
class RequestListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    RequestListModel(QueryModel* source, const IClock& clock, QObject* parent = nullptr);
    // DATE_START, DATE_END, FIO, N_ORG, JOB, PASSPORT, FIOZ, ORGZ, PLANT,
    // GIVE_DT, REPEATED, NICKNAME, USE_DT, COMMENT.
    static QString fieldOf(int column);
    QueryModel* source() const { return m_source; }
    QVariant value(int row, const char* field) const;
    void setFVis(bool on) { m_fVis = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    QueryModel* m_source;
    const IClock& m_clock;
    bool m_fVis = false;
};

class TFPRequest : public QDialog
{
    Q_OBJECT
public:
    struct Services {
        db::Database& database;
        TDMOper& oper;
        TDMFirm& firm;
        const TOperatorSession& session;
        const IClock& clock;
        IMessages& messages;
        IErrorReporter& errors;
        printing::SpreadsheetStarter& starter;
        IniFile* ini;
        const QTreeWidget* tree;
        photo::AcquisitionWindows devices = {};
    };
    explicit TFPRequest(const Services& services, QWidget* parent = nullptr);
    ~TFPRequest() override;

    // The editor over a filling, endorse buttons shown or not: the request's
    // N when something was written, else unset.
    std::function<std::optional<int>(const requests::Form& form, bool endorse)> runEditor;
    // TFFiltrReq: the filter chosen, unset when cancelled.
    std::function<std::optional<requests::Filter>()> chooseFilter;
    // TFFindFio's run: its TFind.
    std::function<int(TFFindFio&)> runFind;
    // TFAddVisBlack prefilled: true on OK.
    std::function<bool(const blacklist::Entry& entry)> addToBlackList;

    DateField* DZ1;
    DateField* DZ2;
    QCheckBox* ChNoUse;
    QTableView* DBGrid1;
    QMenuBar* MainMenu1;
    QAction* NAdd;
    QAction* NEdit;
    QAction* NCopy;
    QAction* NDel;
    QAction* NFiltr;
    QAction* NNoFiltr;
    QAction* NFind;
    QAction* NFindNext;
    QAction* NRefr;
    QAction* NExcel;
    QAction* NBlack;
    QToolButton* SBExcel;
    TFFindFio* FindFio;

    // Opens the list (reporting a failure); false when it could not.
    bool openList();
    bool isOpen() const { return m_open; }
    RequestListModel& grid() const { return *m_model; }
    int currentRow() const;
    requests::ListState state() const;
    requests::Statement statement() const;
    bool fVis() const { return m_fVis; }

    void loadList();
    void NAddClick();
    void NEditClick();
    void NCopyClick();
    void NDelClick();
    void NFiltrClick();
    void NNoFiltrClick();
    void NFindClick();
    void NFindNextClick();
    void NRefrClick();
    void NExcelClick();
    void NBlackClick();
    void titleClick(int column);
    // Applies a filter (the dialog's result).
    void applyFilter(const requests::Filter& filter);

protected:
    void done(int result) override;

private:
    void reopenAt(int n);
    void moveTo(int row);
    bool find(int from);
    void openEditor(requests::Filling kind, int n);
    void afterEditor(const std::optional<int>& n);
    // "Ошибка при удалении заявки: " with the database's text.
    void reportRemoveError(const db::Error& e);
    void DZ1Exit();
    void DZ2Exit();
    void updateActions();

    Services m_s;
    requests::Defaults m_defaults;
    bool m_fVis = false;
    requests::Filter m_filter;
    QString m_order;
    printing::ExcelTemplateReport m_excel;
    QueryModel* m_work;
    RequestListModel* m_model;
    bool m_open = false;
};
