/*
 * Shows the register of regular visitors in a grid and turns each command into a call of the
 * regulars functions, which hold the SQL and the rules. A command takes the current row's key N,
 * runs a dialog or a database call, and then goes through reopenAt, which runs the list again and
 * places the cursor. The grid and the export both get their query from statement(), so the filter
 * in m_filter and the order in m_order apply to both. The card and the filter dialog are reached
 * through runCard and chooseFilter.
 */
#include "visitors/regulars/TFListGuest.h"

#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/refusal.h"
#include "visitors/regulars/TFFiltrGuest.h"
#include "visitors/regulars/TFGuestCard.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

using namespace regulars;

namespace
{

// Fields and Titles are matched by position: a new column needs an entry at the same place in
// both, and ColumnCount raised with them.
const char* const Fields[] = {"FIO", "DEPTORENT", "NAMESPEC", "PASSPORT", "FIOZ", "ORGZ", "PLANT", "WT"};
const char* const Titles[] = {"ФИО",
                              "Организация",
                              "Должность",
                              "Паспортные данные",
                              "Заявитель\nФИО",
                              "Заявитель\nПодразделение",
                              "Заявитель\nПредприятие",
                              "Пропуск заказан"};
constexpr int ColumnCount = 8;

} // namespace

// --- the grid's model -------------------------------------------------------

RegularListModel::RegularListModel(QueryModel* source, QObject* parent)
    : QueryListModel(source, Fields, Titles, parent)
{
}

QString RegularListModel::fieldOf(int column)
{
    return fieldAt(Fields, column);
}

// --- the window -------------------------------------------------------------

TFListGuest::TFListGuest(const Services& services, QWidget* parent)
    : VisitorListFrame(services, QStringLiteral("Список постоянных посетителей"), 133,
                       QStringLiteral("order by v.FAMNAME, v.GIVENNAME"), parent)
{
    // The actions are created first because listGrid, listMenu and layOut below take them as
    // arguments.
    NAdd = command(QStringLiteral("Добавить посетителя"), {}, [this] { NAddClick(); });
    NEdit = command(QStringLiteral("Редактировать посетителя"), {}, [this] { NEditClick(); });
    NDel = command(QStringLiteral("Удалить посетителя"), {}, [this] { NDelClick(); });
    m_model = new RegularListModel(m_work, this);
    listGrid(m_model, ColumnCount - 1, NEdit);
    listMenu(QStringLiteral("Посетители"), {NAdd, NEdit, NDel});

    EFind = new QLineEdit(this);
    EFind->setMaximumWidth(260);
    layOut({{QStringLiteral("SBAdd"), NAdd, QStringLiteral("Добавить")},
            {QStringLiteral("SBEdit"), NEdit, QStringLiteral("Редактировать")},
            {QStringLiteral("SBDel"), NDel, QStringLiteral("Удалить")},
            {QStringLiteral("SBFiltr"), NFiltr, QStringLiteral("Фильтр")}},
           {new QLabel(QStringLiteral("Поиск:"), this), EFind});

    connect(EFind, &QLineEdit::textChanged, this, &TFListGuest::EFindChange);

    // The lookups are read anew at each opening, so the card offers organizations and employees
    // added since the last one.
    runCard = [this](const Form& form) -> std::optional<int> {
        TFGuestCard card({m_s.database, m_s.session, m_s.messages, m_s.errors, m_s.tree, m_s.devices},
                         readLookups(m_s.database, m_s.firm, m_s.oper, m_s.session.FullDepNames), this);
        card.setForm(form);
        if (card.exec() != QDialog::Accepted)
            return std::nullopt;
        return card.CodVis();
    };
    chooseFilter = [this]() -> std::optional<Filter> {
        // Only plants and orgs are used here, so the form of the department names does not matter
        // and false is passed.
        const Lookups l = readLookups(m_s.database, m_s.firm, m_s.oper, false);
        TFFiltrGuest dialog(l.plants, l.orgs, m_s.messages, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.result();
    };
    updateActions();
}

TFListGuest::~TFListGuest() = default;

Statement TFListGuest::statement() const
{
    return listStatement(m_s.session, m_filter, m_order);
}

bool TFListGuest::openList()
{
    reopenAt(-1);
    return m_open;
}

void TFListGuest::reopenAt(int n)
{
    const Statement st = statement();
    if (!setList(st.sql, st.params))
        return;
    // A positive key is looked up in the fresh rows, as after a save; -1 goes to row 0, as after a
    // removal or a change of filter.
    moveTo(n > 0 ? rowOfKey(n) : 0);
    updateActions();
}

void TFListGuest::updateActions()
{
    const bool row = updateListActions();
    for (QAction* a : {NEdit, NDel})
        a->setEnabled(row);
}

void TFListGuest::openCard(const Form& form)
{
    const std::optional<int> n = asked<int>([this, &form] { return runCard(form); });
    // A cancelled card gives no number, so the list is not read again. After an OK it is, since a
    // changed surname can move the visitor to another row.
    if (n && *n > 0)
        reopenAt(*n);
}

void TFListGuest::NAddClick()
{
    openCard(newForm(m_s.session));
}

void TFListGuest::NEditClick()
{
    const int row = currentRow();
    if (!m_open || row < 0)
        return;
    Form form;
    try {
        // The card is filled from the database by key, not from the grid, whose values may be out
        // of date. A row deleted meanwhile arrives as a Refusal and is shown as a plain message.
        form = fill(m_s.database, m_model->value(row, "N").toInt());
    } catch (const Refusal& r) {
        m_s.messages.error(r.text());
        return;
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    openCard(form);
}

void TFListGuest::NDelClick()
{
    const int row = rowToRemove(deleteQuestion);
    if (row < 0)
        return;
    try {
        remove(m_s.database, m_model->value(row, "N").toInt());
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    reopenAt(-1);
}

void TFListGuest::NBlackClick()
{
    const int row = blackListRow();
    if (row < 0)
        return;
    VisitorRow v;
    v.FAMNAME = m_model->value(row, "FAMNAME").toString();
    v.GIVENNAME = m_model->value(row, "GIVENNAME").toString();
    v.MIDNAME = m_model->value(row, "MIDNAME").toString();
    v.DEPTORENT = m_model->value(row, "DEPTORENT").toString();
    v.NAMESPEC = m_model->value(row, "NAMESPEC").toString();
    v.PASSPORT = m_model->value(row, "PASSPORT").toString();
    const int n = m_model->value(row, "N").toInt();
    try {
        // The visitor leaves the register only after addToBlackList has returned true; a false
        // result or an exception there skips the removal.
        if (!addToBlackList(blackListEntry(v)))
            return;
        remove(m_s.database, n);
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    reopenAt(-1);
}

void TFListGuest::NFiltrClick()
{
    const std::optional<Filter> f = asked(chooseFilter);
    if (!f)
        return;
    // An OK with neither box ticked keeps the present filter, so clearing it is left to
    // NNoFiltrClick.
    m_filter = applied(m_filter, *f);
    reopenAt(-1);
}

void TFListGuest::NNoFiltrClick()
{
    // This drops only the user's conditions; listStatement still adds the operator's enterprise
    // scope.
    m_filter = {};
    reopenAt(-1);
}

void TFListGuest::EFindChange()
{
    if (!m_open)
        return;
    const QString prefix = EFind->text().trimmed();
    if (prefix.isEmpty()) {
        moveTo(0);
        return;
    }
    // findRow gets one surname at a time, so 0 means a match: for "ива", "Иванов" gives 0 and
    // "Петров" gives -1.
    moveTo(rowWhere(QStringLiteral("FAMNAME"),
                    [&prefix](const QVariant& v) { return findRow({v.toString()}, prefix) == 0; }));
}

QString TFListGuest::orderOf(int column) const
{
    // PLANT and WT have no order of their own, so orderBy returns an empty string for them.
    return orderBy(RegularListModel::fieldOf(column));
}

void TFListGuest::exportTo(printing::Spreadsheet& excel)
{
    exportList(excel, readExportRows(m_s.database, statement()), m_s.clock.now());
}

void TFListGuest::closeFailed()
{
    m_s.messages.error(QStringLiteral("Потеря связи с БД! Перезапустите программу."));
}
