#include "reports/visitors/guestwindow.h"

#include "core/TDMOper.h"
#include "shared/TFProgress.h"
#include "shared/db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace guestwindow
{

QDateEdit* dateEdit(QWidget* parent, const QString& name, const QDate& date)
{
    auto* e = new QDateEdit(date, parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return e;
}

QLineEdit* timeEdit(QWidget* parent, const QString& name, const QString& text)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setInputMask(QStringLiteral("90:00;_"));
    e->setText(text);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000:000")) + 12);
    return e;
}

PeriodGroup::PeriodGroup(const QString& title, const QDate& d1, const QDate& d2, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* layout = new QHBoxLayout(this);
    DE1 = dateEdit(this, QStringLiteral("DE1"), d1);
    METime1 = timeEdit(this, QStringLiteral("METime1"), QStringLiteral("00:00"));
    DE2 = dateEdit(this, QStringLiteral("DE2"), d2);
    METime2 = timeEdit(this, QStringLiteral("METime2"), QStringLiteral("23:59"));
    layout->addWidget(new QLabel(QStringLiteral("с"), this));
    layout->addWidget(DE1);
    layout->addWidget(METime1);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("по"), this));
    layout->addWidget(DE2);
    layout->addWidget(METime2);
    layout->addStretch();
}

QGroupBox* plantGroup(QWidget* parent, const QString& title, QComboBox*& combo, QToolButton*& clear)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("ComboPlant"));
    combo->setMinimumContentsLength(30);
    clear = new QToolButton(box);
    clear->setObjectName(QStringLiteral("SB1"));
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Очистить"));
    layout->addWidget(combo, 1);
    layout->addWidget(clear);
    QComboBox* c = combo;
    QObject::connect(clear, &QToolButton::clicked, combo, [c] { c->setCurrentIndex(-1); });
    return box;
}

QGroupBox* sortGroup(QWidget* parent, int items, QComboBox*& combo)
{
    auto* box = new QGroupBox(QStringLiteral("Сортировка по"), parent);
    auto* layout = new QHBoxLayout(box);
    combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("ComboSort"));
    const QStringList texts{QStringLiteral("Дата и время выдачи карты"),
                            QStringLiteral("ФИО посетителя"),
                            QStringLiteral("Из какой организации"),
                            QStringLiteral("Куда"),
                            QStringLiteral("Номер выданной карты"),
                            QStringLiteral("Оператор, выполнивший выдачу"),
                            QStringLiteral("Номер бланка"),
                            QStringLiteral("Дата и время изъятия пропуска")};
    combo->addItems(texts.mid(0, items));
    combo->setCurrentIndex(0);
    layout->addWidget(combo);
    return box;
}

Progress progressHooks(TFProgress& progress)
{
    Progress hooks;
    hooks.start = [&progress](int total) {
        progress.start(QStringLiteral("Идет формирование отчета ..."), total);
    };
    hooks.step = [&progress] { progress.stepIt(); };
    return hooks;
}

QList<guestlog::Plant> myPlants(db::Database& database, TDMOper& oper)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr, oper.QMyPlant.sql());
    q.exec(oper.QMyPlant.params());
    QList<guestlog::Plant> plants;
    while (q.next())
        plants.append(
            {q.value(QStringLiteral("PLANT_ID")).toInt(), q.value(QStringLiteral("NAME")).toString()});
    q.close();
    tr.commit();
    return plants;
}

void fillPlants(QComboBox* combo, const QList<guestlog::Plant>& plants)
{
    for (const guestlog::Plant& p : plants)
        combo->addItem(p.name, p.id);
    combo->setCurrentIndex(-1);
}

std::optional<int> chosenKey(const QComboBox* combo)
{
    if (combo->currentIndex() < 0 || combo->currentText().isEmpty())
        return std::nullopt;
    return combo->currentData().toInt();
}

} // namespace guestwindow
