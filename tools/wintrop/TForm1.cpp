/*
 * Shows a dialog with one button and runs the generator reset directly in the click, so the window
 * cannot repaint until the reset returns. The free functions describe the database to the start-up
 * code; the dialog itself keeps references only, so database, messages and reporter must outlive
 * it.
 */
#include "tools/wintrop/TForm1.h"

#include "shared/actionbutton.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/toolconnection.h"
#include "tools/wintrop/generators.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

namespace wintrop
{

QList<connection::Form> connectionForms()
{
    return {toolconnection::form(settings::sectionLoginK(), QStringLiteral("C:\\ZRN\\SKD\\DB\\tavren.gdb"),
                                 connection::noConnectionText())};
}

QList<toolstart::Needs> databaseNeeds()
{
    return {{{QStringLiteral("CLITAB"), QStringLiteral("PROFESSION"), QStringLiteral("DEPARTMENT")}, true}};
}

TForm1::TForm1(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent)
    : QDialog(parent), m_db(database), m_messages(messages), m_errors(errors)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Обновление генераторов (Арвелит)"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Button1 = new QPushButton(QStringLiteral("Выполнить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(160);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 32, 48, 32);
    layout->addWidget(Button1, 0, Qt::AlignCenter);
    setMinimumWidth(380);

    addButtonCommand(this, Button1, [this] { Button1Click(); });
}

void TForm1::Button1Click()
{
    ResetResult result;
    try {
        result = resetGenerators(m_db);
    } catch (const std::exception& e) {
        // A generator that fails alone comes back inside the result; what lands here ended the run
        // early, and no result text follows.
        m_errors.report(e);
        return;
    }
    // Skipped generators do not count as errors: with two skipped and none failed the operator
    // still reads "Выполнено.".
    if (result.failed.isEmpty())
        m_messages.information(resultText(result));
    else
        m_messages.warning(resultText(result));
}

} // namespace wintrop
