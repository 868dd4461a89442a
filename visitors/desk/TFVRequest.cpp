/*
 * Issues guest cards and paper passes against requests chosen from a list. openList queries the
 * requests for the dates DZ1 to DZ2 and the typed names and organisation, and GuestRequestModel
 * turns the rows into display text. The request's N identifies the selection: currentN reads it,
 * moveToN restores it after a reload, and the issue and fill methods use it to read the request
 * from the database. Timer2 reloads the list periodically, and m_ready holds queries back until
 * the constructor has set everything up.
 */
#include "visitors/desk/TFVRequest.h"

#include "core/data/session.h"
#include "core/params/factors.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/personname.h"
#include "shared/timefield.h"
#include "visitors/desk/paperpass.h"
#include "visitors/requests/requests.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// The order fixes the column numbers by which build sets widths: 2 and 3 must remain the dates.
// Titles is paired with it by index.
const char* const Fields[] = {"FIO",      "N_ORG", "DATE_START", "DATE_END",
                              "PASSPORT", "FIOZ",  "COMMENT",    "REPEATED"};
const char* const Titles[] = {"ФИО",     "Организация", "с",           "по",
                              "Паспорт", "Заявитель",   "Комментарий", "Многоразовая"};

} // namespace

GuestRequestModel::GuestRequestModel(QueryModel* source, QObject* parent)
    : QueryListModel(source, Fields, Titles, parent)
{
}

int GuestRequestModel::columnCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent has no columns.
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant GuestRequestModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const QString field = fieldAt(m_fields, index.column());
    // Handled before any test of the field, so the whole row of a multi-use request is bold and
    // not just one cell.
    if (role == Qt::FontRole) {
        if (value(row, "REPEATED").toInt() == 1) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    // Measured in bold for every row, so a date column sized to its contents also fits the bold
    // rows.
    if (role == Qt::SizeHintRole && field.startsWith(QLatin1String("DATE_")))
        return boldTextSize(data(index, Qt::DisplayRole).toString());
    // Shown as a check box only; the empty value for other roles keeps the raw 0 or 1 from being
    // drawn beside it.
    if (field == QLatin1String("REPEATED")) {
        if (role == Qt::CheckStateRole)
            return value(row, "REPEATED").toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // FIO is not read under that name but put together from the three name columns of the row.
    if (field == QLatin1String("FIO"))
        return personname::full(value(row, "F_NAME").toString(), value(row, "S_NAME").toString(),
                                value(row, "M_NAME").toString());
    const QVariant v = m_source->valueAt(row, field);
    // A null date shows as empty text; 5 March 2024, 9:07 shows as "05.03.24 09:07".
    if (field.startsWith(QLatin1String("DATE_")))
        return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm"));
    return v;
}

TFVRequest::TFVRequest(Env env, QWidget* parent)
    : GuestDeskWindow(std::move(env), QStringLiteral("TFVRequest"), parent)
{
    build();
    const TOperatorSession& s = m_env.desk.session;
    db::Database& d = m_env.desk.database;

    // The default reports no change, so editCurrent does not reload the list.
    editRequest = [](int) { return false; };

    // Opening steps: the factors, the mask choice, the lists, the reader.
    try {
        const factors::Params p = readFactors();
        m_fVis = p.visReq;
        m_fCli = p.cliGuest;
        restoreMask();
        m_fEdit = s.OperPriv.contains(QLatin1Char('Q'));
        {
            db::Transaction tr(d, db::Transaction::ReadOnly);
            m_types = guestdesk::guestTypes(tr);
            tr.commit();
        }
        const requests::Lookups l = requests::readLookups(d, m_env.oper, s.FullDepNames);
        ComboOrg->addItems(l.orgs);
        ComboOrg->setCurrentIndex(-1);
        fillWhere(l);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    const QDate today = m_env.desk.clock.now().date();
    for (DateField* f : {DZ1, DZ2})
        f->today = [this] { return m_env.desk.clock.now().date(); };
    DZ1->setDate(today);
    // The list opens on three days, today included: on the 10th it covers the 10th to the 12th.
    DZ2->setDate(today.addDays(2));
    startDesk();
    // Filling ComboOrg and the other inputs above can fire applyFilter; until this flag is set,
    // openList returns at once, so the first query runs with the final dates and mode.
    m_ready = true;
    openList();
    Timer2->start();
}

TFVRequest::~TFVRequest() = default;

void TFVRequest::build()
{
    QVBoxLayout* root = layOut({.title = QStringLiteral("Выдача гостевых карт по заявке"),
                                .helpContext = HelpContext,
                                .passportLabel = QStringLiteral("Паспорт.данные:"),
                                .blankLength = 20,
                                .hexLabel = QStringLiteral("Код карты, hex:"),
                                .decLabel = QStringLiteral("Код карты, dec:")},
                               EComm);

    DZ1 = new DateField(this);
    DZ2 = new DateField(this);
    root->addWidget(
        listGroup(QStringLiteral("Список заявок"), {new QLabel(QStringLiteral("Показывать с"), this), DZ1,
                                                    new QLabel(QStringLiteral("по"), this), DZ2}),
        1);

    m_model = new GuestRequestModel(m_source, this);
    DBGridEh1->setModel(m_model);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setColumnWidth(0, 240);
    DBGridEh1->setColumnWidth(1, 160);
    // the dates of a multi-use request are drawn bold
    for (int c : {2, 3})
        DBGridEh1->setColumnWidth(c, boldTextSize(QStringLiteral("00.00.00 00:00")).width());

    connectCommands();
    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        connect(e, &QLineEdit::textChanged, this, &TFVRequest::applyFilter);
    connect(ComboOrg, &QComboBox::editTextChanged, this, &TFVRequest::applyFilter);
    // The date just edited stands and only the other one is adjusted. setDate in code does not
    // emit editingFinished, so the two handlers do not set each other off.
    connect(DZ1, &QLineEdit::editingFinished, this, [this] {
        const auto [a, b] = requestlist::afterDZ1(DZ1->date(), DZ2->date());
        DZ2->setDate(b);
        openList();
    });
    connect(DZ2, &QLineEdit::editingFinished, this, [this] {
        const auto [a, b] = requestlist::afterDZ2(DZ1->date(), DZ2->date());
        DZ1->setDate(a);
        openList();
    });
    QAction* edit = addNamedCommand(this, "actEditRequest", QStringLiteral("Изменить заявку"), {},
                                    [this] { editCurrent(); });
    // A double click goes through the action, so it runs the same editCurrent as the command.
    connect(DBGridEh1, &QTableView::doubleClicked, edit, &QAction::trigger);

    Timer2 = new QTimer(this);
    // Milliseconds: the list is reloaded every 20 seconds.
    Timer2->setInterval(20000);
    connect(Timer2, &QTimer::timeout, this, &TFVRequest::refresh);
    resize(1100, 760);
}

// 0 means no current row; the callers treat it as no request.
int TFVRequest::currentN() const
{
    const int row = currentRow();
    return row < 0 ? 0 : m_model->value(row, "N").toInt();
}

static requestlist::Filter currentFilter(const TFVRequest& w)
{
    return {w.EF_Name->text(), w.ES_Name->text(), w.EM_Name->text(), w.ComboOrg->currentText()};
}

void TFVRequest::openList()
{
    // An incomplete date keeps the list as it is instead of querying with an invalid bound.
    if (!m_ready || !DZ1->date().isValid() || !DZ2->date().isValid())
        return;
    // The timer is stopped for the query and started again only if it was running. A manual reload
    // thus gets a full interval before the next one, and a paused desk stays paused.
    const bool running = Timer2 && Timer2->isActive();
    if (running)
        Timer2->stop();
    const requestlist::Statement st =
        requestlist::statement(m_env.desk.session, m_fVis, DZ1->date(), DZ2->date(), currentFilter(*this));
    try {
        m_source->setQuery(st.sql, st.params);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    // Falls back to the first row; callers that want to keep the selection read currentN
    // beforehand and call moveToN afterwards.
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
    if (running)
        Timer2->start();
}

// If the request is no longer in the list, the row openList selected stays current.
void TFVRequest::moveToN(int n)
{
    if (n <= 0)
        return;
    const int col = m_source->columnOf(QStringLiteral("N"));
    const int row = m_source->findRow(0, [&](const QVariantList& v) { return v.value(col).toInt() == n; });
    if (row >= 0)
        DBGridEh1->setCurrentIndex(m_model->index(row, 0));
}

// The key is taken before the reload, because openList moves to the first row. Painting is off in
// between, so the jump to the top and back is not seen.
void TFVRequest::refresh()
{
    const int n = currentN();
    DBGridEh1->setUpdatesEnabled(false);
    openList();
    moveToN(n);
    DBGridEh1->setUpdatesEnabled(true);
}

void TFVRequest::applyFilter()
{
    const int n = currentN();
    openList();
    moveToN(n);
}

void TFVRequest::pauseDesk()
{
    GuestDeskWindow::pauseDesk();
    // With the timer idle, an openList call during the pause does not start it again.
    Timer2->stop();
}

void TFVRequest::resumeDesk()
{
    GuestDeskWindow::resumeDesk();
    Timer2->start();
}

guestdesk::Typed TFVRequest::typed() const
{
    // Initialised by position, so the order must match the fields of guestdesk::Typed.
    return {EF_Name->text(), ES_Name->text(), EM_Name->text(), ComboOrg->currentText(),
            REPass->text(),  EComm->text(),   METime->time(),  DEExp->date()};
}

// Reads the request anew by its key, since the row in the list may be as old as the last reload.
// Empty when no row is current.
std::optional<guestdesk::Request> TFVRequest::currentRequest()
{
    const int n = currentN();
    if (n == 0)
        return std::nullopt;
    db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
    std::optional<guestdesk::Request> r = guestdesk::readRequest(tr, n);
    tr.commit();
    return r;
}

// Reloads whatever the outcome, so a failed round also shows the present state of the requests,
// and then returns to the surname for the next visitor.
void TFVRequest::afterRound(bool)
{
    refresh();
    EF_Name->setFocus();
}

void TFVRequest::BBGetClick()
{
    issueRound([this] {
        guestdesk::RequestIssue in;
        in.card = m_shown.held;
        in.request = currentRequest();
        in.typed = typed();
        in.rgMask = RGMask1->isChecked() ? 1 : 0;
        in.cliGuest = m_fCli;
        // The photo is passed as a callback, so it is fetched only if issueByRequest asks for it;
        // the mask is stored through a callback as well.
        const guestdesk::RequestHooks hooks{.saveMask = [this](int m) { storeMask(m); },
                                            .hits = hits,
                                            .photo = [this] { return photoToStore(); }};
        return guestdesk::issueByRequest(m_env.desk, in, hooks);
    });
}

void TFVRequest::BBImitClick()
{
    issueRound([this] {
        guestpaper::RequestPaper in;
        in.card = m_shown.held;
        in.request = currentRequest();
        in.typed = typed();
        in.startDate = DEStart->date();
        in.startTime = MEStart->time();
        in.blank = EBlank->text();
        // The paper issue takes a ready photo instead of a callback, so it is fetched only when
        // both a card and a request are there.
        if (in.card.held() && in.request)
            in.photo = photoToStore();
        guestpaper::Printing p = paperPrinting();
        return !guestpaper::issueByRequest(m_env.desk, p, in, hits).number.isEmpty();
    });
}

void TFVRequest::BBFillClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        const int n = currentN();
        // Everything is read by key before a box is changed. Setting ComboOrg and the names fires
        // applyFilter, which queries the list again, so the values must not depend on its rows.
        const std::optional<guestdesk::RequestFill> fill =
            n == 0 ? std::nullopt : guestdesk::readFill(m_env.desk.database, n);
        if (!fill)
            return;
        const guestdesk::Request* r = &fill->request;
        ComboOrg->setEditText(r->N_ORG);
        REPass->setText(r->PASSPORT);
        showPlant(r->PLANT_ID, r->INDICATION);
        showDest(r->INDICATION, r->APPDEPT);
        EComm->setText(r->COMMENT);
        showStoredPhoto(fill->photo);
        METime->setText(r->DATE_END.time().toString(QStringLiteral("hh:mm")));
        DEExp->setDate(r->DATE_END.date());
        EF_Name->setText(r->F_NAME);
        ES_Name->setText(r->S_NAME);
        EM_Name->setText(r->M_NAME);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
}

void TFVRequest::BBClearClick()
{
    clearFields();
    // The filter goes with the last two inputs.
    ComboOrg->setEditText(QString());
    EF_Name->clear();
}

// Does nothing without the edit right or a current request. The list is reloaded only when
// editRequest returns true, and the edited request is selected again by its N.
void TFVRequest::editCurrent()
{
    const int n = currentN();
    if (!m_fEdit || n == 0)
        return;
    if (editRequest(n)) {
        DBGridEh1->setUpdatesEnabled(false);
        openList();
        moveToN(n);
        DBGridEh1->setUpdatesEnabled(true);
    }
}

void TFVRequest::closing()
{
    // Keeps a timed refresh from querying for a window that is closing.
    Timer2->stop();
}
