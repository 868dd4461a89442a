#pragma once
// Connecting to the ACS database at start-up, the same in every program:
// the connection is read from a section of the settings file ([LoginK]
// unless the form names another) and tried; when that fails the operator is
// asked for it once through the connection dialog, and the connection is
// tried again with what the dialog wrote. A second failure shows the form's
// failure text as an error; a cancelled dialog ends it without a message
// unless the form announces it. The dialog's label and the error carry the
// reason the attempt failed (failureReason()) on a line of its own.

#include "shared/settings.h"

#include <QString>

#include <exception>
#include <functional>

class IMessages;
class IniFile;
class QWidget;
class TFCParam;

namespace connection
{

// "Нет соединения с БД "Таврен"!"
QString noConnectionText();
// The warning for a database path on a network share ("\\server\...").
QString sharePathText();
// Why a connection attempt failed, as a sentence: in Russian where the
// engine's error is known by its codes (in use by another program, no right
// to read the file, no right to write it, an on-disk structure of another
// version, not a database, no access to the file, wrong user or password,
// server not reachable), the engine's text otherwise.
QString failureReason(const std::exception& error);
// "База данных открыта только для чтения! …": a program that writes cannot
// work with it and ends.
QString readOnlyText();
// A text and the reason on the next line (the text alone without one).
QString withReason(const QString& text, const QString& reason);

// What one start-up connection reads and says. The defaults are the
// workstation's and the first-run tool's.
struct Form {
    QString section = settings::sectionLoginK();
    // `Database` when the section lacks it.
    QString defaultDatabase = settings::defaultDatabase();
    // The dialog's error label.
    QString askText = noConnectionText() + QStringLiteral("  Укажите параметры подключения:");
    // Shown when the connection after the dialog fails.
    QString failedText = noConnectionText();
    // A cancelled dialog (or none to ask) shows failedText too.
    bool announceCancel = false;
};

// The form whose dialog label names the reason the attempt failed.
Form withReason(Form form, const QString& reason);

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
bool connectOrAsk(const IniFile& ini, IMessages& messages, const Hooks& hooks, const Form& form = {});

// The connection dialog: TFCParam over the form's section, its fields filled
// with what the settings file gives (the values that just failed), its error
// label the form's askText. `run` shows it (modal unless given); true on OK,
// when the dialog has written the settings file.
bool askConnection(IniFile& ini, IMessages& messages, QWidget* parent, const Form& form,
                   const std::function<bool(TFCParam&)>& run = {});
// The same with the workstation's form.
bool askConnection(IniFile& ini, IMessages& messages, QWidget* parent,
                   const std::function<bool(TFCParam&)>& run = {});

} // namespace connection
