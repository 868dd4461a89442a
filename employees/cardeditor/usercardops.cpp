#include "employees/cardeditor/usercardops.h"

#include "core/DoorCheckList.h"
#include "core/TFMain.h"
#include "core/TMainDM.h"
#include "core/session.h"
#include "employees/TFEnterDat.h"
#include "employees/TFNewNumP.h"
#include "employees/cardeditor/TFGetCard.h"
#include "employees/cardeditor/TFUserCard.h"
#include "employees/cardeditor/TFViewHist.h"
#include "employees/cardeditor/usercardissue.h"
#include "employees/cardreaderpanel.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace
{

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// pID: the person's card part as stored
const char* const QStoredCard =
    "select p.CLI_N, p.CARD_STS, c.NUM_KD, c.CODE, p.GettingDATE, c.LEVEL_KD, p.LOST_KD, p.CELLPOSITION "
    "from PERSONNEL p left join CLITAB c on c.N = p.CLI_N where p.USER_ID=?";

} // namespace

UserCardOps::UserCardOps(TFUserCard& card) : QObject(&card), m_card(card)
{
    setObjectName(QStringLiteral("UserCardOps"));
    const TOperatorSession& s = card.main().session();
    card.BBChange->setEnabled(cardops::mayReplace(s.OperPriv));
    card.BBAnnul->setEnabled(cardops::mayAnnul(s.OperPriv));
    card.BBBreak->setEnabled(cardops::mayAnnul(s.OperPriv));
    card.BNewNum->setEnabled(cardops::mayChangeNumber(s.OperPriv, s.OperId));
    followPerson();
    // Pass printing is not there yet: "Пропуск" and F5 stay disabled.
    card.BBPrint->setEnabled(false);
    followStatus();

    connect(card.BBChange, &QPushButton::clicked, this, &UserCardOps::BBChangeClick);
    connect(card.BBAnnul, &QPushButton::clicked, this, &UserCardOps::BBAnnulClick);
    connect(card.BBBreak, &QPushButton::clicked, this, &UserCardOps::BBBreakClick);
    connect(card.BBBlock, &QPushButton::clicked, this, &UserCardOps::BBBlockClick);
    connect(card.BNewNum, &QPushButton::clicked, this, &UserCardOps::BNewNumClick);
    connect(card.BBHist, &QPushButton::clicked, this, &UserCardOps::BBHistClick);
    connect(card.BBPrint, &QPushButton::clicked, this, &UserCardOps::BBPrintClick);
    // The blocking button is offered as the status allows.
    connect(card.ComboStatus, &QComboBox::currentIndexChanged, this, &UserCardOps::followStatus);
    // The history is there once the person is stored.
    connect(card.BBSave, &QPushButton::clicked, this, &UserCardOps::followPerson);
    card.installEventFilter(this);

    execViewHist = [](TFViewHist& w) { w.exec(); };
    execNewNum = [](TFNewNumP& d) { return d.exec(); };
    execGetCard = [this](const cardissue::GetCardRequest& request) {
        return TFGetCard::ask(request, m_card.main().clock().now().date(), &m_card,
                              &m_card.main().messages());
    };
    execEnterDat = [this](const QString& label, const QDate& offered) {
        return TFEnterDat::ask(label, offered, &m_card);
    };
}

UserCardOps* UserCardOps::of(TFUserCard& card)
{
    return card.findChild<UserCardOps*>(QStringLiteral("UserCardOps"), Qt::FindDirectChildrenOnly);
}

void UserCardOps::followStatus()
{
    m_card.StatusChange();
    m_card.BBBlock->setEnabled(cardops::StatusChange(m_card.status(), {}, {}).enabled);
    followPerson();
}

void UserCardOps::followPerson()
{
    m_card.BBHist->setEnabled(m_card.UID != 0);
}

bool UserCardOps::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_card && event->type() == QEvent::Show)
        followPerson();
    return QObject::eventFilter(watched, event);
}

cardops::Env UserCardOps::env()
{
    TFMain& main = m_card.main();
    return cardops::Env{main.mainDM(), main.clock(), [&main](int n) { return main.ipnsend(n); }};
}

cardops::ShownCard UserCardOps::shown() const
{
    cardops::ShownCard s;
    s.uid = m_card.UID;
    s.cliN = m_card.CliN;
    s.status = m_card.status();
    s.hex = m_card.ECHex->text();
    s.fName = m_card.EF_Name->text();
    s.sName = m_card.ES_Name->text();
    s.mName = m_card.EM_Name->text();
    s.number = m_card.ETabN->text();
    s.cliKind = m_card.type() < 0 ? QVariant() : QVariant(m_card.type());
    s.typeName = m_card.ComboTip->currentIndex() < 0 ? QString() : m_card.ComboTip->currentText();
    s.indication = m_card.indication();
    s.firmId = m_card.plantFirm();
    s.passNumber = m_card.ENumProp->text();
    s.blockCaption = m_card.BBBlock->text();
    s.level = m_card.SpinLevel->value();
    s.lost = m_card.SpinLost->value();
    return s;
}

cardreplace::ReplacePerson UserCardOps::replacePerson() const
{
    cardreplace::ReplacePerson rp;
    rp.person = editorPerson(m_card);
    // The replacement keeps the list as shown.
    rp.person.doors = m_card.Doors->ticks();
    rp.cliN = m_card.CliN;
    rp.status = m_card.status();
    rp.lost = m_card.SpinLost->value();
    rp.maskOld = m_card.Doors->MaskOld;
    return rp;
}

cardissue::ReaderInput UserCardOps::reader() const
{
    if (const auto* panel = m_card.findChild<CardReaderPanel*>())
        return panel->input();
    const TOperatorSession& s = m_card.main().session();
    std::unique_ptr<IniFile> own;
    IniFile* ini = s.Ini;
    if (!ini) {
        own = std::make_unique<IniFile>(settings::filePath(s.ExeDir));
        ini = own.get();
    }
    return {ini->readString(QStringLiteral("Считыватель"), QStringLiteral("Порт")).trimmed(),
            m_card.ChManual->isChecked(), m_card.FStart, m_card.EHex->text(), m_card.EDec->text()};
}

cardops::PrintCardRequest UserCardOps::printRequest() const
{
    return cardops::BBPrintClick(m_card.CliN, m_card.UID, m_card.indication() == QLatin1String("1"));
}

std::optional<cardissue::GetCardAnswer> UserCardOps::getCard(const cardissue::GetCardRequest& request)
{
    return execGetCard(request);
}

QDate UserCardOps::enterDate(const QString& label, const QDate& offered)
{
    return execEnterDat(label, offered);
}

void UserCardOps::reloadCard()
{
    if (m_card.UID == 0)
        return;
    try {
        const QList<QVariantList> rows = [&] {
            db::Transaction tr(m_card.main().mainDM().database(), db::Transaction::ReadOnly);
            QList<QVariantList> r = db::selectAll(tr, QString::fromUtf8(QStoredCard), {m_card.UID});
            tr.commit();
            return r;
        }();
        if (rows.isEmpty())
            return;
        const QVariantList& r = rows.first();
        m_card.CliN = r.value(0).toInt();
        m_card.ECHex->setText(m_card.CliN > 0 ? r.value(2).toString() : QString());
        m_card.ECDec->setText(m_card.CliN > 0 ? r.value(3).toString() : QString());
        const QDateTime got = r.value(4).toDateTime();
        m_card.DEGet->setText(got.isValid() ? got.date().toString(DateFormat) : QString());
        m_card.SpinLevel->setValue(m_card.CliN > 0 && !r.value(5).isNull() ? r.value(5).toInt() : 1);
        m_card.SpinLost->setValue(r.value(6).toInt());
        m_card.ENumProp->setText(r.value(7).toString());
        m_card.DEExp->clear();
        m_card.METime->clear();
        m_card.setStatus(r.value(1).toInt());
    } catch (const db::Error& e) {
        if (!m_card.main().mainDM().handleLostConnection(e))
            m_card.main().messages().error(e.text());
        return;
    }
    m_card.ManualCreate();
    m_card.FLevel = false;
    m_card.FExp = false;
}

void UserCardOps::showAfter(const cardops::Result& r)
{
    reloadCard();
    if (!r.done())
        return;
    const cardops::ShownCard& a = r.after;
    m_card.ENumProp->setText(a.passNumber);
    if (a.cliN == 0) {
        m_card.SpinLost->setValue(a.lost);
        m_card.SpinLevel->setValue(a.level);
    }
    if (a.indication == QLatin1String("0") && m_card.ETabN->text().isEmpty())
        m_card.ETabN->setText(a.number);
    m_card.FLevel = false;
}

void UserCardOps::BBChangeClick()
{
    TFMain& main = m_card.main();
    cardissue::CardOffice office{main.mainDM(), main.session(), main.messages(), main.clock(),
                                 [&main](int n) { return main.ipnsend(n); }};
    auto* panel = m_card.findChild<CardReaderPanel*>();
    if (panel)
        panel->pause();
    const cardreplace::ReplaceResult r = cardreplace::BBChangeClick(office, *this, replacePerson(), reader());
    if (panel)
        panel->resume();
    if (r.focusDec) {
        m_card.EDec->setFocus();
        return;
    }
    reloadCard();
    if (r.replaced) {
        m_card.CliTp = m_card.type();
        m_card.FPhoto = false;
    }
}

void UserCardOps::BBAnnulClick()
{
    cardops::Env e = env();
    showAfter(cardops::annul(e, shown()));
}

void UserCardOps::BBBreakClick()
{
    cardops::Env e = env();
    showAfter(cardops::loss(e, shown()));
}

void UserCardOps::BBBlockClick()
{
    cardops::Env e = env();
    const cardops::Result r = cardops::block(e, shown());
    if (r.outcome == cardops::Outcome::Cancelled)
        return;
    showAfter(r);
}

void UserCardOps::BNewNumClick()
{
    cardops::Env e = env();
    TFMain& main = m_card.main();
    const cardops::Result r = cardops::BNewNumClick(e, shown(), [&](int uid, int tp, const QString& current) {
        return askPassNumber(&m_card, main.mainDM().database(), main.messages(), uid, tp, current,
                             execNewNum);
    });
    if (r.outcome != cardops::Outcome::Cancelled)
        showAfter(r);
}

void UserCardOps::BBHistClick()
{
    TFMain& main = m_card.main();
    try {
        showCardHistory(&m_card, main.mainDM().database(), main.session(), main.messages(), m_card.UID,
                        execViewHist);
    } catch (const db::Error& e) {
        if (!main.mainDM().handleLostConnection(e))
            main.messages().error(e.text());
    }
}

void UserCardOps::BBPrintClick()
{
    // The pass printing takes printRequest() when it is there; until then the
    // button and F5 stay disabled.
}

void wireCardOps(TFUserCard& card)
{
    new UserCardOps(card);
}
