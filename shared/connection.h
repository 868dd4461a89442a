#pragma once
// Connecting to the ACS database at start-up, the same in every program:
// the connection is read from [LoginK] of the settings file and tried; when
// that fails the operator is asked for it once through the connection
// dialog, and the connection is tried again with what the dialog wrote.
// A second failure shows noConnectionText() as an error; a cancelled dialog
// ends it without a message.

#include <QString>

#include <exception>
#include <functional>

class IMessages;
class IniFile;
class QWidget;
class TFCParam;

namespace db
{
struct ConnectParams;
}

namespace connection
{

// "Нет соединения с БД "Таврен"!"
QString noConnectionText();
// The warning for a database path on a network share ("\\server\...").
QString sharePathText();
// Why a connection attempt failed, as a sentence: in Russian where the
// engine's error is known (not a database, no access to the file, wrong user
// or password, server not reachable), the engine's text otherwise.
QString failureReason(const std::exception& error);
// noConnectionText() and the reason on the next line.
QString noConnectionText(const QString& reason);

struct Hooks {
    // One attempt; throws db::Error when it fails.
    std::function<void(const db::ConnectParams& params)> connect;
    // The connection dialog (askConnection below) with the reason the
    // attempt failed (empty when no attempt was made); true when the operator
    // confirmed. While empty a failed attempt is final.
    std::function<bool(const QString& reason)> ask;
    // A path on a network share is warned about with sharePathText(): the
    // first attempt is not made, the attempt after the dialog is made anyway
    // (the workstation).
    bool warnSharePath = false;
};

// Connects as above; false when the program has no connection to work with.
bool connectOrAsk(const IniFile& ini, IMessages& messages, const Hooks& hooks);

// The connection dialog: TFCParam over [LoginK], its fields filled from the
// settings file, its error label "Нет соединения с БД "Таврен"!  Укажите
// параметры подключения:" with the reason between the two sentences. `run`
// shows it (modal unless given); true on OK, when the dialog has written
// the settings file.
bool askConnection(IniFile& ini, IMessages& messages, QWidget* parent, const QString& reason = {},
                   const std::function<bool(TFCParam&)>& run = {});

} // namespace connection
