/*
 * Edits one guest card in a dialog: the constructor builds the boxes and fills the choice lists,
 * setCard() and then ManualCreate() load the card, and the button slots hand what the boxes hold
 * to the guestcards functions. m_card.shown, the snapshot of the card, goes along with a save, a
 * number change and a withdrawal. FEdit tells the caller that the card was changed; FDoor and
 * FPhoto mark doors and photo for the next save and are cleared once it succeeds. setCard() must
 * come first, since it sets the CliN by which the rest is read, and NGuest must be set before a
 * withdrawal.
 */
#include "visitors/guestcards/TFEdGuest.h"

#include "cards/TFNewNumP.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/session.h"
#include "photo/pictops.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/formposition.h"
#include "shared/help.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/periodgroup.h"
#include "shared/timefield.h"
#include "visitors/TDMBuro.h"
#include "visitors/desk/withdrawal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int HelpGuest = 117;
// "Дата, время", "Событие", "Дверь" (the owner takes the rest).
constexpr int MoveColumns = 3;
constexpr int MoveWidths[MoveColumns] = {120, 90, 200};
// The constructor restores and done() saves the window under this one section, so both must keep
// using the same name.
const QString Section = QStringLiteral("TFEdGuest");
} // namespace

TFEdGuest::TFEdGuest(const CardDesk& desk, const QList<guestcards::Plant>& plants, QWidget* parent)
    : QDialog(parent), m_desk(desk), m_plants(plants)
{
    setWindowTitle(QStringLiteral("Редактирование гостевой карты"));
    help::setHelpContext(this, HelpGuest);
    execNewNum = [](TFNewNumP& d) { return d.exec(); };
    const TOperatorSession& session = m_desk.session;

    ComboTp = bookBox(this);
    ENumPr = new QLineEdit(this);
    ENumPr->setReadOnly(true);
    BBNum = new QPushButton(QStringLiteral("Изменить"), this);
    SpinLevel = new QSpinBox(this);
    SpinLevel->setRange(1, cardlevel::maximum(session.Use256Levels));
    DEExp = new DateField(this);
    DEExp->today = [this] { return m_desk.clock.now().date(); };
    METime = new TimeField(this);
    METime->setTime(QTime(0, 0));
    ComboPlant = bookBox(this);
    // Each item carries the plant's id, which BBSaveClick() reads back. Filling a combo box makes
    // its first item current, hence the reset to -1: no plant is shown until setCard() finds one.
    for (const guestcards::Plant& p : m_plants)
        ComboPlant->addItem(p.name, p.id);
    ComboPlant->setCurrentIndex(-1);
    EF_Name = new QLineEdit(this);
    ES_Name = new QLineEdit(this);
    EM_Name = new QLineEdit(this);
    // BBReturnClick() cuts the guest name to the same 64 characters for the snapshot, so the two
    // lengths must change together.
    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        e->setMaxLength(64);
    ComboOrg = bookBox(this);
    ComboOrg->setEditable(true);
    ComboOrg->lineEdit()->setMaxLength(100);
    ImageF = new QLabel(this);
    ImageF->setFixedSize(151, 168);
    ImageF->setFrameShape(QFrame::Box);
    ImageF->setAlignment(Qt::AlignCenter);
    BBClearPhoto = new QPushButton(QStringLiteral("Очистить фото"), this);
    Doors = new DoorCheckList(this);
    Doors->BBCheck->setText(keyCaption(Doors->BBCheck->text(), Doors->NCheckAll));
    Doors->BBUnCheck->setText(keyCaption(Doors->BBUnCheck->text(), Doors->NUnCheckAll));
    Period = new PeriodGroup(QTime(0, 0), QTime(23, 59), this);
    DE1 = Period->fromDate;
    ME1 = Period->fromTime;
    DE2 = Period->toDate;
    ME2 = Period->toTime;
    ChPerm = new QCheckBox(QStringLiteral("Показать разрешения"), this);
    BBEvents = new QPushButton(QStringLiteral("Выбрать события"), this);
    GridMove = new QTableWidget(0, 4, this);
    GridMove->setHorizontalHeaderLabels({QStringLiteral("Дата, время"), QStringLiteral("Событие"),
                                         QStringLiteral("Дверь"), QStringLiteral("Владелец")});
    GridMove->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMove->verticalHeader()->hide();
    GridMove->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < MoveColumns; ++c)
        GridMove->setColumnWidth(c, MoveWidths[c]);
    BBSave = new QPushButton(QStringLiteral("Записать"), this);
    BBReturn = new QPushButton(QStringLiteral("Изъять"), this);
    BBClose = new QPushButton(QStringLiteral("Выход"), this);
    BBNum->setObjectName(QStringLiteral("BBNum"));
    BBClearPhoto->setObjectName(QStringLiteral("BBClearPhoto"));
    BBEvents->setObjectName(QStringLiteral("BBEvents"));
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBReturn->setObjectName(QStringLiteral("BBReturn"));
    // Push buttons in a dialog are auto-default, so Enter in a text box would press one of them;
    // this turns that off.
    for (QPushButton* b : {BBNum, BBClearPhoto, BBEvents, BBSave, BBReturn, BBClose})
        b->setAutoDefault(false);

    auto* card = new QFormLayout;
    card->addRow(QStringLiteral("Тип пользователя:"), ComboTp);
    auto* number = new QHBoxLayout;
    number->addWidget(ENumPr, 1);
    number->addWidget(BBNum);
    card->addRow(QStringLiteral("Номер карты:"), number);
    card->addRow(QStringLiteral("Уровень доступа:"), SpinLevel);
    auto* until = new QHBoxLayout;
    until->addWidget(DEExp);
    until->addWidget(METime);
    until->addStretch();
    card->addRow(QStringLiteral("Действительна до:"), until);
    card->addRow(QStringLiteral("Предприятие:"), ComboPlant);
    auto* whom = new QGroupBox(QStringLiteral("Кому выдана"), this);
    auto* whomForm = new QFormLayout(whom);
    whomForm->addRow(QStringLiteral("Фамилия:"), EF_Name);
    whomForm->addRow(QStringLiteral("Имя:"), ES_Name);
    whomForm->addRow(QStringLiteral("Отчество:"), EM_Name);
    whomForm->addRow(QStringLiteral("Откуда:"), ComboOrg);
    auto* photoBox = new QGroupBox(QStringLiteral("Фотография"), this);
    auto* photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(ImageF, 0, Qt::AlignHCenter);
    photoLayout->addWidget(BBClearPhoto);
    auto* left = new QVBoxLayout;
    left->addLayout(card);
    left->addWidget(whom);
    auto* upper = new QHBoxLayout;
    upper->addLayout(left, 1);
    upper->addWidget(photoBox);
    auto* doorBox = new QGroupBox(QStringLiteral("Разрешен доступ"), this);
    auto* doorLayout = new QVBoxLayout(doorBox);
    doorLayout->addWidget(Doors);
    auto* moveBox = new QGroupBox(QStringLiteral("Входы-выходы"), this);
    auto* moveLayout = new QVBoxLayout(moveBox);
    auto* moveButtons = new QHBoxLayout;
    moveButtons->addWidget(ChPerm);
    moveButtons->addStretch();
    moveButtons->addWidget(BBEvents);
    moveLayout->addWidget(Period);
    moveLayout->addLayout(moveButtons);
    moveLayout->addWidget(GridMove, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(doorBox, 1);
    lower->addWidget(moveBox, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBSave);
    buttons->addWidget(BBReturn);
    buttons->addWidget(BBClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addLayout(lower, 1);
    layout->addLayout(buttons);
    resize(900, 640);

    // Makes a window command of a slot and ties the button to it. A command without a key, as
    // BBNum's, goes through followAction(), the others through followActionWithKey(). The action
    // is returned because updateCommands() shows and hides commands through it.
    const auto command = [this](QPushButton* button, const QString& text, const QKeySequence& key,
                                void (TFEdGuest::*slot)()) {
        QAction* a = addCommand(this, text, key, [this, slot] { (this->*slot)(); });
        if (key.isEmpty())
            followAction(button, a);
        else
            followActionWithKey(button, a);
        return a;
    };
    NSave = command(BBSave, QStringLiteral("Записать"), QKeySequence(Qt::Key_F9), &TFEdGuest::BBSaveClick);
    NClearPhoto = command(BBClearPhoto, QStringLiteral("Очистить фото"), QKeySequence(Qt::Key_F12),
                          &TFEdGuest::BBClearPhotoClick);
    NReturn =
        command(BBReturn, QStringLiteral("Изъять"), QKeySequence(Qt::Key_F6), &TFEdGuest::BBReturnClick);
    NEvents = command(BBEvents, QStringLiteral("Выбрать события"), QKeySequence(Qt::Key_F5),
                      &TFEdGuest::BBEventsClick);
    NNum = command(BBNum, QStringLiteral("Изменить"), QKeySequence(), &TFEdGuest::BBNumClick);
    // Uses NNum and NReturn, so it can run only after the commands above exist.
    updateCommands();
    connect(BBClose, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after resize(), so that whatever is restored wins over the 900 x 640 set there.
    formposition::restore(this, session.Ini, Section);
    // Together with the 00:00 and 23:59 given to PeriodGroup, the passages start out with the
    // whole of the current day.
    const QDate today = m_desk.clock.now().date();
    DE1->setDate(today);
    DE2->setDate(today);
    cards::run(
        m_desk, [](const QString& text) { return text; },
        [&] {
            // One read-only transaction serves all the lists. The doors have to be listed here
            // already, because ManualCreate() passes Doors->doors() to readExtras().
            db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
            for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(guestcardsql::QGTp)))
                ComboTp->addItem(r.value(1).toString(), r.value(0));
            ComboOrg->addItems(TDMBuro::visitorOrgs(tr));
            Doors->buildList(tr, session);
            tr.commit();
            return true;
        });
    // Adding items made the first one current; a card without a type must not seem to have one.
    ComboTp->setCurrentIndex(-1);
    ComboOrg->setCurrentIndex(-1);
}

TFEdGuest::~TFEdGuest() = default;

void TFEdGuest::updateCommands()
{
    NNum->setVisible(m_desk.session.IsSuperAdmin);
    NReturn->setVisible(guestreturn::mayWithdraw(m_desk.session));
}

void TFEdGuest::done(int result)
{
    // Accepting, rejecting and closing the window all end in done(), so the place is saved here
    // and not in the single slots.
    formposition::save(this, m_desk.session.Ini, Section);
    QDialog::done(result);
}

bool TFEdGuest::FDoor() const
{
    return Doors->FDoor;
}

void TFEdGuest::setCard(const guestcards::ListCard& card)
{
    // CliN and CDec are set together with m_card: ManualCreate() and BBEventsClick() read by CliN,
    // BBReturnClick() withdraws by CDec.
    m_card = card;
    CliN = card.shown.cliN;
    CDec = card.code;
    // findData() gives -1 for a type that is not in the list, which leaves the box empty just as
    // for a card without a type.
    ComboTp->setCurrentIndex(card.cliKind ? ComboTp->findData(*card.cliKind) : -1);
    SpinLevel->setValue(card.level);
    m_loaded.clear();
    // Loads a box and records its text under the column's name. The value in card.stored goes
    // first; the ready text is used only when that map has no such column.
    const auto load = [&](QWidget* field, const char* column, const QString& text) {
        const QString name = QLatin1String(column);
        m_loaded.load(field, name, card.stored.contains(name) ? card.stored.value(name) : QVariant(text));
    };
    load(ENumPr, "NUMBER_", card.number);
    load(EF_Name, "F_NAME", card.fName);
    load(ES_Name, "S_NAME", card.sName);
    load(EM_Name, "M_NAME", card.mName);
    load(ComboOrg, "DEPAR", card.depar);
    ComboPlant->setCurrentIndex(-1);
    // The plant is matched by firmId, although the item's data is its id. A firmId of 0 matches
    // nothing, and the first plant wins if several share one.
    for (int i = 0; i < m_plants.size(); ++i)
        if (card.firmId != 0 && m_plants[i].firmId == card.firmId) {
            ComboPlant->setCurrentIndex(i);
            break;
        }
}

void TFEdGuest::showPhoto(const QByteArray& jpeg)
{
    // A picture of 300 x 400 is fitted into 151 x 168 by its height and becomes 126 x 168. If
    // decoding gives no image the pixmap is null; it is not scaled, and the label is cleared.
    const QPixmap p = QPixmap::fromImage(photo::decodePicture(jpeg));
    ImageF->setPixmap(p.isNull() ? QPixmap() : p.scaled(ImageF->size(), Qt::KeepAspectRatio));
}

void TFEdGuest::ManualCreate()
{
    cards::run(
        m_desk, [](const QString& text) { return text; },
        [this] {
            db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
            const guestcards::CardExtras e =
                guestcards::readExtras(tr, CliN, Doors->doors(), m_desk.session.HasUsrDoorAccess);
            Doors->loadCard(tr, CliN);
            tr.commit();
            // The photo is only shown and not put into m_photo; FPhoto is left alone, so looking
            // at a stored photo does not mark it for saving.
            showPhoto(e.photo);
            // Without a validity the boxes keep what they had; in a new window the time is then
            // the constructor's 00:00.
            if (e.expires.isValid()) {
                DEExp->setDate(e.expires.date());
                METime->setTime(e.expires.time());
            }
            return true;
        });
}

void TFEdGuest::BBClearPhotoClick()
{
    // Nothing is written yet: the replacement picture waits in m_photo until BBSaveClick() passes
    // it on, and FPhoto says that it counts.
    m_photo = photo::noPhotoJpeg();
    showPhoto(m_photo);
    FPhoto = true;
}

void TFEdGuest::BBSaveClick()
{
    // The names are put back into the boxes before anything is gathered, so that the window shows
    // the same spelling that is saved.
    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        e->setText(guestcards::capitalised(e->text()));
    guestcards::SaveInput in;
    in.shown = m_card.shown;
    in.fName = EF_Name->text();
    in.sName = ES_Name->text();
    in.mName = EM_Name->text();
    in.number = ENumPr->text();
    in.depar = ComboOrg->currentText();
    in.kept = m_loaded.kept();
    // With nothing chosen the field stays unset. Reading currentData() anyway would give 0, which
    // could not be told from a chosen value.
    if (ComboTp->currentIndex() >= 0) {
        in.cliKind = ComboTp->currentData().toInt();
        in.typeName = ComboTp->currentText();
    }
    if (ComboPlant->currentIndex() >= 0)
        in.plantId = ComboPlant->currentData().toInt();
    in.level = SpinLevel->value();
    in.expDate = DEExp->date();
    in.expTime = METime->text();
    in.fDoor = Doors->FDoor;
    in.doors = Doors->doors();
    in.ticks = Doors->ticks();
    in.fPhoto = FPhoto;
    in.photo = m_photo;
    const guestcards::SaveResult r = guestcards::save(m_desk, in);
    // Once true it stays true: a later save without changes must not take back an earlier edit. It
    // is set before the outcome is tested, so an edit reported with another outcome still counts.
    FEdit = FEdit || r.edited;
    if (r.outcome != cards::Outcome::Done)
        return;
    // The next save, number change or withdrawal has to start from the card as this save left it,
    // not as it was first loaded.
    m_card.shown = r.after;
    m_card.fName = in.fName;
    // Reset only after success; a save that was refused or failed keeps both marks, so the next
    // try passes doors and photo again.
    Doors->FDoor = false;
    FPhoto = false;
}

void TFEdGuest::BBNumClick()
{
    // The command is hidden from other operators, but the slot is public and so checks for itself.
    if (!m_desk.session.IsSuperAdmin)
        return;
    // The type chosen in the box counts, saved or not; without one the card's own type is used,
    // and 0 when it has none either.
    const int tp = ComboTp->currentIndex() >= 0 ? ComboTp->currentData().toInt() : m_card.cliKind.value_or(0);
    const std::optional<QString> number =
        askPassNumber(this, m_desk.database, m_desk.messages, 0, tp, ENumPr->text(), execNewNum);
    // A dialog that gives no number and one that gives the present number both end here, and FEdit
    // stays as it was.
    if (!number || *number == ENumPr->text())
        return;
    if (guestcards::changeNumber(m_desk, m_card.shown, tp, ENumPr->text(), *number) != cards::Outcome::Done)
        return;
    ENumPr->setText(*number);
    m_card.number = *number;
    FEdit = true;
}

void TFEdGuest::BBEventsClick()
{
    // badTime() gives the field that holds no proper time, or null. Returning early leaves the
    // rows of the last period read in the grid.
    if (TimeField* bad = Period->badTime()) {
        m_desk.messages.error(bad == ME1 ? QStringLiteral("Некорректно указано время начала периода!")
                                         : QStringLiteral("Некорректно указано время окончания периода!"));
        bad->setFocus();
        return;
    }
    const QDateTime from = guestcards::periodMoment(DE1->date(), ME1->text());
    const QDateTime to = guestcards::periodMoment(DE2->date(), ME2->text());
    QList<guestcards::Passage> list;
    cards::run(
        m_desk, [](const QString& text) { return text; },
        [&] {
            db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
            list = guestcards::passages(tr, CliN, from, to, ChPerm->isChecked());
            tr.commit();
            return true;
        });
    // The outcome of the read is not asked for: if it stopped before list was set, list is empty
    // and the rows of the earlier period are removed.
    GridMove->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const guestcards::Passage& p = list[i];
        const QStringList cells{p.dt.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                                guestcards::eventWord(p.ev), p.door, p.cliText};
        // setItem() takes ownership of the new item and deletes the one it replaces, so the cells
        // need no clearing first.
        for (int c = 0; c < cells.size(); ++c)
            GridMove->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Wider for long texts, never narrower than the titles' room.
    for (int c = 0; c < MoveColumns; ++c) {
        // For "Событие" the base width is 90: contents 140 wide give 140, contents 60 wide give
        // 90. The fourth column is left out because it stretches.
        GridMove->resizeColumnToContents(c);
        GridMove->setColumnWidth(c, std::max(MoveWidths[c], GridMove->columnWidth(c)));
    }
}

void TFEdGuest::BBReturnClick()
{
    // The boxes change only after a completed withdrawal; otherwise they go on showing the card as
    // it was.
    if (guestcards::withdrawCard(m_desk, m_card.shown, CDec, NGuest) != cards::Outcome::Done)
        return;
    FEdit = true;
    // withdrawCard() returns only an outcome, so name and level are brought up to date in the
    // snapshot by hand. The cut to 64 characters matches what EF_Name does by itself in setText().
    m_card.shown.fName = NGuest.left(64);
    m_card.shown.level = cardlevel::Blocked;
    SpinLevel->setValue(cardlevel::Blocked);
    EF_Name->setText(NGuest);
    ES_Name->clear();
    EM_Name->clear();
    ComboOrg->setEditText({});
    showPhoto(photo::noPhotoJpeg());
}
