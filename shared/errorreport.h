#pragma once
// One way to tell the operator about an error that ends an operator action.
// Every window's catch, the start-up and the application-wide handler report
// through it, so an error means the same everywhere: a lost connection shows
// "Потеряна связь с БД! Приложение завершит свою работу" and ends the
// program; nothing is tried against a dead connection afterwards.
//
// Code in shared/ takes the interface; the workstation implements it
// (core/base/appexception.h). The reporter must be called inside a catch block
// or with the exception caught. The recording one keeps the text of every
// error reported and tells a lost connection once one was among them.

#include <QStringList>

#include <exception>

class IErrorReporter
{
public:
    virtual ~IErrorReporter() = default;
    // Shows what the error means to the operator; a lost connection ends the
    // program.
    virtual void report(const std::exception& error) = 0;
    // True once a lost connection was reported: the program is ending and
    // the caller does nothing more with the database.
    virtual bool connectionLost() const = 0;
};

// The one lost-connection ending of a loop over units of work (the files of
// a load): called in the catch of a unit, it lets a lost connection go on,
// ending the loop at the first one for the caller to report once; any other
// error stays the unit's own. Call it only inside a catch block.
void passConnectionLost(const std::exception& error);

class RecordingReporter : public IErrorReporter
{
public:
    void report(const std::exception& error) override;
    bool connectionLost() const override { return m_lost; }

    QStringList reported;

private:
    bool m_lost = false;
};
