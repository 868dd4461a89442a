/*
 * Collects the settings of the report on duplicate cards and starts it. The constructor builds two
 * independent sets of radio buttons, one for whose cards count and one for which duplicates, each
 * with a box that matters for a single button only. Signal handlers keep box and button in step
 * and the two dates in order. BBCreateClick takes the settings from request, has them checked and
 * passes them to listdubl::make.
 */
#include "employees/group/TFListDubl.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/TFProgress.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/messages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

constexpr int HelpContext = 137;

QDateEdit* dateEdit(QWidget* parent, const QString& name, const QDate& date)
{
    auto* e = new QDateEdit(date, parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return e;
}

} // namespace

TFListDubl::TFListDubl(const Services& services, TDMOper& oper, QWidget* parent)
    : ReportWindow(services, listdubl::report().release, parent)
{
    QVBoxLayout* layout =
        frame(QStringLiteral("FListDubl"), QStringLiteral("Отчет \"Списки дубликатов\""), HelpContext);

    // Radio buttons exclude each other within one parent, so the separate group boxes keep this
    // choice and the one under "Учитывать" independent.
    auto* kinds = new QGroupBox(QStringLiteral("Формировать"), this);
    auto* kindLayout = new QGridLayout(kinds);
    RBAll = new QRadioButton(QStringLiteral("по всем"), kinds);
    RBStaff = new QRadioButton(QStringLiteral("только по штатным"), kinds);
    RBOutside = new QRadioButton(QStringLiteral("только по сторонним и подрядчикам"), kinds);
    RBPlant = new QRadioButton(QStringLiteral("по предприятию"), kinds);
    ComboPlant = bookBox(kinds);
    ComboPlant->setObjectName(QStringLiteral("ComboPlant"));
    kindLayout->addWidget(RBAll, 0, 0);
    kindLayout->addWidget(RBStaff, 1, 0);
    kindLayout->addWidget(RBOutside, 2, 0);
    kindLayout->addWidget(RBPlant, 3, 0);
    kindLayout->addWidget(ComboPlant, 3, 1);
    RBAll->setChecked(true);
    layout->addWidget(kinds);

    auto* period = new QGroupBox(QStringLiteral("Укажите отчётный период"), this);
    auto* periodLayout = new QHBoxLayout(period);
    // The clock is read once, so both dates start on the same day and the default period is that
    // single day.
    const QDate today = m_clock.now().date();
    DE1 = dateEdit(period, QStringLiteral("DE1"), today);
    DE2 = dateEdit(period, QStringLiteral("DE2"), today);
    periodLayout->addWidget(new QLabel(QStringLiteral("с"), period));
    periodLayout->addWidget(DE1);
    periodLayout->addWidget(new QLabel(QStringLiteral("по"), period));
    periodLayout->addWidget(DE2);
    layout->addWidget(period);

    auto* which = new QGroupBox(QStringLiteral("Учитывать"), this);
    auto* whichLayout = new QGridLayout(which);
    RBAllDup = new QRadioButton(QStringLiteral("все дубликаты"), which);
    RBReason = new QRadioButton(QStringLiteral("выданные по причине"), which);
    ComboRes = new QComboBox(which);
    ComboRes->setObjectName(QStringLiteral("ComboRes"));
    ComboRes->addItems(reasonTexts());
    // addItems makes the first reason current; without the reset one would show while RBAllDup is
    // checked.
    ComboRes->setCurrentIndex(-1);
    whichLayout->addWidget(RBAllDup, 0, 0);
    whichLayout->addWidget(RBReason, 1, 0);
    whichLayout->addWidget(ComboRes, 1, 1);
    RBAllDup->setChecked(true);
    layout->addWidget(which);

    addButtons(QStringLiteral("BBCreate"), QStringLiteral("BBExit"), BBCreate, BBExit,
               [this] { BBCreateClick(); });

    // editingFinished comes on Enter or loss of focus, not on each keystroke, so a half-typed date
    // does not move the other one.
    connect(DE1, &QDateEdit::editingFinished, this, &TFListDubl::DE1Exit);
    connect(DE2, &QDateEdit::editingFinished, this, &TFListDubl::DE2Exit);
    // activated comes only from the user's choice, so emptying the box in the handlers below does
    // not check RBPlant again.
    connect(ComboPlant, &QComboBox::activated, this, [this] { RBPlant->setChecked(true); });
    for (QRadioButton* b : {RBAll, RBStaff, RBOutside})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // Checking RBPlant makes the previous button emit toggled(false). Without this test
            // that signal would wipe the enterprise just picked.
            if (on)
                ComboPlant->setCurrentIndex(-1);
        });
    connect(ComboRes, &QComboBox::activated, this, [this] { RBReason->setChecked(true); });
    connect(RBAllDup, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboRes->setCurrentIndex(-1);
    });

    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr, oper.QMyPlant.sql());
    q.exec(oper.QMyPlant.params());
    while (q.next())
        ComboPlant->addItem(q.value(QStringLiteral("NAME")).toString(),
                            q.value(QStringLiteral("PLANT_ID")).toInt());
    // The query is closed before its transaction commits.
    q.close();
    tr.commit();
    // The first enterprise added became current; left so, request would carry it although RBAll is
    // checked.
    ComboPlant->setCurrentIndex(-1);
}

// The date edited last wins and pulls the other along: with DE2 on 10 March, entering 20 March in
// DE1 moves DE2 to 20 March. setDate does not emit editingFinished, so the two handlers do not
// call each other.
void TFListDubl::DE1Exit()
{
    if (DE1->date().isValid() && DE1->date() > DE2->date())
        DE2->setDate(DE1->date());
}

void TFListDubl::DE2Exit()
{
    if (DE2->date().isValid() && DE2->date() < DE1->date())
        DE1->setDate(DE2->date());
}

// RBAll has no branch of its own: kind then stays as Request sets it. The enterprise fields are
// filled only when an entry is current.
listdubl::Request TFListDubl::request() const
{
    listdubl::Request r;
    if (RBStaff->isChecked())
        r.kind = listdubl::Kind::Staff;
    else if (RBOutside->isChecked())
        r.kind = listdubl::Kind::Outside;
    else if (RBPlant->isChecked())
        r.kind = listdubl::Kind::Plant;
    if (ComboPlant->currentIndex() >= 0) {
        r.plantId = ComboPlant->currentData().toInt();
        r.plantName = ComboPlant->currentText();
    }
    r.byReason = RBReason->isChecked();
    // The position in reasonTexts() serves as the reason, so the order of those texts matters; -1
    // means none was picked.
    r.reason = ComboRes->currentIndex();
    r.d1 = DE1->date();
    r.d2 = DE2->date();
    return r;
}

void TFListDubl::BBCreateClick()
{
    const listdubl::Request r = request();
    // Checked before the progress window is created, so a refusal shows only its warning.
    const QString refused = listdubl::check(r);
    if (!refused.isEmpty()) {
        m_messages.warning(refused);
        return;
    }
    TFProgress progress(this);
    progress.setWindowTitle(QStringLiteral("Идет формирование отчета ..."));
    try {
        listdubl::make(m_dm.database(), m_session, *m_excel, r, m_messages, progress.progress());
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}
