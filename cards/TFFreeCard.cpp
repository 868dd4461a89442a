/*
 * Shows a card list read through freecards and runs the commands on it. The filter and the order
 * are kept in m_filter and m_order; a change to either, or an action on a card, goes through
 * reread(), which reads m_items from the database again and redraws the grid. Row i of the grid is
 * m_items[i], and current() and the search rest on that, so sorting is left to the query and not
 * done by the widget. Cards are changed by freecards::makeGuest and TFRegCard, not here.
 */
#include "cards/TFFreeCard.h"

#include "cards/TFChTpGuest.h"
#include "cards/TFFiltrCard.h"
#include "cards/TFFindCard.h"
#include "cards/TFRegCard.h"
#include "cards/listbar.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/session.h"
#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int HelpFreeCard = 116;
// Indexed by grid column, so the entries must keep the order of the header labels and of the cells
// in fill(): a click on column 2 sorts by CLI_KIND though the cell shows typeName.
const char* const sortFields[] = {"CODE", "NUM_KD", "CLI_KIND", "F_NAME"};
// The card's state takes the width the other columns leave.
constexpr int StateColumn = 3;

// An action's short text on the tool bar and its hint there.
void toolText(QAction* a, const QString& text, const QString& hint)
{
    a->setIconText(text);
    a->setToolTip(hint);
}
} // namespace

TFFreeCard::TFFreeCard(const CardDesk& desk, CardReader& reader, printing::SpreadsheetStarter& starter,
                       const ScopedStatement& plants, QWidget* parent)
    : QDialog(parent), m_desk(desk), m_reader(reader), m_plants(plants),
      m_excel(std::make_unique<printing::ExcelTemplateReport>(starter)), m_order(freecards::orderBy({}))
{
    setWindowTitle(QStringLiteral("Свободные карты"));
    help::setHelpContext(this, HelpFreeCard);
    execFind = [](TFFindCard& d) { return d.exec(); };
    execFiltr = [](TFFiltrCard& d) { return d.exec(); };
    execChTpGuest = [](TFChTpGuest& d) { return d.exec(); };
    execRegCard = [](TFRegCard& d) { return d.exec(); };

    NGuest =
        addNamedCommand(this, "NGuest", QStringLiteral("Сделать гостевой"), {}, [this] { NGuestClick(); });
    NReplace = addNamedCommand(this, "NReplace", QStringLiteral("Заменить исправной"), {},
                               [this] { NReplaceClick(); });
    NExcel = addNamedCommand(this, "NExcel", QStringLiteral("Создать отчет в формате MSExcel"), {},
                             [this] { NExcelClick(); });
    NFind = addNamedCommand(this, "NFind", QStringLiteral("Поиск "), {}, [this] { SBFindClick(); });
    NFiltr =
        addNamedCommand(this, "NFiltr", QStringLiteral("Установить фильтр"), {}, [this] { SBFiltrClick(); });
    NCancelFiltr = addNamedCommand(this, "NCancelFiltr", QStringLiteral("Отменить фильтр"), {},
                                   [this] { SBCancelFiltrClick(); });
    QAction* exit = addNamedCommand(this, "NExit", QStringLiteral("Выход "), {}, [this] { reject(); });
    auto* bar = new QMenuBar(this);
    bar->addMenu(QStringLiteral("Действия "))->addActions({NGuest, NReplace, NExcel});
    bar->addAction(NFind);
    bar->addMenu(QStringLiteral("Фильтр "))->addActions({NFiltr, NCancelFiltr});
    bar->addAction(exit);

    // A menu shows an action's text and a tool button its icon text, so the menus keep the long
    // captions while the bar gets the short ones.
    toolText(NExcel, QStringLiteral("Excel"), QStringLiteral("Создать отчет в формате MSExcel"));
    toolText(NFind, QStringLiteral("Поиск"), QStringLiteral("Поиск"));
    toolText(NFiltr, QStringLiteral("Фильтр"), QStringLiteral("Фильтр"));
    toolText(NCancelFiltr, QStringLiteral("Без фильтра"), QStringLiteral("Отменить фильтр"));
    toolText(exit, QStringLiteral("Выход"), QStringLiteral("Выход"));
    listbar::Navigator nav;
    // DBGrid1 does not exist yet. The callbacks read the member when they are called, so they must
    // not run before the grid is made below.
    ToolBar = listbar::make(this, {NExcel, NFind, NFiltr, NCancelFiltr}, nav,
                            {.current = [this] { return DBGrid1->currentRow(); },
                             .last = [this] { return DBGrid1->rowCount() - 1; },
                             .to = [this](int row) { moveTo(row); }},
                            {}, exit);
    NavFirst = nav.first;
    NavPrior = nav.prior;
    NavNext = nav.next;
    NavLast = nav.last;

    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setHorizontalHeader(new GridHeader(DBGrid1));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Код карты (dec)"), QStringLiteral("Код карты (hex)"),
                                        QStringLiteral("Тип пользователя"), QStringLiteral("Тип карты")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    // With this policy the grid's own action list is its pop-up menu, so the two addAction() calls
    // below fill it.
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addAction(NGuest);
    DBGrid1->addAction(NReplace);
    StatusBar1 = new QLabel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(ToolBar);
    layout->addWidget(DBGrid1);
    layout->addWidget(StatusBar1);
    resize(560, 480);

    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFFreeCard::titleClick);

    // The guest settings are read once, here, and reused by NGuestClick(); a later change in the
    // database shows only in a new window.
    db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
    m_guest = freecards::readGuestSettings(tr);
    tr.commit();
    reread();
}

// Defined here because the header only declares ExcelTemplateReport and Workbook, and unique_ptr
// needs the complete types to delete them.
TFFreeCard::~TFFreeCard() = default;

void TFFreeCard::reread()
{
    // Taken before fill(), whose setRowCount() can drop the current row. The row number is kept,
    // not the card: with row 7 current and 5 cards left, row 4 is selected; with no current row
    // (-1), row 0.
    const int row = DBGrid1->currentRow();
    db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
    m_items = freecards::read(tr, m_filter, m_order);
    tr.commit();
    fill();
    if (!m_items.isEmpty())
        DBGrid1->selectRow(qBound(0, row, static_cast<int>(m_items.size()) - 1));
}

void TFFreeCard::fill()
{
    DBGrid1->setRowCount(static_cast<int>(m_items.size()));
    for (int i = 0; i < m_items.size(); ++i) {
        const freecards::Item& it = m_items[i];
        const QStringList cells{QString::number(it.CODE), it.NUM_KD, it.typeName, it.F_NAME};
        for (int c = 0; c < cells.size(); ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Counts the rows shown, so under a filter it is not the total of the unfiltered list.
    StatusBar1->setText(QStringLiteral("  Всего: ") + QString::number(m_items.size()));
    fitColumns(DBGrid1, StateColumn);
}

void TFFreeCard::moveTo(int row)
{
    if (DBGrid1->rowCount() > 0)
        DBGrid1->selectRow(std::clamp(row, 0, DBGrid1->rowCount() - 1));
}

// The pointer leads into m_items and is good only until the next reread() replaces the list.
const freecards::Item* TFFreeCard::current() const
{
    const int row = DBGrid1->currentRow();
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

void TFFreeCard::SBFindClick()
{
    TFFindCard find(m_desk.session.Ini, m_desk.messages, m_reader, this);
    if (execFind(find) != QDialog::Accepted)
        return;
    // TFFindCard has already refused a decimal text without a code, so value_or(0) matters only in
    // a search by hex, where byHex sends findRow() to the hex text.
    const bool byHex = find.RGch() == 0;
    const cardcode::Decimal d =
        cardcode::fromDecimal(find.EDec->text().isEmpty() ? QStringLiteral("0") : find.EDec->text());
    const std::optional<int> row = freecards::findRow(m_items, byHex, find.EHex->text(), d.code.value_or(0));
    if (!row) {
        m_desk.messages.information(QStringLiteral("Карта не найдена!"));
        return;
    }
    DBGrid1->selectRow(*row);
}

void TFFreeCard::SBFiltrClick()
{
    TFFiltrCard dialog(this);
    if (execFiltr(dialog) != QDialog::Accepted)
        return;
    switch (dialog.choice()) {
    case 0:
        m_filter = freecards::Filter::All;
        break;
    case 1:
        m_filter = freecards::Filter::FreeOnly;
        break;
    case 2:
        m_filter = freecards::Filter::LostOnly;
        break;
    // Accepted with no button checked: the filter stays and nothing is read again.
    default:
        return;
    }
    reread();
}

void TFFreeCard::SBCancelFiltrClick()
{
    m_filter = freecards::Filter::All;
    reread();
}

void TFFreeCard::titleClick(int column)
{
    if (column < 0 || column >= 4)
        return;
    m_order = freecards::orderBy(QString::fromLatin1(sortFields[column]));
    reread();
}

void TFFreeCard::NGuestClick()
{
    const freecards::Item* it = current();
    if (!it)
        return;
    // The state is known here only by its displayed name, so the comparison is with the text
    // CardStateName() gives.
    if (it->F_NAME == CardStateName(CardState::Lost)) {
        m_desk.messages.error(freecards::lostRefusedText());
        return;
    }
    // Copied so that nothing after the modal dialog depends on the pointer into m_items.
    const int cliN = it->N;
    try {
        // Built inside the try because its constructor reads the database and can throw.
        TFChTpGuest dialog(m_desk.database, m_desk.session, m_plants, m_desk.messages, this);
        if (execChTpGuest(dialog) != QDialog::Accepted)
            return;
        freecards::makeGuest(m_desk.database, m_desk.send, m_desk.session, m_desk.clock, cliN,
                             dialog.choice(), m_guest);
    } catch (const Refusal& e) {
        m_desk.messages.error(e.text());
    } catch (const db::Error& e) {
        m_desk.messages.error(QStringLiteral("Не удалось сделать карту гостевой: ") + e.text());
    }
    // Also reached after a failure, so that the list shows the database as it now stands; a
    // cancelled dialog returns earlier.
    reread();
}

void TFFreeCard::NReplaceClick()
{
    const freecards::Item* it = current();
    if (!it || it->F_NAME != CardStateName(CardState::Lost))
        return;
    {
        // The block ends reg, and with it the polling of the shared reader, before the list is
        // read again, whether or not a card was replaced. The lambda may hold reg by reference
        // because it is stored in reg itself.
        TFRegCard reg(m_desk, m_reader, this);
        reg.setReplaceMode(it->N);
        if (readerSettings)
            reg.readerSettings = [this, &reg] { readerSettings(&reg); };
        execRegCard(reg);
    }
    reread();
}

void TFFreeCard::NExcelClick()
{
    if (!m_excel->ensureStarted())
        return; // no spreadsheet application: nothing to show, as the operator expects
    try {
        // The application is made visible only once the list is complete.
        m_workbook = freecards::exportList(m_excel->Excel(), m_items, m_desk.clock.now().date());
        m_excel->Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        // The list is not made when the application fails, silently; the
        // office is let go so that the next press starts a new one.
        m_workbook.reset();
        officerun::failed(*m_excel);
    }
}
