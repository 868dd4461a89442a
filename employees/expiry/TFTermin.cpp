/*
 * Dialog that lists card holders by user group and expiry period, exports the list to a
 * spreadsheet and extends the cards' expiry dates. BBSelectClick reads the rows into m_rows and
 * fill() shows them in the grid; export and extension then work from m_rows, not from the grid
 * cells. m_open tells whether a list has been read for the current filter: changing a filter
 * closes the list, and export and extension refuse to run until the next selection. After an
 * extension the list is read again, so the grid follows the database.
 */
#include "employees/expiry/TFTermin.h"

#include "core/data/session.h"
#include "core/office/officerun.h"
#include "employees/expiry/TFParTermin.h"
#include "printing/spreadsheet.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/progressbar.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
constexpr int HelpTermin = 128;
// The sort field of each grid column; empty: no sort.
const char* const sortFields[] = {"", "FIO", "EXPDATETIME", "LEVEL_KD", "DEPAR", "TYPE", "PLANT"};
// The department or organisation takes the width the other columns leave.
constexpr int DeparColumn = 4;
} // namespace

TFTermin::TFTermin(db::Database& database, TOperatorSession& session, IMessages& messages, IClock& clock,
                   NoticeSender send, printing::SpreadsheetStarter& starter, QWidget* parent)
    : QDialog(parent), m_db(database), m_session(session), m_messages(messages), m_clock(clock),
      m_send(std::move(send)), m_excel(std::make_unique<printing::ExcelTemplateReport>(starter))
{
    setWindowTitle(QStringLiteral("Отчет об истечении срока действия карт"));
    help::setHelpContext(this, HelpTermin);
    execParTermin = [](TFParTermin& d) { return d.exec(); };

    auto* groupBox = new QGroupBox(QStringLiteral(" ВЫБРАТЬ "), this);
    RBStaff = new QRadioButton(termin::groupCaption(termin::Staff), groupBox);
    RBOutside = new QRadioButton(termin::groupCaption(termin::Outside), groupBox);
    RBAll = new QRadioButton(termin::groupCaption(termin::AllUsers), groupBox);
    RBStaff->setChecked(true);
    auto* gl = new QVBoxLayout(groupBox);
    for (QRadioButton* b : {RBStaff, RBOutside, RBAll})
        gl->addWidget(b);
    auto* periodBox = new QGroupBox(QStringLiteral(" у которых срок действия карты "), this);
    RBDays = new QRadioButton(QStringLiteral("истекает в течение"), periodBox);
    RBExpired = new QRadioButton(QStringLiteral("уже истёк"), periodBox);
    RBDays->setChecked(true);
    SEDays = new QSpinBox(periodBox);
    SEDays->setRange(termin::MinDays, termin::MaxDays);
    SEDays->setValue(termin::DefaultDays);
    auto* days = new QHBoxLayout;
    days->addWidget(RBDays);
    days->addWidget(SEDays);
    days->addWidget(new QLabel(QStringLiteral("дней"), periodBox));
    auto* pl = new QVBoxLayout(periodBox);
    pl->addLayout(days);
    pl->addWidget(RBExpired);
    auto* g1 = new QButtonGroup(this);
    for (QRadioButton* b : {RBStaff, RBOutside, RBAll})
        g1->addButton(b);
    auto* g2 = new QButtonGroup(this);
    g2->addButton(RBDays);
    g2->addButton(RBExpired);

    auto* buttons = new QDialogButtonBox(this);
    BBSelect = buttons->addButton(QStringLiteral("Выбрать"), QDialogButtonBox::ActionRole);
    BBExcel = buttons->addButton(QStringLiteral("Вывести в Excel"), QDialogButtonBox::ActionRole);
    BBAllExt = buttons->addButton(QStringLiteral("Продлить всем"), QDialogButtonBox::ActionRole);
    BBMarked = buttons->addButton(QStringLiteral("Продлить отмеченным"), QDialogButtonBox::ActionRole);
    BBExit = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    // Push buttons in a QDialog are auto-default, so Enter in the days box could otherwise press
    // one of them.
    for (QPushButton* b : {BBSelect, BBExcel, BBAllExt, BBMarked, BBExit})
        b->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);

    DBGrid1 = new QTableWidget(0, 7, this);
    DBGrid1->setHorizontalHeader(new GridHeader(DBGrid1));
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Таб.номер"), QStringLiteral("ФИО"), QStringLiteral("Действительна до"),
         QStringLiteral("Уровень доступа"), QStringLiteral("Подразделение / Организация"),
         QStringLiteral("Тип пользователя"), QStringLiteral("Предприятие - владелец карты")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->verticalHeader()->hide();
    // The grid's pop-up menu lists its commands.
    NUnselect = addNamedCommand(DBGrid1, "NUnselect", QStringLiteral("Отменить выделение"), {},
                                [this] { NUnselectClick(); });
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* top = new QHBoxLayout;
    top->addWidget(groupBox);
    top->addWidget(periodBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    layout->addWidget(ProgressBar1);
    layout->addWidget(DBGrid1);
    resize(900, 560);

    // Connected after the defaults are set, so building the window does not call closeList().
    // Switching a radio button emits toggled from the one going off and from the one going on;
    // closing twice is harmless.
    for (QRadioButton* b : {RBStaff, RBOutside, RBAll, RBDays, RBExpired})
        connect(b, &QRadioButton::toggled, this, &TFTermin::closeList);
    connect(SEDays, &QSpinBox::valueChanged, this, &TFTermin::closeList);
    addButtonCommand(this, BBSelect, [this] { BBSelectClick(); });
    addButtonCommand(this, BBExcel, [this] { BBExcelClick(); });
    addButtonCommand(this, BBAllExt, [this] { BBAllClick(); });
    addButtonCommand(this, BBMarked, [this] { BBMarkedClick(); });
    addButtonCommand(this, BBExit, [this] { reject(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFTermin::titleClick);

    // Has to come last: the first selection reads the filter widgets with their defaults and fills
    // the grid at once.
    BBSelectClick();
}

// Defined here because the header only forward-declares the report and workbook classes, and
// unique_ptr needs the complete types to delete them.
TFTermin::~TFTermin() = default;

termin::Group TFTermin::group() const
{
    if (RBOutside->isChecked())
        return termin::Outside;
    if (RBAll->isChecked())
        return termin::AllUsers;
    return termin::Staff;
}

void TFTermin::closeList()
{
    // Drops the rows together with the flag, so an export or extension cannot use a list chosen
    // under an older filter.
    m_open = false;
    m_rows.clear();
    DBGrid1->setRowCount(0);
}

void TFTermin::BBSelectClick()
{
    // A database error in the read or the commit closes the list, so rows of an earlier selection
    // do not stay on screen. An empty result still counts as open: the export and extension
    // commands accept it.
    try {
        db::Transaction tr(m_db, db::Transaction::ReadOnly);
        m_rows = termin::read(tr, group(), RBExpired->isChecked(), SEDays->value(), m_session, m_clock.now(),
                              m_order);
        tr.commit();
        m_open = true;
    } catch (const db::Error& e) {
        closeList();
        m_messages.error(e.text());
        return;
    }
    fill();
}

void TFTermin::fill()
{
    // Grid row i shows m_rows[i]. BBMarkedClick turns selected rows back into cards by that index,
    // so the grid must not be sorted or filtered on its own.
    DBGrid1->clearSelection();
    DBGrid1->setRowCount(static_cast<int>(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const termin::Row& r = m_rows[i];
        // The cells follow the column order of the header labels and of sortFields. A null level
        // gives an empty cell.
        const QStringList cells{r.TN,
                                r.FIO,
                                r.expires.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                                r.level.isNull() ? QString() : r.level.toString(),
                                r.DEPAR,
                                r.typeName,
                                r.plantName};
        for (int c = 0; c < cells.size(); ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    fitColumns(DBGrid1, DeparColumn);
}

void TFTermin::titleClick(int column)
{
    // sortFields has seven entries, one for each grid column; this keeps the index inside it.
    if (column < 0 || column >= 7)
        return;
    const QString order = termin::orderBy(QString::fromLatin1(sortFields[column]));
    if (order.isEmpty())
        return;
    // Kept even while the list is closed, so the next selection uses it. With an open list the
    // rows are read again, since the order is applied in the read and not in the grid.
    m_order = order;
    if (m_open)
        BBSelectClick();
}

void TFTermin::BBExcelClick()
{
    if (!m_open) {
        m_messages.information(QStringLiteral("Сначала выберите данные!"));
        return;
    }
    if (!m_excel->ensureStarted())
        return; // no spreadsheet application: the list is not made
    const Progress progress = progressbar::bind(ProgressBar1);
    progress.begin(m_rows.size());
    try {
        m_workbook = termin::exportList(m_excel->Excel(), m_rows, group(), RBExpired->isChecked(),
                                        SEDays->value(), progress.step);
        m_excel->Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        // The application failed midway: the list is left unfinished and the
        // office let go, silently; the next press starts a new one.
        m_workbook.reset();
        officerun::failed(*m_excel);
    }
    progressbar::reset(ProgressBar1);
}

void TFTermin::extend(const QList<termin::Row>& rows)
{
    // The unblock box is shown for the expired list alone; for cards about to expire unblock()
    // therefore returns false.
    TFParTermin dialog(m_messages, m_clock.now().date(), RBExpired->isChecked(), this);
    if (execParTermin(dialog) != QDialog::Accepted)
        return;
    const Progress progress = progressbar::bind(ProgressBar1);
    progress.begin(rows.size());
    termin::extendAll(
        m_db, m_send, m_session, m_clock, rows, dialog.date(), dialog.unblock(),
        [this](const QString& text) { m_messages.error(text); }, progress.step);
    progressbar::reset(ProgressBar1);
    // rows may be m_rows itself (BBAllClick passes it by reference), and this call replaces
    // m_rows, so it has to stay after the last use of rows. A cancelled dialog has returned
    // earlier, without a new read.
    BBSelectClick();
}

void TFTermin::BBAllClick()
{
    if (!m_open) {
        m_messages.information(QStringLiteral("Сначала выберите данные!"));
        return;
    }
    extend(m_rows);
}

void TFTermin::BBMarkedClick()
{
    if (!m_open) {
        m_messages.information(QStringLiteral("Сначала выберите данные!"));
        return;
    }
    // Row numbers are collected first and m_rows is then walked from the top, so the cards go out
    // in list order whatever the order of the clicks: picking row 5 and then row 2 gives 2, 5.
    QSet<int> picked;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        picked.insert(i.row());
    if (picked.isEmpty()) {
        m_messages.information(QStringLiteral("Ни один пользователь не выбран."));
        return;
    }
    QList<termin::Row> rows;
    for (int i = 0; i < m_rows.size(); ++i)
        if (picked.contains(i))
            rows.append(m_rows[i]);
    // rows holds its own list, so clearing the marks does not affect the extension. The marks are
    // gone even when the date dialog is then cancelled.
    DBGrid1->clearSelection();
    extend(rows);
}

void TFTermin::NUnselectClick()
{
    DBGrid1->clearSelection();
}
