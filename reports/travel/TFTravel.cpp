/*
 * Shows one employee's entries and exits for a period in a grid and passes the same rows to a
 * workbook or a text list. The name and number combos hold the same employee ids and follow each
 * other. A run stores its rows in m_moves and sets m_open, which the two exports require; choosing
 * another employee clears both, so rows never appear under another person's name.
 */
#include "reports/travel/TFTravel.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "reports/travel/travel.h"
#include "shared/TFErrList.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/periodgroup.h"
#include "shared/personname.h"
#include "shared/termination.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace
{

constexpr int HelpContext = 144;

QPushButton* button(QDialogButtonBox* box, const char* name, const QString& text,
                    QDialogButtonBox::ButtonRole role)
{
    QPushButton* b = box->addButton(text, role);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, Enter pressed in a field would otherwise click an auto-default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the window in a fixed order: widgets, commands, the employee list, and last the combo
// connections, so that filling the combos sets off no handler.
TFTravel::TFTravel(const Services& services, QWidget* parent)
    : ReportWindow(services, printing::ReleaseKind::ShowAndRelease, parent)
{
    QVBoxLayout* layout =
        frame(QStringLiteral("FTravel"), QStringLiteral("Информация о входах/выходах человека"), HelpContext);
    setMinimumSize(360, 200);
    setMaximumWidth(750);

    auto* who = new QGroupBox(QStringLiteral("Сотрудник"), this);
    auto* whoLayout = new QGridLayout(who);
    ComboSotr = bookBox(who);
    ComboSotr->setObjectName(QStringLiteral("ComboSotr"));
    ComboTab = bookBox(who);
    ComboTab->setObjectName(QStringLiteral("ComboTab"));
    whoLayout->addWidget(new QLabel(QStringLiteral("ФИО"), who), 0, 0);
    whoLayout->addWidget(ComboSotr, 0, 1);
    whoLayout->addWidget(new QLabel(QStringLiteral("Таб. №"), who), 1, 0);
    whoLayout->addWidget(ComboTab, 1, 1);
    whoLayout->setColumnStretch(1, 1);
    layout->addWidget(who);

    auto* period = new QGroupBox(QStringLiteral("За период"), this);
    auto* periodLayout = new QHBoxLayout(period);
    const QDate today = m_clock.now().date();
    auto* dates = new PeriodGroup(period);
    DEn = dates->fromDate;
    DEn->setObjectName(QStringLiteral("DEn"));
    DEk = dates->toDate;
    DEk->setObjectName(QStringLiteral("DEk"));
    // On 15 May the period starts as 8 May to 15 May.
    dates->reset(today.addDays(-7), today);
    periodLayout->addWidget(dates);
    layout->addWidget(period);

    ChDozv = new QCheckBox(QStringLiteral("Показать события \"разрешен вход\" и \"разрешен выход\""), this);
    ChDozv->setObjectName(QStringLiteral("ChDozv"));
    layout->addWidget(ChDozv);

    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Вход/Выход"),
                                        QStringLiteral("Турникет"),
                                        QStringLiteral("Комментарий СКУД Таврен")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumHeight(160);
    // Hidden until a run succeeds, which keeps the window small at first.
    DBGrid1->setVisible(false);
    layout->addWidget(DBGrid1, 1);
    // With a fixed height these leave any extra room to the grid.
    for (QWidget* fixed :
         {static_cast<QWidget*>(who), static_cast<QWidget*>(period), static_cast<QWidget*>(ChDozv)})
        fixed->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* buttons = new QDialogButtonBox(this);
    BBDoIt = button(buttons, "BBDoIt", QStringLiteral("Выполнить"), QDialogButtonBox::ActionRole);
    BBExcel = button(buttons, "BBExcel", QStringLiteral("В MSExcel"), QDialogButtonBox::ActionRole);
    BBPrint = button(buttons, "BBPrint", QStringLiteral("В текстовый файл"), QDialogButtonBox::ActionRole);
    BBClose = button(buttons, "BBClose", QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    // The pop-up menu lists the commands with a key.
    QAction* doIt =
        addNamedCommand(this, "NDoIt", QStringLiteral("Выполнить"), Qt::Key_F9, [this] { BBDoItClick(); });
    QAction* close =
        addNamedCommand(this, "NClose", QStringLiteral("Выход"), Qt::Key_Escape, [this] { reject(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
    followActionWithKey(BBDoIt, doIt);
    followActionWithKey(BBClose, close);
    // The commands without a key stay out of the pop-up menu.
    removeAction(addButtonCommand(this, BBExcel, [this] { BBExcelClick(); }));
    removeAction(addButtonCommand(this, BBPrint, [this] { BBPrintClick(); }));
    connect(DEn, &QLineEdit::editingFinished, this, &TFTravel::DEnExit);

    // BBPrintClick shows its list through this member, so another callable can be put in place of
    // the modal exec.
    execList = [](TFErrList& list) { list.exec(); };

    db::Transaction tr(m_dm.database(), db::Transaction::ReadOnly);
    tr.start();
    db::Query q(tr, m_dm.QSt.sql());
    q.exec(m_dm.QSt.params());
    while (q.next()) {
        // The same id goes into both combos, which is what lets chooseEmployee find the matching
        // item. Columns 1 to 3 are the parts of the name, column 4 the text of ComboTab.
        const int id = q.value(0).toInt();
        ComboSotr->addItem(
            personname::full(q.value(1).toString(), q.value(2).toString(), q.value(3).toString()), id);
        ComboTab->addItem(q.value(4).toString(), id);
    }
    q.close();
    tr.commit();
    // Filling selected the first employee in each combo; the window starts with nobody chosen.
    ComboSotr->setCurrentIndex(-1);
    ComboTab->setCurrentIndex(-1);
    // This combo alone closes the result. A new number still does so, because chooseEmployee then
    // changes the index here and this handler runs.
    connect(ComboSotr, &QComboBox::currentIndexChanged, this, [this] {
        closeMove();
        chooseEmployee(ComboSotr, ComboTab);
    });
    connect(ComboTab, &QComboBox::currentIndexChanged, this, [this] { chooseEmployee(ComboTab, ComboSotr); });
}

// Carries the choice of one combo over to the other by employee id. Setting the index fires the
// other combo's handler, which calls back with the roles swapped; the ids are equal by then, so
// the exchange stops after one round.
void TFTravel::chooseEmployee(QComboBox* from, QComboBox* to)
{
    const QVariant id = from->currentData();
    if (to->currentData() == id)
        return;
    // With nothing chosen there is no id, and the other combo is cleared as well.
    to->setCurrentIndex(id.isValid() ? to->findData(id) : -1);
}

// Drops the result along with its grid. With m_open false, both export commands return at once.
void TFTravel::closeMove()
{
    m_open = false;
    m_moves.clear();
    DBGrid1->setRowCount(0);
    DBGrid1->setVisible(false);
}

void TFTravel::DEnExit()
{
    // Moves the end up to a later start: with 10 May entered against an end of 5 May, the end
    // becomes 10 May. An invalid start changes nothing.
    if (DEn->date().isValid() && (!DEk->date().isValid() || DEk->date() < DEn->date()))
        DEk->setDate(DEn->date());
}

// Runs the query and shows its rows. The old result is closed first, so a refused or failed run
// leaves no earlier rows to export. Afterwards a small window grows to make room: 360 by 200
// becomes 640 by 450, while one 700 wide keeps its width.
void TFTravel::BBDoItClick()
{
    closeMove();
    travel::Request r;
    // With nobody chosen this is 0, and travel::run receives it as such.
    r.userId = ComboSotr->currentData().toInt();
    r.fio = ComboSotr->currentText();
    r.from = DEn->date();
    r.to = DEk->date();
    r.permitted = ChDozv->isChecked();
    try {
        const std::optional<QList<passages::Passage>> moves = travel::run(m_dm.database(), r, m_messages);
        // No value ends the click with the grid still hidden. An empty list is a result: it opens
        // a grid without rows, which can be exported.
        if (!moves)
            return;
        m_moves = *moves;
    } catch (const StopRequested&) {
        // Caught ahead of std::exception so that a stop is passed on and not reported as an error.
        throw;
    } catch (const std::exception& e) {
        m_reporter.report(e);
        return;
    }
    // Set only now that m_moves holds a complete result.
    m_open = true;
    DBGrid1->setRowCount(static_cast<int>(m_moves.size()));
    for (int i = 0; i < m_moves.size(); ++i) {
        const passages::Passage& p = m_moves[i];
        // The order must match the four column headers.
        const QStringList texts{p.dt.toString(QStringLiteral("dd.MM.yyyy hh:mm")), travel::VV(p.event),
                                p.pobjText, p.cliText};
        for (int c = 0; c < texts.size(); ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(texts[c]));
    }
    DBGrid1->resizeColumnsToContents();
    DBGrid1->setVisible(true);
    // The grid takes the room below the choices.
    if (height() < 450 || width() < 640)
        resize(qBound(640, width(), 750), qMax(height(), 450));
}

void TFTravel::BBExcelClick()
{
    // m_open is tested first, so the office is not started when there is nothing to export.
    if (!m_open || !m_excel->ensureStarted())
        return;
    try {
        travel::toWorkbook(m_excel->Excel(), ComboSotr->currentText(), DEn->text(), DEk->text(), m_moves);
        // Shown once the workbook is filled; after an error the line is skipped and reportFailure
        // takes over.
        m_excel->Excel().setVisible(true);
    } catch (const StopRequested&) {
        // The unfinished workbook is closed; the office goes with the window.
        throw;
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

// Offers the rows as text in a list window. The rows come from m_moves, so the log is not read
// again.
void TFTravel::BBPrintClick()
{
    if (!m_open)
        return;
    // A local object is enough because the default execList blocks until the window is closed.
    TFErrList list(m_messages, this);
    list.setWindowTitle(QStringLiteral("Информация о входах/выходах сотрудника"));
    list.ExeDir = m_session.ExeDir;
    // The path is only handed to the list here; nothing is written by this method itself.
    list.SPath = travel::textPath(m_session.ExeDir, ComboSotr->currentText());
    list.addLines(
        travel::textLines(ComboSotr->currentText(), DEn->text(), DEk->text(), m_moves, m_clock.now().date()));
    execList(list);
}
