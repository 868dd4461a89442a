#include "visitors/desk/TFVGuest.h"

#include "cards/cardreaderpanel.h"
#include "core/TDMOper.h"
#include "core/cardmodel.h"
#include "core/params/factors.h"
#include "core/session.h"
#include "photo/pictops.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "visitors/desk/paperpass.h"
#include "visitors/requests/requests.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QString section()
{
    return QStringLiteral("TFVGuest");
}

constexpr int ReaderInterval = 3000; // ms, when "Тайм аут" is not set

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

int keyOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// The grid's columns: "ФИО", "Паспорт", "Организация", "На предприятие".
const char* const Shown[] = {"FIO", "PASSPORT", "DEPTORENT", "PLANT"};
const char* const Titles[] = {"ФИО", "Паспорт", "Организация", "На предприятие"};

} // namespace

TFVGuest::TFVGuest(Env env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    build();
    const TOperatorSession& s = m_env.desk.session;
    db::Database& d = m_env.desk.database;

    choosePhoto = [](QImage&) { return 0; };
    hits = [](const QList<TDMBuro::BlackListHit>&) { return false; };
    findVis = [](const QList<VisitorRow>&, bool) { return listvisitor::FindAnswer{}; };
    findDep = [] { return std::optional<std::pair<int, QString>>(); };
    printPass = guestpaper::defaultPrinter();

    ChFind->setChecked(m_env.ini.readBool(QStringLiteral("Выдача пропуска"), QStringLiteral("Поиск"), true));
    const int mask = m_env.ini.readInteger(section(), QStringLiteral("RGMask_ItemIndex"), 0);
    (mask == 1 ? RGMask1 : RGMask0)->setChecked(true);
    ComboPlant->setEnabled(s.IsSuperAdmin);
    try {
        const factors::Params p = factors::read(d, s, m_env.ini);
        m_tStart = p.guestStart;
        m_tEnd = p.guestEnd;
        BBImit->setVisible(p.getImit);
        NImit->setEnabled(p.getImit);
        m_context = listdesk::context(s, m_env.oper.QFindList, p.cliGuest, p.nameGuest);
        db::Transaction tr(d, db::Transaction::ReadOnly);
        m_types = guestdesk::guestTypes(tr);
        ComboOrg->addItems(TDMBuro::visitorOrgs(tr));
        ComboOrg->setCurrentIndex(-1);
        {
            db::Query q(tr, m_env.oper.QStReal.sql());
            q.exec(m_env.oper.QStReal.params({4}));
            while (q.next()) {
                ComboFio->addItem(q.value(QStringLiteral("FIO")).toString(),
                                  q.value(QStringLiteral("USER_ID")));
                ComboFio->setItemData(ComboFio->count() - 1, q.value(QStringLiteral("PLANT_ID")),
                                      Qt::UserRole + 1);
            }
            ComboFio->setCurrentIndex(-1);
        }
        tr.commit();
        const requests::Lookups l = requests::readLookups(d, m_env.oper, s.FullDepNames);
        fillCombo(ComboDep, l.deps);
        fillCombo(ComboAlOrg, l.alienOrgs);
        fillCombo(ComboPlant, l.plants);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    const QDate today = m_env.desk.clock.now().date();
    for (DateField* f : {DEStart, DEExp})
        f->today = [this] { return m_env.desk.clock.now().date(); };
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
    openList();
}

TFVGuest::~TFVGuest() = default;

void TFVGuest::build()
{
    setWindowTitle(QStringLiteral("Выдача гостевых карт по списку"));
    help::setHelpContext(this, HelpContext);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    const auto line = [this](int max) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(max);
        return e;
    };
    auto* visitor = new QGroupBox(QStringLiteral("Посетитель"), this);
    auto* vf = new QFormLayout(visitor);
    // No wider than the narrowest column they go to: the journal's names
    // (32) and the card row's organisation (64).
    EF_Name = line(32);
    ES_Name = line(32);
    EM_Name = line(32);
    ComboOrg = new QComboBox(this);
    ComboOrg->setEditable(true);
    ComboOrg->lineEdit()->setMaxLength(64);
    REPass = line(128);
    REComm = line(255);
    ComboFio = new QComboBox(this);
    ComboWT = new QComboBox(this);
    ComboWT->addItems({QStringLiteral("письменно"), QStringLiteral("по телефону"), QStringLiteral("другое")});
    ComboWT->setCurrentIndex(-1);
    vf->addRow(QStringLiteral("Фамилия:"), EF_Name);
    vf->addRow(QStringLiteral("Имя:"), ES_Name);
    vf->addRow(QStringLiteral("Отчество:"), EM_Name);
    vf->addRow(QStringLiteral("Откуда:"), ComboOrg);
    vf->addRow(QStringLiteral("Паспортные данные:"), REPass);
    vf->addRow(QStringLiteral("Примечание:"), REComm);
    vf->addRow(QStringLiteral("Заявитель:"), ComboFio);
    vf->addRow(QStringLiteral("Пропуск заказан:"), ComboWT);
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
    pl->addStretch();
    top->addWidget(photoBox);

    auto* right = new QVBoxLayout;
    auto* where = new QGroupBox(QStringLiteral("Куда:"), this);
    auto* wf = new QGridLayout(where);
    RBDep = new QRadioButton(QStringLiteral("штатное подразделение"), this);
    RBOrg = new QRadioButton(QStringLiteral("сторонняя организация"), this);
    RBDep->setChecked(true);
    ComboDep = new QComboBox(this);
    SBFind = new QToolButton(this);
    SBFind->setText(QStringLiteral("..."));
    SBFind->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    ComboAlOrg = new QComboBox(this);
    ComboPlant = new QComboBox(this);
    wf->addWidget(RBDep, 0, 0);
    wf->addWidget(ComboDep, 0, 1);
    wf->addWidget(SBFind, 0, 2);
    wf->addWidget(RBOrg, 1, 0);
    wf->addWidget(ComboAlOrg, 1, 1, 1, 2);
    wf->addWidget(new QLabel(QStringLiteral("Предприятие:"), this), 2, 0);
    wf->addWidget(ComboPlant, 2, 1, 1, 2);
    wf->setColumnStretch(1, 1);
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
    EBlank = line(9);
    EBlank->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EBlank));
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
    rf->addRow(QStringLiteral("hex:"), EHex);
    rf->addRow(QStringLiteral("dec:"), EDec);
    rf->addRow(ChManual);
    right->addWidget(reader);
    top->addLayout(right, 3);

    auto* list = new QGroupBox(QStringLiteral("Список постоянных посетителей"), this);
    auto* ll = new QVBoxLayout(list);
    auto* lh = new QHBoxLayout;
    ChFind = new QCheckBox(QStringLiteral("автоматический поиск посетителя"), this);
    BBFill = new QPushButton(QStringLiteral("Заполнить поля - F7"), this);
    BBClear = new QPushButton(QStringLiteral("Очистить поля - F12"), this);
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    lh->addWidget(ChFind);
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
    for (int i = 0; i < 4; ++i)
        m_source->setHeader(QString::fromLatin1(Shown[i]), QString::fromUtf8(Titles[i]));
    DBGridEh1->setModel(m_source);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    const auto action = [this](const QString& text, QKeySequence key, auto slot) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    NGet = action(BBGet->text(), QKeySequence(Qt::Key_F2), &TFVGuest::BBGetClick);
    NImit = action(QStringLiteral("Бумажный пропуск"), QKeySequence(Qt::Key_F3), &TFVGuest::BBImitClick);
    NFill = action(BBFill->text(), QKeySequence(Qt::Key_F7), &TFVGuest::BBFillClick);
    NClear = action(BBClear->text(), QKeySequence(Qt::Key_F12), &TFVGuest::BBClearClick);
    NPhoto = action(BBPhoto->text(), QKeySequence(Qt::Key_F4), &TFVGuest::BBPhotoClick);
    connect(BBGet, &QPushButton::clicked, NGet, &QAction::trigger);
    connect(BBImit, &QPushButton::clicked, NImit, &QAction::trigger);
    connect(BBFill, &QPushButton::clicked, NFill, &QAction::trigger);
    connect(BBClear, &QPushButton::clicked, NClear, &QAction::trigger);
    connect(BBPhoto, &QPushButton::clicked, NPhoto, &QAction::trigger);
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {BBGet, BBImit, BBFill, BBClear, BBPhoto, BBExit})
        b->setAutoDefault(false);

    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        connect(e, &QLineEdit::textChanged, this, &TFVGuest::applyFilter);
    connect(ChFind, &QCheckBox::toggled, this, &TFVGuest::applyFilter);
    // The destination: one of the two, the other emptied.
    connect(RBDep, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboAlOrg->setCurrentIndex(-1);
    });
    connect(RBOrg, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComboDep->setCurrentIndex(-1);
    });
    connect(ComboDep, &QComboBox::activated, this, [this] {
        RBDep->setChecked(true);
        ComboAlOrg->setCurrentIndex(-1);
    });
    connect(ComboAlOrg, &QComboBox::activated, this, [this] {
        RBOrg->setChecked(true);
        ComboDep->setCurrentIndex(-1);
    });
    connect(SBFind, &QToolButton::clicked, this, &TFVGuest::SBFindClick);
    connect(ComboFio, &QComboBox::activated, this, &TFVGuest::ComboFioChange);
    for (DateField* f : {DEStart, DEExp})
        connect(f, &QLineEdit::editingFinished, this, [this, f] { checkDate(f); });
    connect(ChManual, &QCheckBox::clicked, this, &TFVGuest::ChManualClick);
    connect(EHex, &QLineEdit::editingFinished, this, &TFVGuest::typedCode);
    connect(EDec, &QLineEdit::editingFinished, this, &TFVGuest::typedCode);
    setPicture({}, {});
    resize(1100, 760);
}

int TFVGuest::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFVGuest::openList()
{
    const bool filter = ChFind->isChecked();
    const listvisitor::Statement st =
        listvisitor::findInL(listvisitor::scope(m_env.desk.session), filter ? EF_Name->text() : QString(),
                             filter ? ES_Name->text() : QString(), filter ? EM_Name->text() : QString());
    try {
        m_source->setQuery(st.sql, st.params);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
        return;
    }
    QHeaderView* h = DBGridEh1->horizontalHeader();
    for (int c = 0; c < m_source->columnCount(); ++c)
        DBGridEh1->setColumnHidden(c, true);
    for (int i = 0; i < 4; ++i) {
        const int c = m_source->columnOf(QString::fromLatin1(Shown[i]));
        if (c < 0)
            continue;
        DBGridEh1->setColumnHidden(c, false);
        h->moveSection(h->visualIndex(c), i);
    }
    // the organisation gets the room the enterprise (the last, stretched) does not need
    const int widths[] = {260, 120, 300};
    for (int i = 0; i < 3; ++i) {
        const int c = m_source->columnOf(QString::fromLatin1(Shown[i]));
        if (c >= 0)
            DBGridEh1->setColumnWidth(c, widths[i]);
    }
    if (m_source->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_source->index(0, m_source->columnOf(QStringLiteral("FIO"))));
}

void TFVGuest::applyFilter()
{
    if (ChFind->isChecked() || sender() == ChFind)
        openList();
}

void TFVGuest::cardRead(const QString& hex, qint32 code)
{
    m_shown.lookUp(m_env.desk, m_types, m_env.errors, hex, code);
}

void TFVGuest::holdExpired()
{
    m_shown.holdExpired();
}

void TFVGuest::typedCode()
{
    m_shown.typedCode(m_env.desk, m_types, m_env.errors);
}

void TFVGuest::ChManualClick()
{
    m_shown.manualClicked();
}

void TFVGuest::pause()
{
    m_reader->pause();
}

void TFVGuest::resume()
{
    m_reader->resume();
}

guestdesk::Photo TFVGuest::photoToStore()
{
    QString error;
    const guestdesk::Photo p =
        guestdesk::photoToStore(m_fPhoto, m_photoRemoved, {m_picture, m_pictureJpeg}, &error);
    if (!error.isEmpty())
        m_env.desk.messages.error(error);
    return p;
}

listdesk::Typed TFVGuest::typed() const
{
    listdesk::Typed t;
    t.f = EF_Name->text();
    t.s = ES_Name->text();
    t.m = EM_Name->text();
    t.org = ComboOrg->currentText();
    t.passport = REPass->text();
    t.comm = REComm->text();
    t.wtIndex = ComboWT->currentIndex();
    if (ComboFio->currentIndex() >= 0) {
        t.applier = ComboFio->currentData().toInt();
        t.applierText = ComboFio->currentText();
    }
    if (RBDep->isChecked() && ComboDep->currentIndex() >= 0) {
        t.dest = {listvisitor::DestKind::Department, ComboDep->currentData().toInt()};
        t.destName = ComboDep->currentText();
    } else if (RBOrg->isChecked() && ComboAlOrg->currentIndex() >= 0) {
        t.dest = {listvisitor::DestKind::Organisation, ComboAlOrg->currentData().toInt()};
        t.destName = ComboAlOrg->currentText();
    }
    t.plant = keyOf(ComboPlant);
    t.rgMask = RGMask1->isChecked() ? 1 : 0;
    t.startDate = DEStart->date();
    t.startTime = MEStart->text();
    t.endDate = DEExp->date();
    t.endTime = METime->text();
    t.blank = EBlank->text();
    return t;
}

void TFVGuest::takeBack(const listdesk::Typed& t)
{
    if (t.f.isEmpty())
        return;
    const QSignalBlocker b1(EF_Name), b2(ES_Name), b3(EM_Name);
    EF_Name->setText(t.f);
    ES_Name->setText(t.s);
    EM_Name->setText(t.m);
}

void TFVGuest::BBGetClick()
{
    pause();
    try {
        if (!RGMask0->isChecked() && !RGMask1->isChecked())
            RGMask0->setChecked(true);
        m_env.ini.writeInteger(section(), QStringLiteral("RGMask_ItemIndex"), RGMask1->isChecked() ? 1 : 0);
        listdesk::Typed t = typed();
        const guestdesk::Photo photo = m_shown.held.held() ? photoToStore() : guestdesk::Photo{};
        const bool issued = listdesk::issue(m_env.desk, m_context, m_shown.held, t, photo, {hits, findVis});
        takeBack(t);
        if (issued) {
            m_fPhoto = false;
            BBClearClick();
            openList();
        }
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    resume();
}

void TFVGuest::BBImitClick()
{
    if (!BBImit->isVisible())
        return;
    pause();
    try {
        listdesk::Typed t = typed();
        const guestdesk::Photo photo = m_shown.held.held() ? photoToStore() : guestdesk::Photo{};
        guestpaper::Printing p{*m_excel, printPass};
        const guestpaper::Issued issued =
            listdesk::paper(m_env.desk, p, m_context, m_shown.held, t, photo, {hits, findVis});
        takeBack(t);
        if (!issued.number.isEmpty()) {
            m_fPhoto = false;
            BBClearClick();
            openList();
        }
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    resume();
}

void TFVGuest::BBFillClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const auto v = [&](const char* c) { return m_source->valueAt(row, QString::fromLatin1(c)); };
    if (v("FAMNAME").toString().isEmpty())
        return;
    try {
        const QString f = v("FAMNAME").toString(), s = v("GIVENNAME").toString(), m = v("MIDNAME").toString();
        ComboOrg->setEditText(v("DEPTORENT").toString());
        REPass->setText(v("PASSPORT").toString());
        REComm->setText(v("COMM").toString());
        if (!v("APPLIER").isNull())
            selectKey(ComboFio, v("APPLIER"));
        ComboWT->setCurrentIndex(v("WRPHONE").toString() == QLatin1String("W") ? 0 : 1);
        ComboAlOrg->setCurrentIndex(-1);
        ComboDep->setCurrentIndex(-1);
        selectKey(ComboPlant, 0);
        if (!v("PLANT_ID").isNull()) {
            selectKey(ComboPlant, v("PLANT_ID"));
            if (ComboPlant->currentIndex() < 0 && v("ISHOST").toString() == QLatin1String("1"))
                selectKey(ComboPlant, m_env.desk.session.OperPlantId);
        }
        if (!v("APPDEPT").isNull()) {
            if (v("ISHOST").toString() == QLatin1String("1")) {
                RBDep->setChecked(true);
                selectKey(ComboDep, v("APPDEPT"));
            } else if (v("ISHOST").toString() == QLatin1String("0")) {
                RBOrg->setChecked(true);
                selectKey(ComboAlOrg, v("APPDEPT"));
            }
        }
        QByteArray jpeg;
        {
            db::Transaction tr(m_env.desk.database, db::Transaction::ReadOnly);
            jpeg = TDMBuro::photo(tr, TDMBuro::PhotoTab::Visitor, v("N").toInt());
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
        EF_Name->setText(f);
        ES_Name->setText(s);
        EM_Name->setText(m);
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
}

void TFVGuest::BBClearClick()
{
    for (QLineEdit* e : {ES_Name, EM_Name, REPass, REComm, EBlank})
        e->clear();
    ComboOrg->setEditText(QString());
    ComboDep->setCurrentIndex(-1);
    ComboAlOrg->setCurrentIndex(-1);
    ComboFio->setCurrentIndex(-1);
    ComboWT->setCurrentIndex(-1);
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
    EF_Name->clear();
    EF_Name->setFocus();
}

void TFVGuest::setPicture(const QImage& image, const QByteArray& jpeg)
{
    m_picture = image;
    m_pictureJpeg = jpeg;
    QImage shown = image;
    if (shown.isNull())
        shown.loadFromData(photo::noPhotoJpeg());
    ImageF->setPixmap(
        QPixmap::fromImage(shown.scaled(ImageF->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFVGuest::BBPhotoClick()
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

void TFVGuest::SBFindClick()
{
    const std::optional<std::pair<int, QString>> dep = findDep();
    if (!dep || dep->first == 0)
        return;
    selectKey(ComboDep, dep->first);
    if (ComboDep->currentIndex() < 0) {
        ComboDep->addItem(dep->second, dep->first);
        ComboDep->setCurrentIndex(ComboDep->count() - 1);
    }
    RBDep->setChecked(true);
    ComboAlOrg->setCurrentIndex(-1);
}

void TFVGuest::ComboFioChange()
{
    if (ComboFio->currentIndex() < 0)
        return;
    const QVariant plant = ComboFio->currentData(Qt::UserRole + 1);
    selectKey(ComboPlant, plant.isNull() ? 0 : plant.toInt());
}

void TFVGuest::checkDate(DateField* box)
{
    if (box->isEmpty() || box->acceptable())
        return;
    m_env.desk.messages.error(guestdesk::badDateText(box->text()));
    box->setFocus();
}

void TFVGuest::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        try {
            m_env.ini.writeBool(QStringLiteral("Выдача пропуска"), QStringLiteral("Поиск"),
                                ChFind->isChecked());
        } catch (const std::exception&) {
            // the window closes whatever the settings file says
        }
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
