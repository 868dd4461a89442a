#pragma once
// "Гостевые карты": the guest cards of the operator's firms with search,
// sorting by column title, the Excel list, marking a card lost, the pass
// printing request and the editor. The list and its rules are in
// visitors/guestcards/guestcards.h.

#include "cards/printrequest.h"
#include "core/cardchange/carddesk.h"
#include "printing/spreadsheet.h"
#include "shared/querymodel.h"
#include "visitors/guestcards/guestcards.h"

#include <QDialog>

#include <functional>

class CardReader;
class IErrorReporter;
class QAction;
class QTableView;
class QToolBar;
class TFEdGuest;
class TFFindCard;
struct ScopedStatement;

// The grid: QGCard's columns shown in grid order.
class GuestCardModel : public QueryGridModel
{
    Q_OBJECT
public:
    explicit GuestCardModel(QueryModel* source, QObject* parent = nullptr);
    QVariantList row(int r) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<int> m_columns;
};

class TFGCards : public QDialog
{
    Q_OBJECT
public:
    TFGCards(const CardDesk& desk, CardReader& reader, IErrorReporter& errors,
             printing::SpreadsheetStarter& starter, const ScopedStatement& plants, QWidget* parent = nullptr);
    ~TFGCards() override;

    QTableView* DBGrid;
    QToolBar* ToolBar;
    QAction* NEdit;    // "Редактировать карту"
    QAction* NLost;    // "Отметить карту как утерянную (неисправную)"
    QAction* NLostPop; // the grid's "Отметить карту как неисправную"
    QAction* NPrint;   // "Печать пропуска" (the tool bar's "Пропуск")
    QAction* NExcel;
    QAction* NFind;
    QAction* NExit;
    QAction* NavFirst;
    QAction* NavPrior;
    QAction* NavNext;
    QAction* NavLast;

    // The dialogs' modal runs; tests replace them.
    std::function<int(TFFindCard&)> execFind;
    std::function<int(TFEdGuest&)> execEdit;
    // The pass printing of a request; unset: printing is not offered.
    std::function<void(const cards::PrintCardRequest&)> printCard;

    // The name a withdrawn card gets in the editor.
    QString NGuest;

    // Opens the list (a failure is reported); false when it could not.
    bool openList();
    GuestCardModel& grid() const { return *m_model; }
    int currentRow() const;
    QString statement() const;

    void SBFindClick();
    void NEditClick();
    void NLostClick();
    std::optional<cards::PrintCardRequest> BBPrintClick();
    void NExcelClick();
    void titleClick(int column);
    void moveTo(int row);
    // The workbook of the last Excel list, left open for the operator.
    printing::Workbook* lastWorkbook() const { return m_workbook.get(); }

protected:
    void done(int result) override;

private:
    void reopenAt(int cliN);
    void updateActions();
    bool mayEdit() const;

    CardDesk m_desk;
    CardReader& m_reader;
    IErrorReporter& m_errors;
    const ScopedStatement& m_plants;
    printing::ExcelTemplateReport m_excel;
    std::unique_ptr<printing::Workbook> m_workbook;
    QString m_where;
    QVariantList m_params;
    int m_order = guestcards::cCode;
    QueryModel* m_work;
    GuestCardModel* m_model;
    bool m_open = false;
};
