#pragma once
// "Журнал ввоза-вывоза ТМЦ": the goods documents in and out, each tab a grid
// of headers (unconfirmed ones grey) with the lines of the current one and
// its panel; the keys set both tabs at once, and with right letter X they go
// to the goods report. Read-only. The statements and columns live in
// vehicles/goods/goodsjournal.h.

#include "vehicles/goods/goodsfilter.h"
#include "vehicles/goods/goodsjournal.h"
#include "vehicles/journalframe.h"

#include <QIdentityProxyModel>

#include <functional>

class GoodsKeysPanel;
class IErrorReporter;
class IMessages;
class QLabel;
class QTabWidget;
class QTableView;
class QueryModel;
struct TOperatorSession;

namespace db
{
class Database;
}

// A grid's look over its statement: the columns' titles and formats, the
// hidden ones, the confirmation box and the grey of unconfirmed rows.
class GoodsGridModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    GoodsGridModel(bool headers, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Whether a column of the statement is shown.
    bool shown(int column) const;
    // The journal's column of a statement column.
    std::optional<goodsjournal::Column> column(int section) const;

private:
    bool m_headers;
};

class TFLogIE : public KeysJournalFrame
{
    Q_OBJECT
public:
    TFLogIE(db::Database& database, const TOperatorSession& session, IMessages& messages,
            IErrorReporter& errors, QWidget* parent = nullptr);
    ~TFLogIE() override;

    GoodsKeysPanel* Keys;
    QTabWidget* PageControl;
    QTableView* DBGridImp; // goods in
    QTableView* DBGridE;   // its lines
    QLabel* PanelNE;
    QTableView* DBGridExp; // goods out
    QTableView* DBGrid1;   // its lines
    QLabel* PanelNI;

    void SetFilterClick() override;
    void NoFilterClick() override;
    void ClearClick() override;
    void ReportClick() override;

    // The report window with the journal's keys; the opener fills it.
    std::function<void(const goodsfilter::Keys&)> openReport;

    QueryModel& headers(int tab) const { return *m_head[tab]; }
    QueryModel& lines(int tab) const { return *m_lines[tab]; }
    const goodsfilter::Keys& applied() const { return m_applied; }

private:
    void reopen(bool toLast);
    void showLines(int tab);

    db::Database& m_database;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_errors;
    QueryModel* m_head[2];
    QueryModel* m_lines[2];
    QTableView* m_grids[2];
    QLabel* m_panels[2];
    goodsfilter::Keys m_applied;
};
