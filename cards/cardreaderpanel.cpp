/*
 * Joins a CardPolling to a window's two code fields and its manual entry box. setUp() loads the
 * settings and picks the mode: either the reader is open and fills the fields, or it is closed and
 * the operator types. FStart records which holds, and the edit handlers convert only while it is
 * false. close() saves the choice and releases the reader. The functions in cards then judge a
 * ReaderInput, the snapshot made by input(), before an operation uses the code.
 */
#include "cards/cardreaderpanel.h"

#include "cards/cardcodeboxes.h"
#include "cards/cardpolling.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/reader/cardreader.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace
{

QString keyManual()
{
    return QStringLiteral("Manual");
}

} // namespace

CardReaderPanel::CardReaderPanel(CardReader* reader, IClock& clock, IMessages& messages, IniFile& ini,
                                 const TOperatorSession& session, QLineEdit* EHex, QLineEdit* EDec,
                                 QCheckBox* ChManual, QObject* parent)
    : CardReaderPanel(reader, clock, messages, ini, session, EHex, EDec, ChManual,
                      QStringLiteral("TFUserCard"), DefaultInterval, parent)
{
}

CardReaderPanel::CardReaderPanel(CardReader* reader, IClock& clock, IMessages& messages, IniFile& ini,
                                 const TOperatorSession& session, QLineEdit* EHex, QLineEdit* EDec,
                                 QCheckBox* ChManual, QString manualSection, int defaultInterval,
                                 QObject* parent)
    : QObject(parent), m_noReader(reader ? nullptr : std::make_unique<NoCardReader>()),
      m_polling(new CardPolling(reader ? *reader : *m_noReader, clock, messages, ReaderSettings{},
                                {defaultInterval}, this)),
      m_ini(ini), m_session(session), m_hex(EHex), m_dec(EDec), m_manual(ChManual),
      m_manualSection(std::move(manualSection)), m_defaultInterval(defaultInterval)
{
    Timer1 = m_polling->timer();
    m_polling->onCard = [this](const CardRead& read) { shown(read.hex, read.code); };
    // A window's own handler replaces the default reaction entirely; the fields are then left for
    // it to change.
    m_polling->onHoldExpired = [this] {
        if (onHoldExpired) {
            onHoldExpired();
            return;
        }
        m_hex->setText(noCardText());
        m_dec->clear();
    };
    cardcode::setUpBoxes(m_hex, m_dec);
    // The fields and the box stay disabled until setUp() knows whether this operator may type
    // codes.
    m_hex->setEnabled(false);
    m_dec->setEnabled(false);
    m_manual->setEnabled(false);
    connect(m_manual, &QCheckBox::clicked, this, &CardReaderPanel::ChManualClick);
    // textEdited comes only from the operator's typing, never from the
    // other field's conversion.
    connect(m_dec, &QLineEdit::textEdited, this, &CardReaderPanel::EDecChange);
    connect(m_hex, &QLineEdit::textEdited, this, &CardReaderPanel::EHexChange);
    HID = m_ini.readBool(readersettings::section(), readersettings::keyHid(), false);
}

CardReaderPanel::~CardReaderPanel()
{
    // Must be done here: the polling is a child object, deleted by the QObject base after this
    // class's members, m_noReader among them, are gone. Its own stop() then finds the reader
    // closed and does not touch it.
    closeReader();
}

QString CardReaderPanel::noCardText()
{
    return cardreadertext::noCard();
}

void CardReaderPanel::setUp()
{
    m_set = true;
    DInp = QDateTime();
    ReaderSettings s = ReaderSettings::read(m_ini, m_defaultInterval);
    // The flag held in HID wins over the value just read from the settings.
    s.hid = HID;
    // Has to precede the opening below, which takes the port from these settings.
    m_polling->reload(s);
    Prt = s.port;
    DHold = s.holdTime;
    if (m_session.ManualCardEntry) {
        m_manual->setEnabled(true);
        m_manual->setChecked(m_ini.readBool(m_manualSection, keyManual(), false));
        // setChecked() does not emit clicked, so the mode is applied by hand.
        ChManualClick();
    } else if (!Prt.isEmpty()) {
        openReader();
    }
}

void CardReaderPanel::openReader()
{
    FStart = m_polling->open();
}

void CardReaderPanel::closeReader()
{
    m_polling->stop();
    FStart = false;
}

void CardReaderPanel::setFields(bool manual)
{
    m_hex->setEnabled(manual);
    m_dec->setEnabled(manual);
}

void CardReaderPanel::Timer1Timer()
{
    m_polling->tick();
}

void CardReaderPanel::shown(const QString& hex, qint32 code)
{
    m_hex->setText(hex);
    m_dec->setText(QString::number(code));
    // The moment and both fields are set before onCard, so its handler can already read them.
    DInp = m_polling->lastRead().moment;
    if (onCard)
        onCard(hex, code);
}

void CardReaderPanel::ChManualClick()
{
    if (m_manual->isChecked()) {
        m_hex->clear();
        m_dec->clear();
        setFields(true);
        // Closing also lowers FStart, without which the edit handlers would ignore the operator's
        // typing.
        closeReader();
    } else {
        setFields(false);
        // Keeps a reader that is already open from being opened a second time.
        if (!FStart)
            openReader();
    }
}

void CardReaderPanel::EDecChange()
{
    if (FStart)
        return;
    m_hex->setText(cards::hexOfDecimal(m_dec->text()));
}

void CardReaderPanel::EHexChange()
{
    if (FStart)
        return;
    m_dec->setText(cards::decimalOfHex(m_hex->text()));
}

void CardReaderPanel::close()
{
    // Before setUp() the box does not reflect the saved choice, and writing it would overwrite
    // that choice.
    if (m_set) {
        try {
            m_ini.writeBool(m_manualSection, keyManual(), m_manual->isChecked());
        } catch (const IniWriteError&) {
            // Only a remembered choice: the window closes all the same.
        }
    }
    closeReader();
}

void CardReaderPanel::pause()
{
    m_polling->pause();
}

void CardReaderPanel::resume()
{
    // In manual mode the timer stays stopped after an operation.
    if (!m_manual->isChecked())
        m_polling->resume();
}

cards::ReaderInput CardReaderPanel::input() const
{
    return {Prt, m_manual->isChecked(), FStart, m_hex->text(), m_dec->text()};
}

namespace cards
{

// Manual entry is enough by itself, even without a port. A port that is set but not open gives
// false without a message, since CardPolling::open() reports that failure.
bool readerReady(const ReaderInput& reader, IMessages& messages)
{
    if (reader.port.isEmpty() && !reader.manual) {
        messages.warning(QStringLiteral("Порт считывателя не определен! Выполните настройки."));
        return false;
    }
    return reader.readerOpen || reader.manual;
}

// Only the decimal text is read. An empty text and "0" both end as code 0, meaning no card: manual
// mode then asks for the focus through focusDec, reader mode warns. focusDec is never reset here,
// so the caller must pass it in as false.
std::optional<qint32> typedCode(const ReaderInput& reader, IMessages& messages, bool& focusDec)
{
    qint32 code = 0;
    if (!reader.dec.trimmed().isEmpty()) {
        const cardcode::Decimal typed = cardcode::fromDecimal(reader.dec);
        if (!typed.code) {
            messages.warning(typed.error);
            return std::nullopt;
        }
        code = *typed.code;
    }
    if (code == 0) {
        if (reader.manual)
            focusDec = true;
        else
            messages.warning(
                QStringLiteral("Нет карты! Положите карту на считыватель или введите код вручную."));
        return std::nullopt;
    }
    return code;
}

// Works inside the caller's transaction and leaves ending it to the caller, also when no card is
// found. The result is the first column of the first matching row.
std::optional<int> registeredCard(db::Transaction& tr, IMessages& messages, qint32 code)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QFindCard));
    q.exec({code});
    if (!q.next()) {
        messages.warning(
            QStringLiteral("Такой карты в системе нет! Используйте процедуру регистрации карт доступа."));
        return std::nullopt;
    }
    return q.value(0).toInt();
}

} // namespace cards
