/*
 * Search dialog of the employee list, which gathers a field with its value or a card code and
 * gives the entries to the caller as one FindState. Handlers on the entry boxes tick the kind of
 * search being typed and untick the other. Both search buttons store their number in TFind and
 * then pass through check, which accepts the dialog only when listusers::findWarning returns no
 * text. While the dialog is shown, a CardPolling object puts the codes it reads into EDec, where
 * they take the same path as typed ones.
 */
#include "employees/list/TFFind.h"

#include "cards/cardpolling.h"
#include "core/cardchange/cardmodel.h"
#include "shared/actionbutton.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/keycaption.h"
#include "shared/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const QString Section = QStringLiteral("TFFind");
const QString FieldKey = QStringLiteral("ComboF.ItemIndex");
} // namespace

TFFind::TFFind(IMessages& messages, IClock& clock, IniFile* ini, CardReader* reader, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_clock(clock), m_ini(ini), m_reader(reader)
{
    setWindowTitle(QStringLiteral("Поиск"));
    help::setHelpContext(this, 25);

    ChFld = new QCheckBox(QStringLiteral("Искать по:"), this);
    ComboF = new QComboBox(this);
    ComboF->addItems({QStringLiteral("фамилии"), QStringLiteral("табельному номеру"),
                      QStringLiteral("рабочему телефону"), QStringLiteral("домашнему телефону"),
                      QStringLiteral("мобильному телефону")});
    // A stored index outside the five fields, such as 7 or -1, falls back to 0. The choice is
    // restored before the change handler is connected, so opening neither ticks ChFld nor writes
    // the setting.
    const int remembered = m_ini ? m_ini->readInteger(Section, FieldKey, 0) : 0;
    ComboF->setCurrentIndex(remembered >= 0 && remembered < ComboF->count() ? remembered : 0);
    EFind = new QLineEdit(this);
    ChCard = new QCheckBox(QStringLiteral("Искать по коду карты"), this);
    EHex = new QLineEdit(this);
    EHex->setMaxLength(8);
    EDec = new QLineEdit(QStringLiteral("0"), this);
    cardcode::setUpBoxes(EHex, EDec);
    auto* buttons = new QDialogButtonBox(this);
    BBFind = buttons->addButton(QStringLiteral("Найти"), QDialogButtonBox::AcceptRole);
    BBNext = buttons->addButton(QStringLiteral("Найти далее"), QDialogButtonBox::ActionRole);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBFind->setDefault(true);
    BBFind->setObjectName(QStringLiteral("BBFind"));
    BBNext->setObjectName(QStringLiteral("BBNext"));
    BBCancel->setObjectName(QStringLiteral("BBCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(ChFld, 0, 0);
    grid->addWidget(ComboF, 0, 1);
    grid->addWidget(EFind, 1, 0, 1, 2);
    grid->addWidget(ChCard, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("hex"), this), 3, 0);
    grid->addWidget(EHex, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("dec"), this), 4, 0);
    grid->addWidget(EDec, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // BBNext has ActionRole, which raises neither accepted nor rejected, so it needs a command of
    // its own.
    addKeyButtonCommand(this, BBNext, Qt::Key_F3, [this] { BBNextClick(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TFFind::BBFindClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter anywhere in the dialog presses the default "Найти".

    connect(EFind, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            return;
        ChFld->setChecked(true);
        ChCard->setChecked(false);
    });
    connect(EHex, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Needed because the EDec handler clears EHex: typing 5 over a hex code empties EHex, and
        // without this return the 5 would be reset to 0.
        if (t.isEmpty())
            return;
        ChCard->setChecked(true);
        ChFld->setChecked(false);
        EDec->setText(QStringLiteral("0"));
    });
    connect(EDec, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Any code but 0, as the reader gives it (signed) or as typed (unsigned).
        const std::optional<qint32> code = cardcode::fromDecimal(t).code;
        // The 0 written by the EHex handler stops here, so it does not clear the hex code being
        // typed.
        if (!code || *code == 0)
            return;
        ChCard->setChecked(true);
        ChFld->setChecked(false);
        EHex->clear();
    });
    connect(ComboF, &QComboBox::currentIndexChanged, this, [this](int i) {
        ChFld->setChecked(true);
        if (!m_ini)
            return;
        try {
            m_ini->writeInteger(Section, FieldKey, i);
        } catch (const std::exception&) {
            // An unwritable settings file only loses the remembered field.
        }
    });
}

// Defined here because unique_ptr needs the complete CardPolling, which the header only declares.
TFFind::~TFFind() = default;

listusers::FindState TFFind::state() const
{
    listusers::FindState s;
    s.ChFld = ChFld->isChecked();
    s.field = ComboF->currentIndex();
    s.value = EFind->text();
    s.ChCard = ChCard->isChecked();
    s.hex = EHex->text();
    // Text that does not read as a code counts as 0, the same as no code.
    s.dec = cardcode::fromDecimal(EDec->text()).code.value_or(0);
    return s;
}

void TFFind::check()
{
    const QString warning = listusers::findWarning(state());
    if (!warning.isEmpty()) {
        m_messages.warning(warning);
        return;
    }
    accept();
}

void TFFind::BBFindClick()
{
    // Set before check, since accept ends the dialog and the caller then reads TFind.
    TFind = 1;
    check();
}

void TFFind::BBNextClick()
{
    TFind = 2;
    check();
}

void TFFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event can come again while polling runs, so an existing object is kept.
    if (m_polling || !m_reader || !m_ini)
        return;
    m_polling = std::make_unique<CardPolling>(*m_reader, m_clock, m_messages, *m_ini);
    m_polling->onCard = [this](const CardRead& read) { EDec->setText(QString::number(read.code)); };
    m_polling->start();
}

void TFFind::done(int result)
{
    // Accept and reject both end here; the reset lets the next show start polling anew.
    m_polling.reset();
    QDialog::done(result);
}
