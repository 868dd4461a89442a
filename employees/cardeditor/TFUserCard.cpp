/*
 * Shows one person's card in a dialog and connects its fields to the operations that store the
 * person and issue, replace or block the card. The constructor builds widgets and commands,
 * FormCreate loads the lists and rights, and wireCardOps then creates the operation objects.
 * runUserCard either presets a new person or loads one through fillFromRow and ManualCreate before
 * it executes the dialog. The save works on copies taken by fields and state, and its results come
 * back through setFields and setState. m_filling marks changes made by code, so that FExp and
 * FLevel record the operator's edits.
 */
#include "employees/cardeditor/TFUserCard.h"

#include "cards/cardreaderpanel.h"
#include "core/base/appexception.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/cardmodel.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/org/TFFindDep.h"
#include "core/org/TFSprDep.h"
#include "employees/cardeditor/cardops.h"
#include "employees/cardeditor/usercarddialogs.h"
#include "employees/cardeditor/usercardissue.h"
#include "employees/cardeditor/usercardops.h"
#include "employees/cardeditor/usercardrequest.h"
#include "passprint/wiring.h"
#include "photo/TFLPhoto.h"
#include "photo/pictops.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/fieldtext.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/timefield.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString PlacementSection = QStringLiteral("FUserCard");
// One role number serves two boxes: ComboPlant keeps FIRM_ID under it, ComboTip keeps INDICATION.
// KindRole is used by ComboPlant for the person type that goes with a plant.
constexpr int FirmRole = Qt::UserRole + 1;
constexpr int KindRole = Qt::UserRole + 2;

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// The field keeps a reference to the clock, so the clock must outlive it; the date is asked for
// when needed and follows midnight while the window is open.
DateField* dateEdit(QWidget* parent, const char* name, const IClock& clock)
{
    auto* e = new DateField(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->today = [&clock] { return clock.now().date(); };
    return e;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumHeight(48);
    e->setTabChangesFocus(true);
    // The field stops at its column's length.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, maxLength] {
        const QString text = e->toPlainText();
        if (text.size() > maxLength) {
            // setPlainText emits textChanged again, so the signal is blocked to keep this handler
            // from calling itself. It also puts the cursor at the start, hence the move to the
            // end. With a limit of 5, "abcdefg" becomes "abcde"; text inserted in the middle
            // pushes characters off the tail.
            const QSignalBlocker block(e);
            e->setPlainText(text.left(maxLength));
            e->moveCursor(QTextCursor::End);
        }
    });
    return e;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = bookBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QDate readDate(const DateField* e)
{
    return e->date();
}

void setDate(DateField* e, const QDate& d)
{
    e->setDate(d);
}

void selectData(QComboBox* c, const QVariant& value)
{
    // A null column clears the selection and is not read as key 0. A key that the list does not
    // hold gives -1 from findData and clears it too.
    c->setCurrentIndex(value.isNull() ? -1 : c->findData(value.toInt()));
}

// Keeps "nothing selected" apart from a selected item whose key is 0; the callers pick their own
// substitute, such as -1 in type and 0 in ComboPlantChange.
std::optional<int> currentKey(const QComboBox* c)
{
    if (c->currentIndex() < 0)
        return std::nullopt;
    return c->currentData().toInt();
}

// Finds a column whatever the case of its name, trying the exact spelling before the slower scan.
// A missing column gives the same null value as a database null, so the callers need one test for
// both.
QVariant column(const QVariantMap& row, const char* name)
{
    const QString key = QString::fromLatin1(name);
    const auto exact = row.constFind(key);
    if (exact != row.constEnd())
        return *exact;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// A stored text as its field shows it: a character the text rule refuses,
// written before that rule, shows as the mark the refusal names.
QString shown(const QVariantMap& row, const char* name, fieldtext::Lines lines = fieldtext::Lines::Single)
{
    return fieldtext::shownInField(column(row, name).toString(), lines);
}

// Accepts a plain date or a timestamp and drops the time of day. Null gives an invalid date, which
// clears or skips the field depending on the caller.
QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

} // namespace

// The steps depend on each other: Doors must exist before its two actions are taken over, and all
// commands must exist before FormCreate, because updateCommands touches each of them without a
// null check. The layout code only places widgets that were made above it.
TFUserCard::TFUserCard(TFMain& main, QWidget* parent) : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("FUserCard"));
    setWindowTitle(QStringLiteral("Личная карточка пользователя"));
    help::setHelpContext(this, 113);
    setMinimumSize(800, 600);

    ComboTip = combo(this, "ComboTip");
    EF_Name = lineEdit(this, "EF_Name", usercard::len::Name);
    ES_Name = lineEdit(this, "ES_Name", usercard::len::Name);
    EM_Name = lineEdit(this, "EM_Name", usercard::len::Name);
    LPlant = new QLabel(QStringLiteral("Предприятие:"), this);
    ComboPlant = combo(this, "ComboPlant");
    LDep = new QLabel(QStringLiteral("Подразделение:"), this);
    ComboDep = combo(this, "ComboDep");
    SBFind = new QToolButton(this);
    SBFind->setObjectName(QStringLiteral("SBFind"));
    SBFind->setText(QStringLiteral("..."));
    SBFind->setToolTip(QStringLiteral("Поиск в структуре предприятия"));
    LJob = new QLabel(QStringLiteral("Должность:"), this);
    ComboJob = combo(this, "ComboJob");
    SBSprJob = new QToolButton(this);
    SBSprJob->setObjectName(QStringLiteral("SBSprJob"));
    SBSprJob->setText(QStringLiteral("..."));
    SBSprJob->setToolTip(QStringLiteral("Справочник должностей"));
    ComboOrg = combo(this, "ComboOrg");
    LAlJob = new QLabel(QStringLiteral("Должность:"), this);
    ComboAlJob = combo(this, "ComboAlJob");
    ComboAlJob->setEditable(true);
    ComboAlJob->setInsertPolicy(QComboBox::NoInsert);
    ComboAlJob->lineEdit()->setMaxLength(usercard::len::Job);
    LTabN = new QLabel(QStringLiteral("Табельный номер:"), this);
    ETabN = lineEdit(this, "ETabN", usercard::len::Number);
    DEBrs = dateEdit(this, "DEBrs", m_main.clock());
    ESerNum = lineEdit(this, "ESerNum", usercard::len::SerNum);
    EIssued = lineEdit(this, "EIssued", usercard::len::Issued);
    DEIsDat = dateEdit(this, "DEIsDat", m_main.clock());
    REReg = memo(this, "REReg", usercard::len::Registration);
    REAddr = memo(this, "REAddr", usercard::len::Address);
    EDt = lineEdit(this, "EDt", usercard::len::HomePhone);
    ERt = lineEdit(this, "ERt", usercard::len::WorkPhone);
    EMt = lineEdit(this, "EMt", usercard::len::MobilePhone);
    REDecision = memo(this, "REDecision", usercard::len::Decision);

    GBReader = new QGroupBox(QStringLiteral("Считыватель"), this);
    GBReader->setObjectName(QStringLiteral("GBReader"));
    // Typed codes stop at 8 digits (the reader panel's validator); the
    // field is wide enough for "Нет карты".
    EHex = lineEdit(GBReader, "EHex");
    EHex->setText(QStringLiteral("Нет карты"));
    EHex->setEnabled(false);
    EDec = lineEdit(GBReader, "EDec");
    EDec->setEnabled(false);
    ChManual = new QCheckBox(QStringLiteral("Ручной ввод"), GBReader);
    ChManual->setObjectName(QStringLiteral("ChManual"));
    ChManual->setEnabled(false);

    GBCard = new QGroupBox(QStringLiteral("Пропуск"), this);
    GBCard->setObjectName(QStringLiteral("GBCard"));
    ECHex = lineEdit(GBCard, "ECHex");
    ECHex->setReadOnly(true);
    ECDec = lineEdit(GBCard, "ECDec");
    ECDec->setReadOnly(true);
    ComboStatus = combo(GBCard, "ComboStatus");
    // status and setStatus use the index in this box as the status number itself, so the items
    // must be added in number order with no gap or sorting.
    for (int s = csNotIssued; s <= csBlockedDelayed; ++s)
        ComboStatus->addItem(cardStatusText(s));
    ComboStatus->setCurrentIndex(-1);
    ComboStatus->setEnabled(false);
    DEGet = dateEdit(GBCard, "DEGet", m_main.clock());
    SpinLevel = new QSpinBox(GBCard);
    SpinLevel->setObjectName(QStringLiteral("SpinLevel"));
    SpinLost = new QSpinBox(GBCard);
    SpinLost->setObjectName(QStringLiteral("SpinLost"));
    SpinLost->setReadOnly(true);
    // QSpinBox clamps to this range, so a stored count above 99 is shown, and read back by fields,
    // as 99.
    SpinLost->setRange(0, 99);
    SpinLost->setSuffix(QStringLiteral(" раз"));
    DEExp = dateEdit(GBCard, "DEExp", m_main.clock());
    METime = new TimeField(GBCard);
    METime->setObjectName(QStringLiteral("METime"));
    ENumProp = lineEdit(GBCard, "ENumProp", usercard::len::NumProp);
    ENumProp->setReadOnly(true);
    BNewNum = button(GBCard, "BNewNum", QStringLiteral("Изменить"));

    Doors = new DoorCheckList(this);
    Doors->setObjectName(QStringLiteral("Doors"));

    ImageF = new QLabel(this);
    ImageF->setObjectName(QStringLiteral("ImageF"));
    ImageF->setFixedSize(151, 168);
    ImageF->setAlignment(Qt::AlignCenter);
    ImageF->setFrameShape(QFrame::Box);
    ImageF->setToolTip(QStringLiteral("Фотография"));
    BBPhoto = button(this, "BBPhoto", QStringLiteral("Назначить фото"));

    BBSave = button(this, "BBSave", QStringLiteral("Записать"));
    BBExit = button(this, "BBExit", QStringLiteral("Выход"));
    BBGet = button(this, "BBGet", QStringLiteral("Выдать карту"));
    help::setHelpContext(BBGet, 115);
    BBChange = button(this, "BBChange", QStringLiteral("Заменить карту"));
    help::setHelpContext(BBChange, 125);
    BBAnnul = button(this, "BBAnnul", QStringLiteral("Аннулировать"));
    help::setHelpContext(BBAnnul, 126);
    BBBreak = button(this, "BBBreak", QStringLiteral("Утеря карты"));
    help::setHelpContext(BBBreak, 126);
    BBBlock = button(this, "BBBlock", QStringLiteral("Заблокировать"));
    help::setHelpContext(BBBlock, 126);
    BBHist = button(this, "BBHist", QStringLiteral("История"));
    BBHist->setToolTip(QStringLiteral("История карт сотрудника"));
    help::setHelpContext(BBHist, 127);
    BBPrint = button(this, "BBPrint", QStringLiteral("Пропуск"));
    help::setHelpContext(BBPrint, 118);

    // The card operations run once the window has wired them in.
    // Issue and replacement write the fields as shown: they are checked as
    // the save checks them, before any question.
    NGet = addNamedCommand(this, "NGet", QStringLiteral("Выдать карту"), QKeySequence(Qt::Key_F2), [this] {
        // Reader exists only for operators with an issue or replacement right. The entries are
        // checked before the pause, so a refused field leaves the reader polling.
        if (Reader && checkEntries(true))
            withReaderPaused([this] { m_issue->BBGetClick(); });
    });
    NChange =
        addNamedCommand(this, "NChange", QStringLiteral("Заменить карту"), QKeySequence(Qt::Key_F3), [this] {
            if (checkEntries(true))
                withReaderPaused([this] { m_ops->BBChangeClick(); });
        });
    NPhoto = addNamedCommand(this, "NPhoto", QStringLiteral("Назначить фото"), QKeySequence(Qt::Key_F4),
                             [this] { BBPhotoClick(); });
    // m_ops is still null when these commands are made; the lambda looks it up when triggered, and
    // updateCommands keeps the command disabled until wireCardOps has set it.
    NPrint = addNamedCommand(this, "NPrint", QStringLiteral("Печать пропуска"), QKeySequence(Qt::Key_F5),
                             [this] { m_ops->BBPrintClick(); });
    NAnnul = addNamedCommand(this, "NAnnul", QStringLiteral("Аннулировать"),
                             QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { m_ops->BBAnnulClick(); });
    NCheckAll = Doors->NCheckAll;
    NUnCheckAll = Doors->NUnCheckAll;
    // The two actions belong to Doors; adding them to the window as well puts them in its context
    // menu, which is built from the window's own actions.
    addAction(NCheckAll);
    addAction(NUnCheckAll);
    NSave = addNamedCommand(this, "NSave", QStringLiteral("Записать"), QKeySequence(Qt::Key_F9), [this] {
        BBSaveClick();
        // The history and the pass are there once the person is stored.
        updateCommands();
    });
    NExit = addNamedCommand(this, "NExit", QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape),
                            [this] { BBExitClick(); });
    // Commands without a key are owned by their buttons: the pop-up menu
    // lists the keys only.
    m_break = addCommand(BBBreak, BBBreak->text(), {}, [this] { m_ops->BBBreakClick(); });
    m_block = addCommand(BBBlock, BBBlock->text(), {}, [this] { m_ops->BBBlockClick(); });
    m_newNum =
        addCommand(BNewNum, QStringLiteral("Изменить номер пропуска"), {}, [this] { m_ops->BNewNumClick(); });
    m_hist = addCommand(BBHist, BBHist->toolTip(), {}, [this] { m_ops->BBHistClick(); });
    m_find = addCommand(SBFind, SBFind->toolTip(), {}, [this] { SBFindClick(); });
    m_sprJob = addCommand(SBSprJob, SBSprJob->toolTip(), {}, [this] { SBSprJobClick(); });
    // The keys the captions and hints name are the commands' own.
    BBPhoto->setText(keyCaption(NPhoto));
    for (const auto& [b, a] : {std::pair{BBSave, NSave}, std::pair{BBGet, NGet}, std::pair{BBChange, NChange},
                               std::pair{BBPrint, NPrint}})
        b->setToolTip(keyText(a->shortcut()));
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Layout: personal data on the left, photo and card on the right.
    auto* person = new QGridLayout;
    int r = 0;
    auto row = [&](QWidget* label, QWidget* field, QWidget* extra = nullptr) {
        person->addWidget(label, r, 0);
        person->addWidget(field, r, 1);
        if (extra)
            person->addWidget(extra, r, 2);
        ++r;
    };
    auto text = [this](const QString& t) { return new QLabel(t, this); };
    row(text(QStringLiteral("Тип пользователя:")), ComboTip);
    row(text(QStringLiteral("Фамилия:")), EF_Name);
    row(text(QStringLiteral("Имя:")), ES_Name);
    row(text(QStringLiteral("Отчество:")), EM_Name);
    row(LPlant, ComboPlant);
    person->addWidget(LDep, r, 0);
    // ComboDep and ComboOrg share one grid cell, and showKindFields shows one of them at a time.
    // This row bypasses the row helper, so it has to advance r itself.
    auto* depBox = new QHBoxLayout;
    depBox->addWidget(ComboDep, 1);
    depBox->addWidget(ComboOrg, 1);
    person->addLayout(depBox, r, 1);
    person->addWidget(SBFind, r, 2);
    ++r;
    row(LJob, ComboJob, SBSprJob);
    row(LAlJob, ComboAlJob);
    row(LTabN, ETabN);
    row(text(QStringLiteral("Дата рождения:")), DEBrs);
    row(text(QStringLiteral("Серия / номер:")), ESerNum);
    row(text(QStringLiteral("Кем выдан:")), EIssued);
    row(text(QStringLiteral("Дата выдачи:")), DEIsDat);
    row(text(QStringLiteral("Регистрация:")), REReg);
    row(text(QStringLiteral("Домашний адрес:")), REAddr);
    row(text(QStringLiteral("Домашний телефон:")), EDt);
    row(text(QStringLiteral("Рабочий телефон:")), ERt);
    row(text(QStringLiteral("Сотовый телефон:")), EMt);
    row(text(QStringLiteral("Уведомление:")), REDecision);

    auto* reader = new QFormLayout(GBReader);
    reader->addRow(QStringLiteral("hex:"), EHex);
    reader->addRow(QStringLiteral("dec:"), EDec);
    reader->addRow(ChManual);

    auto* card = new QFormLayout(GBCard);
    auto* codes = new QHBoxLayout;
    codes->addWidget(ECHex);
    codes->addWidget(ECDec);
    card->addRow(QStringLiteral("Код карты:"), codes);
    card->addRow(QStringLiteral("Статус:"), ComboStatus);
    card->addRow(QStringLiteral("Дата выдачи:"), DEGet);
    card->addRow(QStringLiteral("Уровень доступа:"), SpinLevel);
    card->addRow(QStringLiteral("Замена карты:"), SpinLost);
    auto* exp = new QHBoxLayout;
    exp->addWidget(DEExp);
    exp->addWidget(METime);
    card->addRow(QStringLiteral("Действителен до:"), exp);
    auto* num = new QHBoxLayout;
    num->addWidget(ENumProp);
    num->addWidget(BNewNum);
    card->addRow(QStringLiteral("Номер пропуска:"), num);

    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(ImageF);
    photoBox->addWidget(BBPhoto);
    photoBox->addWidget(GBReader);
    photoBox->addStretch();
    auto* right = new QHBoxLayout;
    right->addLayout(photoBox);
    auto* cardBox = new QVBoxLayout;
    cardBox->addWidget(GBCard);
    cardBox->addWidget(Doors, 1);
    right->addLayout(cardBox, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(person, 1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BBGet, BBChange, BBAnnul, BBBreak, BBBlock, BBHist, BBPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BBSave);
    buttons->addWidget(BBExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    followAction(BBGet, NGet);
    followAction(BBChange, NChange);
    followAction(BBPhoto, NPhoto);
    followAction(BBPrint, NPrint);
    followAction(BBAnnul, NAnnul);
    followAction(BBSave, NSave);
    followAction(BBExit, NExit);
    followAction(BBBreak, m_break);
    followAction(BBBlock, m_block);
    followAction(BNewNum, m_newNum);
    followAction(BBHist, m_hist);
    takeAction(SBFind, m_find);
    takeAction(SBSprJob, m_sprJob);

    // activated fires for a choice made by the user and not for setCurrentIndex. Code that selects
    // a type or plant must therefore call ComboTipChange or ComboPlantChange itself, as FormShow
    // and fillFromRow do.
    connect(ComboTip, &QComboBox::activated, this, &TFUserCard::ComboTipChange);
    connect(ComboPlant, &QComboBox::activated, this, &TFUserCard::ComboPlantChange);
    // These signals, unlike activated, also fire when code sets the value. That is why the slots
    // test m_filling, and why code that writes the fields without it has to reset FLevel and FExp
    // afterwards.
    connect(SpinLevel, &QSpinBox::valueChanged, this, &TFUserCard::SpinLevelChange);
    connect(DEExp, &QLineEdit::textChanged, this, &TFUserCard::DEExpChange);
    connect(METime, &QLineEdit::textChanged, this, &TFUserCard::DEExpChange);
    for (QObject* o : {static_cast<QObject*>(EF_Name), static_cast<QObject*>(ES_Name),
                       static_cast<QObject*>(EM_Name), static_cast<QObject*>(DEIsDat)})
        o->installEventFilter(this);

    execLPhoto = [](photo::TFLPhoto& d) { return d.exec(); };
    execFindDep = [](TFFindDep& d) { return d.exec(); };
    execSprJob = [](TFSprJob& d) { return d.exec(); };

    // FormCreate goes first because it reads the rights that wireCardOps needs for its
    // updateCommands call. While it runs, m_ops is null and the commands that depend on it stay
    // disabled.
    FormCreate();
    wireCardOps();
}

TFUserCard::~TFUserCard() = default;

bool TFUserCard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // A message box or a menu taking the focus is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        // The filter sees the event before the field does, and each path passes it on, so the
        // field still loses its focus in the normal way. DEIsDat is checked here; the three name
        // fields are capitalized.
        if (watched == DEIsDat)
            DEBrsExit();
        else if (auto* e = qobject_cast<QLineEdit*>(watched);
                 e && (e == EF_Name || e == ES_Name || e == EM_Name))
            EF_NameExit(e);
    }
    return QDialog::eventFilter(watched, event);
}

void TFUserCard::FormCreate()
{
    TOperatorSession& s = m_main.session();
    SpinLevel->setRange(1, cardlevel::maximum(s.Use256Levels));
    DEBrs->clear();
    // The text an empty date field displays. showCard compares against it to recognise a date
    // nobody has entered, which works even if the empty text is not blank.
    NullDt = DEBrs->text();
    try {
        // A database error is reported and the window still opens, with the lists as far as they
        // were filled.
        readLists();
    } catch (const std::exception& e) {
        report(e);
    }
    showKindFields(true);

    FStart = false;
    Doors->FDoor = false;
    FPhoto = false;
    FBlack = false;
    setStatus(0);
    UID = 0;
    CliN = 0;
    // Equals what type returns when no type is selected, so "none stored" and "none chosen"
    // compare equal.
    CliTp = -1;

    IniFile* ini = s.Ini;
    // Holds a file opened for this method alone; when the session has its own ini file, that one
    // is used and not owned here.
    std::unique_ptr<IniFile> own;
    if (!ini) {
        own = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
        ini = own.get();
    }
    HID = ini->readBool(QStringLiteral("Считыватель"), QStringLiteral("HID"), false);

    // An operator who is not a super administrator is tied to his own plant. The box is locked
    // even when that plant is not in the list; it then stays without a selection. ComboPlantChange
    // has to be called by hand to filter departments and jobs.
    if (!s.IsSuperAdmin) {
        const int i = ComboPlant->findData(s.OperPlantId);
        if (i >= 0) {
            ComboPlant->setCurrentIndex(i);
            ComboPlantChange();
        }
        ComboPlant->setEnabled(false);
    }

    m_mayIssue = s.hasRight(QLatin1Char('V'));
    m_mayReplace = s.hasRight(QLatin1Char('Z'));
    // Either right is enough for annulment and for setting up the reader. With neither, Reader
    // stays null, and withReaderPaused, readerInput and FormClose each handle that case.
    m_mayAnnul = m_mayIssue || m_mayReplace;
    updateCommands();
    if (m_mayAnnul)
        setUpReader();
    restorePlacement();
}

void TFUserCard::setUpReader()
{
    TOperatorSession& s = m_main.session();
    IniFile* ini = s.Ini;
    if (!ini) {
        // Kept in a member and not in a local as in FormCreate, so the file lives on with the
        // window while the panel works with it.
        m_ownIni = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
        ini = m_ownIni.get();
    }
    Reader = new CardReaderPanel(m_main.cardReader(), m_main.clock(), m_main.messages(), *ini, s, EHex, EDec,
                                 ChManual, this);
    // HID is handed over before setUp. FStart is a copy of the panel's flag, taken after setUp and
    // refreshed when FormClose closes the reader.
    Reader->HID = HID;
    Reader->setUp();
    FStart = Reader->FStart;
}

// m_dialogs comes first because both operation objects are built on it. Creating m_ops is what
// updateCommands tests as "wired", so the commands are recomputed at once. The status was set
// before the signal below was connected, so followStatus is called once by hand to catch up.
void TFUserCard::wireCardOps()
{
    m_dialogs = std::make_unique<UserCardDialogs>(this, m_main.cardDesk());
    m_issue = std::make_unique<UserCardIssue>(*this, m_main.cardDesk(), *m_dialogs);
    m_ops = std::make_unique<UserCardOps>(*this, m_main.cardDesk(), *m_dialogs);

    updateCommands();
    m_dialogs->openPrintCard = [this](const cards::PrintCardRequest& r) {
        passprint::openPrintCard(m_main, r, this, passprint::HelpPrintCard, m_dialogs->execPrintCard);
    };
    followStatus();

    // The blocking button is offered as the status allows.
    connect(ComboStatus, &QComboBox::currentIndexChanged, this, &TFUserCard::followStatus);
}

// Stops polling while an operation shows its own dialogs and starts it again afterwards, so that a
// card presented in between is not picked up by the timer. Without a reader panel the operation
// simply runs.
void TFUserCard::withReaderPaused(const std::function<void()>& operation)
{
    if (Reader)
        Reader->pause();
    operation();
    if (Reader)
        Reader->resume();
}

// Runs for any change of the status index, by the user or by code, and refreshes the blocking
// button's caption first and then the state of all commands.
void TFUserCard::followStatus()
{
    StatusChange();
    updateCommands();
}

void TFUserCard::setViewOnly()
{
    m_viewOnly = true;
    updateCommands();
}

// Works everything out anew from the rights, m_viewOnly, m_staff, UID and the status, so it may be
// called at any point once the commands exist. Code that changes one of these must call it;
// nothing else refreshes the buttons, except through followStatus.
void TFUserCard::updateCommands()
{
    const TOperatorSession& s = m_main.session();
    // The card operations are enabled once they are wired in.
    const bool wired = m_ops != nullptr;
    const bool edit = !m_viewOnly;
    NGet->setEnabled(edit && m_mayIssue);
    NChange->setEnabled(edit && wired && cardops::mayReplace(s.OperPriv));
    NAnnul->setEnabled(edit && wired && cardops::mayAnnul(s.OperPriv));
    m_break->setEnabled(edit && wired && cardops::mayAnnul(s.OperPriv));
    // Viewing, only Ч blocks.
    m_block->setEnabled(wired && cardops::StatusChange(status(), {}, {}).enabled &&
                        (edit || s.hasRight(QChar(0x0427))));
    // Visibility and availability follow different tests: the right or the operator number decides
    // whether the command is seen, and mayChangeNumber decides whether it can be used.
    m_newNum->setVisible(s.hasRight(QChar(0x0417)) || s.OperId == 1); // З
    m_newNum->setEnabled(wired && cardops::mayChangeNumber(s.OperPriv, s.OperId));
    // The history and the pass are there once the person is stored.
    m_hist->setEnabled(wired && UID != 0);
    NPrint->setEnabled(wired && UID != 0);
    NPhoto->setEnabled(edit);
    NSave->setEnabled(edit);
    m_find->setVisible(m_staff);
    m_sprJob->setVisible(m_staff && edit);
}

// Shows what a card operation has done. When focusDec is set the rest of the view is ignored.
// Otherwise the order matters: CliN must hold the new card before ManualCreate reads the doors,
// expiry and snapshot for it, and values that the operation sets itself come after that reload.
void TFUserCard::showCard(const usercard::CardView& v)
{
    if (v.focusDec) {
        EDec->setFocus();
        return;
    }
    if (v.card) {
        const usercard::StoredCard& c = *v.card;
        CliN = c.cliN;
        ECHex->setText(c.hex);
        ECDec->setText(c.dec);
        setDate(DEGet, c.gettingDate);
        SpinLevel->setValue(c.level);
        SpinLost->setValue(c.lost);
        ENumProp->setText(c.passNumber);
        // ManualCreate writes the expiry fields only when the database has a date, so the old
        // card's date would stay visible if it were not cleared here.
        if (v.expiryCleared) {
            DEExp->clear();
            METime->clear();
        }
        setStatus(c.status);
    }
    if (v.typeStored) {
        CliTp = type();
        FPhoto = false;
    }
    // A number already typed by the operator wins; the value from the operation fills an empty
    // field. The two dates below follow the same rule, with NullDt counting as empty.
    if (!v.number.isEmpty() && ETabN->text().isEmpty())
        ETabN->setText(v.number);
    for (const auto& [edit, date] : {std::pair{DEBrs, v.birth}, std::pair{DEIsDat, v.issueDay}})
        if (date.isValid() && (edit->text().trimmed().isEmpty() || edit->text() == NullDt))
            setDate(edit, date);
    if (v.card) {
        ManualCreate();
        // Clearing the expiry fields can raise FExp through DEExpChange, and setting the level can
        // raise FLevel. ManualCreate lowers both only when its reads succeed, so they are lowered
        // here for the other case too.
        if (v.expiryCleared) {
            FLevel = false;
            FExp = false;
        }
    }
    if (v.passNumber) {
        ENumProp->setText(*v.passNumber);
        if (v.lost)
            SpinLost->setValue(*v.lost);
        if (v.level)
            SpinLevel->setValue(*v.level);
        // The level above came from the operation and not from the operator, so the edit mark that
        // setValue may have raised is taken back.
        FLevel = false;
    }
    if (v.doorsEditable)
        Doors->ChDoors->setEnabled(true);
}

// Fills all lists inside one read-only transaction. Departments and jobs go to m_deps and m_jobs
// first, since their boxes show a part that changes with the plant; fillDeps and fillJobs then
// filter in memory without another query.
void TFUserCard::readLists()
{
    db::Database& database = m_main.mainDM().database();
    TDMOper& oper = m_main.oper();
    const bool full = m_main.session().FullDepNames;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    {
        db::Query q(tr, QString::fromUtf8(mdmsql::QCliTp));
        q.exec();
        while (q.next()) {
            const QString ind = q.value(QStringLiteral("INDICATION")).toString().trimmed();
            // Types with any other mark are left out of the box, because ComboTipChange knows two
            // layouts. Trimming makes a padded value such as "1 " match.
            if (ind != QLatin1String("0") && ind != QLatin1String("1"))
                continue;
            ComboTip->addItem(q.value(QStringLiteral("KIND_OPIS")).toString(),
                              q.value(QStringLiteral("CLI_KIND")).toInt());
            ComboTip->setItemData(ComboTip->count() - 1, ind, FirmRole);
        }
    }
    {
        db::Query q(tr, oper.QMyPlant.sql());
        q.exec(oper.QMyPlant.params());
        while (q.next()) {
            ComboPlant->addItem(q.value(QStringLiteral("NAME")).toString(),
                                q.value(QStringLiteral("PLANT_ID")).toInt());
            ComboPlant->setItemData(ComboPlant->count() - 1, q.value(QStringLiteral("FIRM_ID")).toInt(),
                                    FirmRole);
            ComboPlant->setItemData(ComboPlant->count() - 1, q.value(QStringLiteral("CLI_KIND")), KindRole);
        }
    }
    {
        db::Query q(tr, oper.QTDep.sql());
        q.exec(oper.QTDep.params());
        while (q.next())
            m_deps.append({q.value(QStringLiteral("CODE")).toInt(),
                           q.value(full ? QStringLiteral("FULL_NAME") : QStringLiteral("NAME")).toString(),
                           q.value(QStringLiteral("PLANT_ID")).toInt()});
    }
    {
        db::Query q(tr, oper.QTJob.sql());
        q.exec(oper.QTJob.params());
        while (q.next())
            m_jobs.append({q.value(QStringLiteral("PROFESSION_ID")).toInt(),
                           q.value(QStringLiteral("NAME")).toString(),
                           q.value(QStringLiteral("PLANT_ID")).toInt()});
    }
    for (const QVariantList& o :
         db::selectAll(tr, QStringLiteral("select ORG_ID, NAME from AlienOrg order by Name")))
        ComboOrg->addItem(o[1].toString(), o[0].toInt());
    ComboOrg->setCurrentIndex(-1);
    for (const QVariantList& j : db::selectAll(tr, QString::fromUtf8(mdmsql::QAlienJob)))
        if (!j[0].toString().trimmed().isEmpty())
            ComboAlJob->addItem(j[0].toString());
    ComboAlJob->setCurrentIndex(-1);
    Doors->buildList(tr, m_main.session());
    tr.commit();
    // A QComboBox selects the first item added to it when it was empty, so the selection is
    // removed here; otherwise a new person would start with a type and plant nobody chose.
    ComboTip->setCurrentIndex(-1);
    ComboPlant->setCurrentIndex(-1);
    // No plant is selected yet, which counts as plant 0: the boxes start with the entries that
    // carry plant 0.
    fillDeps(0);
    fillJobs(0);
}

// Rebuilds the list for one plant and keeps the selection if it is still there. With department 12
// of plant 3 selected, fillDeps(3) keeps 12, while fillDeps(4) finds no such item and leaves
// nothing selected. Signals are blocked so that no one reacts to the half-built list.
void TFUserCard::fillDeps(int plant)
{
    const std::optional<int> chosen = currentKey(ComboDep);
    const QSignalBlocker block(ComboDep);
    ComboDep->clear();
    for (const Dep& d : m_deps)
        if (d.plant == plant)
            ComboDep->addItem(d.text, d.code);
    ComboDep->setCurrentIndex(chosen ? ComboDep->findData(*chosen) : -1);
}

// An empty plant means all jobs, and a number means the jobs of that plant alone. The callers pass
// empty when a plant is chosen and 0 when none is, so the long list appears only together with a
// plant or as a fallback for a job that the short list lacks.
void TFUserCard::fillJobs(std::optional<int> plant)
{
    const std::optional<int> chosen = currentKey(ComboJob);
    const QSignalBlocker block(ComboJob);
    ComboJob->clear();
    for (const Job& j : m_jobs)
        if (!plant || j.plant == *plant)
            ComboJob->addItem(j.name, j.id);
    ComboJob->setCurrentIndex(chosen ? ComboJob->findData(*chosen) : -1);
}

void TFUserCard::showEvent(QShowEvent* event)
{
    updateCommands();
    // A dialog gets a show event each time it becomes visible again; the presets of FormShow must
    // run once, or they would replace the type chosen since.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// For a new person, the type that goes with the selected plant replaces the one runUserCard took
// from the ini file, provided the type box has it. The flags are reset last, so that presets made
// before the window appears do not count as edits.
void TFUserCard::FormShow()
{
    if (NewCard && ComboPlant->currentIndex() >= 0) {
        const QVariant kind = ComboPlant->currentData(KindRole);
        if (!kind.isNull() && ComboTip->findData(kind.toInt()) >= 0) {
            ComboTip->setCurrentIndex(ComboTip->findData(kind.toInt()));
            ComboTipChange();
        }
    }
    FExp = false;
    FLevel = false;
}

// QDialog brings accept, reject, Escape and the close button together in done, so the reader is
// closed and the placement saved on each of these ways out. FormClose runs first, while the window
// still has its size and position on screen.
void TFUserCard::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TFUserCard::FormClose()
{
    if (Reader) {
        Reader->close();
        FStart = Reader->FStart;
    }
    savePlacement();
}

void TFUserCard::BBExitClick()
{
    close();
}

void TFUserCard::restorePlacement()
{
    IniFile* ini = m_main.session().Ini;
    // A stored width is the sign that a placement was saved before. Without it the window is
    // centred: on a free area of 1920 x 1080 at the origin, (959, 539) minus (449, 319) puts the
    // corner at (510, 220).
    if (!ini || !ini->valueExists(PlacementSection, QStringLiteral("Width"))) {
        resize(900, 640);
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        return;
    }
    const QRect r(ini->readInteger(PlacementSection, QStringLiteral("Left"), x()),
                  ini->readInteger(PlacementSection, QStringLiteral("Top"), y()),
                  ini->readInteger(PlacementSection, QStringLiteral("Width"), width()),
                  ini->readInteger(PlacementSection, QStringLiteral("Height"), height()));
    // A zero or negative size discards the whole stored placement, position included. Single
    // missing keys keep the window's current values.
    if (r.width() > 0 && r.height() > 0) {
        resize(r.size());
        move(r.topLeft());
    }
}

// Stores x, y, width and height, the values that restorePlacement gives back to move and resize,
// so the window does not drift between sessions. When the session has no ini file nothing is
// written, and no file is opened just for this.
void TFUserCard::savePlacement()
{
    IniFile* ini = m_main.session().Ini;
    if (!ini)
        return;
    try {
        ini->writeStrings(PlacementSection, {{QStringLiteral("Left"), QString::number(x())},
                                             {QStringLiteral("Top"), QString::number(y())},
                                             {QStringLiteral("Width"), QString::number(width())},
                                             {QStringLiteral("Height"), QString::number(height())}});
    } catch (const IniWriteError&) {
        // The placement is a convenience; a read-only settings file must not stop the editor.
    }
}

void TFUserCard::report(const std::exception& e)
{
    m_main.appException().report(e);
}

bool TFUserCard::FDoor() const
{
    return Doors->FDoor;
}

int TFUserCard::type() const
{
    return currentKey(ComboTip).value_or(-1);
}

// "1" marks staff and "0" other persons, as readLists let no other mark in. The result is empty
// while no type is selected, and callers treat that as a third case.
QString TFUserCard::indication() const
{
    return ComboTip->currentIndex() < 0 ? QString() : ComboTip->currentData(FirmRole).toString();
}

std::optional<int> TFUserCard::plant() const
{
    return currentKey(ComboPlant);
}

int TFUserCard::plantFirm() const
{
    return ComboPlant->currentIndex() < 0 ? 0 : ComboPlant->currentData(FirmRole).toInt();
}

std::optional<int> TFUserCard::department() const
{
    return currentKey(ComboDep);
}

std::optional<int> TFUserCard::profession() const
{
    return currentKey(ComboJob);
}

std::optional<int> TFUserCard::organisation() const
{
    return currentKey(ComboOrg);
}

QString TFUserCard::personName() const
{
    // The leading :: selects the free function; without it the name would resolve to this method,
    // which takes no arguments.
    return ::personName(EF_Name->text(), ES_Name->text(), EM_Name->text());
}

int TFUserCard::status() const
{
    return ComboStatus->currentIndex();
}

// Calls StatusChange directly because the box sends no signal when the index stays the same, and
// because the signal is not connected until wireCardOps. A number outside the list leaves nothing
// selected, which status then returns as -1.
void TFUserCard::setStatus(int status)
{
    ComboStatus->setCurrentIndex(status);
    StatusChange();
}

// Sets the blocking button's caption. It starts from "Заблокировать" and switches to
// "Разблокировать" when the card is blocked now, which for a delayed block depends on the expiry
// fields. It must therefore run again after those fields have been loaded.
void TFUserCard::StatusChange()
{
    BBBlock->setText(QStringLiteral("Заблокировать"));
    const int s = status();
    if (s == csBlocked)
        BBBlock->setText(QStringLiteral("Разблокировать"));
    if (s == csBlockedDelayed) {
        const QDate d = readDate(DEExp);
        const std::optional<QTime> t = usercard::readExpiryTime(METime->text());
        // The entered moment is compared as UTC, with a missing time counted as 00:00. A delayed
        // block dated 5 May without a time shows "Разблокировать" from 5 May 00:00 on; without a
        // valid date the caption stays.
        if (d.isValid() && QDateTime(d, t.value_or(QTime(0, 0)), Qt::UTC) <= m_main.clock().now())
            BBBlock->setText(QStringLiteral("Разблокировать"));
    }
    // Availability: the blocking operation sets it when it is wired in.
}

// Takes a copy of the whole window, including captions, display names, door ticks and the picture,
// so the operations can work without touching widgets. Later edits do not reach the copy; it has
// to be taken again after a change. Names of unselected items are empty.
usercard::Fields TFUserCard::fields() const
{
    usercard::Fields f;
    f.cliKind = type();
    f.fName = EF_Name->text();
    f.sName = ES_Name->text();
    f.mName = EM_Name->text();
    f.plantId = plant();
    f.depId = department();
    f.jobId = profession();
    f.jobText = ComboJob->currentIndex() < 0 ? QString() : ComboJob->currentText();
    f.orgId = organisation();
    // Read as text and not as a key, because this box is editable and may hold a job that is not
    // in its list.
    f.alJob = ComboAlJob->currentText();
    f.number = ETabN->text();
    f.dateBrs = readDate(DEBrs);
    f.serNum = ESerNum->text();
    f.issued = EIssued->text();
    f.issueDay = readDate(DEIsDat);
    f.registration = REReg->toPlainText();
    f.address = REAddr->toPlainText();
    f.homePhone = EDt->text();
    f.workPhone = ERt->text();
    f.mobilePhone = EMt->text();
    f.decision = REDecision->toPlainText();
    f.status = status();
    f.gettingDate = readDate(DEGet);
    f.level = SpinLevel->value();
    f.lost = SpinLost->value();
    f.numProp = ENumProp->text();
    f.cardHex = ECHex->text();
    f.expDate = readDate(DEExp);
    f.expTime = METime->text();
    f.kept = m_loaded.kept();
    f.indication = indication();
    f.typeName = ComboTip->currentIndex() < 0 ? QString() : ComboTip->currentText();
    f.plantFirm = plantFirm();
    f.depName = ComboDep->currentIndex() < 0 ? QString() : ComboDep->currentText();
    f.orgName = ComboOrg->currentIndex() < 0 ? QString() : ComboOrg->currentText();
    f.cardDec = ECDec->text();
    f.blockCaption = BBBlock->text();
    f.doorTicks = Doors->ticks();
    f.maskOld = Doors->MaskOld;
    f.reader = readerInput();
    f.picture = m_picture;
    return f;
}

// Gives the operations the reader's input whether or not there is a panel. Without one, the same
// members are put together from the ini file and the two code fields; the list below is
// positional, so its order must follow ReaderInput.
cards::ReaderInput TFUserCard::readerInput() const
{
    if (Reader)
        return Reader->input();
    const TOperatorSession& s = m_main.session();
    std::unique_ptr<IniFile> own;
    IniFile* ini = s.Ini;
    if (!ini) {
        own = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
        ini = own.get();
    }
    return {ini->readString(QStringLiteral("Считыватель"), QStringLiteral("Порт")).trimmed(),
            ChManual->isChecked(), FStart, EHex->text(), EDec->text()};
}

// Takes back the names, plant, status and level; other members of f are not written to the window.
// An absent plant leaves the boxes as they are, and an unchanged one skips ComboPlantChange.
// m_filling keeps setValue from marking the level as edited.
void TFUserCard::setFields(const usercard::Fields& f)
{
    m_filling = true;
    EF_Name->setText(f.fName);
    ES_Name->setText(f.sName);
    EM_Name->setText(f.mName);
    if (f.plantId && plant() != f.plantId) {
        ComboPlant->setCurrentIndex(ComboPlant->findData(*f.plantId));
        ComboPlantChange();
    }
    if (f.status != status())
        setStatus(f.status);
    SpinLevel->setValue(f.level);
    m_filling = false;
}

// Collects the window's flags and keys for an operation. setState is its mirror: a member added to
// one must be added to the other, or its value is lost on the way back from a save. FDoor lives in
// Doors, not in this class.
usercard::State TFUserCard::state() const
{
    usercard::State s;
    s.NewCard = NewCard;
    s.UID = UID;
    s.CliN = CliN;
    s.CliTp = CliTp;
    s.FDoor = Doors->FDoor;
    s.FExp = FExp;
    s.FPhoto = FPhoto;
    s.FLevel = FLevel;
    s.shown = m_shown;
    s.shownPass = m_shownPass;
    s.FBlack = FBlack;
    return s;
}

void TFUserCard::setState(const usercard::State& s)
{
    NewCard = s.NewCard;
    UID = s.UID;
    CliN = s.CliN;
    CliTp = s.CliTp;
    Doors->FDoor = s.FDoor;
    FExp = s.FExp;
    FPhoto = s.FPhoto;
    FLevel = s.FLevel;
    m_shown = s.shown;
    m_shownPass = s.shownPass;
    FBlack = s.FBlack;
}

CardDesk TFUserCard::env()
{
    return m_main.cardDesk();
}

void TFUserCard::setPicture(const usercard::Picture& picture)
{
    m_picture = picture;
    // Callers may pass an image, JPEG bytes or both. Bytes without an image are decoded for
    // display; an image without bytes, as the photo chooser gives it, is kept as it is.
    if (m_picture.image.isNull() && !m_picture.jpeg.isEmpty())
        m_picture.image = photo::decodePicture(m_picture.jpeg);
    showPicture();
}

void TFUserCard::showPicture()
{
    if (m_picture.image.isNull()) {
        ImageF->clear();
        return;
    }
    ImageF->setPixmap(
        QPixmap::fromImage(m_picture.image)
            .scaled(ImageF->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Loads a person from a query row. The type comes first because it sets the layout and may move
// the plant; plant, department and job follow in that order, since each step can refill the lists
// of the next. Card doors, expiry and photo are not in this step; ManualCreate reads them.
void TFUserCard::fillFromRow(const QVariantMap& row, bool presetPlant)
{
    m_filling = true;
    const QVariant kind = column(row, "CLI_KIND");
    selectData(ComboTip, kind);
    if (ComboTip->currentIndex() >= 0)
        ComboTipChange();
    // Taken from the row and not from the type box, so the right number column is used even when
    // the box does not list the type: TABN for staff, NUM for others.
    const bool staff = column(row, "INDICATION").toString().trimmed().toInt() == 1;
    ETabN->setText(shown(row, staff ? "TABN" : "NUM"));
    EF_Name->setText(shown(row, "F_NAME"));
    ES_Name->setText(shown(row, "S_NAME"));
    EM_Name->setText(shown(row, "M_NAME"));
    setDate(DEBrs, dateOf(column(row, "DATE_BRS")));
    const QVariant plantId = column(row, "PLANT_ID");
    if (presetPlant && !plantId.isNull() && ComboPlant->findData(plantId.toInt()) >= 0) {
        ComboPlant->setCurrentIndex(ComboPlant->findData(plantId.toInt()));
        ComboPlantChange();
    }
    const QVariant dep = column(row, "DEPARTMENT_ID");
    if (!dep.isNull()) {
        // The list holds one plant's departments, and the plant may not be the one of this row.
        // The department's own plant is then used to refill the list, so that the department can
        // be selected and is not shown as empty.
        if (ComboDep->findData(dep.toInt()) < 0)
            for (const Dep& d : m_deps)
                if (d.code == dep.toInt())
                    fillDeps(d.plant);
        selectData(ComboDep, dep);
    }
    const QVariant job = column(row, "PROFESSION_ID");
    if (!job.isNull()) {
        // A job missing from the short list is looked for among all jobs.
        if (ComboJob->findData(job.toInt()) < 0)
            fillJobs(std::nullopt);
        selectData(ComboJob, job);
    }
    const QVariant org = column(row, "ORG_ID");
    if (!org.isNull())
        selectData(ComboOrg, org);
    ComboAlJob->setEditText(shown(row, "JOB"));
    REAddr->setPlainText(shown(row, "H_ADDR", fieldtext::Lines::Multi));
    EDt->setText(shown(row, "H_PHONE"));
    ERt->setText(shown(row, "W_PHONE"));
    EMt->setText(shown(row, "M_PHONE"));
    ESerNum->setText(shown(row, "P_NUM"));
    setDate(DEIsDat, dateOf(column(row, "P_ISSUEDAY")));
    EIssued->setText(shown(row, "P_ISSUED"));
    REReg->setPlainText(shown(row, "REGISTRATION", fieldtext::Lines::Multi));
    const QVariant sts = column(row, "CARD_STS");
    // A null status keeps the one that FormCreate set, and a missing issue date below likewise
    // leaves its field alone.
    if (!sts.isNull())
        setStatus(sts.toInt());
    ECHex->setText(column(row, "NUM_KD").toString());
    ECDec->setText(column(row, "CODE").toString());
    const QDate got = dateOf(column(row, "GETTINGDATE"));
    if (got.isValid())
        setDate(DEGet, got);
    REDecision->setPlainText(shown(row, "DECISION", fieldtext::Lines::Multi));
    // A null level reads as 0, which the box raises to its lowest value 1. m_filling is set, so
    // this does not count as an edit.
    SpinLevel->setValue(column(row, "LREAL").toInt());
    SpinLost->setValue(column(row, "LOST_KD").toInt());
    if (column(row, "BLACK_LIST").toString().trimmed() == QLatin1String("1"))
        FBlack = true;
    // Each text as stored, while its field shows it as loaded. A stored text
    // the text rule would refuse is shown changed and so written as shown.
    m_loaded.clear();
    // These pairs repeat the assignments above; a field moved to another column has to be changed
    // in both places. ETabN follows the same staff choice as when it was filled.
    const std::tuple<QWidget*, const char*, fieldtext::Lines> texts[] = {
        {EF_Name, "F_NAME", fieldtext::Lines::Single},
        {ES_Name, "S_NAME", fieldtext::Lines::Single},
        {EM_Name, "M_NAME", fieldtext::Lines::Single},
        {ETabN, staff ? "TABN" : "NUM", fieldtext::Lines::Single},
        {ComboAlJob, "JOB", fieldtext::Lines::Single},
        {ESerNum, "P_NUM", fieldtext::Lines::Single},
        {EIssued, "P_ISSUED", fieldtext::Lines::Single},
        {REReg, "REGISTRATION", fieldtext::Lines::Multi},
        {REAddr, "H_ADDR", fieldtext::Lines::Multi},
        {EDt, "H_PHONE", fieldtext::Lines::Single},
        {ERt, "W_PHONE", fieldtext::Lines::Single},
        {EMt, "M_PHONE", fieldtext::Lines::Single},
        {REDecision, "DECISION", fieldtext::Lines::Multi},
        {ENumProp, "CELLPOSITION", fieldtext::Lines::Single}};
    for (const auto& [field, name, lines] : texts)
        m_loaded.remember(field, QString::fromLatin1(name), column(row, name), lines);
    m_filling = false;
}

// Reads the photo, expiry, pass number, doors and snapshots for the current UID and CliN, so both
// must be set before the call. One read-only transaction covers them all. It is used for the first
// load by runUserCard and again by showCard after an operation.
void TFUserCard::ManualCreate()
{
    try {
        db::Transaction tr(m_main.mainDM().database(), db::Transaction::ReadOnly);
        m_filling = true;
        try {
            db::Query q(tr, QString::fromUtf8(mdmsql::QPPhoto));
            q.setRawBlobs(true);
            q.exec({UID});
            if (q.next() && !q.isNull(0)) {
                const QByteArray bytes = q.value(0).toByteArray();
                const QImage image = photo::decodePicture(bytes);
                // Bytes that do not decode leave the present picture in place. A picture that does
                // is stored together with its original bytes, which spares setPicture a second
                // decoding.
                if (!image.isNull())
                    setPicture({image, bytes});
            }
        } catch (const db::Error& e) {
            // A lost connection would make the remaining reads fail too, so it goes to the outer
            // handler, which reports it and ends the load.
            if (e.isConnectionLost())
                throw;
            // A photo that cannot be read leaves the picture empty; the person loads.
        }
        // Without a card the door list is loaded for 0 and the snapshot is emptied, so nothing of
        // an earlier card remains in them. The expiry and pass number fields are not touched on
        // this path.
        if (CliN <= 0) {
            Doors->loadCard(tr, 0);
            m_shown = {};
        } else {
            const QVariant until = db::scalar(tr, QString::fromUtf8(mdmsql::QExpire), {CliN});
            if (!until.isNull()) {
                const QDateTime t = until.toDateTime();
                setDate(DEExp, t.date());
                METime->setTime(t.time());
            }
            ENumProp->setText(db::scalar(tr, QString::fromUtf8(mdmsql::QFNumProp), {UID}).toString());
            Doors->loadCard(tr, CliN);
            // The snapshots come from the same transaction as the values on screen, so they
            // describe what the operator sees. state passes them on to the operations.
            m_shown = readCardSnapshot(tr, CliN);
        }
        m_shownPass = UID != 0 ? std::optional(usercard::readPersonPass(tr, UID)) : std::nullopt;
        tr.commit();
    } catch (const std::exception& e) {
        // Must be lowered on this path as well; left set, it would stop later edits from raising
        // FExp and FLevel.
        m_filling = false;
        report(e);
        return;
    }
    m_filling = false;
    // The status was set before the expiry date was known, and the caption of a delayed block
    // depends on that date, so it is worked out again now.
    StatusChange();
    updateCommands();
    // Lowered last, since everything written above came from the database. From here on the flags
    // mean edits by the operator.
    FExp = false;
    FLevel = false;
    FPhoto = false;
}

// Switches between the staff layout and the one for other persons; two labels are shared and
// change their text. m_staff has to be set before updateCommands, which reads it to show or hide
// the department and job buttons.
void TFUserCard::showKindFields(bool staff)
{
    LTabN->setText(staff ? QStringLiteral("Табельный номер:") : QStringLiteral("Номер карты:"));
    LDep->setText(staff ? QStringLiteral("Подразделение:") : QStringLiteral("Организация:"));
    m_staff = staff;
    ComboDep->setVisible(staff);
    LJob->setVisible(staff);
    ComboJob->setVisible(staff);
    updateCommands();
    LPlant->setVisible(staff);
    ComboPlant->setVisible(staff);
    ComboOrg->setVisible(!staff);
    LAlJob->setVisible(!staff);
    ComboAlJob->setVisible(!staff);
}

// Applies the selected type: background, layout, plant and the lists that depend on it. With no
// type selected it changes nothing, so the current layout stays.
void TFUserCard::ComboTipChange()
{
    const QString ind = indication();
    if (ind.isEmpty())
        return;
    const bool staff = ind == QLatin1String("1");
    // Without automatic filling a child widget would not paint its palette's background. Staff get
    // the default colour and other persons grey.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, staff ? QPalette().color(QPalette::Window) : QColor(160, 160, 160));
    setPalette(pal);
    showKindFields(staff);
    int plantId = 0;
    if (staff) {
        plantId = m_main.session().OperPlantId;
        // The selected department decides the plant before the operator's own does: with operator
        // plant 1 and department 12 of plant 3, the result is 3. For other persons 0 is looked up,
        // and if the box has no such item the plant stays as it was.
        if (const std::optional<int> dep = department(); dep && *dep > 0)
            for (const Dep& d : m_deps)
                if (d.code == *dep)
                    plantId = d.plant;
    }
    const int i = ComboPlant->findData(plantId);
    if (i >= 0 && i != ComboPlant->currentIndex())
        ComboPlant->setCurrentIndex(i);
    // Called even when the plant did not change, because the selection was made by code and the
    // lists still have to be filtered.
    ComboPlantChange();
    update();
}

// Drops a department or job that does not fit the plant, then refills both lists. The clearing
// must come first: the fill methods keep a selection they find again, and the job list with a
// plant chosen holds all jobs, so a job of another plant would survive.
void TFUserCard::ComboPlantChange()
{
    const int b = plant().value_or(0);
    if (const std::optional<int> dep = department())
        for (const Dep& d : m_deps)
            if (d.code == *dep && d.plant != b)
                ComboDep->setCurrentIndex(-1);
    if (const std::optional<int> job = profession())
        for (const Job& j : m_jobs)
            if (j.id == *job && j.plant != b && j.plant != 0)
                ComboJob->setCurrentIndex(-1);
    fillDeps(b);
    fillJobs(b != 0 ? std::nullopt : std::optional<int>(0));
}

void TFUserCard::SBFindClick()
{
    // Other persons have no department, so the search does nothing in their layout.
    if (!ComboDep->isVisibleTo(this))
        return;
    TFFindDep picker(m_main.TreeDep, m_main.messages(), this);
    if (execFindDep(picker) != QDialog::Accepted)
        return;
    for (const Dep& d : m_deps)
        if (d.code == picker.CdDep) {
            const int i = ComboPlant->findData(d.plant);
            // When the department's plant is not in the box, the plant stays and the department is
            // selected all the same. The lists are filled directly, without ComboPlantChange,
            // because the plant follows the department here and not the other way round.
            if (i >= 0)
                ComboPlant->setCurrentIndex(i);
            fillDeps(d.plant);
            fillJobs(d.plant != 0 ? std::nullopt : std::optional<int>(0));
            ComboDep->setCurrentIndex(ComboDep->findData(d.code));
            return;
        }
}

// Lets the operator pick a job from the reference book. The jobs are read again afterwards because
// the book may have changed them, and the picked one may not be in m_jobs yet.
void TFUserCard::SBSprJobClick()
{
    TFSprJob book(m_main.mainDM(), m_main.messages(), this);
    book.PanelCh->show();
    if (execSprJob(book) != QDialog::Accepted)
        return;
    try {
        const std::optional<int> b = plant();
        m_jobs.clear();
        TDMOper& oper = m_main.oper();
        db::Transaction tr(m_main.mainDM().database(), db::Transaction::ReadOnly);
        db::Query q(tr, oper.QTJob.sql());
        q.exec(oper.QTJob.params());
        while (q.next())
            m_jobs.append({q.value(QStringLiteral("PROFESSION_ID")).toInt(),
                           q.value(QStringLiteral("NAME")).toString(),
                           q.value(QStringLiteral("PLANT_ID")).toInt()});
        q.close();
        tr.commit();
        fillJobs(b.value_or(0) != 0 ? std::nullopt : std::optional<int>(0));
        // Without a plant the list shows the jobs of plant 0; if the picked job is not among them,
        // all jobs are listed so that it can be selected.
        if (ComboJob->findData(book.CdC) < 0)
            fillJobs(std::nullopt);
        ComboJob->setCurrentIndex(ComboJob->findData(book.CdC));
    } catch (const std::exception& e) {
        report(e);
    }
}

// A blank name is left as it is, spaces included; other text is replaced by its capitalized form
// when the field is left.
void TFUserCard::EF_NameExit(QLineEdit* edit)
{
    if (!edit->text().trimmed().isEmpty())
        edit->setText(usercard::capitalized(edit->text()));
}

// Checks DEIsDat, whatever the method's name suggests. Returns true for an acceptable date;
// otherwise it shows the error and puts the focus back, so the operator returns to the date.
bool TFUserCard::DEBrsExit()
{
    if (DEIsDat->acceptable())
        return true;
    m_main.messages().error(usercard::dateErrorText(DEIsDat->displayText()));
    DEIsDat->setFocus();
    return false;
}

// FExp tells the operations that the expiry was edited by hand. It is not raised while m_filling
// is set, and ManualCreate lowers it after a load.
void TFUserCard::DEExpChange()
{
    if (!m_filling)
        FExp = true;
}

void TFUserCard::SpinLevelChange()
{
    if (!m_filling)
        FLevel = true;
}

void TFUserCard::BBPhotoClick()
{
    TOperatorSession& s = m_main.session();
    std::unique_ptr<IniFile> own;
    IniFile* ini = s.Ini;
    if (!ini) {
        own = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
        ini = own.get();
    }
    photo::TFLPhoto chooser(*ini, m_main.messages(), s.ExeDir, m_main.acquisitionWindows(), this);
    execLPhoto(chooser);
    // 1 stands for a chosen photo, given as an image without bytes; 2 stands for the "no photo"
    // picture, given as bytes that setPicture decodes. Any other result keeps the present picture
    // and leaves FPhoto unraised.
    if (chooser.Res == 1) {
        setPicture({chooser.Photo(), {}});
        FPhoto = true;
    } else if (chooser.Res == 2) {
        setPicture({{}, photo::noPhotoJpeg()});
        FPhoto = true;
    }
}

// Returns false after telling the first problem found, so the operator sees one message at a time.
// The dates are checked in the order below, and the focus goes to the wrong one. Texts are checked
// when asked for, against a copy of the fields, so the window keeps what was typed.
bool TFUserCard::checkEntries(bool texts)
{
    // A date typed wrong is told, not stored as no date.
    const std::pair<DateField*, QString> dates[] = {{DEBrs, QStringLiteral("Дата рождения")},
                                                    {DEIsDat, QStringLiteral("Дата выдачи")},
                                                    {DEGet, QStringLiteral("Дата выдачи\" группы \"Пропуск")},
                                                    {DEExp, QStringLiteral("Действителен до")}};
    for (const auto& [field, caption] : dates)
        if (!field->acceptable()) {
            m_main.messages().error(usercard::dateErrorText(field->text(), caption));
            field->setFocus();
            return false;
        }
    if (!texts)
        return true;
    usercard::Fields f = fields();
    // No selected type gives an empty mark, which differs from "0", so the texts are then checked
    // by the staff rules.
    const QString refused = usercard::checkTexts(f, indication() != QLatin1String("0"));
    if (refused.isEmpty())
        return true;
    m_main.messages().warning(refused);
    return false;
}

// Saves through copies: the save may change f and st, and the window takes them over afterwards.
// An exception is reported and leaves the window as it was, so the operator can try again with the
// same entries.
void TFUserCard::BBSaveClick()
{
    // The texts are checked by the save, once the type is known.
    if (!checkEntries(false))
        return;
    usercard::Fields f = fields();
    usercard::State st = state();
    const usercard::DoorList doors{Doors->doors(), Doors->ticks(), Doors->MaskOld};
    usercard::SaveResult result;
    try {
        result = usercard::BBSaveClick(env(), f, st, doors, m_picture);
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // The fields are taken back even when nothing was saved. The flags and keys, and the door
    // list's new base mask, follow only after a real save; otherwise the edits would count as
    // stored.
    setFields(f);
    if (result.saved) {
        setState(st);
        Doors->saved(result.maskOld);
    }
}

// Opens the window for one person and blocks until it is closed. For a new person it returns the
// UID given by the save, or 0 when nobody was stored; editing and viewing return 0 in any case.
int runUserCard(TFMain& window, QWidget* owner, const UserCardRequest& request)
{
    TFUserCard card(window, owner);
    if (request.mode == UserCardMode::Add) {
        card.NewCard = true;
        // A new person has no card to give doors to; showCard enables the list once an operation
        // says that the doors may be edited.
        card.Doors->ChDoors->setEnabled(false);
        TOperatorSession& s = window.session();
        std::unique_ptr<IniFile> own;
        IniFile* ini = s.Ini;
        if (!ini) {
            own = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
            ini = own.get();
        }
        const int tp = ini->readInteger(usercard::section(), usercard::keyNewCliTp(), 0);
        const int org = ini->readInteger(usercard::section(), usercard::keyNewOrg(), 0);
        // A remembered type is used only if the box still lists it, and 0 means none was
        // remembered. ComboTipChange is called by hand to apply the layout that goes with it.
        if (tp > 0 && card.ComboTip->findData(tp) >= 0) {
            card.ComboTip->setCurrentIndex(card.ComboTip->findData(tp));
            card.ComboTipChange();
        }
        if (org > 0)
            card.ComboOrg->setCurrentIndex(card.ComboOrg->findData(org));
    } else {
        card.NewCard = false;
        // The keys come before the two loading calls because ManualCreate queries by UID and CliN.
        // FBlack must also be set first, since fillFromRow can only raise it.
        card.UID = request.UID;
        card.CliN = request.CliN;
        card.CliTp = request.CliTp;
        card.FBlack = request.FBlack;
        // The row's plant is selected for editing only; in the other mode the plant stays as the
        // type and operator left it.
        card.fillFromRow(request.row, request.mode == UserCardMode::Edit);
        card.ManualCreate();
        if (request.mode == UserCardMode::View)
            card.setViewOnly();
    }
    card.exec();
    // The dialog object outlives exec, so the UID that a save stored in it can still be read here.
    return request.mode == UserCardMode::Add ? card.UID : 0;
}
