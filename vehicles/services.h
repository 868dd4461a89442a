#pragma once
// What the vehicle list, journal and report windows run on.

class IClock;
class IErrorReporter;
class IMessages;
struct TOperatorSession;

namespace db
{
class Database;
}
namespace printing
{
class SpreadsheetStarter;
}

struct VehicleServices {
    db::Database& database;
    const TOperatorSession& session;
    IMessages& messages;
    IErrorReporter& errors;
    const IClock& clock;
    printing::SpreadsheetStarter& starter;
};
