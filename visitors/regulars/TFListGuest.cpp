#include "visitors/regulars/TFListGuest.h"

#include "core/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/refusal.h"
#include "visitors/blacklist/TFAddVisBlack.h"
#include "visitors/regulars/TFFiltrGuest.h"
#include "visitors/regulars/TFGuestCard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace regulars;

namespace
{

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

QToolButton* toolButton(QAction* action, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setText(text);
    return b;
}

} // namespace

// --- the grid's model -------------------------------------------------------

RegularListModel::RegularListModel(QueryModel* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

QString RegularListModel::fieldOf(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(Fields[column]) : QString();
}

QVariant RegularListModel::value(int row, const char* field) const
{
    return m_source->valueAt(row, QString::fromLatin1(field));
}

int RegularListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source->rowCount();
}

int RegularListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_source->columns().isEmpty() ? 0 : ColumnCount;
}

QVariant RegularListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_source->valueAt(index.row(), fieldOf(index.column()));
}

QVariant RegularListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(Titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RegularListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_source->canFetchMore();
}

void RegularListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        m_source->fetchMore();
}

// --- the window -------------------------------------------------------------

TFListGuest::TFListGuest(const Services& services, QWidget* parent)
    : QDialog(parent), m_s(services), m_order(QStringLiteral("order by v.FAMNAME, v.GIVENNAME")),
      m_excel(services.starter)
{
    setWindowTitle(QStringLiteral("Список постоянных посетителей"));
    help::setHelpContext(this, 133);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    m_work = new QueryModel(m_s.database, this);
    m_work->setErrorReporter(&m_s.errors);
    m_model = new RegularListModel(m_work, this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumnsWhenFilled(DBGrid1, ColumnCount - 1);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFListGuest::titleClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFListGuest::NEditClick);

    const auto action = [this](const QString& text, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        return a;
    };
    NAdd = action(QStringLiteral("Добавить посетителя"));
    NEdit = action(QStringLiteral("Редактировать посетителя"));
    NDel = action(QStringLiteral("Удалить посетителя"));
    NFiltr = action(QStringLiteral("Установить фильтр"), Qt::Key_F9);
    NNoFiltr = action(QStringLiteral("Отменить фильтр"), Qt::Key_F10);
    NExcel = action(QStringLiteral("Создать отчет в формате MSExcel"));
    NBlack = action(QStringLiteral("Внести посетителя в черный список"));

    MainMenu1 = new QMenuBar(this);
    QMenu* mList = MainMenu1->addMenu(QStringLiteral("Посетители"));
    mList->addActions({NAdd, NEdit, NDel});
    mList->addSeparator();
    mList->addActions({NExcel, NBlack});
    QMenu* mFilter = MainMenu1->addMenu(QStringLiteral("Фильтр"));
    mFilter->addActions({NFiltr, NNoFiltr});
    auto* popup = new QMenu(this);
    popup->addAction(NBlack);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    EFind = new QLineEdit(this);
    EFind->setMaximumWidth(260);
    SBExcel = toolButton(NExcel, QStringLiteral("В MSExcel"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(toolButton(NAdd, QStringLiteral("Добавить"), this));
    bar->addWidget(toolButton(NEdit, QStringLiteral("Редактировать"), this));
    bar->addWidget(toolButton(NDel, QStringLiteral("Удалить"), this));
    bar->addWidget(toolButton(NFiltr, QStringLiteral("Фильтр"), this));
    bar->addWidget(SBExcel);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    bar->addWidget(EFind);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1, 1);

    connect(NAdd, &QAction::triggered, this, &TFListGuest::NAddClick);
    connect(NEdit, &QAction::triggered, this, &TFListGuest::NEditClick);
    connect(NDel, &QAction::triggered, this, &TFListGuest::NDelClick);
    connect(NFiltr, &QAction::triggered, this, &TFListGuest::NFiltrClick);
    connect(NNoFiltr, &QAction::triggered, this, &TFListGuest::NNoFiltrClick);
    connect(NExcel, &QAction::triggered, this, &TFListGuest::NExcelClick);
    connect(NBlack, &QAction::triggered, this, &TFListGuest::NBlackClick);
    connect(EFind, &QLineEdit::textChanged, this, &TFListGuest::EFindChange);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFListGuest::updateActions);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFListGuest::updateActions);

    runCard = [this](const Form& form) -> std::optional<int> {
        TFGuestCard card({m_s.database, m_s.session, m_s.messages, m_s.errors, m_s.tree, m_s.devices},
                         readLookups(m_s.database, m_s.firm, m_s.oper, m_s.session.FullDepNames), this);
        card.setForm(form);
        if (card.exec() != QDialog::Accepted)
            return std::nullopt;
        return card.CodVis();
    };
    chooseFilter = [this]() -> std::optional<Filter> {
        const Lookups l = readLookups(m_s.database, m_s.firm, m_s.oper, false);
        TFFiltrGuest dialog(l.plants, l.orgs, m_s.messages, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.result();
    };
    addToBlackList = [this](const blacklist::Entry& entry) {
        TFAddVisBlack dialog(m_s.database, m_s.session, m_s.clock, m_s.messages, m_s.errors,
                             TFAddVisBlack::readOrgs(m_s.database), TFAddVisBlack::readJobs(m_s.database),
                             m_s.ini, this);
        dialog.setEntry(entry);
        return dialog.exec() == QDialog::Accepted;
    };

    // rights J and X, taken when the window opens
    SBExcel->setVisible(m_s.session.hasRight(u'J'));
    updateActions();
}

TFListGuest::~TFListGuest() = default;

Statement TFListGuest::statement() const
{
    return listStatement(m_s.session, m_filter, m_order);
}

int TFListGuest::currentRow() const
{
    const QModelIndex at = DBGrid1->currentIndex();
    return at.isValid() ? at.row() : -1;
}

bool TFListGuest::openList()
{
    reopenAt(-1);
    return m_open;
}

void TFListGuest::reopenAt(int n)
{
    const Statement st = statement();
    try {
        m_work->setQuery(st.sql, st.params);
        m_open = true;
    } catch (const std::exception& e) {
        m_open = false;
        updateActions();
        m_s.errors.report(e);
        return;
    }
    int r = 0;
    if (n > 0) {
        const int column = m_work->columnOf(QStringLiteral("N"));
        r = m_work->findRow(0, [column, n](const QVariantList& v) { return v.value(column).toInt() == n; });
    }
    moveTo(r);
    updateActions();
}

void TFListGuest::moveTo(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    DBGrid1->setCurrentIndex(m_model->index(row, 0));
    DBGrid1->scrollTo(DBGrid1->currentIndex());
}

void TFListGuest::updateActions()
{
    const bool row = m_open && currentRow() >= 0;
    for (QAction* a : {NEdit, NDel})
        a->setEnabled(row);
    NExcel->setEnabled(m_open && m_s.session.hasRight(u'J'));
    NBlack->setEnabled(row && m_s.session.hasRight(u'X'));
}

void TFListGuest::openCard(const Form& form)
{
    std::optional<int> n;
    try {
        n = runCard(form);
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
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
    const int row = currentRow();
    if (!m_open || row < 0)
        return;
    if (!m_s.messages.question(deleteQuestion(m_model->value(row, "FIO").toString())))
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
    const int row = currentRow();
    if (!m_open || row < 0 || !m_s.session.hasRight(u'X'))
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
    std::optional<Filter> f;
    try {
        f = chooseFilter();
    } catch (const std::exception& e) {
        m_s.errors.report(e);
        return;
    }
    if (!f)
        return;
    m_filter = applied(m_filter, *f);
    reopenAt(-1);
}

void TFListGuest::NNoFiltrClick()
{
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
    const int column = m_work->columnOf(QStringLiteral("FAMNAME"));
    const int r = m_work->findRow(0, [column, prefix](const QVariantList& v) {
        return findRow({v.value(column).toString()}, prefix) == 0;
    });
    moveTo(r);
}

void TFListGuest::titleClick(int column)
{
    const QString order = orderBy(RegularListModel::fieldOf(column));
    if (order.isEmpty())
        return;
    m_order = order;
    if (m_open)
        reopenAt(-1);
}

void TFListGuest::NExcelClick()
{
    if (!m_open || !m_s.session.hasRight(u'J'))
        return;
    if (!m_excel.ensureStarted()) {
        m_s.messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return;
    }
    try {
        const QList<QVariantList> rows = readExportRows(m_s.database, statement());
        exportList(m_excel.Excel(), rows, m_s.clock.now());
        m_excel.Excel().setVisible(true);
    } catch (const printing::SpreadsheetError&) {
        m_excel.ReleaseExcel();
        m_s.messages.error(QStringLiteral("Ошибка MS Excel!"));
    } catch (const db::Error& e) {
        m_s.errors.report(e);
    }
}

void TFListGuest::done(int result)
{
    if (m_excel.IXLS())
        m_excel.ReleaseExcel();
    try {
        m_work->close();
    } catch (const db::Error&) {
        m_s.messages.error(QStringLiteral("Потеря связи с БД! Перезапустите программу."));
    }
    QDialog::done(result);
}
