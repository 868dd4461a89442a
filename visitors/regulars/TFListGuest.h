#pragma once
// "Список постоянных посетителей": the register of regular visitors, with
// add and edit through the card, delete, find by surname, sort by a column,
// the filter, the export to a workbook and the entry of a visitor into the
// black list. The statement, its values and every decision come from
// regulars.h; the dialogs are members a test replaces.

#include "visitors/listframe.h"
#include "visitors/regulars/regulars.h"

#include <functional>
#include <optional>

class QAction;
class QLineEdit;

// The register's grid: eight columns of the statement.
class RegularListModel : public QueryListModel
{
    Q_OBJECT
public:
    explicit RegularListModel(QueryModel* source, QObject* parent = nullptr);
    // FIO, DEPTORENT, NAMESPEC, PASSPORT, FIOZ, ORGZ, PLANT, WT.
    static QString fieldOf(int column);
};

class TFListGuest : public VisitorListFrame
{
    Q_OBJECT
public:
    explicit TFListGuest(const Services& services, QWidget* parent = nullptr);
    ~TFListGuest() override;

    // The card over a filling: its CodVis after an OK, else unset.
    std::function<std::optional<int>(const regulars::Form& form)> runCard;
    // TFFiltrGuest: the choice, unset when cancelled.
    std::function<std::optional<regulars::Filter>()> chooseFilter;

    QLineEdit* EFind;
    QAction* NAdd;
    QAction* NEdit;
    QAction* NDel;

    // Opens the list (reporting a failure); false when it could not.
    bool openList();
    RegularListModel& grid() const { return *m_model; }
    regulars::Filter filter() const { return m_filter; }
    regulars::Statement statement() const;

    void NAddClick();
    void NEditClick() override;
    void NDelClick();
    void NFiltrClick() override;
    void NNoFiltrClick() override;
    void NBlackClick() override;
    void EFindChange();

protected:
    void closeFailed() override;

private:
    void reopenAt(int n) override;
    QString orderOf(int column) const override;
    void exportTo(printing::Spreadsheet& excel) override;
    void openCard(const regulars::Form& form);
    void updateActions() override;

    regulars::Filter m_filter;
    RegularListModel* m_model;
};
