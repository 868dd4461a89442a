/*
 * Gives report dialogs their common shell and ties the office they fill to the dialog's life. A
 * derived window calls frame() first, adds its choices to the column returned and then calls
 * addButtons(), which appends to that same column and so needs it to exist.
 */
#include "core/office/reportwindow.h"

#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "shared/actionbutton.h"
#include "shared/formposition.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

ReportWindow::ReportWindow(const Services& services, printing::ReleaseKind release, QWidget* parent)
    : QDialog(parent), m_dm(services.dm), m_session(services.session), m_messages(services.messages),
      m_reporter(services.reporter), m_clock(services.clock),
      m_excel(services.starter, release, services.reporter)
{
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::done(int result)
{
    // Accepting, rejecting and Esc all end in done(), so the office is let go on each of these
    // ways out.
    m_excel.release();
    QDialog::done(result);
}

QVBoxLayout* ReportWindow::frame(const QString& name, const QString& title, int helpContext, Place place)
{
    setObjectName(name);
    // The section follows the name, so renaming a window also loses the place saved for it.
    if (place == Place::Kept)
        formposition::keep(this, m_session.Ini, QLatin1Char('T') + name);
    setWindowTitle(title);
    setProperty("helpContext", helpContext);
    m_column = new QVBoxLayout(this);
    return m_column;
}

QDialogButtonBox* ReportWindow::addButtons(const QString& createName, const QString& exitName,
                                           QPushButton*& create, QPushButton*& exit,
                                           const std::function<void()>& created)
{
    auto* buttons = new QDialogButtonBox(this);
    create = buttons->addButton(QStringLiteral("Создать"), QDialogButtonBox::AcceptRole);
    create->setObjectName(createName);
    create->setDefault(true);
    exit = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    exit->setObjectName(exitName);
    // The buttons stand for the commands; Esc rejects as in every dialog.
    followAction(create, addCommand(this, QStringLiteral("Создать"), {}, created));
    // reject() leads to done(), so leaving by this button releases the office too.
    followAction(exit, addCommand(this, QStringLiteral("Выход"), {}, [this] { reject(); }));
    m_column->addWidget(buttons);
    return buttons;
}
