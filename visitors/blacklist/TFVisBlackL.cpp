/*
 * Shows the black list in a grid and lets the operator add, edit, remove, find, sort and export
 * its rows. The query is kept as separate lines, so sorting replaces one line and the grid and
 * export use the same statement. BlackListModel turns query rows into cells and into the
 * structures that the editing and removing calls need. Adding and editing go through function
 * members that open the dialogs. After a change the list is reopened and the cursor placed by a
 * value from the row, because positions may shift.
 */
#include "visitors/blacklist/TFVisBlackL.h"

#include "core/base/bookwindow.h"
#include "core/data/session.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/querymodel.h"
#include "visitors/blacklist/TFAddVisBlack.h"
#include "visitors/blacklist/TFChTipBL.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Fields and Titles are matched by position and must be changed together. FIO and ST are not read
// under these names: data() builds them from the name parts and USER_ID.
const char* const Fields[] = {"FIO", "PASSPORT", "N_ORG", "JOB", "ST", "COMMENT", "DT", "NICKNAME"};
const char* const Titles[] = {"ФИО",
                              "Паспортные данные",
                              "Организация",
                              "Должность",
                              "Бывший сотрудник",
                              "Причина занесения в черный список",
                              "Дата занесения в черный список",
                              "Выполнил оператор"};

QToolButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// --- the grid's model -------------------------------------------------------

BlackListModel::BlackListModel(QueryModel* source, QObject* parent)
    : QueryListModel(source, Fields, Titles, parent)
{
}

// Links a column number to its field name, both for the cells and for sorting by a clicked title.
QString BlackListModel::fieldOf(int column)
{
    return fieldAt(Fields, column);
}

// A null value becomes an empty string, so entryOf needs no null handling.
QString BlackListModel::text(int row, const char* field) const
{
    return m_source->valueAt(row, QString::fromLatin1(field)).toString();
}

blacklist::ListRow BlackListModel::listRow(int row) const
{
    // USER_ID stays a QVariant so that null, meaning no employee, remains distinct from a number.
    // The name is taken from column 0, which therefore has to stay FIO.
    return {.N = m_source->valueAt(row, QStringLiteral("N")).toInt(),
            .USER_ID = m_source->valueAt(row, QStringLiteral("USER_ID")),
            .FIO = data(index(row, 0)).toString()};
}

blacklist::Entry BlackListModel::entryOf(int row) const
{
    return {.F_NAME = text(row, "F_NAME"),
            .S_NAME = text(row, "S_NAME"),
            .M_NAME = text(row, "M_NAME"),
            .N_ORG = text(row, "N_ORG"),
            .JOB = text(row, "JOB"),
            .PASSPORT = text(row, "PASSPORT"),
            .COMMENT = text(row, "COMMENT")};
}

QVariant BlackListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString field = fieldOf(index.column());
    const int row = index.row();
    // This column is a check box without text: ticked when the row has a USER_ID, unticked when it
    // is null. Returning nothing for the other roles keeps the field name from being looked up in
    // the query.
    if (field == u"ST") {
        if (role == Qt::CheckStateRole)
            return m_source->valueAt(row, QStringLiteral("USER_ID")).isNull() ? Qt::Unchecked : Qt::Checked;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    if (field == u"FIO")
        return personname::full(text(row, "F_NAME"), text(row, "S_NAME"), text(row, "M_NAME"));
    const QVariant v = m_source->valueAt(row, field);
    // A null date gives an empty cell; otherwise the time is shown in 24-hour form, such as 14:07.
    if (field == u"DT")
        return v.isNull() ? QVariant()
                          : QVariant(v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    return v;
}

// --- the window -------------------------------------------------------------

TFVisBlackL::TFVisBlackL(db::Database& database, const TOperatorSession& session, IMessages& messages,
                         IErrorReporter& errors, const IClock& clock, printing::SpreadsheetStarter& starter,
                         IniFile* ini, QWidget* parent)
    : ListFrame(database, messages, errors, starter, QStringLiteral("Черный список"), 129, parent),
      m_session(session), m_clock(clock), m_ini(ini), m_lines(blacklist::sql::QWork())
{
    m_model = new BlackListModel(m_work, this);
    DBGridEh1 = makeGrid(m_model, 5);

    SBAdd = button(QStringLiteral("SBAdd"), QStringLiteral("Добавить"), this);
    SBAdd->setToolTip(QStringLiteral("Добавить посетителя в черный список"));
    SBEdit = button(QStringLiteral("SBEdit"), QStringLiteral("Редактировать"), this);
    SBDel = button(QStringLiteral("SBDel"), QStringLiteral("Удалить"), this);
    SBRefr = button(QStringLiteral("SBRefr"), QStringLiteral("Обновить"), this);
    SBPrint = button(QStringLiteral("SBPrint"), QStringLiteral("В MSExcel"), this);
    SBExit = button(QStringLiteral("SBExit"), QStringLiteral("Выход"), this);
    EFind = new QLineEdit(this);

    // The commands are created before the menu and the buttons, which share them; updateActions
    // then only has to set the state of the commands.
    NAddVis = addCommand(this, QStringLiteral("Добавить посетителя в черный список"), {},
                         [this] { addVisitorClick(); });
    NAddEmp = addCommand(this, QStringLiteral("Добавить сотрудника в черный список"), {},
                         [this] { addEmployeeClick(); });
    NAddVis->setObjectName(QStringLiteral("actAddVisitor"));
    NAddEmp->setObjectName(QStringLiteral("actAddEmployee"));
    NEdit = addCommand(this, QStringLiteral("Редактировать данные"), {}, [this] { SBEditClick(); });
    NDel =
        addCommand(this, QStringLiteral("Удалить человека из черного списка"), {}, [this] { SBDelClick(); });
    NRefr = addCommand(this, QStringLiteral("Обновить данные"), {}, [this] { SBRefrClick(); });
    NPrint =
        addCommand(this, QStringLiteral("Создать отчет в формате MSExcel"), {}, [this] { SBPrintClick(); });
    // The button asks which kind to add; the pop-up names both.
    followAction(SBAdd, addCommand(this, SBAdd->text(), {}, [this] { SBAddClick(); }));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({NAddVis, NAddEmp, NEdit, NDel, NRefr});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(NPrint);
    popupOn(PopupMenu1);
    followAction(SBEdit, NEdit);
    SBEdit->setToolTip(QStringLiteral("Редактировать данные"));
    followAction(SBDel, NDel);
    SBDel->setToolTip(QStringLiteral("Удалить посетителя из черного списка"));
    followAction(SBRefr, NRefr);
    SBRefr->setToolTip(QStringLiteral("Обновить данные"));
    followAction(SBPrint, NPrint);
    SBPrint->setToolTip(QStringLiteral("Создать отчет в формате MSExcel"));

    auto* bar = new QHBoxLayout;
    for (QToolButton* b : {SBAdd, SBEdit, SBDel, SBRefr, SBPrint})
        bar->addWidget(b);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    bar->addWidget(EFind, 1);
    bar->addStretch();
    bar->addWidget(SBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    connect(SBExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(EFind, &QLineEdit::textChanged, this, &TFVisBlackL::EFindChange);

    // The visitor flag is written only after an accepted choice; false means that the operator
    // backed out.
    chooseKind = [this](bool& visitor) {
        TFChTipBL chooser(this);
        if (chooser.exec() != QDialog::Accepted)
            return false;
        visitor = chooser.TP;
        return true;
    };
    // Both lists are read before the dialog opens, and an exception from that reaches the handler
    // in addVisitorClick. An empty result means cancelled; otherwise the surname as stored is
    // returned, which the list is then searched for.
    addVisitor = [this]() -> std::optional<QString> {
        TFAddVisBlack dialog(m_database, m_session, m_clock, m_messages, m_errors,
                             TFAddVisBlack::readOrgs(m_database), TFAddVisBlack::readJobs(m_database), m_ini,
                             this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.FN;
    };
    // The row number, the contents and the lock are all set before exec, because saving depends on
    // them. Names are locked for a row that belongs to an employee.
    editRow = [this](int n, const blacklist::Entry& entry, bool employee) {
        TFAddVisBlack dialog(m_database, m_session, m_clock, m_messages, m_errors,
                             TFAddVisBlack::readOrgs(m_database), TFAddVisBlack::readJobs(m_database), m_ini,
                             this);
        dialog.CD = n;
        dialog.setEntry(entry);
        if (employee)
            dialog.lockNames();
        return dialog.exec() == QDialog::Accepted;
    };
    // Sets the starting state of the commands while no list is open yet.
    updateActions();
}

TFVisBlackL::~TFVisBlackL() = default;

QString TFVisBlackL::statement() const
{
    // Joined anew on each call, so a changed order line takes effect at the next opening or
    // export.
    return m_lines.join(u'\n');
}

bool TFVisBlackL::openList()
{
    reopenAt({});
    return m_open;
}

// Reopens the query and moves to the first row that passes the test. With no test or no match
// findRow's place is taken by -1, and the cursor goes to row 0. If the list cannot be opened, the
// cursor and commands are left as they are.
void TFVisBlackL::reopenAt(const std::function<bool(const QVariantList& values)>& test)
{
    if (!setList(statement()))
        return;
    const int r = test ? m_work->findRow(0, test) : -1;
    moveTo(r >= 0 ? r : 0);
    updateActions();
}

void TFVisBlackL::reopenAtRow(int n)
{
    // The column index is looked up once, before reopening. It stays valid because only the order
    // line of the statement changes, not its columns.
    const int column = m_work->columnOf(QStringLiteral("N"));
    reopenAt([column, n](const QVariantList& v) { return v.value(column).toInt() == n; });
}

void TFVisBlackL::updateActions()
{
    const bool row = m_open && currentRow() >= 0;
    // Either right is enough for the export. Without one the command is hidden altogether; with
    // one it is visible but disabled until a list is open.
    const bool print = m_session.hasRight(u'J') || m_session.hasRight(u'R');
    NEdit->setEnabled(row);
    NDel->setEnabled(row);
    NPrint->setEnabled(m_open && print);
    NPrint->setVisible(print);
}

void TFVisBlackL::SBAddClick()
{
    bool visitor = false;
    if (!chooseKind(visitor))
        return;
    if (visitor)
        addVisitorClick();
    else
        addEmployeeClick();
}

void TFVisBlackL::addVisitorClick()
{
    std::optional<QString> fn;
    try {
        fn = addVisitor();
    } catch (const std::exception& e) {
        m_errors.report(e);
        return;
    }
    // No value means that the dialog was cancelled, so the list and cursor stay as they are.
    if (!fn)
        return;
    const int column = m_work->columnOf(QStringLiteral("F_NAME"));
    reopenAt([column, name = *fn](const QVariantList& v) { return v.value(column).toString() == name; });
}

void TFVisBlackL::addEmployeeClick()
{
    // Does nothing as long as no function for adding an employee has been set.
    if (!addEmployee)
        return;
    std::optional<int> uid;
    try {
        uid = addEmployee();
    } catch (const std::exception& e) {
        m_errors.report(e);
        return;
    }
    if (!uid)
        return;
    const int column = m_work->columnOf(QStringLiteral("USER_ID"));
    reopenAt([column, id = *uid](const QVariantList& v) {
        // The null test is needed because a null converts to 0, so a visitor's row would otherwise
        // match an id of 0.
        return !v.value(column).isNull() && v.value(column).toInt() == id;
    });
}

void TFVisBlackL::SBEditClick()
{
    const int row = currentRow();
    if (!m_open || row < 0)
        return;
    // The key is taken before the dialog opens, since the row's position may differ once the list
    // has been reopened.
    const blacklist::ListRow listRow = m_model->listRow(row);
    bool written = false;
    try {
        written = editRow(listRow.N, m_model->entryOf(row), !listRow.USER_ID.isNull());
    } catch (const std::exception& e) {
        m_errors.report(e);
        return;
    }
    if (written)
        reopenAtRow(listRow.N);
}

void TFVisBlackL::SBDelClick()
{
    const int row = currentRow();
    if (!m_open || row < 0)
        return;
    const blacklist::ListRow listRow = m_model->listRow(row);
    // Asks for confirmation by name; nothing is removed unless the answer is yes.
    if (!m_messages.question(blacklist::removeQuestion(listRow.FIO)))
        return;
    try {
        blacklist::remove(m_database, m_session, m_clock, listRow);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            m_errors.report(e);
        else
            m_messages.error(blacklist::removeErrorText(e.text()));
        return;
    }
    reopenAt({});
    // The next row has moved up into the removed position, so the same index is used. After
    // removing the last of five rows, index 4, four remain and min(4, 3) selects index 3.
    moveTo(std::min(row, m_model->rowCount() - 1));
}

void TFVisBlackL::SBRefrClick()
{
    const int row = currentRow();
    if (!m_open || row < 0) {
        reopenAt({});
        return;
    }
    // The row is found again by its N, not its position, since other rows may have come, gone or
    // changed order. If it no longer exists, the cursor goes to the first row.
    reopenAtRow(m_model->listRow(row).N);
}

void TFVisBlackL::EFindChange(const QString& text)
{
    if (!m_open)
        return;
    // Spaces around the text are ignored, and text of spaces alone counts as empty and returns to
    // the first row.
    const QString find = text.trimmed();
    if (find.isEmpty()) {
        moveTo(0);
        return;
    }
    // Matches the beginning of the surname in either case, so "ива" finds "Иванов". Without a
    // match the cursor stays put.
    const int r = rowWhere(QStringLiteral("F_NAME"), [&find](const QVariant& v) {
        return v.toString().startsWith(find, Qt::CaseInsensitive);
    });
    if (r >= 0)
        moveTo(r);
}

void TFVisBlackL::titleClick(int column)
{
    const QString order = blacklist::orderBy(BlackListModel::fieldOf(column));
    // An empty order means that the list cannot be sorted by this column, and the present order is
    // kept.
    if (order.isEmpty())
        return;
    // The new order is stored even while the list is closed and applies when it is opened. An open
    // list is refreshed at once, which keeps the cursor on the same person.
    m_lines[blacklist::sql::OrderLine] = order;
    if (m_open)
        SBRefrClick();
}

void TFVisBlackL::SBPrintClick()
{
    if (!m_open)
        return;
    // The rows are read again from the database with the current statement, so the report follows
    // the chosen order but may include changes made since the grid was filled.
    toExcel([this](printing::Spreadsheet& excel) {
        blacklist::exportList(excel, blacklist::readExportRows(m_database, statement()), m_clock.now());
    });
}
