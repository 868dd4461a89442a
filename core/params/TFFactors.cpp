/*
 * Builds the settings dialog with its four tabs, fills it from the database, session and settings
 * file, and writes the changes back. showState and state are a pair that carries a factors::Params
 * into the widgets and out again, so a new setting needs both. The guest level grid works row by
 * row instead: marks on the column 0 item say whether a row is new or changed, and postGuestRow
 * writes it when the user leaves it, saves, or agrees to save on closing. m_filling must be true
 * while code changes that grid, otherwise its signal handlers take the change for user input.
 */
#include "core/params/TFFactors.h"

#include "core/base/bookwindow.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/session.h"
#include "shared/UserTypesGrid.h"
#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/opencell.h"
#include "shared/refusal.h"
#include "shared/timefield.h"
#include "shared/usertypes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// These roles sit on the column 0 item of a GridG row, beneath its combo box: not yet in the
// database, still to be posted, and the user type the row is stored under.
constexpr int RoleInserted = Qt::UserRole;
constexpr int RoleDirty = Qt::UserRole + 1;
constexpr int RoleKind = Qt::UserRole + 2;

const QString placeSection = QStringLiteral("FFactors");

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Returns the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// The database, session, settings file, messages and clock are kept for use after construction,
// the settings file even in the destructor, so they must outlive the dialog.
TFFactors::TFFactors(db::Database& database, TOperatorSession& session, IniFile& ini, IMessages& messages,
                     const IClock& clock, QWidget* parent)
    : QDialog(parent), m_db(database), m_session(session), m_ini(ini), m_messages(messages), m_clock(clock)
{
    setObjectName(QStringLiteral("FFactors"));
    setWindowTitle(QStringLiteral("Параметры"));
    setProperty("helpContext", HelpContext);

    PageControl = named(new QTabWidget(this), "PageControl");

    // User types.
    auto* pageTp = new QWidget;
    GridTp = new UserTypesGrid(database, messages, {.showPrefix = true, .reopenAfterInsert = true}, pageTp);
    auto* tpLayout = new QVBoxLayout(pageTp);
    tpLayout->addWidget(GridTp);
    PageControl->addTab(pageTp, QStringLiteral(" Типы пользователей "));
    connect(GridTp->BBInsert, &QPushButton::pressed, this, [this] { InsTp = true; });
    // A posted user type may be one that the guest levels offer, so their look-up list is read
    // again.
    connect(GridTp, &UserTypesGrid::posted, this, [this](bool) {
        InsTp = false;
        openGuestTypes();
    });

    // General.
    auto* pageGen = new QWidget;
    Combo32 = named(new QComboBox(pageGen), "Combo32");
    // showState selects by index and state compares the text, so both the order and the wording of
    // these items matter.
    Combo32->addItems({QStringLiteral("32"), QStringLiteral("256")});
    ChFullName =
        named(new QCheckBox(
                  QStringLiteral("В структуре предприятия использовать полные наименования подразделений"),
                  pageGen),
              "ChFullName");
    ChManual =
        named(new QCheckBox(QStringLiteral("Разрешить ручной ввод кода карты при выдаче/замене пропусков"),
                            pageGen),
              "ChManual");
    ChTest = named(new QCheckBox(QStringLiteral("Работа в ТЕСТовом режиме"), pageGen), "ChTest");
    auto* GBPhoto = new QGroupBox(QStringLiteral("При назначении фотографий использовать"), pageGen);
    // A checked button of an exclusive group cannot simply be unchecked. This hidden one stands
    // for "no device" (photo 0) and takes the check mark in that case.
    RBNone = named(new QRadioButton(GBPhoto), "RBNone");
    RBNone->setVisible(false);
    RBFoto = named(new QRadioButton(QStringLiteral("Фотоаппарат"), GBPhoto), "RBFoto");
    RBScan = named(new QRadioButton(QStringLiteral("Сканер"), GBPhoto), "RBScan");
    RBVideo = named(new QRadioButton(QStringLiteral("Видеокамеру"), GBPhoto), "RBVideo");
    auto* photoLayout = new QVBoxLayout(GBPhoto);
    for (QRadioButton* b : {RBFoto, RBScan, RBVideo})
        photoLayout->addWidget(b);
    auto* photoGroup = new QButtonGroup(this);
    for (QRadioButton* b : {RBNone, RBFoto, RBScan, RBVideo})
        photoGroup->addButton(b);
    GBServ =
        named(new QGroupBox(QStringLiteral("Для работы с устройством использовать "), pageGen), "GBServ");
    RBTwain = named(new QRadioButton(QStringLiteral("Twain-драйвер"), GBServ), "RBTwain");
    RBWia = named(new QRadioButton(QStringLiteral("Службу WIA"), GBServ), "RBWia");
    RBDirectS = named(new QRadioButton(QStringLiteral("DirectShow"), GBServ), "RBDirectS");
    auto* servLayout = new QVBoxLayout(GBServ);
    for (QRadioButton* b : {RBTwain, RBWia, RBDirectS})
        servLayout->addWidget(b);
    ChNote = named(new QCheckBox(QStringLiteral("Показывать уведомления на проходных"), pageGen), "ChNote");
    auto* genLayout = new QVBoxLayout(pageGen);
    auto* levelsRow = new QHBoxLayout;
    levelsRow->addWidget(new QLabel(QStringLiteral("Количество уровней доступа в системе: "), pageGen));
    levelsRow->addWidget(Combo32);
    levelsRow->addStretch();
    genLayout->addLayout(levelsRow);
    // The element type is spelled out because a braced list of different widget pointer types has
    // no common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{ChFullName, ChManual, ChTest, GBPhoto, GBServ, ChNote})
        genLayout->addWidget(w);
    genLayout->addStretch();
    PageControl->addTab(pageGen, QStringLiteral("    Общие    "));
    for (QRadioButton* b : {RBNone, RBFoto, RBScan, RBVideo})
        connect(b, &QRadioButton::toggled, this, [this] { updateServiceGroup(); });

    // Guest card.
    auto* pageGuest = new QWidget;
    auto* GBLevels = new QGroupBox(
        QStringLiteral("Соответствие уровней доступа и типов пользователя для гостевых карт"), pageGuest);
    GridG = named(new QTableWidget(0, 2, GBLevels), "GridG");
    GridG->setHorizontalHeaderLabels({QStringLiteral("Тип пользователя"), QStringLiteral("Ур. доступа")});
    GridG->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridG->verticalHeader()->setVisible(false);
    GridG->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridG->setSelectionMode(QAbstractItemView::SingleSelection);
    BBInsG = named(new QPushButton(QStringLiteral("Добавить"), GBLevels), "BBInsG");
    BBPostG = named(new QPushButton(QStringLiteral("Записать"), GBLevels), "BBPostG");
    BBDelG = named(new QPushButton(QStringLiteral("Удалить"), GBLevels), "BBDelG");
    auto* navG = new QHBoxLayout;
    navG->addWidget(BBInsG);
    navG->addWidget(BBPostG);
    navG->addWidget(BBDelG);
    navG->addStretch();
    auto* levelsLayout = new QVBoxLayout(GBLevels);
    levelsLayout->addLayout(navG);
    levelsLayout->addWidget(GridG);
    EGuest = lineEdit("EGuest", pageGuest);
    // This text and the two times below stay visible if reading the parameters fails, as showState
    // is then not reached.
    EGuest->setText(QStringLiteral("Разовый пропуск"));
    MEStart = named(new TimeField(pageGuest), "MEStart");
    MEEnd = named(new TimeField(pageGuest), "MEEnd");
    MEStart->setTime(QTime(9, 0));
    MEEnd->setTime(QTime(19, 0));
    ChFoto =
        named(new QCheckBox(QStringLiteral("При выдаче заполнять поля гостевой карты данными о посетителе"),
                            pageGuest),
              "ChFoto");
    ChImit = named(new QCheckBox(QStringLiteral("Разрешить выдачу бумажных гостевых пропусков"), pageGuest),
                   "ChImit");
    ChVis = named(new QCheckBox(QStringLiteral("Визировать заявки"), pageGuest), "ChVis");
    auto* guestLayout = new QVBoxLayout(pageGuest);
    guestLayout->addWidget(GBLevels);
    guestLayout->addWidget(new QLabel(QStringLiteral("Наименование гостевой карты:"), pageGuest));
    guestLayout->addWidget(EGuest);
    auto* timesRow = new QHBoxLayout;
    timesRow->addWidget(new QLabel(QStringLiteral("Время действия карты по умолчанию: с"), pageGuest));
    timesRow->addWidget(MEStart);
    timesRow->addWidget(new QLabel(QStringLiteral("по"), pageGuest));
    timesRow->addWidget(MEEnd);
    timesRow->addStretch();
    guestLayout->addLayout(timesRow);
    for (QWidget* w : std::initializer_list<QWidget*>{ChFoto, ChImit, ChVis})
        guestLayout->addWidget(w);
    PageControl->addTab(pageGuest, QStringLiteral(" Гостевая карта "));
    addButtonCommand(this, BBInsG, [this] { insertGuestLevel(); });
    addButtonCommand(this, BBPostG, [this] { postGuestLevels(); });
    addButtonCommand(this, BBDelG, [this] { deleteGuestLevel(); });
    // Marks the row on its column 0 item, whichever cell changed. Setting the mark fires
    // itemChanged once more, but the second call sets an equal value and the chain ends. The combo
    // box needs no such handler: it is enabled only in new rows, which start out marked.
    connect(GridG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling)
            GridG->item(item->row(), 0)->setData(RoleDirty, true);
    });
    // Leaving a changed row posts it. If that fails the row keeps its mark and is tried again on
    // the next occasion. The bound check covers a previous row that no longer exists.
    connect(GridG, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (!m_filling && previousRow >= 0 && previousRow != row && previousRow < GridG->rowCount() &&
            GridG->item(previousRow, 0)->data(RoleDirty).toBool())
            postGuestRow(previousRow);
    });

    // Update.
    auto* pageUpd = new QWidget;
    auto* GBRenew = new QGroupBox(QStringLiteral("В случае выхода новой версии программы"), pageUpd);
    RGRenew0 = named(new QRadioButton(QStringLiteral("не обновлять автоматически"), GBRenew), "RGRenew0");
    RGRenew1 = named(new QRadioButton(QStringLiteral("обновлять с HTTP-сервера"), GBRenew), "RGRenew1");
    RGRenew2 = named(new QRadioButton(QStringLiteral("обновлять из сетевой папки"), GBRenew), "RGRenew2");
    auto* renewLayout = new QVBoxLayout(GBRenew);
    for (QRadioButton* b : {RGRenew0, RGRenew1, RGRenew2}) {
        renewLayout->addWidget(b);
        // A switch fires toggled twice, for the button going off and the one going on;
        // RGRenewClick only reads the final state, so running it twice does no harm.
        connect(b, &QRadioButton::toggled, this, [this] { RGRenewClick(); });
    }
    GBHttp = named(new QGroupBox(pageUpd), "GBHttp");
    Ehttp = lineEdit("Ehttp", GBHttp);
    EhttpR = lineEdit("EhttpR", GBHttp);
    auto* httpLayout = new QFormLayout(GBHttp);
    httpLayout->addRow(new QLabel(QStringLiteral("Путь к файлу обновлений ПО \"Арвелит\" на HTTP-сервере:")));
    httpLayout->addRow(QStringLiteral("http://"), Ehttp);
    httpLayout->addRow(
        new QLabel(QStringLiteral("Путь к файлу обновлений АРМа \"Сервила\" на HTTP-сервере:")));
    httpLayout->addRow(QStringLiteral("http://"), EhttpR);
    GBNet = named(new QGroupBox(pageUpd), "GBNet");
    ENet = lineEdit("ENet", GBNet);
    ENetR = lineEdit("ENetR", GBNet);
    auto* netLayout = new QVBoxLayout(GBNet);
    netLayout->addWidget(new QLabel(QStringLiteral("Сетевой путь к файлу обновлений ПО \"Арвелит\":")));
    netLayout->addWidget(ENet);
    netLayout->addWidget(new QLabel(QStringLiteral("Сетевой путь к файлу обновлений АРМа \"Сервила\":")));
    netLayout->addWidget(ENetR);
    auto* updLayout = new QVBoxLayout(pageUpd);
    updLayout->addWidget(GBRenew);
    updLayout->addWidget(GBHttp);
    updLayout->addWidget(GBNet);
    updLayout->addStretch();
    PageControl->addTab(pageUpd, QStringLiteral("  Обновление  "));

    // Enter in the grids takes a cell, never a button: no button is the
    // dialog's default.
    auto* buttons = new NoDefaultButtonBox(this);
    BBSave = named(buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole), "BBSave");
    BBClose = named(buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole), "BBClose");
    // Has to come after all tabs and the button box are built: findChildren sees only buttons that
    // exist by now, those inside the nested widgets included.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addWidget(buttons);
    addButtonCommand(this, BBSave, [this] { BBSaveClick(); });
    // Escape and the window's close button also end in reject, so the question about unsaved rows
    // is asked on those ways out too.
    connect(buttons, &QDialogButtonBox::rejected, this, &TFFactors::reject);

    // The window's place from the settings file.
    resize(m_ini.readInteger(placeSection, QStringLiteral("Width"), 640),
           m_ini.readInteger(placeSection, QStringLiteral("Height"), 480));
    // Without a stored Left the window system chooses the position; Top alone has no effect.
    if (m_ini.valueExists(placeSection, QStringLiteral("Left")))
        move(m_ini.readInteger(placeSection, QStringLiteral("Left"), 0),
             m_ini.readInteger(placeSection, QStringLiteral("Top"), 0));

    // Opening.
    openGuestTypes();
    // A database error is reported and the dialog still opens with whatever was filled in by then.
    try {
        showState(factors::read(m_db, m_session, m_ini));
        openGuestLevels();
    } catch (const db::Error& e) {
        m_messages.error(e.text());
    }
    PageControl->setCurrentIndex(0);
}

TFFactors::~TFFactors()
{
    // The place is remembered as a convenience; a file that cannot be
    // written loses only that.
    try {
        // An exception leaving a destructor would end the program, so a write error is caught
        // here.
        m_ini.writeInteger(placeSection, QStringLiteral("Left"), x());
        m_ini.writeInteger(placeSection, QStringLiteral("Top"), y());
        m_ini.writeInteger(placeSection, QStringLiteral("Width"), width());
        m_ini.writeInteger(placeSection, QStringLiteral("Height"), height());
    } catch (const IniWriteError&) {
    }
}

// The reverse of showState. It reads only the widgets and m_loaded and writes nothing, which lets
// BBSaveClick check the values before any change is made.
factors::Params TFFactors::state() const
{
    factors::Params p;
    p.nameGuest = EGuest->text();
    p.doUpdate = RGRenew1->isChecked()   ? factors::FromHttp
                 : RGRenew2->isChecked() ? factors::FromFolder
                                         : factors::NoUpdate;
    p.http = Ehttp->text();
    p.httpR = EhttpR->text();
    p.net = ENet->text();
    p.netR = ENetR->text();
    p.cliGuest = ChFoto->isChecked();
    p.fullDep = ChFullName->isChecked();
    p.visReq = ChVis->isChecked();
    p.getImit = ChImit->isChecked();
    p.showNotice = ChNote->isChecked();
    p.guestStart = MEStart->text();
    p.guestEnd = MEEnd->text();
    p.use256 = Combo32->currentText() == QLatin1String("256");
    // The same numbers as in showState: 1 RBFoto, 2 RBScan, 3 RBVideo, and 0 when the hidden
    // RBNone is checked.
    p.photo = RBFoto->isChecked() ? 1 : RBScan->isChecked() ? 2 : RBVideo->isChecked() ? 3 : 0;
    // isChecked does not depend on visibility, so a service chosen earlier is still returned while
    // GBServ is hidden. With no button checked the text is empty.
    p.service = RBWia->isChecked()       ? QStringLiteral("WIA")
                : RBTwain->isChecked()   ? QStringLiteral("TWAIN")
                : RBDirectS->isChecked() ? QStringLiteral("DShow")
                                         : QString();
    p.manual = ChManual->isChecked();
    p.test = ChTest->isChecked();
    p.kept = m_loaded.kept();
    return p;
}

void TFFactors::showState(const factors::Params& p)
{
    // A stored text as its field shows it (a line break a blank), kept below.
    EGuest->setText(fieldtext::shownInField(p.nameGuest));
    MEStart->setText(p.guestStart);
    MEEnd->setText(p.guestEnd);
    ChFoto->setChecked(p.cliGuest);
    ChFullName->setChecked(p.fullDep);
    ChNote->setChecked(p.showNotice);
    ChVis->setChecked(p.visReq);
    ChImit->setChecked(p.getImit);
    Combo32->setCurrentIndex(p.use256 ? 1 : 0);
    Ehttp->setText(fieldtext::shownInField(p.http));
    EhttpR->setText(fieldtext::shownInField(p.httpR));
    ENet->setText(fieldtext::shownInField(p.net));
    ENetR->setText(fieldtext::shownInField(p.netR));
    // Drops what an earlier call noted, so no field stays tied to a text from a previous load.
    m_loaded.clear();
    m_loaded.remember(EGuest, QStringLiteral("NAMEGUEST"), p.stored.value(QStringLiteral("NAMEGUEST")));
    // Both ways of updating share the same two keys, so the stored texts belong to the fields of
    // the active way only. With FromFolder, ENet is tied to NEWVERSIONPASS and ENetR to
    // NEWREQUESTPASS; with no update neither pair is tied to anything.
    if (p.doUpdate == factors::FromHttp || p.doUpdate == factors::FromFolder) {
        const bool http = p.doUpdate == factors::FromHttp;
        m_loaded.remember(http ? Ehttp : ENet, QStringLiteral("NEWVERSIONPASS"),
                          p.stored.value(QStringLiteral("NEWVERSIONPASS")));
        m_loaded.remember(http ? EhttpR : ENetR, QStringLiteral("NEWREQUESTPASS"),
                          p.stored.value(QStringLiteral("NEWREQUESTPASS")));
    }
    (p.doUpdate == factors::FromHttp     ? RGRenew1
     : p.doUpdate == factors::FromFolder ? RGRenew2
                                         : RGRenew0)
        ->setChecked(true);
    // Called directly because toggled does not fire when the right button was already checked.
    RGRenewClick();
    (p.photo == 1 ? RBFoto : p.photo == 2 ? RBScan : p.photo == 3 ? RBVideo : RBNone)->setChecked(true);
    // Qt does not let the checked button of an exclusive set be unchecked, so exclusiveness is
    // lifted for a moment. An unknown or empty service then leaves all three off, which state
    // returns as an empty text.
    for (QRadioButton* b : {RBTwain, RBWia, RBDirectS}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    if (p.service == QLatin1String("WIA"))
        RBWia->setChecked(true);
    else if (p.service == QLatin1String("TWAIN"))
        RBTwain->setChecked(true);
    else if (p.service == QLatin1String("DShow"))
        RBDirectS->setChecked(true);
    ChManual->setChecked(p.manual);
    ChTest->setChecked(p.test);
    // Needed for the same reason as RGRenewClick above: an unchanged photo button sends no signal.
    updateServiceGroup();
}

void TFFactors::updateServiceGroup()
{
    GBServ->setVisible(RBFoto->isChecked() || RBScan->isChecked() || RBVideo->isChecked());
}

void TFFactors::RGRenewClick()
{
    GBHttp->setEnabled(RGRenew1->isChecked());
    GBNet->setEnabled(RGRenew2->isChecked());
}

// A new row is marked from the moment it is added, so it counts as edited even if nothing was
// typed in it.
bool TFFactors::guestLevelsEdited() const
{
    for (int r = 0; r < GridG->rowCount(); ++r)
        if (GridG->item(r, 0)->data(RoleDirty).toBool())
            return true;
    return false;
}

bool TFFactors::BBSaveClick()
{
    // A user type or guest level typed and not yet posted, a value still
    // open in its cell included, goes with the save.
    bookwindow::commitEditor(GridG);
    // Texts the database cannot hold are refused before anything is written.
    factors::Params p = state();
    if (const QString refused = factors::checkTexts(p); !refused.isEmpty()) {
        m_messages.error(refused);
        return false;
    }
    // If the user types fail to post, the guest levels are not tried. Guest rows that did get
    // posted lose their mark, so a second attempt after a later error does not send them again.
    if (!GridTp->post() || !postGuestLevels())
        return false;
    try {
        factors::save(m_db, m_session, m_ini, m_clock, p);
    } catch (const Refusal& r) {
        m_messages.error(r.text());
        return false;
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return false;
    } catch (const IniWriteError& e) {
        m_messages.error(QStringLiteral("Не удалось записать файл настроек %1!").arg(e.path));
        return false;
    }
    // The path fields are refilled from p as it stands after the save.
    Ehttp->setText(p.http);
    EhttpR->setText(p.httpR);
    ENet->setText(p.net);
    ENetR->setText(p.netR);
    // The callback is optional, and calling an empty std::function would throw.
    if (operatorPanelChanged)
        operatorPanelChanged();
    return true;
}

// The question concerns the two grids only. Declining it closes the dialog without posting the
// marked rows.
void TFFactors::reject()
{
    // Values still open in a cell count as typed.
    opencell::commit(GridTp->GridTp);
    bookwindow::commitEditor(GridG);
    if ((GridTp->edited() || guestLevelsEdited()) &&
        m_messages.question(QStringLiteral("Сохранить изменения?"))) {
        // Both posts run before the results are looked at, so a failure in the first grid does not
        // hold back the second. Either failure keeps the dialog open for correction.
        const bool types = GridTp->post();
        const bool levels = postGuestLevels();
        if (!types || !levels)
            return;
    }
    QDialog::reject();
}

// Reloads the user types of kind "4" and rebuilds the combo box of every row already in the grid.
// The list is cleared first, so after a database error it does not hold the old types.
void TFFactors::openGuestTypes()
{
    m_guestTypes.clear();
    try {
        for (const usertypes::UserType& t : usertypes::ofKind(m_db, QStringLiteral("4")))
            m_guestTypes.append({t.cliKind, t.name});
    } catch (const db::Error& e) {
        m_messages.error(e.text());
    }
    // The look-up column follows the new list.
    for (int r = 0; r < GridG->rowCount(); ++r) {
        auto* box = qobject_cast<QComboBox*>(GridG->cellWidget(r, 0));
        // The selection is carried over by value, because its index may differ in the new list. If
        // the type is gone, findData gives -1 and the box shows none; a saved row still posts
        // under its RoleKind.
        const QVariant kind = box->currentData();
        m_filling = true;
        box->clear();
        for (const auto& t : m_guestTypes)
            box->addItem(t.second, t.first);
        box->setCurrentIndex(box->findData(kind));
        m_filling = false;
    }
}

void TFFactors::openGuestLevels()
{
    // Removing rows can move the current cell, and the handler would then post a marked row that
    // is being discarded.
    m_filling = true;
    GridG->setRowCount(0);
    m_filling = false;
    for (const factors::GuestLevel& g : factors::guestLevels(m_db))
        addGuestRow(g.cliKind, g.level, false);
}

// Appends one row, either loaded from the database or new. m_filling is on throughout, as setting
// the items fires itemChanged and would mark a loaded row as changed.
void TFFactors::addGuestRow(int cliKind, int level, bool inserted)
{
    m_filling = true;
    const int row = GridG->rowCount();
    GridG->insertRow(row);
    auto* box = new QComboBox;
    for (const auto& t : m_guestTypes)
        box->addItem(t.second, t.first);
    box->setCurrentIndex(box->findData(cliKind));
    // The type of a saved row is its key: only the level is edited.
    box->setEnabled(inserted);
    GridG->setCellWidget(row, 0, box);
    // This item lies under the combo box and serves only to carry the row's marks, so every row
    // must have one: the other methods use it without a null test.
    auto* key = new QTableWidgetItem;
    key->setData(RoleInserted, inserted);
    key->setData(RoleDirty, inserted);
    key->setData(RoleKind, cliKind);
    GridG->setItem(row, 0, key);
    // A new row starts with a blank level, which postGuestRow reads as 0 if nothing is typed.
    GridG->setItem(row, 1, new QTableWidgetItem(inserted ? QString() : QString::number(level)));
    m_filling = false;
}

void TFFactors::insertGuestLevel()
{
    InsG = true;
    // Type 0 stands for "not chosen yet" and is refused by postGuestRow until the user picks one.
    addGuestRow(0, 0, true);
    // Moving to the new row also leaves the previous one, which is posted at this point if it is
    // marked.
    GridG->setCurrentCell(GridG->rowCount() - 1, 1);
}

// Writes one row and returns whether that worked. On failure the message is shown here and the
// marks stay as they were, so the row can be corrected and posted again.
bool TFFactors::postGuestRow(int row)
{
    auto* box = qobject_cast<QComboBox*>(GridG->cellWidget(row, 0));
    QTableWidgetItem* key = GridG->item(row, 0);
    const bool inserted = key->data(RoleInserted).toBool();
    bool ok = false;
    // Blanks around the number are ignored, and text that is not a number becomes 0: " 12 " gives
    // 12, "abc" gives 0.
    const int level = GridG->item(row, 1)->text().trimmed().toInt(&ok);
    // A new row takes its type from the combo box, a saved one from its stored key. With nothing
    // selected currentData is invalid and converts to 0.
    const factors::GuestLevel g{inserted ? box->currentData().toInt() : key->data(RoleKind).toInt(),
                                ok ? level : 0};
    try {
        // Thrown rather than reported directly, so it takes the same path as a refusal raised
        // while writing the row.
        if (g.cliKind == 0)
            throw Refusal(QStringLiteral("Не выбран тип пользователя!"));
        // The session's Use256Levels is passed, not the choice currently shown in Combo32.
        if (inserted)
            factors::insertGuestLevel(m_db, g, m_session.Use256Levels);
        else
            factors::updateGuestLevel(m_db, g, m_session.Use256Levels);
    } catch (const Refusal& r) {
        m_messages.warning(r.text());
        return false;
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return false;
    }
    // From here on the row is a saved one with a fixed type. Without m_filling, each setData would
    // fire itemChanged and the handler would set the dirty mark again.
    m_filling = true;
    key->setData(RoleInserted, false);
    key->setData(RoleDirty, false);
    key->setData(RoleKind, g.cliKind);
    box->setEnabled(false);
    m_filling = false;
    InsG = false;
    return true;
}

bool TFFactors::postGuestLevels()
{
    bool ok = true;
    // The call stands left of && so that every marked row is tried even after a failure: with rows
    // 0 and 2 marked and row 0 refused, row 2 is still posted and the result is false.
    for (int r = 0; r < GridG->rowCount(); ++r)
        if (GridG->item(r, 0)->data(RoleDirty).toBool())
            ok = postGuestRow(r) && ok;
    return ok;
}

void TFFactors::deleteGuestLevel()
{
    const int row = GridG->currentRow();
    if (row < 0)
        return;
    // A row not yet posted exists only in the grid. A saved one is deleted from the database first
    // and stays visible if that fails.
    if (!GridG->item(row, 0)->data(RoleInserted).toBool()) {
        try {
            factors::deleteGuestLevel(m_db, GridG->item(row, 0)->data(RoleKind).toInt());
        } catch (const db::Error& e) {
            m_messages.error(e.text());
            return;
        }
    }
    // Removing the row changes the current cell, and by then the previous row number may refer to
    // a different row; the handler must not post it.
    m_filling = true;
    GridG->removeRow(row);
    m_filling = false;
}

// Runs the dialog modally. The callback is set between construction and exec, so it is in place
// before the user can save, and the window's position is written when w is destroyed on return.
void openFactors(db::Database& database, TOperatorSession& session, IniFile& ini, IMessages& messages,
                 const IClock& clock, QWidget* owner, std::function<void()> operatorPanelChanged)
{
    TFFactors w(database, session, ini, messages, clock, owner);
    w.operatorPanelChanged = std::move(operatorPanelChanged);
    w.exec();
}
