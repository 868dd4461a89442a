#pragma once
// The frame of the two vehicle journals (TFLogAuto, TFLogIE): the menu
// "Фильтр " (F9, F10), " Отчет " and "Выход ", and the buttons beside the
// filter keys, "Установить фильтр", "Отменить фильтр", "Очистить условия"
// and "Создать отчёт", each wired to its command; the report is offered
// with the journal's right letter only. The journal lays the buttons out.

#include <QDialog>

class QAction;
class QMenuBar;
class QPushButton;

class KeysJournalFrame : public QDialog
{
    Q_OBJECT
public:
    QMenuBar* MainMenu;
    QAction* NFilter;
    QAction* NNoFilter;
    QAction* NReport;
    QAction* NExit;
    QPushButton* BSetFilter;
    QPushButton* BNoFilter;
    QPushButton* BClear;
    QPushButton* BReport;

    // "Установить фильтр", "Отменить фильтр", "Очистить условия".
    virtual void SetFilterClick() = 0;
    virtual void NoFilterClick() = 0;
    virtual void ClearClick() = 0;
    // The report of what is shown.
    virtual void ReportClick() = 0;

protected:
    using QDialog::QDialog;
    // The commands made and wired; after the keys' panel, so that the
    // buttons follow it.
    void makeCommands(bool mayReport);
};
