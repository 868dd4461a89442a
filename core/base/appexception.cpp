/*
 * Turns an exception into one message for the operator. TApplication::notify catches what leaves
 * an event handler and passes it to AppException, which rethrows it to learn its type and gives
 * standard exceptions to report. There the order of the checks decides: a stop is dropped first,
 * then come errors that are not the database's, then a lost connection, and last the constraint
 * messages.
 */
#include "core/base/appexception.h"

#include "core/data/TMainDM.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

TAppException::TAppException(IMessages& messages, TMainDM* dm) : m_messages(messages), m_dm(dm) {}

void TAppException::report(const std::exception& error)
{
    // Work stopped because the program is ending: nothing to tell.
    if (dynamic_cast<const StopRequested*>(&error))
        return;
    const auto* e = dynamic_cast<const db::Error*>(&error);
    if (!e) {
        m_messages.error(QString::fromUtf8(error.what()));
        return;
    }
    if (m_dm && m_dm->handleLostConnection(*e))
        return;
    if (!m_dm && e->isConnectionLost()) {
        m_lost.tell(m_messages, terminateApplication);
        return;
    }
    // Before install() both constraint tests fail, so a violation during the start-up is shown
    // with the error's own text.
    if (m_installed && e->isForeignKey())
        m_messages.information(QStringLiteral("Найдены дочерние записи. Удаление не возможно!"));
    else if (m_installed && e->isUnique())
        m_messages.warning(
            QStringLiteral("Нарушено ограничение уникальности. Запись с такими реквизитами уже существует!"));
    else
        m_messages.error(e->text());
}

bool TAppException::connectionLost() const
{
    return m_dm ? m_dm->connectionLost() : m_lost.told();
}

void TAppException::AppException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        m_messages.error(QStringLiteral("Неизвестная ошибка"));
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // With no handler set the exception goes on to the caller of notify.
        if (!m_handler)
            throw;
        m_handler->AppException(std::current_exception());
        return false;
    }
}
