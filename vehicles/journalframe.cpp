#include "vehicles/journalframe.h"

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

    BSetFilter = new QPushButton(QStringLiteral("Установить фильтр"), this);
    BNoFilter = new QPushButton(QStringLiteral("Отменить фильтр"), this);
    BClear = new QPushButton(QStringLiteral("Очистить условия"), this);
    BReport = new QPushButton(QStringLiteral("Создать отчёт"), this);

    connect(NFilter, &QAction::triggered, this, &KeysJournalFrame::SetFilterClick);
    connect(NNoFilter, &QAction::triggered, this, &KeysJournalFrame::NoFilterClick);
    connect(NReport, &QAction::triggered, this, &KeysJournalFrame::ReportClick);
    connect(NExit, &QAction::triggered, this, &QDialog::reject);
    connect(BSetFilter, &QPushButton::clicked, this, &KeysJournalFrame::SetFilterClick);
    connect(BNoFilter, &QPushButton::clicked, this, &KeysJournalFrame::NoFilterClick);
    connect(BClear, &QPushButton::clicked, this, &KeysJournalFrame::ClearClick);
    connect(BReport, &QPushButton::clicked, this, &KeysJournalFrame::ReportClick);

    NReport->setVisible(mayReport);
    BReport->setVisible(mayReport);
}
