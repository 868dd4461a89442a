/*
 * Gives a report window its progress display, department choice and failure handling. The
 * callbacks from hooks write to the label and bar that progressPanel made, so those widgets must
 * outlive them; the Panel struct itself need not.
 */
#include "reports/reportwindow.h"

#include "printing/spreadsheet.h"
#include "shared/errorreport.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace reportwindow
{

Panel progressPanel(QWidget* parent, const QString& name)
{
    Panel p;
    p.panel = new QWidget(parent);
    p.panel->setObjectName(name);
    auto* layout = new QVBoxLayout(p.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    p.LL = new QLabel(p.panel);
    p.LL->setObjectName(QStringLiteral("LL"));
    p.PBar = new QProgressBar(p.panel);
    p.PBar->setObjectName(QStringLiteral("PBar"));
    p.PBar->setValue(0);
    layout->addWidget(p.LL);
    layout->addWidget(p.PBar);
    return p;
}

ReportProgress hooks(const Panel& panel)
{
    QLabel* label = panel.LL;
    QProgressBar* bar = panel.PBar;
    ReportProgress h;
    h.label = [label](const QString& text) {
        label->setText(text);
        label->repaint();
    };
    h.start = [bar](int maximum) {
        // A maximum of 0 would turn the bar into Qt's busy indicator, so an empty report gets 1.
        bar->setMaximum(qMax(maximum, 1));
        bar->setValue(0);
    };
    h.step = [bar] {
        bar->setValue(bar->value() + 1);
        bar->repaint();
    };
    return h;
}

void chooseDepartment(QComboBox* combo, int code, const QString& name)
{
    // A department missing from the list is appended, so the choice succeeds even for a code the
    // combo was not filled with.
    int i = combo->findData(code);
    if (i < 0) {
        combo->addItem(name, code);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

void reportFailure(IErrorReporter& reporter, printing::ExcelTemplateReport& excel, const std::exception& e)
{
    reporter.report(e);
    // Other failures leave the office held.
    if (dynamic_cast<const printing::SpreadsheetError*>(&e))
        excel.ReleaseExcel();
}

} // namespace reportwindow
