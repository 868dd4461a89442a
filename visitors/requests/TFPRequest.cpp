/*
 * Runs the list of pass requests: its grid, period, filter, search and the commands on the current
 * row. openList() comes first, as it reads the defaults and the endorsing mode that the editor and
 * the row colours need. Each reload builds its statement from state(), so period, filter, tick and
 * order act together, and the export uses the same statement. Rows are identified by their key N,
 * which reopenAt() uses to find a request again after a reload. The editor, filter and search
 * dialogs run through the function members set in the constructor.
 */
#include "visitors/requests/TFPRequest.h"

#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/refusal.h"
#include "visitors/requests/TFFiltrReq.h"
#include "visitors/requests/TFFindFio.h"
#include "visitors/requests/TFNewReq.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

using namespace requests;

namespace
{

// Matched with Titles by position, 14 entries each: index 10 is REPEATED and "Много-\nразовая". A
// column added, removed or moved here needs the same change there.
const char* const Fields[] = {"DATE_START", "DATE_END", "FIO",    "N_ORG",  "JOB",
                              "PASSPORT",   "FIOZ",     "ORGZ",   "PLANT",  "GIVE_DT",
                              "REPEATED",   "NICKNAME", "USE_DT", "COMMENT"};
const char* const Titles[] = {"Действительна\nс",
                              "Действительна\nпо",
                              "ФИО",
                              "Организация",
                              "Должность",
                              "Паспортные данные",
                              "К кому",
                              "Куда",
                              "На предприятие",
                              "Дата подачи заявки",
                              "Много-\nразовая",
                              "Добавлена оператором",
                              "Дата выполнения",
                              "Комментарий"};

// The settings section is shared with the request editor, which keeps its search tick there under
// another key.
const QString Section = QStringLiteral("Заявки");
const QString StartKey = QStringLiteral("Начало интервала");

} // namespace

// --- the grid's model -------------------------------------------------------

RequestListModel::RequestListModel(QueryModel* source, const IClock& clock, QObject* parent)
    : QueryListModel(source, Fields, Titles, parent), m_clock(clock)
{
}

QString RequestListModel::fieldOf(int column)
{
    return fieldAt(Fields, column);
}

// Answers in a fixed order: colour and font first, as they depend on the row and not on the
// column, then the size of dates, the tick column, and last the plain text.
QVariant RequestListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const QString field = fieldOf(index.column());
    if (role == Qt::ForegroundRole || role == Qt::FontRole) {
        // The look is worked out on each call against the current time, so a row can change its
        // shade on a repaint without a reload. The statement has to deliver VIS too, although it
        // is no column.
        const Look l =
            look(value(row, "USE_DT"), value(row, "REPEATED").toInt(), value(row, "DATE_END").toDateTime(),
                 value(row, "VIS").toString(), m_fVis, m_clock.now());
        if (role == Qt::FontRole) {
            if (!l.bold)
                return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        switch (l.shade) {
        case Shade::Grey:
            return QBrush(Qt::gray);
        case Shade::Teal:
            return QBrush(Qt::darkCyan);
        case Shade::Red:
            return QBrush(Qt::red);
        case Shade::Normal:
            break;
        }
        return {};
    }
    const bool date =
        field == u"DATE_START" || field == u"DATE_END" || field == u"GIVE_DT" || field == u"USE_DT";
    // A row may be drawn bold, so date columns are measured in bold to keep the text from being
    // cut. The inner call asks for another role, so the recursion ends there.
    if (role == Qt::SizeHintRole && date)
        return boldTextSize(data(index, Qt::DisplayRole).toString());
    // Shown as a tick alone: 1 is ticked, and anything else, null included, is not. The text role
    // gets nothing, so no number stands beside the box.
    if (field == u"REPEATED") {
        if (role == Qt::CheckStateRole)
            return value(row, "REPEATED").toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    const QVariant v = m_source->valueAt(row, field);
    // A null date stays an empty cell.
    if (date)
        return v.isNull() ? QVariant() : QVariant(v.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm")));
    return v;
}

// --- the window -------------------------------------------------------------

TFPRequest::TFPRequest(const Services& services, QWidget* parent)
    : VisitorListFrame(services, QStringLiteral("Заявки на пропуска"), 131, ListState{}.order, parent)
{
    NAdd = command(QStringLiteral("Добавить заявку"), Qt::Key_F2, [this] { NAddClick(); });
    NEdit = command(QStringLiteral("Редактировать заявку"), {}, [this] { NEditClick(); });
    NCopy = command(QStringLiteral("Копировать заявку"), QKeySequence(Qt::CTRL | Qt::Key_C),
                    [this] { NCopyClick(); });
    NDel = command(QStringLiteral("Удалить заявку"), {}, [this] { NDelClick(); });
    NFind = command(QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { NFindClick(); });
    NFindNext = command(QStringLiteral("Найти далее"), Qt::Key_F3, [this] { NFindNextClick(); });
    NFind->setObjectName(QStringLiteral("actFind"));
    NFindNext->setObjectName(QStringLiteral("actFindNext"));
    NRefr = command(QStringLiteral("Обновить выборку"), {}, [this] { NRefrClick(); });
    m_model = new RequestListModel(m_work, m_s.clock, this);
    // 13 is the index of the last column, COMMENT, so it depends on the length of Fields.
    listGrid(m_model, 13, NEdit);
    listMenu(QStringLiteral("Заявки"), {NAdd, NEdit, NCopy, NDel}, {NRefr})
        ->addMenu(QStringLiteral("Поиск"))
        ->addActions({NFind, NFindNext});

    DZ1 = new DateField(this);
    DZ2 = new DateField(this);
    DZ1->today = DZ2->today = [this] { return m_s.clock.now().date(); };
    ChNoUse = new QCheckBox(QStringLiteral("только не востребованные"), this);
    layOut({{QStringLiteral("SBAdd"), NAdd},
            {QStringLiteral("SBEdit"), NEdit},
            {QStringLiteral("SBCopy"), NCopy},
            {QStringLiteral("SBDel"), NDel},
            {QStringLiteral("SBRefr"), NRefr}},
           {new QLabel(QStringLiteral("Период с"), this), DZ1, new QLabel(QStringLiteral("по"), this), DZ2,
            ChNoUse});

    // clicked and not toggled: a change of the tick made by code would not reload the list.
    connect(ChNoUse, &QCheckBox::clicked, this, &TFPRequest::loadList);
    connect(DZ1, &QLineEdit::editingFinished, this, &TFPRequest::DZ1Exit);
    connect(DZ2, &QLineEdit::editingFinished, this, &TFPRequest::DZ2Exit);

    FindFio = new TFFindFio(this);

    // Each run builds a new editor with freshly read lookups. setForm() goes before showEndorse(),
    // which takes the title from the loaded form. The result is empty when nothing was stored,
    // otherwise the key of the request.
    runEditor = [this](const Form& form, bool endorse) -> std::optional<int> {
        TFNewReq editor(
            {m_s.database, m_s.session, m_s.clock, m_s.messages, m_s.errors, m_s.ini, m_s.tree, m_s.devices},
            m_defaults, readLookups(m_s.database, m_s.oper, m_s.session.FullDepNames), this);
        editor.setForm(form);
        editor.showEndorse(endorse);
        editor.exec();
        if (!editor.FChange)
            return std::nullopt;
        return editor.CodVis();
    };
    chooseFilter = [this]() -> std::optional<Filter> {
        TFFiltrReq dialog(readFilterLists(m_s.database, m_s.oper, m_s.firm), m_s.messages, m_s.tree, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.result();
    };
    runFind = [](TFFindFio& d) {
        // Closing with Esc does not set TFind, so without this reset the answer of the previous
        // run would be taken again.
        d.TFind = 0;
        d.exec();
        return d.TFind;
    };
    updateActions();
}

TFPRequest::~TFPRequest() = default;

// The one place where the inputs become list conditions; the grid, the filter and the export all
// get them from here.
ListState TFPRequest::state() const
{
    ListState st;
    st.D1 = DZ1->date();
    st.D2 = DZ2->date();
    st.filter = m_filter;
    st.onlyUnused = ChNoUse->isChecked();
    st.order = m_order;
    return st;
}

Statement TFPRequest::statement() const
{
    return listStatement(m_s.session, state());
}

// Returns whether the list is open. If the defaults cannot be read, the error is reported and
// nothing is loaded.
bool TFPRequest::openList()
{
    try {
        m_defaults = defaults(m_s.database, m_s.session, m_s.clock);
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return false;
    }
    m_fVis = m_defaults.visReq;
    // Set before the rows are loaded, since the model passes it to look() for their colours.
    m_model->setFVis(m_fVis);
    const QString stored = m_s.ini ? m_s.ini->readString(Section, StartKey) : QString();
    // The stored text is the start date that done() wrote. Without a settings file it is empty,
    // and openingRange() settles the period from today's date.
    const auto [d1, d2] = openingRange(stored, m_s.clock.now().date());
    DZ1->setDate(d1);
    DZ2->setDate(d2);
    loadList();
    return m_open;
}

void TFPRequest::loadList()
{
    reopenAt(-1);
}

// Runs the current statement and goes to the request with key n. Without a key, or when that
// request is not in the new list, it goes to the last row. If setList() fails, the position and
// the actions are left alone.
void TFPRequest::reopenAt(int n)
{
    const Statement st = statement();
    if (!setList(st.sql, st.params))
        return;
    int r = n > 0 ? rowOfKey(n) : -1;
    if (r < 0) {
        // Rows arrive in portions, so rowCount() gives the true last row only after all are
        // fetched: with 120 requests r becomes 119, and with none it is -1.
        m_work->fetchAll();
        r = m_model->rowCount() - 1;
    }
    moveTo(r);
    updateActions();
}

void TFPRequest::updateActions()
{
    const bool row = updateListActions();
    for (QAction* a : {NEdit, NCopy, NDel})
        a->setEnabled(row);
}

// Keeps the start from passing the end by moving the end: for 5 to 10, a new start of 12 gives 12
// to 12. The list is reloaded only when both dates are valid.
void TFPRequest::DZ1Exit()
{
    if (DZ1->date().isValid() && DZ2->date().isValid() && DZ1->date() > DZ2->date())
        DZ2->setDate(DZ1->date());
    if (DZ1->date().isValid() && DZ2->date().isValid())
        loadList();
}

void TFPRequest::DZ2Exit()
{
    // Unlike in DZ1Exit(), a missing start is filled in as well, so a valid end always leaves a
    // complete period to load.
    if (DZ2->date().isValid() && (!DZ1->date().isValid() || DZ2->date() < DZ1->date()))
        DZ1->setDate(DZ2->date());
    if (DZ1->date().isValid() && DZ2->date().isValid())
        loadList();
}

// An empty result means the editor stored nothing, so the list is not queried again and keeps its
// row.
void TFPRequest::afterEditor(const std::optional<int>& n)
{
    if (n && *n > 0)
        reopenAt(*n);
}

// The shared path for adding, editing and copying; n is 0 for a new request. The form is read
// before the editor is built, so a failure there opens no window. A Refusal is shown as a message
// to the operator, while other exceptions go to the error reporter.
void TFPRequest::openEditor(Filling kind, int n)
{
    // C is taken each time the editor opens
    const bool endorse = m_fVis && m_s.session.hasRight(u'C');
    try {
        afterEditor(runEditor(fill(m_s.database, kind, n, m_defaults), endorse));
    } catch (const Refusal& r) {
        m_s.messages.error(r.text());
    } catch (const std::exception& e) {
        m_s.errors.report(e);
    }
}

void TFPRequest::NAddClick()
{
    openEditor(Filling::New, 0);
}

void TFPRequest::NEditClick()
{
    const int row = currentRow();
    if (!m_open || row < 0)
        return;
    // Whether the request is used and whether it is reusable decide this together, before the
    // editor opens. An empty text means that editing is allowed.
    const QString refusal =
        editRefusal(!m_model->value(row, "USE_DT").isNull(), m_model->value(row, "REPEATED").toInt() == 1);
    if (!refusal.isEmpty()) {
        m_s.messages.error(refusal);
        return;
    }
    openEditor(Filling::Edit, m_model->value(row, "N").toInt());
}

void TFPRequest::NCopyClick()
{
    const int row = currentRow();
    if (!m_open || row < 0)
        return;
    // There is no refusal check as in NEditClick(), so a used request can still serve as the
    // pattern for a new one.
    openEditor(Filling::Copy, m_model->value(row, "N").toInt());
}

// Shared by deletion and the black list: a lost connection goes to the error reporter, and other
// database errors become a message text.
void TFPRequest::reportRemoveError(const db::Error& e)
{
    if (e.isConnectionLost())
        m_s.errors.report(e);
    else
        m_s.messages.error(removeErrorText(e.text()));
}

// A negative row means there is nothing to delete, and the method ends quietly. After a deletion
// the key is gone, so the list reopens at its last row.
void TFPRequest::NDelClick()
{
    const int row = rowToRemove(deleteQuestion);
    if (row < 0)
        return;
    try {
        remove(m_s.database, m_model->value(row, "N").toInt());
    } catch (const db::Error& e) {
        reportRemoveError(e);
        return;
    }
    loadList();
}

// Puts the visitor of the chosen request on the black list and then lets afterBlackList() deal
// with the request itself. The entry takes the person's data from the row, but its comment starts
// empty and not with the request's own.
void TFPRequest::NBlackClick()
{
    const int row = blackListRow();
    if (row < 0)
        return;
    const auto text = [this, row](const char* f) { return m_model->value(row, f).toString(); };
    const blacklist::Entry entry{.F_NAME = text("F_NAME"),
                                 .S_NAME = text("S_NAME"),
                                 .M_NAME = text("M_NAME"),
                                 .N_ORG = text("N_ORG"),
                                 .JOB = text("JOB"),
                                 .PASSPORT = text("PASSPORT"),
                                 .COMMENT = {}};
    try {
        // Without a new entry the request must stay as it is, so this return comes before
        // afterBlackList().
        if (!addToBlackList(entry))
            return;
        afterBlackList(m_s.database, m_model->value(row, "N").toInt(),
                       !m_model->value(row, "USE_DT").isNull());
    } catch (const db::Error& e) {
        reportRemoveError(e);
        return;
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    loadList();
}

void TFPRequest::NFiltrClick()
{
    // No filter chosen, for instance on cancel, leaves the present one in force.
    if (const std::optional<Filter> f = asked(chooseFilter))
        applyFilter(*f);
}

// Opens the query itself instead of through reopenAt(), because a failure has to be handled
// differently here: the filter is taken off again and the list reloaded without it. After a lost
// connection there is no reload, and the filter stays set.
void TFPRequest::applyFilter(const Filter& filter)
{
    m_filter = filter;
    const Statement st = statement();
    try {
        m_work->setQuery(st.sql, st.params);
        // Reached only when setQuery() did not throw.
        m_open = true;
        m_work->fetchAll();
        moveTo(m_model->rowCount() - 1);
        updateActions();
    } catch (const db::Error& e) {
        if (e.isConnectionLost()) {
            m_s.errors.report(e);
            return;
        }
        m_s.messages.error(QStringLiteral("Ошибка применения фильтра: ") + e.text());
        NNoFiltrClick();
    }
}

void TFPRequest::NNoFiltrClick()
{
    m_filter = {};
    loadList();
}

// Looks from the given row on, that row included, for a surname that begins with the typed text,
// ignoring case: "ив" finds "Иванов", "ван" does not. A blank text counts as not found.
bool TFPRequest::find(int from)
{
    const QString prefix = FindFio->EName->text().trimmed();
    if (prefix.isEmpty())
        return false;
    const int r = rowWhere(
        QStringLiteral("F_NAME"),
        [&prefix](const QVariant& v) { return v.toString().startsWith(prefix, Qt::CaseInsensitive); }, from);
    if (r < 0)
        return false;
    moveTo(r);
    return true;
}

void TFPRequest::NFindClick()
{
    if (!m_open)
        return;
    const int how = runFind(*FindFio);
    if (how == 1) {
        // A new search starts at the top whatever the current row; "find next" goes on from the
        // current one.
        if (!find(0))
            m_s.messages.information(QStringLiteral("Фамилия не найдена!"));
    } else if (how == 2) {
        NFindNextClick();
    }
}

void TFPRequest::NFindNextClick()
{
    if (!m_open)
        return;
    // One row further, or the present match would be found again. With no current row, -1 + 1
    // starts the search at row 0.
    if (!find(currentRow() + 1))
        m_s.messages.information(QStringLiteral("Поиск закончен!"));
}

void TFPRequest::NRefrClick()
{
    const int row = currentRow();
    // The key is read before the reload, because the row number may belong to another request
    // afterwards.
    reopenAt(m_open && row >= 0 ? m_model->value(row, "N").toInt() : -1);
}

QString TFPRequest::orderOf(int column) const
{
    return orderBy(RequestListModel::fieldOf(column));
}

// Reads its rows with a new query on the same statement, not from the grid, so the sheet holds the
// data as of now. The organisation goes into the heading only under an organisation filter.
void TFPRequest::exportTo(printing::Spreadsheet& excel)
{
    const ExportHead head{.fragment = isFragment(m_s.session, m_filter),
                          .onlyUnused = state().onlyUnused,
                          .D1 = DZ1->text(),
                          .D2 = DZ2->text(),
                          .org = m_filter.kind == FilterKind::Org ? m_filter.value.toString() : QString()};
    exportList(excel, head, readExportRows(m_s.database, statement()), m_s.clock.now());
}

void TFPRequest::done(int result)
{
    // Just the start of the period is kept, and an invalid one does not overwrite the stored
    // value.
    if (m_s.ini && DZ1->date().isValid()) {
        try {
            m_s.ini->writeString(Section, StartKey, DZ1->date().toString(QStringLiteral("dd.MM.yyyy")));
        } catch (const IniWriteError&) {
            // the range only: the next list opens on the month's first day
        }
    }
    ListFrame::done(result);
}
