#pragma once
// The error reporter of the tests: keeps the text of every error reported,
// as the application-wide handler would show it, and tells a lost
// connection once one was among them.

#include "shared/db.h"
#include "shared/errorreport.h"

#include <QStringList>

namespace testsupport
{

class RecordingReporter : public IErrorReporter
{
public:
    void report(const std::exception& error) override
    {
        reported << QString::fromUtf8(error.what());
        const auto* e = dynamic_cast<const db::Error*>(&error);
        m_lost = m_lost || (e && e->isConnectionLost());
    }
    bool connectionLost() const override { return m_lost; }

    QStringList reported;

private:
    bool m_lost = false;
};

} // namespace testsupport
