/*
 * Tells lost connections from other errors by casting the exception to db::Error.
 */
#include "shared/errorreport.h"

#include "shared/db.h"

void passConnectionLost(const std::exception& error)
{
    const auto* e = dynamic_cast<const db::Error*>(&error);
    if (e && e->isConnectionLost())
        throw;
}

void RecordingReporter::report(const std::exception& error)
{
    reported << QString::fromUtf8(error.what());
    const auto* e = dynamic_cast<const db::Error*>(&error);
    // Once set it stays set, whatever errors follow.
    m_lost = m_lost || (e && e->isConnectionLost());
}
