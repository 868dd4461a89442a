#include "visitors/desk/TFVRequest.h"

#include "cards/cardreaderpanel.h"
#include "core/TDMOper.h"
#include "core/cardmodel.h"
#include "core/params/factors.h"
#include "core/session.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/gridcolumns.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "visitors/desk/paperpass.h"
#include "visitors/requests/requests.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

QString section()
{
    return QStringLiteral("TFVRequest");
}

constexpr int ReaderInterval = 3000; // ms, when "Тайм аут" is not set

const char* const Fields[] = {"FIO",      "N_ORG", "DATE_START", "DATE_END",
                              "PASSPORT", "FIOZ",  "COMMENT",    "REPEATED"};
const char* const Titles[] = {"ФИО",     "Организация", "с",           "по",
                              "Паспорт", "Заявитель",   "Комментарий", "Многоразовая"};

void fillCombo(QComboBox* box, const QList<requests::Choice>& items)
{
    box->clear();
    for (const requests::Choice& c : items)
        box->addItem(c.name, c.key);
    box->setCurrentIndex(-1);
}

void selectKey(QComboBox* box, const QVariant& key)
{
    box->setCurrentIndex(key.isNull() ? -1 : box->findData(key.toInt()));
}

} // namespace

GuestRequestModel::GuestRequestModel(QueryModel* source, db::Database& database, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_database(database)
{
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        m_appliers.clear();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

QVariant GuestRequestModel::value(int row, const char* field) const
{
    return m_source->valueAt(row, QString::fromLatin1(field));
}

QString GuestRequestModel::fioZ(int row) const
{
    const QVariant applier = value(row, "APPLIER");
    if (applier.isNull())
        return {};
    const int key = applier.toInt();
    auto it = m_appliers.find(key);
    if (it == m_appliers.end()) {
        QString name;
        try {
            db::Transaction tr(m_database, db::Transaction::ReadOnly);
            name = guestdesk::applierName(tr, applier);
            tr.commit();
        } catch (const db::Error&) {
            // Shown empty; the next reset reads it again.
        }
        it = m_appliers.insert(key, name);
    }
    return *it;
}

int GuestRequestModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source->rowCount();
}

int GuestRequestModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(Fields));
}

QVariant GuestRequestModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const QString field = QString::fromLatin1(Fields[index.column()]);
    if (role == Qt::FontRole) {
        if (value(row, "REPEATED").toInt() == 1) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    if (role == Qt::SizeHintRole && field.startsWith(QLatin1String("DATE_")))
        return boldTextSize(data(index, Qt::DisplayRole).toString());
    if (field == QLatin1String("REPEATED")) {
        if (role == Qt::CheckStateRole)
            return value(row, "REPEATED").toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    if (field == QLatin1String("FIO"))
        return value(row, "F_NAME").toString() + QLatin1Char(' ') + value(row, "S_NAME").toString() +
               QLatin1Char(' ') + value(row, "M_NAME").toString();
    if (field == QLatin1String("FIOZ"))
        return fioZ(row);
    const QVariant v = m_source->valueAt(row, field);
    if (field.startsWith(QLatin1String("DATE_")))
        return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm"));
    return v;
}

QVariant GuestRequestModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(std::size(Titles)))
        return QString::fromUtf8(Titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool GuestRequestModel::canFetchMore(const QModelIndex& parent) const
{
    return m_source->canFetchMore(parent);
}

void GuestRequestModel::fetchMore(const QModelIndex& parent)
{
    m_source->fetchMore(parent);
}

TFVRequest::TFVRequest(Env env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    build();
    const TOperatorSession& s = m_env.desk.session;
    db::Database& d = m_env.desk.database;

    choosePhoto = [](QImage&) { return 0; };
    hits = [](const QList<TDMBuro::BlackListHit>&) { return false; };
    editRequest = [](int) { return false; };
    printPass = guestpaper::defaultPrinter();

    // Opening steps: the factors, the mask choice, the lists, the reader.
    try {
        const factors::Params p = factors::read(d, s, m_env.ini);
        m_tStart = p.guestStart;
        m_tEnd = p.guestEnd;
        BBImit->setVisible(p.getImit);
        NImit->setEnabled(p.getImit);
        m_fVis = p.visReq;
        m_fCli = p.cliGuest;
        const int mask = m_env.ini.readInteger(section(), QStringLiteral("RGMask_ItemIndex"), 0);
        (mask == 1 ? RGMask1 : RGMask0)->setChecked(true);
        m_fEdit = s.OperPriv.contains(QLatin1Char('Q'));
        {
            db::Transaction tr(d, db::Transaction::ReadOnly);
            m_types = guestdesk::guestTypes(tr);
            tr.commit();
        }
        const requests::Lookups l = requests::readLookups(d, m_env.oper, s.FullDepNames);
        ComboOrg->addItems(l.orgs);
        ComboOrg->setCurrentIndex(-1);
        fillCombo(ComboDep, l.deps);
        fillCombo(ComboAlOrg, l.alienOrgs);
        fillCombo(ComboPlant, l.plants);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    const QDate today = m_env.desk.clock.now().date();
    for (DateField* f : {DZ1, DZ2, DEStart, DEExp})
        f->today = [this] { return m_env.desk.clock.now().date(); };
    DZ1->setDate(today);
    DZ2->setDate(today.addDays(2));
    DEStart->setDate(today);
    DEExp->setDate(today);
    MEStart->setText(m_tStart);
    METime->setText(m_tEnd);
    m_excel = std::make_unique<printing::ExcelTemplateReport>(m_env.starter, printing::ReleaseKind::Quit);

    m_reader = new CardReaderPanel(m_env.reader, m_env.clock, m_env.desk.messages, m_env.ini, s, EHex, EDec,
                                   ChManual, section(), ReaderInterval, this);
    m_reader->onCard = [this](const QString& hex, qint32 code) { cardRead(hex, code); };
    m_reader->onHoldExpired = [this] { holdExpired(); };
    m_reader->setUp();
    if (ChManual->isChecked())
        ChManualClick();
    m_ready = true;
    openList();
    Timer2->start();
}

TFVRequest::~TFVRequest() = default;

void TFVRequest::build()
{
    setWindowTitle(QStringLiteral("Выдача гостевых карт по заявке"));
    help::setHelpContext(this, HelpContext);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    auto* visitor = new QGroupBox(QStringLiteral("Посетитель"), this);
    auto* vf = new QFormLayout(visitor);
    const auto line = [this](int max) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(max);
        return e;
    };
    // No wider than the narrowest column they go to: the journal's names
    // (32) and the card row's organisation (64).
    EF_Name = line(32);
    ES_Name = line(32);
    EM_Name = line(32);
    ComboOrg = new QComboBox(this);
    ComboOrg->setEditable(true);
    ComboOrg->lineEdit()->setMaxLength(64);
    REPass = line(128);
    EComm = line(255);
    vf->addRow(QStringLiteral("Фамилия:"), EF_Name);
    vf->addRow(QStringLiteral("Имя:"), ES_Name);
    vf->addRow(QStringLiteral("Отчество:"), EM_Name);
    vf->addRow(QStringLiteral("Откуда:"), ComboOrg);
    vf->addRow(QStringLiteral("Паспорт.данные:"), REPass);
    vf->addRow(QStringLiteral("Примечание:"), EComm);
    top->addWidget(visitor, 3);

    auto* photoBox = new QGroupBox(QStringLiteral("Фотография"), this);
    auto* pl = new QVBoxLayout(photoBox);
    ImageF = new QLabel(this);
    ImageF->setFixedSize(151, 168);
    ImageF->setFrameShape(QFrame::Box);
    ImageF->setAlignment(Qt::AlignCenter);
    BBPhoto = new QPushButton(QStringLiteral("Назначить фото - F4"), this);
    pl->addWidget(ImageF);
    pl->addWidget(BBPhoto);
    top->addWidget(photoBox);

    auto* right = new QVBoxLayout;
    auto* where = new QGroupBox(QStringLiteral("Куда:"), this);
    auto* wf = new QGridLayout(where);
    RBDep = new QRadioButton(QStringLiteral("штатное подразделение"), this);
    RBOrg = new QRadioButton(QStringLiteral("сторонняя организация"), this);
    RBDep->setChecked(true);
    ComboDep = new QComboBox(this);
    ComboAlOrg = new QComboBox(this);
    ComboPlant = new QComboBox(this);
    wf->addWidget(RBDep, 0, 0);
    wf->addWidget(ComboDep, 0, 1);
    wf->addWidget(RBOrg, 1, 0);
    wf->addWidget(ComboAlOrg, 1, 1);
    wf->addWidget(new QLabel(QStringLiteral("Предприятие:"), this), 2, 0);
    wf->addWidget(ComboPlant, 2, 1);
    wf->setColumnStretch(1, 1);
    where->setEnabled(false);
    right->addWidget(where);
    auto* maskBox = new QGroupBox(QStringLiteral("Маска турникетов"), this);
    auto* ml = new QHBoxLayout(maskBox);
    RGMask0 = new QRadioButton(QStringLiteral("по предприятию"), this);
    RGMask1 = new QRadioButton(QStringLiteral("по подразделению"), this);
    ml->addWidget(RGMask0);
    ml->addWidget(RGMask1);
    right->addWidget(maskBox);

    auto* pass = new QGroupBox(QStringLiteral("Пропуск"), this);
    auto* pg = new QGridLayout(pass);
    ECard = new QLineEdit(this);
    ECard->setReadOnly(true);
    ECard->setText(guestdesk::noCardShown());
    DEStart = new DateField(this);
    DEExp = new DateField(this);
    MEStart = new QLineEdit(this);
    METime = new QLineEdit(this);
    for (QLineEdit* t : {MEStart, METime}) {
        t->setInputMask(QStringLiteral("90:00;_"));
        t->setMaximumWidth(60);
    }
    EBlank = line(20);
    BBGet = new QPushButton(QStringLiteral("Выдать карту - F2"), this);
    BBImit = new QPushButton(QStringLiteral("Выдать бумажный пропуск - F3"), this);
    pg->addWidget(new QLabel(QStringLiteral("Карта №:"), this), 0, 0);
    pg->addWidget(ECard, 0, 1, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("Действителен: с"), this), 1, 0);
    pg->addWidget(DEStart, 1, 1);
    pg->addWidget(MEStart, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("по"), this), 2, 0, Qt::AlignRight);
    pg->addWidget(DEExp, 2, 1);
    pg->addWidget(METime, 2, 2);
    pg->addWidget(new QLabel(QStringLiteral("№ бланка:"), this), 3, 0);
    pg->addWidget(EBlank, 3, 1, 1, 2);
    pg->addWidget(BBGet, 4, 0, 1, 2);
    pg->addWidget(BBImit, 4, 2, 1, 2);
    right->addWidget(pass);

    auto* reader = new QGroupBox(QStringLiteral("Считыватель"), this);
    auto* rf = new QFormLayout(reader);
    EHex = new QLineEdit(this);
    EHex->setText(guestdesk::noCardShown());
    EDec = new QLineEdit(this);
    ChManual = new QCheckBox(QStringLiteral("Ручной ввод"), this);
    m_shown.card = ECard;
    m_shown.hex = EHex;
    m_shown.dec = EDec;
    m_shown.manual = ChManual;
    rf->addRow(QStringLiteral("Код карты, hex:"), EHex);
    rf->addRow(QStringLiteral("Код карты, dec:"), EDec);
    rf->addRow(ChManual);
    right->addWidget(reader);
    top->addLayout(right, 3);

    auto* list = new QGroupBox(QStringLiteral("Список заявок"), this);
    auto* ll = new QVBoxLayout(list);
    auto* lh = new QHBoxLayout;
    DZ1 = new DateField(this);
    DZ2 = new DateField(this);
    BBFill = new QPushButton(QStringLiteral("Заполнить поля - F7"), this);
    BBClear = new QPushButton(QStringLiteral("Очистить поля - F12"), this);
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    lh->addWidget(new QLabel(QStringLiteral("Показывать с"), this));
    lh->addWidget(DZ1);
    lh->addWidget(new QLabel(QStringLiteral("по"), this));
    lh->addWidget(DZ2);
    lh->addStretch();
    lh->addWidget(BBFill);
    lh->addWidget(BBClear);
    lh->addWidget(BBExit);
    ll->addLayout(lh);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    ll->addWidget(DBGridEh1);
    root->addWidget(list, 1);

    m_source = new QueryModel(m_env.desk.database, this);
    m_source->setErrorReporter(&m_env.errors);
    m_model = new GuestRequestModel(m_source, m_env.desk.database, this);
    DBGridEh1->setModel(m_model);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setColumnWidth(0, 240);
    DBGridEh1->setColumnWidth(1, 160);
    // the dates of a multi-use request are drawn bold
    for (int c : {2, 3})
        DBGridEh1->setColumnWidth(c, boldTextSize(QStringLiteral("00.00.00 00:00")).width());

    const auto action = [this](const QString& text, QKeySequence key, auto slot) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    NGet = action(BBGet->text(), QKeySequence(Qt::Key_F2), &TFVRequest::BBGetClick);
    NImit = action(QStringLiteral("Бумажный пропуск"), QKeySequence(Qt::Key_F3), &TFVRequest::BBImitClick);
    NFill = action(BBFill->text(), QKeySequence(Qt::Key_F7), &TFVRequest::BBFillClick);
    NClear = action(BBClear->text(), QKeySequence(Qt::Key_F12), &TFVRequest::BBClearClick);
    NPhoto = action(BBPhoto->text(), QKeySequence(Qt::Key_F4), &TFVRequest::BBPhotoClick);
    connect(BBGet, &QPushButton::clicked, NGet, &QAction::trigger);
    connect(BBImit, &QPushButton::clicked, NImit, &QAction::trigger);
    connect(BBFill, &QPushButton::clicked, NFill, &QAction::trigger);
    connect(BBClear, &QPushButton::clicked, NClear, &QAction::trigger);
    connect(BBPhoto, &QPushButton::clicked, NPhoto, &QAction::trigger);
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {BBGet, BBImit, BBFill, BBClear, BBPhoto, BBExit})
        b->setAutoDefault(false);

    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        connect(e, &QLineEdit::textChanged, this, &TFVRequest::applyFilter);
    connect(ComboOrg, &QComboBox::editTextChanged, this, &TFVRequest::applyFilter);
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
    for (DateField* f : {DEStart, DEExp})
        connect(f, &QLineEdit::editingFinished, this, [this, f] { checkDate(f); });
    connect(ChManual, &QCheckBox::clicked, this, &TFVRequest::ChManualClick);
    connect(EHex, &QLineEdit::editingFinished, this, &TFVRequest::typedCode);
    connect(EDec, &QLineEdit::editingFinished, this, &TFVRequest::typedCode);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TFVRequest::editCurrent);

    Timer2 = new QTimer(this);
    Timer2->setInterval(20000);
    connect(Timer2, &QTimer::timeout, this, &TFVRequest::refresh);
    setPicture({}, {});
    resize(1100, 760);
}

int TFVRequest::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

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
    if (!m_ready || !DZ1->date().isValid() || !DZ2->date().isValid())
        return;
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
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
    if (running)
        Timer2->start();
}

void TFVRequest::moveToN(int n)
{
    if (n <= 0)
        return;
    const int col = m_source->columnOf(QStringLiteral("N"));
    const int row = m_source->findRow(0, [&](const QVariantList& v) { return v.value(col).toInt() == n; });
    if (row >= 0)
        DBGridEh1->setCurrentIndex(m_model->index(row, 0));
}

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

void TFVRequest::cardRead(const QString& hex, qint32 code)
{
    m_shown.lookUp(m_env.desk, m_types, m_env.errors, hex, code);
}

void TFVRequest::holdExpired()
{
    m_shown.holdExpired();
}

void TFVRequest::typedCode()
{
    m_shown.typedCode(m_env.desk, m_types, m_env.errors);
}

void TFVRequest::ChManualClick()
{
    m_shown.manualClicked();
}

void TFVRequest::pauseTimers()
{
    m_reader->pause();
    Timer2->stop();
}

void TFVRequest::resumeTimers()
{
    m_reader->resume();
    Timer2->start();
}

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

guestdesk::Photo TFVRequest::photoToStore()
{
    QString error;
    const guestdesk::Photo p =
        guestdesk::photoToStore(m_fPhoto, m_photoRemoved, {m_picture, m_pictureJpeg}, &error);
    if (!error.isEmpty())
        m_env.desk.messages.error(error);
    return p;
}

void TFVRequest::afterClick()
{
    refresh();
    EF_Name->setFocus();
}

void TFVRequest::BBGetClick()
{
    pauseTimers();
    try {
        guestdesk::RequestIssue in;
        in.card = m_shown.held;
        in.request = currentRequest();
        in.typed = {EF_Name->text(), ES_Name->text(), EM_Name->text(), ComboOrg->currentText(),
                    REPass->text(),  EComm->text(),   METime->text(),  DEExp->date()};
        in.rgMask = RGMask1->isChecked() ? 1 : 0;
        in.cliGuest = m_fCli;
        const QString refusal =
            guestdesk::requestRefusal(in.card, in.request, in.typed, m_env.desk.clock.now(), nullptr);
        if (refusal.isEmpty())
            in.photo = photoToStore();
        guestdesk::RequestHooks hooks{
            .saveMask =
                [this](int m) { m_env.ini.writeInteger(section(), QStringLiteral("RGMask_ItemIndex"), m); },
            .hits = hits};
        if (guestdesk::issueByRequest(m_env.desk, in, hooks)) {
            m_fPhoto = false;
            BBClearClick();
        }
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    afterClick();
    resumeTimers();
}

void TFVRequest::BBImitClick()
{
    if (!BBImit->isVisible())
        return;
    pauseTimers();
    try {
        guestpaper::RequestPaper in;
        in.card = m_shown.held;
        in.request = currentRequest();
        in.typed = {EF_Name->text(), ES_Name->text(), EM_Name->text(), ComboOrg->currentText(),
                    REPass->text(),  EComm->text(),   METime->text(),  DEExp->date()};
        in.startDate = DEStart->date();
        in.startTime = MEStart->text();
        in.blank = EBlank->text();
        if (in.card.held() && in.request)
            in.photo = photoToStore();
        guestpaper::Printing p{*m_excel, printPass};
        const guestpaper::Issued issued = guestpaper::issueByRequest(m_env.desk, p, in, hits);
        if (!issued.number.isEmpty()) {
            m_fPhoto = false;
            BBClearClick();
        }
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    afterClick();
    resumeTimers();
}

void TFVRequest::BBFillClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        const std::optional<guestdesk::Request> r = currentRequest();
        if (!r)
            return;
        ComboOrg->setEditText(r->N_ORG);
        REPass->setText(r->PASSPORT);
        ComboDep->setCurrentIndex(-1);
        ComboAlOrg->setCurrentIndex(-1);
        selectKey(ComboPlant, 0);
        if (!r->PLANT_ID.isNull()) {
            selectKey(ComboPlant, r->PLANT_ID);
            if (ComboPlant->currentIndex() < 0 && r->INDICATION == QLatin1String("1"))
                selectKey(ComboPlant, m_env.desk.session.OperPlantId);
        }
        if (r->INDICATION == QLatin1String("1")) {
            RBDep->setChecked(true);
            selectKey(ComboDep, r->APPDEPT);
        } else if (r->INDICATION == QLatin1String("0")) {
            RBOrg->setChecked(true);
            selectKey(ComboAlOrg, r->APPDEPT);
        }
        EComm->setText(r->COMMENT);
        QByteArray jpeg;
        {
            db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
            jpeg = TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, r->N);
            tr.commit();
        }
        QImage image;
        if (!jpeg.isEmpty() && image.loadFromData(jpeg)) {
            setPicture(image, jpeg);
            m_fPhoto = true;
            m_photoRemoved = false;
        } else {
            setPicture({}, {});
        }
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
    for (QLineEdit* e : {ES_Name, EM_Name, REPass, EComm, EBlank})
        e->clear();
    ComboDep->setCurrentIndex(-1);
    ComboAlOrg->setCurrentIndex(-1);
    selectKey(ComboPlant, 0);
    RBDep->setChecked(true);
    setPicture({}, {});
    m_fPhoto = false;
    m_photoRemoved = false;
    m_shown.held = {};
    const QDate today = m_env.desk.clock.now().date();
    DEStart->setDate(today);
    DEExp->setDate(today);
    MEStart->setText(m_tStart);
    METime->setText(m_tEnd);
    ECard->setText(guestdesk::noCardShown());
    EHex->setText(guestdesk::noCardShown());
    EDec->setText(QStringLiteral("0"));
    // The filter goes with the last two inputs.
    ComboOrg->setEditText(QString());
    EF_Name->clear();
}

void TFVRequest::setPicture(const QImage& image, const QByteArray& jpeg)
{
    m_picture = image;
    m_pictureJpeg = jpeg;
    QImage shown = image;
    if (shown.isNull())
        shown.loadFromData(photo::noPhotoJpeg());
    ImageF->setPixmap(
        QPixmap::fromImage(shown.scaled(ImageF->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFVRequest::BBPhotoClick()
{
    QImage picture;
    const int res = choosePhoto(picture);
    if (res == 1) {
        setPicture(picture, {});
        m_fPhoto = true;
        m_photoRemoved = false;
    } else if (res == 2) {
        setPicture({}, {});
        m_fPhoto = true;
        m_photoRemoved = true;
    }
}

void TFVRequest::checkDate(DateField* box)
{
    if (box->isEmpty() || box->acceptable())
        return;
    m_env.desk.messages.error(guestdesk::badDateText(box->text()));
    box->setFocus();
}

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

void TFVRequest::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        Timer2->stop();
        m_reader->close();
        if (m_excel && m_excel->IXLS())
            m_excel->ReleaseExcel();
        try {
            m_source->close();
        } catch (const db::Error&) {
            m_env.desk.messages.error(QStringLiteral("Потеря связи с БД! Перезапустите программу."));
        }
    }
    QDialog::done(result);
}
