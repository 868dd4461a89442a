#pragma once
// "Журнал выдачи транспортных пропусков": the vehicle passes of
// CARDLOG_AUTO with the fourteen filter keys, sorting by column titles and,
// with right letter T, the report of what is shown. The statement, the
// columns and the report live in vehicles/journal/autojournal.h and
// vehicles/journal/autoreport.h.

#include "core/office/reportwindowparts.h"
#include "shared/querymodel.h"
#include "vehicles/journal/autojournal.h"
#include "vehicles/journal/autoreport.h"
#include "vehicles/journalframe.h"
#include "vehicles/services.h"

#include <future>

class AutoFilterPanel;
class QTableView;

// The grid's 25 columns over the journal's rows: pass type and organisation
// calculated, moments as "dd.mm.yyyy hh:nn", card passes in teal.
class LogAutoModel : public QueryGridModel
{
    Q_OBJECT
public:
    explicit LogAutoModel(QueryModel& source, QObject* parent = nullptr);

    // The field each grid column shows, and its title ("upper|lower").
    static QStringList fields();
    static QString title(const QString& field);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// What the journal and the report window work with.
using LogAutoContext = VehicleServices;

// Reads the statement's rows and makes the report of them with the keys'
// sentence in the window's office, the copy's progress shown over owner; a
// failure ends the report as the office's.
void runAutoReport(QWidget* owner, const LogAutoContext& ctx, const ReportOffice& office,
                   const autojournal::Statement& statement, const autojournal::Keys& applied);

class TFLogAuto : public KeysJournalFrame
{
    Q_OBJECT
public:
    explicit TFLogAuto(LogAutoContext context, QWidget* parent = nullptr);
    ~TFLogAuto() override;

    AutoFilterPanel* Keys;
    QTableView* DBGrid;

    void SetFilterClick() override;
    void NoFilterClick() override;
    void ClearClick() override;
    // A click on the title of a field's column.
    void titleClick(const QString& field);
    void ReportClick() override;
    // The lists of the filter keys are read on a connection of their own
    // while the window opens; this puts them in the boxes, first waiting
    // for them when they are not in yet. Once only.
    void takeLookups();

    const autojournal::Statement& statement() const { return m_statement; }
    const autojournal::Keys& applied() const { return m_applied; }
    QueryModel& work() const { return *m_work; }
    // Rows the grid keeps in memory, however far it is scrolled.
    static constexpr int RowLimit = 1024;

    void done(int result) override;

private:
    void reopen(bool toLast);

    LogAutoContext m_ctx;
    QueryModel* m_work;
    LogAutoModel* m_model;
    autojournal::Statement m_statement;
    autojournal::Keys m_applied;
    ReportOffice m_excel;
    std::future<autojournal::Lookups> m_lookupRead;
};
