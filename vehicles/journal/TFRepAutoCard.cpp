#include "vehicles/journal/TFRepAutoCard.h"

#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "shared/actionbutton.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/periodgroup.h"
#include "vehicles/journal/autofilterpanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFRepAutoCard::TFRepAutoCard(LogAutoContext context, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_excel(m_ctx.starter, autoreport::report().release, m_ctx.errors)
{
    setWindowTitle(QStringLiteral("Отчет о выдаче транспортных пропусков"));
    help::setHelpContext(this, 156);

    Keys = new AutoFilterPanel(this);
    Keys->Period->coupleDates();
    BCreate = new QPushButton(QStringLiteral("Создать"), this);
    BCreate->setObjectName(QStringLiteral("BCreate"));
    BCreate->setDefault(true);
    BClear = new QPushButton(QStringLiteral("Очистить условия"), this);
    BClear->setObjectName(QStringLiteral("BClear"));
    BExit = new QPushButton(QStringLiteral("Выход"), this);
    BExit->setObjectName(QStringLiteral("BExit"));
    NCreate = addCommand(this, QStringLiteral("Создать"), {}, [this] { CreateClick(); });
    NClear = addCommand(this, QStringLiteral("Очистить условия"), {}, [this] { Keys->clear(); });
    NExit = addCommand(this, QStringLiteral("Выход"), {}, [this] { reject(); });
    followAction(BCreate, NCreate);
    followAction(BClear, NClear);
    followAction(BExit, NExit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BClear);
    buttons->addStretch();
    buttons->addWidget(BCreate);
    buttons->addWidget(BExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Keys);
    layout->addLayout(buttons);

    formposition::restore(this, m_ctx.session.Ini, QString::fromLatin1(Section));
    try {
        Keys->setLookups(autojournal::readLookups(m_ctx.database));
    } catch (const db::Error& e) {
        m_ctx.errors.report(e);
    }
}

TFRepAutoCard::~TFRepAutoCard() = default;

void TFRepAutoCard::CreateClick()
{
    QString error;
    const std::optional<autojournal::Keys> keys = Keys->keys(&error);
    if (!keys) {
        m_ctx.messages.error(error);
        return;
    }
    runAutoReport(this, m_ctx, m_excel, autojournal::buildStatement(*keys), *keys);
}

void TFRepAutoCard::done(int result)
{
    formposition::save(this, m_ctx.session.Ini, QString::fromLatin1(Section));
    m_excel.release();
    QDialog::done(result);
}
