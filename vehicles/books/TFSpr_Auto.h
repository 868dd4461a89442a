#pragma once
// "Справочник автомобилей": the vehicle book (plate normalised before each
// post, the make and the kind chosen from lists, "Выдана карта" while a card
// is issued, black-listed vehicles in red), its search (TFFindAuto, F3 for
// the next match), the make filter (TFFiltrAMod) and, with right letter M,
// the black-list commands in the menu and the grid's pop-up. A picker: CA
// is the chosen CODE; a read-only picker only moves.

#include "vehicles/books/bookdialog.h"

#include <functional>

class IClock;
class QAction;
class QLineEdit;
class QMenu;
class TFFiltrAMod;
class TFFindAuto;
class TFModel;
struct TOperatorSession;

class TFSpr_Auto : public BookDialog
{
    Q_OBJECT
public:
    TFSpr_Auto(db::Database& database, const TOperatorSession& session, IMessages& messages,
               IErrorReporter& errors, const IClock& clock, QWidget* parent = nullptr);
    ~TFSpr_Auto() override;

    int CA() const { return chosen(); }

    QAction* NModel;    // "Справочник марок автомобилей"
    QAction* NInBlack;  // "Внести автомобиль в черный список"
    QAction* NOutBlack; // "Удалить автомобиль из черного списка"
    QAction* NFind;     // "Найти", Ctrl+F
    QAction* NFindNext; // "Найти далее", F3
    QAction* NFilter;   // "Установить фильтр", F9
    QAction* NNoFilter; // "Отменить фильтр", F10
    QMenu* PopupMenu;   // the grid's pop-up; none without M
    QLineEdit* EFind;   // "Поиск по номеру:"
    int NF = 0;         // the criterion of the last search

    // The picker as the desk opens it for an operator without right N.
    void setPicker(const QString& plate, bool readOnly);

    void NModelClick();
    void NInBlackClick();
    void NOutBlackClick();
    void NFindClick();
    void NFindNextClick();
    void NFilterClick();
    void NNoFilterClick();

    // The modal runs of the dialogs it opens; tests replace them.
    std::function<int(TFModel&)> execModel;
    std::function<int(TFFindAuto&)> execFind;
    std::function<int(TFFiltrAMod&)> execFilter;

    void refresh() override;

protected:
    QString checkRow(vbook::Row& row) override;
    void newRow(vbook::Row& row) override;
    void decorate(int r, const vbook::Row& row) override;

private:
    void updateCommands() override;
    // With right M, the current vehicle saved and current again (not a new
    // row; blackListed: only one in the black list); its row, or -1.
    int savedCurrent(bool blackListed);
    // Runs the search dialog's criterion and text from row `from`.
    void search(int from, bool next);
    void refreshModels();
    QString markOf(const vbook::Row& row) const;

    const TOperatorSession& m_session;
    const IClock& m_clock;
    QList<std::pair<int, QString>> m_models;
    TFFindAuto* m_find;
};
