#pragma once
// The workstation's one error reporter and its application-wide exception
// handler: an exception that leaves an event handler ends here, and every
// window and the start-up report the errors they catch through the same
// object. A lost connection ends the program; once installed at the end of
// the start-up, foreign-key and unique violations get their fixed messages;
// everything else gets the standard error box.
// Without the workstation's data module (the maintenance tools) the reporter
// itself tells of a lost connection, once, and calls terminateApplication.

#include "core/data/TMainDM.h"
#include "shared/errorreport.h"

#include <QApplication>

#include <exception>
#include <functional>

class IMessages;

class TAppException : public IErrorReporter
{
public:
    TAppException(IMessages& messages, TMainDM* dm = nullptr);
    void install() { m_installed = true; }
    bool installed() const { return m_installed; }
    // Shows what the handler shows for the exception.
    void AppException(std::exception_ptr error);

    void report(const std::exception& error) override;
    bool connectionLost() const override;

    // Ends the program after a lost connection when there is no data module.
    std::function<void()> terminateApplication;

private:
    IMessages& m_messages;
    TMainDM* m_dm;
    bool m_installed = false;
    LostConnectionNotice m_lost;
};

// The application object that hands escaping exceptions to the handler.
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);
    void setExceptionHandler(TAppException* handler) { m_handler = handler; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    TAppException* m_handler = nullptr;
};
