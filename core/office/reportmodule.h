#pragma once
// What the header of a windowless module that fills a report or a workbook
// names besides its own values: the progress hooks, the Qt values of its
// requests and rows, and the database, office, message, session and
// descriptor types its functions take (declared here; defined by
// shared/db.h, printing/spreadsheet.h, shared/messages.h, core/data/session.h and
// core/office/templatereport.h). A module header includes this one and declares
// only what is its own.

#include "shared/progress.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class IMessages;
class IniFile;
struct TOperatorSession;

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace printing
{
class ExcelTemplateReport;
class Sheet;
class Spreadsheet;
class Workbook;
} // namespace printing

namespace templatereport
{
struct Report;
}
