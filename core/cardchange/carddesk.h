#pragma once
// What a card operation needs from the workstation, in one place: the
// database, the login context, the message boxes, the clock, the notice
// sender of the ACS server link and the program's handling of a lost
// connection. The windows and operations of every holder subsystem take it
// (cards/runner.h runs an operation with it); the pushes to many cards hold
// it too (core/cardchange/cardpush.h).

#include "core/cardchange/changesequence.h"

#include <functional>

class IClock;
class IMessages;
struct TOperatorSession;

namespace db
{
class Database;
class Error;
} // namespace db

struct CardDesk {
    db::Database& database;
    const TOperatorSession& session;
    IMessages& messages;
    const IClock& clock;
    NoticeSender send;
    // The program's handling of a lost connection: true when it took the
    // error. None: a lost connection is reported as any other error.
    std::function<bool(const db::Error&)> lostConnection = {};
};
