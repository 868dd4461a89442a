/*
 * Lets the operator set the filter keys and makes a report of the passes they select, with no grid
 * in between. The constructor fills the key panel from the database once; CreateClick reads the
 * panel, builds a statement and hands both to the journal's runAutoReport. No statement is kept
 * between reports, so each one uses the keys as they stand at that moment.
 */
#include "vehicles/journal/TFRepAutoCard.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "shared/actionbutton.h"
#include "shared/errorreport.h"
#include "shared/messages.h"
#include "shared/periodgroup.h"
#include "vehicles/journal/autofilterpanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// m_ctx is filled by position, so the six services have to follow the order in which
// VehicleServices takes them.
TFRepAutoCard::TFRepAutoCard(const Services& services, QWidget* parent)
    : ReportWindow(services, autoreport::report().release, parent), m_ctx{services.dm.database(),
                                                                          services.session,
                                                                          services.messages,
                                                                          services.reporter,
                                                                          services.clock,
                                                                          services.starter}
{
    QVBoxLayout* layout = frame(QStringLiteral("FRepAutoCard"),
                                QStringLiteral("Отчет о выдаче транспортных пропусков"), 156, Place::Kept);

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
    // The handlers belong to the actions; the buttons get no click connection here and rely on
    // followAction.
    followAction(BCreate, NCreate);
    followAction(BClear, NClear);
    followAction(BExit, NExit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BClear);
    buttons->addStretch();
    buttons->addWidget(BCreate);
    buttons->addWidget(BExit);
    layout->addWidget(Keys);
    layout->addLayout(buttons);

    // Unlike in the journal, the lists are read on the window's own connection before it shows.
    // After a failure the window still opens, and the editable boxes accept typed text.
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
    // No keys means a date or time did not convert; the panel has put the message in error, and no
    // report is started.
    const std::optional<autojournal::Keys> keys = Keys->keys(&error);
    if (!keys) {
        m_ctx.messages.error(error);
        return;
    }
    runAutoReport(this, m_ctx, m_excel, autojournal::buildStatement(*keys), *keys);
}
