#pragma once
// "Заявки на пропуска": the visitors' pass requests whose validity overlaps
// the chosen range, with add, edit, copy and delete through the editor, one
// filter at a time, find by surname, the export to a workbook and the entry
// of a visitor into the black list. The statement, its values and every
// decision come from requests.h; the dialogs are members a test replaces.

#include "visitors/listframe.h"
#include "visitors/requests/requests.h"

#include <functional>
#include <optional>

class DateField;
class QAction;
class QCheckBox;
class TFFindFio;

// The list's grid: fourteen columns of the statement, dates shortened, the
// multi-use mark a check box, each row drawn by requests::look.
class RequestListModel : public QueryListModel
{
    Q_OBJECT
public:
    RequestListModel(QueryModel* source, const IClock& clock, QObject* parent = nullptr);
    // DATE_START, DATE_END, FIO, N_ORG, JOB, PASSPORT, FIOZ, ORGZ, PLANT,
    // GIVE_DT, REPEATED, NICKNAME, USE_DT, COMMENT.
    static QString fieldOf(int column);
    void setFVis(bool on) { m_fVis = on; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const IClock& m_clock;
    bool m_fVis = false;
};

class TFPRequest : public VisitorListFrame
{
    Q_OBJECT
public:
    explicit TFPRequest(const Services& services, QWidget* parent = nullptr);
    ~TFPRequest() override;

    // The editor over a filling, endorse buttons shown or not: the request's
    // N when something was written, else unset.
    std::function<std::optional<int>(const requests::Form& form, bool endorse)> runEditor;
    // TFFiltrReq: the filter chosen, unset when cancelled.
    std::function<std::optional<requests::Filter>()> chooseFilter;
    // TFFindFio's run: its TFind.
    std::function<int(TFFindFio&)> runFind;

    DateField* DZ1;
    DateField* DZ2;
    QCheckBox* ChNoUse;
    QAction* NAdd;
    QAction* NEdit;
    QAction* NCopy;
    QAction* NDel;
    QAction* NFind;
    QAction* NFindNext;
    QAction* NRefr;
    TFFindFio* FindFio;

    // Opens the list (reporting a failure); false when it could not.
    bool openList();
    RequestListModel& grid() const { return *m_model; }
    requests::ListState state() const;
    requests::Statement statement() const;
    bool fVis() const { return m_fVis; }

    void loadList();
    void NAddClick();
    void NEditClick() override;
    void NCopyClick();
    void NDelClick();
    void NFiltrClick() override;
    void NNoFiltrClick() override;
    void NFindClick();
    void NFindNextClick();
    void NRefrClick();
    void NBlackClick() override;
    // Applies a filter (the dialog's result).
    void applyFilter(const requests::Filter& filter);

protected:
    void done(int result) override;

private:
    void reopenAt(int n) override;
    QString orderOf(int column) const override;
    void exportTo(printing::Spreadsheet& excel) override;
    bool find(int from);
    void openEditor(requests::Filling kind, int n);
    void afterEditor(const std::optional<int>& n);
    // "Ошибка при удалении заявки: " with the database's text.
    void reportRemoveError(const db::Error& e);
    void DZ1Exit();
    void DZ2Exit();
    void updateActions() override;

    requests::Defaults m_defaults;
    bool m_fVis = false;
    requests::Filter m_filter;
    RequestListModel* m_model;
};
