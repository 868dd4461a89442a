#pragma once
// "Отчет о выдаче транспортных пропусков": the journal's filter keys and
// "Создать", which makes the report of the passes they select
// (vehicles/journal/autoreport.h).

#include "core/office/reportwindowparts.h"
#include "vehicles/journal/TFLogAuto.h"

#include <QDialog>

class AutoFilterPanel;
class QAction;
class QPushButton;

class TFRepAutoCard : public QDialog
{
    Q_OBJECT
public:
    explicit TFRepAutoCard(LogAutoContext context, QWidget* parent = nullptr);
    ~TFRepAutoCard() override;

    AutoFilterPanel* Keys;
    QPushButton* BCreate;
    QPushButton* BClear;
    QPushButton* BExit;
    QAction* NCreate; // "Создать"
    QAction* NClear;  // "Очистить условия"
    QAction* NExit;   // "Выход"

    void CreateClick();
    void done(int result) override;

    static inline const char* const Section = "TFRepAutoCard";

private:
    LogAutoContext m_ctx;
    ReportOffice m_excel;
};
