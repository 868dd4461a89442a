#include "shared/dbstop.h"

#include "shared/db.h"
#include "shared/termination.h"

#include <firebird/Interface.h>

#include <chrono>

namespace db
{

StopWatch::StopWatch(Database& database)
{
    Firebird::IAttachment* att = database.attachment();
    m_thread = std::thread([this, att] {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            if (terminationRequested()) {
                Firebird::IMaster* master = Firebird::fb_get_master_interface();
                Firebird::CheckStatusWrapper st(master->getStatus());
                // A failure only means nothing was running to cancel.
                if (att)
                    att->cancelOperation(&st, fb_cancel_raise);
                st.dispose();
                return;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
        }
    });
}

StopWatch::~StopWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StopWatch::rethrow()
{
    if (terminationRequested())
        throw StopRequested();
    throw;
}

} // namespace db
