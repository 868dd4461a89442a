#include "cards/cardreaderpanel.h"

#include "core/TMainDM.h"
#include "core/cardmodel.h"
#include "core/reader/cardpolling.h"
#include "core/reader/cardreader.h"
#include "core/session.h"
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
    : QObject(parent), Timer1(new QTimer(this)),
      m_noReader(reader ? nullptr : std::make_unique<NoCardReader>()),
      m_reader(reader ? *reader : *m_noReader), m_clock(clock), m_messages(messages), m_ini(ini),
      m_session(session), m_hex(EHex), m_dec(EDec), m_manual(ChManual),
      m_manualSection(std::move(manualSection)), m_defaultInterval(defaultInterval)
{
    m_hex->setValidator(new cardcode::HexValidator(m_hex));
    m_dec->setValidator(new cardcode::DecimalValidator(m_dec));
    m_hex->setEnabled(false);
    m_dec->setEnabled(false);
    m_manual->setEnabled(false);
    connect(Timer1, &QTimer::timeout, this, &CardReaderPanel::Timer1Timer);
    connect(m_manual, &QCheckBox::clicked, this, &CardReaderPanel::ChManualClick);
    // textEdited comes only from the operator's typing, never from the
    // other field's conversion.
    connect(m_dec, &QLineEdit::textEdited, this, &CardReaderPanel::EDecChange);
    connect(m_hex, &QLineEdit::textEdited, this, &CardReaderPanel::EHexChange);
    HID = m_ini.readBool(readersettings::section(), readersettings::keyHid(), false);
}

CardReaderPanel::~CardReaderPanel()
{
    closeReader();
}

void CardReaderPanel::setUp()
{
    using namespace readersettings;
    m_set = true;
    DInp = QDateTime();
    Prt = m_ini.readString(section(), keyPort()).trimmed();
    DHold = holdTime(m_ini);
    int interval = m_ini.readInteger(section(), keyTimeout(), m_defaultInterval);
    if (interval < 1)
        interval = m_defaultInterval;
    Timer1->setInterval(interval);
    if (m_session.ManualCardEntry) {
        m_manual->setEnabled(true);
        m_manual->setChecked(m_ini.readBool(m_manualSection, keyManual(), false));
        ChManualClick();
    } else if (!Prt.isEmpty()) {
        openReader();
    }
}

void CardReaderPanel::openReader()
{
    QString reason;
    FStart = m_reader.open(Prt, reason);
    if (!FStart && !Prt.isEmpty())
        m_messages.warning(QStringLiteral("Не удалось открыть порт считывателя \"%1\": %2.\n"
                                          "Считыватель карт работать не будет.")
                               .arg(Prt, reason));
    if (FStart)
        Timer1->start();
}

void CardReaderPanel::closeReader()
{
    Timer1->stop();
    if (FStart) {
        m_reader.close();
        FStart = false;
    }
}

void CardReaderPanel::setFields(bool manual)
{
    m_hex->setEnabled(manual);
    m_dec->setEnabled(manual);
}

void CardReaderPanel::Timer1Timer()
{
    QString code = m_reader.takeCode();
    const QDateTime now = m_clock.now();
    if (!code.isEmpty()) {
        if (HID)
            code = rotateHid(code);
        m_hex->setText(code);
        const qint32 value = TMainDM::Hex2Dec(code);
        m_dec->setText(QString::number(value));
        DInp = now;
        if (onCard)
            onCard(code, value);
    } else if (DInp.isValid() && DInp.msecsTo(now) > DHold) {
        if (onHoldExpired) {
            onHoldExpired();
            return;
        }
        m_hex->setText(noCardText());
        m_dec->clear();
    }
}

void CardReaderPanel::ChManualClick()
{
    if (m_manual->isChecked()) {
        m_hex->clear();
        m_dec->clear();
        setFields(true);
        closeReader();
    } else {
        setFields(false);
        if (!FStart)
            openReader();
    }
}

void CardReaderPanel::EDecChange()
{
    if (FStart)
        return;
    const QString text = m_dec->text().trimmed();
    const cardcode::Decimal typed = cardcode::fromDecimal(text);
    m_hex->setText(text.isEmpty() || !typed.code ? QString() : cardcode::toHex(*typed.code));
}

void CardReaderPanel::EHexChange()
{
    if (FStart)
        return;
    const QString text = m_hex->text().trimmed();
    m_dec->setText(text.isEmpty() ? QString() : QString::number(TMainDM::Hex2Dec(text)));
}

void CardReaderPanel::close()
{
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
    Timer1->stop();
}

void CardReaderPanel::resume()
{
    if (FStart && !m_manual->isChecked())
        Timer1->start();
}

cards::ReaderInput CardReaderPanel::input() const
{
    return {Prt, m_manual->isChecked(), FStart, m_hex->text(), m_dec->text()};
}

namespace cards
{

bool readerReady(const ReaderInput& reader, IMessages& messages)
{
    if (reader.port.isEmpty() && !reader.manual) {
        messages.warning(QStringLiteral("Порт считывателя не определен! Выполните настройки."));
        return false;
    }
    return reader.readerOpen || reader.manual;
}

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
