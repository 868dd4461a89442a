/*
 * Builds the menu and the buttons shared by the journals and connects them to handlers that each
 * journal supplies. Filter, cancel and report exist as menu commands first, and their buttons then
 * follow those commands.
 */
#include "vehicles/journalframe.h"

#include "shared/actionbutton.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

void KeysJournalFrame::makeCommands(bool mayReport)
{
    MainMenu = new QMenuBar(this);
    QMenu* filter = MainMenu->addMenu(QStringLiteral("Фильтр "));
    // The handlers are virtual and looked up at the click, so a journal may call makeCommands from
    // its own constructor.
    NFilter = addMenuCommand(this, filter, "NFilter", QStringLiteral("Установить фильтр"), Qt::Key_F9,
                             [this] { SetFilterClick(); });
    NNoFilter = addMenuCommand(this, filter, "NNoFilter", QStringLiteral("Отменить фильтр"), Qt::Key_F10,
                               [this] { NoFilterClick(); });
    NReport =
        addMenuCommand(this, MainMenu, "NReport", QStringLiteral(" Отчет "), {}, [this] { ReportClick(); });
    NExit = addMenuCommand(this, MainMenu, "NExit", QStringLiteral("Выход "), {}, [this] { reject(); });

    BSetFilter = new QPushButton(QStringLiteral("Установить фильтр"), this);
    BNoFilter = new QPushButton(QStringLiteral("Отменить фильтр"), this);
    BClear = new QPushButton(QStringLiteral("Очистить условия"), this);
    BReport = new QPushButton(QStringLiteral("Создать отчёт"), this);
    BSetFilter->setObjectName(QStringLiteral("BSetFilter"));
    BNoFilter->setObjectName(QStringLiteral("BNoFilter"));
    BClear->setObjectName(QStringLiteral("BClear"));
    BReport->setObjectName(QStringLiteral("BReport"));

    followAction(BSetFilter, NFilter);
    followAction(BNoFilter, NNoFilter);
    followAction(BReport, NReport);
    // Clearing the conditions has no menu command to follow, so the button is connected directly.
    connect(BClear, &QPushButton::clicked, this, &KeysJournalFrame::ClearClick);

    // The command is disabled as well as hidden, so it cannot be triggered by other means.
    NReport->setVisible(mayReport);
    NReport->setEnabled(mayReport);
}
