#pragma once
// "Отчет о выдаче транспортных пропусков": the journal's filter keys and
// "Создать", which makes the report of the passes they select
// (vehicles/journal/autoreport.h) in the window's spreadsheet application
// (core/office/reportwindow.h).

#include "core/office/reportwindow.h"
#include "vehicles/journal/TFLogAuto.h"

class AutoFilterPanel;
class QAction;

class TFRepAutoCard : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFRepAutoCard(const Services& services, QWidget* parent = nullptr);
    ~TFRepAutoCard() override;

    AutoFilterPanel* Keys;
    QPushButton* BCreate;
    QPushButton* BClear;
    QPushButton* BExit;
    QAction* NCreate; // "Создать"
    QAction* NClear;  // "Очистить условия"
    QAction* NExit;   // "Выход"

    void CreateClick();

private:
    // What the report runs on, as the journal's report.
    LogAutoContext m_ctx;
};
