#pragma once
// The updater program as main() runs it, once its application object is
// set up: the window made, its creation run (the folder's lock, the
// connection, the location), then the window until it closes.

#include "updater/build.h"

#include <QString>

#include <functional>

class IMessages;

namespace updater
{

class TFNewVersion;

// The exit code of a start that was refused (the folder, another updater,
// the database); the reason has been shown.
constexpr int kExitRefused = 10;

// Runs the updater of `build` in `exeDir`; `made`, when given, sees the
// window before its creation runs (the message boxes' parent). The exit
// code: 0 after the window closed or a termination request, else
// kExitRefused.
int runProgram(const Build& build, IMessages& messages, const QString& exeDir,
               const std::function<void(TFNewVersion&)>& made = {});

} // namespace updater
