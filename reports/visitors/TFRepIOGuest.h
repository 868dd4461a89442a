#pragma once
// "Отчет о входах-выходах посетителей": the choices of the visitors'
// entries and exits (reports/visitors/repioguest.h). The spreadsheet
// application is started by the first report and kept for the next ones;
// "Создать" is disabled while a report runs.

#include "reports/visitors/guestwindow.h"
#include "reports/visitors/repioguest.h"

class QProgressBar;
class QRadioButton;

class TFRepIOGuest : public GuestReportWindow
{
    Q_OBJECT
public:
    TFRepIOGuest(const Services& services, TDMOper& oper, QWidget* parent = nullptr);

    DateField* DEEnd;
    TimeField* MEEnd;
    QComboBox* ComboPlant;
    QToolButton* SB1;
    QRadioButton* RBDat;
    QRadioButton* RBFio;
    QProgressBar* PBar;

    repioguest::Request request() const;
    void BBNextClick() override;
    // DEEnd follows DE2 when it is later.
    void DE2Exit() override;

private:
    // "Создать" disabled while a report runs.
    void updateCommands();

    bool m_running = false;
};
