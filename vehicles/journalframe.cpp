#include "vehicles/journalframe.h"

#include "shared/actionbutton.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

void KeysJournalFrame::makeCommands(bool mayReport)
{
    MainMenu = new QMenuBar(this);
    QMenu* filter = MainMenu->addMenu(QStringLiteral("Фильтр "));
    // The window's commands, each listed in the menu.
    const auto command = [this](QWidget* menu, const char* name, const QString& text, const QKeySequence& key,
                                const std::function<void()>& run) {
        QAction* a = addCommand(this, text, key, run);
        a->setObjectName(QString::fromLatin1(name));
        menu->addAction(a);
        return a;
    };
    NFilter = command(filter, "NFilter", QStringLiteral("Установить фильтр"), Qt::Key_F9,
                      [this] { SetFilterClick(); });
    NNoFilter = command(filter, "NNoFilter", QStringLiteral("Отменить фильтр"), Qt::Key_F10,
                        [this] { NoFilterClick(); });
    NReport = command(MainMenu, "NReport", QStringLiteral(" Отчет "), {}, [this] { ReportClick(); });
    NExit = command(MainMenu, "NExit", QStringLiteral("Выход "), {}, [this] { reject(); });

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
    connect(BClear, &QPushButton::clicked, this, &KeysJournalFrame::ClearClick);

    NReport->setVisible(mayReport);
}
