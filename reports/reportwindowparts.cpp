/*
 * Builds the common widgets of the report windows and fills their combos from the database. The
 * progress callbacks drive the panel's widgets directly and must not be called once these are
 * gone. A failure is reported first, and the office is dropped afterwards if it was the cause.
 */
#include "reports/reportwindowparts.h"

#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/errorreport.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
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

Progress hooks(const Panel& panel)
{
    // The pointers are copied out, so the callbacks do not depend on the caller's Panel staying in
    // place.
    QLabel* label = panel.LL;
    QProgressBar* bar = panel.PBar;
    Progress h;
    h.label = [label](const QString& text) {
        // repaint draws at once; a report that keeps the event loop busy would otherwise show the
        // new text late.
        label->setText(text);
        label->repaint();
    };
    h.start = [bar](int maximum) {
        bar->setMaximum(qMax(maximum, 1));
        bar->setValue(0);
    };
    h.step = [bar] {
        bar->setValue(bar->value() + 1);
        bar->repaint();
    };
    return h;
}

QDialogButtonBox* createExitButtons(QDialog* window, const QString& createName, const QString& exitName,
                                    QPushButton*& create, QPushButton*& exit)
{
    auto* buttons = new QDialogButtonBox(window);
    create = buttons->addButton(QStringLiteral("Создать"), QDialogButtonBox::AcceptRole);
    create->setObjectName(createName);
    create->setDefault(true);
    exit = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    exit->setObjectName(exitName);
    // Exit is wired here, but the click on create is left to the caller, which gets the button
    // back through the reference.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    return buttons;
}

void fillCombo(QComboBox* combo, db::Transaction& tr, const QString& sql, const QVariantList& params,
               const QString& text, const QString& key, const QString& extra, int extraRole)
{
    // Rows are added after the items already in the combo; nothing is cleared first.
    db::Query q(tr, sql);
    q.exec(params);
    while (q.next()) {
        combo->addItem(q.value(text).toString(), q.value(key));
        if (!extra.isEmpty())
            combo->setItemData(combo->count() - 1, q.value(extra), extraRole);
    }
    q.close();
    // Qt selects the first item added to an empty combo, so the choice is taken back here.
    combo->setCurrentIndex(-1);
}

void chooseDepartment(QComboBox* combo, int code, const QString& name)
{
    int i = combo->findData(code);
    // With three items and an unknown code, the department becomes item 3 and is chosen.
    if (i < 0) {
        combo->addItem(name, code);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

void reportFailure(IErrorReporter& reporter, printing::ExcelTemplateReport& excel, const std::exception& e)
{
    reporter.report(e);
    // A database error, for example, leaves the office held for the next report.
    if (dynamic_cast<const printing::SpreadsheetError*>(&e))
        excel.ReleaseExcel();
}

} // namespace reportwindow
