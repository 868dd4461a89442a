/*
 * Builds the controls shared by desk dialogs and carries a visitor's card, photo and pass period
 * from display to issue. Derived desks supply the issue, fill and clear handlers, which
 * connectCommands ties to buttons and keys. Order matters: layOut and listGroup create the
 * widgets, connectCommands needs them, readFactors needs the actions, and startDesk needs the
 * default times that readFactors loads. Card events from the reader panel or the code boxes go on
 * to m_shown, which holds the current card. The photo lives in m_picture, m_pictureJpeg and two
 * flags, read back by photoToStore. An issue runs inside issueRound, and closing goes through
 * done.
 */
#include "visitors/desk/guestdeskwindow.h"

#include "cards/cardreaderpanel.h"
#include "core/data/session.h"
#include "core/params/factors.h"
#include "passprint/paperprinter.h"
#include "passprint/printer.h"
#include "photo/pictops.h"
#include "printing/spreadsheet.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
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
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
constexpr int ReaderInterval = 3000; // ms, when "Тайм аут" is not set
// Holds 0 for RGMask0 or 1 for RGMask1, under the desk's own section.
const QString MaskKey = QStringLiteral("RGMask_ItemIndex");
} // namespace

GuestDeskWindow::GuestDeskWindow(Env env, QString section, QWidget* parent)
    : QDialog(parent), m_env(std::move(env)), m_section(std::move(section))
{
    // Callable defaults, so the window works before a desk sets its own. The 0 counts as a
    // cancelled choice in BBPhotoClick.
    choosePhoto = [](QImage&) { return 0; };
    hits = [](const QList<TDMBuro::BlackListHit>&) { return false; };
}

// Defaulted here because the header only forward-declares the types held by the unique_ptr
// members, and destroying them needs the complete types.
GuestDeskWindow::~GuestDeskWindow() = default;

// Dereferences m_excel, so it may be called only after startDesk has made the report.
papercopy::Printing GuestDeskWindow::paperPrinting()
{
    if (!paperPrinter)
        paperPrinter = std::make_unique<passprint::QtPassPrinter>();
    return passprint::paperPrinting(*m_excel, *paperPrinter, m_env.desk.messages, this, printPass);
}

QVBoxLayout* GuestDeskWindow::layOut(const Look& look, QLineEdit*& comment)
{
    setWindowTitle(look.title);
    help::setHelpContext(this, look.helpContext);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    QGroupBox* visitor = nullptr;
    QFormLayout* rows = visitorGroup(visitor, look.passportLabel, comment);
    // The desk owns the variable behind comment; this copy of the pointer lets clearFields empty
    // the box from the base class.
    m_comment = comment;
    if (look.visitorRows)
        look.visitorRows(rows);
    top->addWidget(visitor, 3);

    top->addWidget(photoGroup(look.photoStretch));

    auto* right = new QVBoxLayout;
    // One flag decides both the picker button and whether the group accepts input. A disabled
    // group can still be filled by showPlant and showDest, so the record's destination stays
    // visible.
    QGroupBox* where = whereGroup(look.chooseWhere);
    where->setEnabled(look.chooseWhere);
    right->addWidget(where);
    right->addWidget(maskGroup());
    right->addWidget(passGroup(look.blankLength));
    right->addWidget(readerGroup(look.hexLabel, look.decLabel));
    top->addLayout(right, 3);
    return root;
}

QFormLayout* GuestDeskWindow::visitorGroup(QGroupBox*& box, const QString& passportLabel, QLineEdit*& comment)
{
    box = new QGroupBox(QStringLiteral("Посетитель"), this);
    auto* vf = new QFormLayout(box);
    const auto line = [this](int max) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(max);
        return e;
    };
    // As wide as the columns they are filled from (the request's and the
    // register's names 64, organisation 100), so a fill never cuts; a value
    // a narrower column cannot take is refused by the text rule.
    EF_Name = line(64);
    ES_Name = line(64);
    EM_Name = line(64);
    ComboOrg = bookBox(this);
    // Must come before the next line: a combo box has a line edit only once it is editable.
    ComboOrg->setEditable(true);
    ComboOrg->lineEdit()->setMaxLength(100);
    REPass = line(128);
    comment = line(255);
    vf->addRow(QStringLiteral("Фамилия:"), EF_Name);
    vf->addRow(QStringLiteral("Имя:"), ES_Name);
    vf->addRow(QStringLiteral("Отчество:"), EM_Name);
    vf->addRow(QStringLiteral("Откуда:"), ComboOrg);
    vf->addRow(passportLabel, REPass);
    vf->addRow(QStringLiteral("Примечание:"), comment);
    return vf;
}

QGroupBox* GuestDeskWindow::photoGroup(bool stretch)
{
    auto* photoBox = new QGroupBox(QStringLiteral("Фотография"), this);
    auto* pl = new QVBoxLayout(photoBox);
    ImageF = new QLabel(this);
    // setPicture scales to this label's size, so the size has to be fixed before the first picture
    // is set, which happens before any layout pass.
    ImageF->setFixedSize(151, 168);
    ImageF->setFrameShape(QFrame::Box);
    ImageF->setAlignment(Qt::AlignCenter);
    BBPhoto = new QPushButton(QStringLiteral("Назначить фото"), this);
    BBPhoto->setObjectName(QStringLiteral("BBPhoto"));
    pl->addWidget(ImageF);
    pl->addWidget(BBPhoto);
    if (stretch)
        pl->addStretch();
    return photoBox;
}

QGroupBox* GuestDeskWindow::whereGroup(bool withFind)
{
    auto* where = new QGroupBox(QStringLiteral("Куда:"), this);
    auto* wf = new QGridLayout(where);
    RBDep = new QRadioButton(QStringLiteral("штатное подразделение"), this);
    RBOrg = new QRadioButton(QStringLiteral("сторонняя организация"), this);
    RBDep->setChecked(true);
    ComboDep = bookBox(this);
    if (withFind) {
        SBFind = new QToolButton(this);
        SBFind->setText(QStringLiteral("..."));
        SBFind->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    }
    ComboAlOrg = bookBox(this);
    ComboPlant = bookBox(this);
    // With the picker in column 2, the lower boxes span columns 1 and 2 to end level with it;
    // without it they take column 1 alone.
    const int span = withFind ? 2 : 1;
    wf->addWidget(RBDep, 0, 0);
    wf->addWidget(ComboDep, 0, 1);
    if (SBFind)
        wf->addWidget(SBFind, 0, 2);
    wf->addWidget(RBOrg, 1, 0);
    wf->addWidget(ComboAlOrg, 1, 1, 1, span);
    wf->addWidget(new QLabel(QStringLiteral("Предприятие:"), this), 2, 0);
    wf->addWidget(ComboPlant, 2, 1, 1, span);
    wf->setColumnStretch(1, 1);
    return where;
}

QGroupBox* GuestDeskWindow::maskGroup()
{
    auto* maskBox = new QGroupBox(QStringLiteral("Маска турникетов"), this);
    auto* ml = new QHBoxLayout(maskBox);
    RGMask0 = new QRadioButton(QStringLiteral("по предприятию"), this);
    RGMask1 = new QRadioButton(QStringLiteral("по подразделению"), this);
    // Adding the buttons to the group's layout makes the group box their parent. Radio buttons
    // exclude each other per parent, so this pair stays independent of RBDep and RBOrg. Neither is
    // checked until restoreMask runs.
    ml->addWidget(RGMask0);
    ml->addWidget(RGMask1);
    return maskBox;
}

QGroupBox* GuestDeskWindow::passGroup(int blankLength)
{
    auto* pass = new QGroupBox(QStringLiteral("Пропуск"), this);
    auto* pg = new QGridLayout(pass);
    ECard = new QLineEdit(this);
    ECard->setReadOnly(true);
    ECard->setText(guestdesk::noCardShown());
    DEStart = new DateField(this);
    DEExp = new DateField(this);
    MEStart = new TimeField(this);
    METime = new TimeField(this);
    for (QLineEdit* t : {MEStart, METime})
        t->setMaximumWidth(60);
    EBlank = new QLineEdit(this);
    // Look's default of 0 would let nothing be typed, so a desk that uses blank numbers has to
    // give a length.
    EBlank->setMaxLength(blankLength);
    BBGet = new QPushButton(QStringLiteral("Выдать карту"), this);
    BBGet->setObjectName(QStringLiteral("BBGet"));
    BBImit = new QPushButton(QStringLiteral("Выдать бумажный пропуск"), this);
    BBImit->setObjectName(QStringLiteral("BBImit"));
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
    return pass;
}

QGroupBox* GuestDeskWindow::readerGroup(const QString& hexLabel, const QString& decLabel)
{
    auto* reader = new QGroupBox(QStringLiteral("Считыватель"), this);
    auto* rf = new QFormLayout(reader);
    EHex = new QLineEdit(this);
    EHex->setText(guestdesk::noCardShown());
    EDec = new QLineEdit(this);
    ChManual = new QCheckBox(QStringLiteral("Ручной ввод"), this);
    // m_shown works on these boxes directly. ECard comes from passGroup, so layOut has to call
    // that before readerGroup.
    m_shown.card = ECard;
    m_shown.hex = EHex;
    m_shown.dec = EDec;
    m_shown.manual = ChManual;
    rf->addRow(hexLabel, EHex);
    rf->addRow(decLabel, EDec);
    rf->addRow(ChManual);
    return reader;
}

QGroupBox* GuestDeskWindow::listGroup(const QString& title, const QList<QWidget*>& leading)
{
    auto* list = new QGroupBox(title, this);
    auto* ll = new QVBoxLayout(list);
    auto* lh = new QHBoxLayout;
    BBFill = new QPushButton(QStringLiteral("Заполнить поля"), this);
    BBFill->setObjectName(QStringLiteral("BBFill"));
    BBClear = new QPushButton(QStringLiteral("Очистить поля"), this);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    for (QWidget* w : leading)
        lh->addWidget(w);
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
    m_source = new QueryModel(m_env.desk.database, this);
    m_source->setErrorReporter(&m_env.errors);
    return list;
}

// Gives the zero-based row of the current cell, or -1 when there is none, as in an empty list.
// Callers must test for -1 before using it.
int GuestDeskWindow::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void GuestDeskWindow::connectCommands()
{
    // The button's caption names the key; so does the command's text
    // unless it has its own.
    const auto command = [this](QPushButton* button, const QString& text, Qt::Key key, auto slot) {
        // The member pointer is called through this, so the pure virtual handlers named below
        // reach the derived desk's overrides.
        QAction* a = addCommand(this, text, QKeySequence(key), [this, slot] { (this->*slot)(); });
        followActionWithKey(button, a);
        if (text.isEmpty())
            a->setText(button->text());
        // Push buttons in a dialog are auto-default, so Enter in a text box could press one.
        // Switching that off keeps Enter after a date or card code from starting a command.
        button->setAutoDefault(false);
        return a;
    };
    NGet = command(BBGet, {}, Qt::Key_F2, &GuestDeskWindow::BBGetClick);
    NImit = command(BBImit, QStringLiteral("Бумажный пропуск"), Qt::Key_F3, &GuestDeskWindow::BBImitClick);
    NFill = command(BBFill, {}, Qt::Key_F7, &GuestDeskWindow::BBFillClick);
    NClear = command(BBClear, {}, Qt::Key_F12, &GuestDeskWindow::BBClearClick);
    NPhoto = command(BBPhoto, {}, Qt::Key_F4, &GuestDeskWindow::BBPhotoClick);
    // reject ends in done, so this button goes through the same closing steps as the window's own
    // close control.
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    BBExit->setAutoDefault(false);

    for (DateField* f : {DEStart, DEExp})
        connect(f, &QLineEdit::editingFinished, this, [this, f] { checkDate(f); });
    connect(ChManual, &QCheckBox::clicked, this, &GuestDeskWindow::ChManualClick);
    connect(EHex, &QLineEdit::editingFinished, this, &GuestDeskWindow::typedCode);
    connect(EDec, &QLineEdit::editingFinished, this, &GuestDeskWindow::typedCode);
    // Shows the placeholder picture from the start; ImageF must exist by now.
    setPicture({}, {});
}

// Call after connectCommands, since updateCommands uses NImit, and before startDesk, which puts
// the times read here into the boxes. clearShown uses the same times later.
factors::Params GuestDeskWindow::readFactors()
{
    const factors::Params p = factors::read(m_env.desk.database, m_env.desk.session, m_env.ini);
    m_tStart = p.guestStart;
    m_tEnd = p.guestEnd;
    m_getImit = p.getImit;
    updateCommands();
    return p;
}

void GuestDeskWindow::updateCommands()
{
    // An invisible action cannot be triggered by its key either, so F3 is off together with the
    // button.
    NImit->setVisible(m_getImit);
}

void GuestDeskWindow::fillWhere(const requests::Lookups& lists)
{
    fillCombo(ComboDep, lists.deps);
    fillCombo(ComboAlOrg, lists.alienOrgs);
    fillCombo(ComboPlant, lists.plants);
}

// Only a stored 1 picks RGMask1; a missing key or another number falls back to RGMask0.
void GuestDeskWindow::restoreMask()
{
    (m_env.ini.readInteger(m_section, MaskKey, 0) == 1 ? RGMask1 : RGMask0)->setChecked(true);
}

void GuestDeskWindow::storeMask(int mask)
{
    m_env.ini.writeInteger(m_section, MaskKey, mask);
}

void GuestDeskWindow::startDesk()
{
    const QDate today = m_env.desk.clock.now().date();
    for (DateField* f : {DEStart, DEExp})
        f->today = [this] { return m_env.desk.clock.now().date(); };
    DEStart->setDate(today);
    DEExp->setDate(today);
    MEStart->setText(m_tStart);
    METime->setText(m_tEnd);
    m_excel = std::make_unique<printing::ExcelTemplateReport>(m_env.starter, printing::ReleaseKind::Quit);

    m_reader = new CardReaderPanel(m_env.reader, m_env.clock, m_env.desk.messages, m_env.ini,
                                   m_env.desk.session, EHex, EDec, ChManual, m_section, ReaderInterval, this);
    // Both callbacks are set before setUp, so no event from the panel can find them empty.
    m_reader->onCard = [this](const QString& hex, qint32 code) { cardRead(hex, code); };
    m_reader->onHoldExpired = [this] { holdExpired(); };
    m_reader->setUp();
    // The box's clicked signal is not sent when code changes its state, so a box already checked
    // after setUp needs the handler called by hand.
    if (ChManual->isChecked())
        ChManualClick();
}

// This and the next three methods only pass events on. The card state lives in m_shown, which
// needs the desk environment, the guest types and the error reporter for a lookup.
void GuestDeskWindow::cardRead(const QString& hex, qint32 code)
{
    m_shown.lookUp(m_env.desk, m_types, m_env.errors, hex, code);
}

void GuestDeskWindow::holdExpired()
{
    m_shown.holdExpired();
}

void GuestDeskWindow::typedCode()
{
    m_shown.typedCode(m_env.desk, m_types, m_env.errors);
}

void GuestDeskWindow::ChManualClick()
{
    m_shown.manualClicked();
}

void GuestDeskWindow::clearShown()
{
    setPicture({}, {});
    m_fPhoto = false;
    m_photoRemoved = false;
    m_shown.held = {};
    // Read afresh on each clearing, so a window left open past midnight gets the new date.
    const QDate today = m_env.desk.clock.now().date();
    DEStart->setDate(today);
    DEExp->setDate(today);
    MEStart->setText(m_tStart);
    METime->setText(m_tEnd);
    // Setting text from code does not send editingFinished, so resetting these boxes does not run
    // typedCode. They are reset together with m_shown.held so that the display matches the empty
    // card.
    ECard->setText(guestdesk::noCardShown());
    EHex->setText(guestdesk::noCardShown());
    EDec->clear();
}

void GuestDeskWindow::showStoredPhoto(const QByteArray& jpeg)
{
    const QImage image = photo::decodePicture(jpeg);
    if (!image.isNull()) {
        // Keeps the stored bytes beside the decoded picture; photoToStore hands both on. Empty or
        // undecodable data gives a null image and takes the other branch.
        setPicture(image, jpeg);
        m_fPhoto = true;
        m_photoRemoved = false;
    } else {
        setPicture({}, {});
    }
}

// Call before showDest, because it empties both destination boxes. A null plant leaves the entry
// with key 0 selected. For example, if plant 7 is not listed, host "1" falls back to the
// operator's plant, while host "0" leaves the box with no choice.
void GuestDeskWindow::showPlant(const QVariant& plant, const QString& host)
{
    ComboDep->setCurrentIndex(-1);
    ComboAlOrg->setCurrentIndex(-1);
    selectKey(ComboPlant, 0);
    if (plant.isNull())
        return;
    selectKey(ComboPlant, plant);
    if (ComboPlant->currentIndex() < 0 && host == QLatin1String("1"))
        selectKey(ComboPlant, m_env.desk.session.OperPlantId);
}

// For example, host "1" with dest 12 checks RBDep and selects key 12 in ComboDep. A host other
// than "1" or "0" changes nothing.
void GuestDeskWindow::showDest(const QString& host, const QVariant& dest)
{
    if (host == QLatin1String("1")) {
        RBDep->setChecked(true);
        selectKey(ComboDep, dest);
    } else if (host == QLatin1String("0")) {
        RBOrg->setChecked(true);
        selectKey(ComboAlOrg, dest);
    }
}

void GuestDeskWindow::clearFields()
{
    for (QLineEdit* e : {ES_Name, EM_Name, REPass, m_comment, EBlank})
        e->clear();
    ComboDep->setCurrentIndex(-1);
    ComboAlOrg->setCurrentIndex(-1);
    selectKey(ComboPlant, 0);
    RBDep->setChecked(true);
    clearShown();
}

void GuestDeskWindow::issueRound(const std::function<bool()>& run)
{
    pauseDesk();
    // Declared outside the try so that afterRound learns the real outcome. If run returns true and
    // BBClearClick then throws, the error is reported and afterRound still gets true.
    bool issued = false;
    try {
        issued = run();
        if (issued) {
            m_fPhoto = false;
            BBClearClick();
        }
    } catch (const std::exception& e) {
        m_env.errors.report(e);
    }
    // Runs while the desk is still paused, after a failure as well as a success; resumeDesk comes
    // last.
    afterRound(issued);
    resumeDesk();
}

void GuestDeskWindow::pauseDesk()
{
    m_reader->pause();
}

void GuestDeskWindow::resumeDesk()
{
    m_reader->resume();
}

void GuestDeskWindow::done(int result)
{
    if (!m_closed) {
        // Set before closing() so that a nested or repeated call skips the clean-up and goes
        // straight to QDialog::done.
        m_closed = true;
        // The desk's own steps run first, while the reader, the report and the list are still
        // available to them.
        closing();
        m_reader->close();
        if (m_excel && m_excel->IXLS())
            m_excel->ReleaseExcel();
        // A lost connection is shown to the operator but does not stop the window from closing.
        try {
            m_source->close();
        } catch (const db::Error&) {
            m_env.desk.messages.error(QStringLiteral("Потеря связи с БД! Перезапустите программу."));
        }
    }
    QDialog::done(result);
}

// An error is only shown; the result is returned either way, so the caller goes on with what it
// holds.
guestdesk::Photo GuestDeskWindow::photoToStore()
{
    QString error;
    const guestdesk::Photo p =
        guestdesk::photoToStore(m_fPhoto, m_photoRemoved, {m_picture, m_pictureJpeg}, &error);
    if (!error.isEmpty())
        m_env.desk.messages.error(error);
    return p;
}

void GuestDeskWindow::setPicture(const QImage& image, const QByteArray& jpeg)
{
    m_picture = image;
    m_pictureJpeg = jpeg;
    // The placeholder goes only into this local copy. m_picture stays null, so the placeholder is
    // never handed to photoToStore as the visitor's photo.
    QImage shown = image;
    if (shown.isNull())
        shown = photo::decodePicture(photo::noPhotoJpeg());
    // Fits the picture into the label without distortion: a 300 by 400 image in the 151 by 168
    // label becomes 126 by 168.
    ImageF->setPixmap(
        QPixmap::fromImage(shown.scaled(ImageF->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void GuestDeskWindow::BBPhotoClick()
{
    QImage picture;
    const int res = choosePhoto(picture);
    if (res == 1) {
        // A newly chosen picture has no stored bytes, so the old ones are dropped with it.
        setPicture(picture, {});
        m_fPhoto = true;
        m_photoRemoved = false;
    } else if (res == 2) {
        setPicture({}, {});
        // Removal also raises m_fPhoto; m_photoRemoved is what tells it from a new picture.
        // Results other than 1 and 2 leave the photo and both flags alone.
        m_fPhoto = true;
        m_photoRemoved = true;
    }
}

// An empty box passes. A bad date is reported and the focus returns to its box, but the text is
// left for the operator to correct.
void GuestDeskWindow::checkDate(DateField* box)
{
    if (box->isEmpty() || box->acceptable())
        return;
    m_env.desk.messages.error(guestdesk::badDateText(box->text()));
    box->setFocus();
}

void GuestDeskWindow::fillCombo(QComboBox* box, const QList<whom::Choice>& items)
{
    box->clear();
    for (const whom::Choice& c : items)
        box->addItem(c.name, c.key);
    // Adding the first item to an empty combo box selects it, so the choice is cleared to avoid a
    // destination nobody picked.
    box->setCurrentIndex(-1);
}

// A null key clears the choice, and so does a key not in the list, since findData then returns -1.
// Keys are compared as integers, matched against the item data set by fillCombo.
void GuestDeskWindow::selectKey(QComboBox* box, const QVariant& key)
{
    box->setCurrentIndex(key.isNull() ? -1 : box->findData(key.toInt()));
}
