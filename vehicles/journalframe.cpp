#include "vehicles/journalframe.h"

#include "shared/actionbutton.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

void KeysJournalFrame::makeCommands(bool mayReport)
{
    MainMenu = new QMenuBar(this);
    QMenu* filter = MainMenu->addMenu(QStringLiteral("Фильтр "));
    NFilter = filter->addAction(QStringLiteral("Установить фильтр"));
    NFilter->setShortcut(Qt::Key_F9);
    NNoFilter = filter->addAction(QStringLiteral("Отменить фильтр"));
    NNoFilter->setShortcut(Qt::Key_F10);
    NReport = MainMenu->addAction(QStringLiteral(" Отчет "));
    NExit = MainMenu->addAction(QStringLiteral("Выход "));
    NExit->setObjectName(QStringLiteral("actExit"));

    BSetFilter = new QPushButton(QStringLiteral("Установить фильтр"), this);
    BNoFilter = new QPushButton(QStringLiteral("Отменить фильтр"), this);
    BClear = new QPushButton(QStringLiteral("Очистить условия"), this);
    BReport = new QPushButton(QStringLiteral("Создать отчёт"), this);
    BSetFilter->setObjectName(QStringLiteral("BSetFilter"));
    BNoFilter->setObjectName(QStringLiteral("BNoFilter"));
    BClear->setObjectName(QStringLiteral("BClear"));
    BReport->setObjectName(QStringLiteral("BReport"));

    connect(NFilter, &QAction::triggered, this, &KeysJournalFrame::SetFilterClick);
    connect(NNoFilter, &QAction::triggered, this, &KeysJournalFrame::NoFilterClick);
    connect(NReport, &QAction::triggered, this, &KeysJournalFrame::ReportClick);
    connect(NExit, &QAction::triggered, this, &QDialog::reject);
    followAction(BSetFilter, NFilter);
    followAction(BNoFilter, NNoFilter);
    followAction(BReport, NReport);
    connect(BClear, &QPushButton::clicked, this, &KeysJournalFrame::ClearClick);

    NReport->setVisible(mayReport);
}
