#pragma once
// The generator reset: every key generator of the ACS and pass-office tables
// set past the highest key stored, so that rows inserted afterwards (by the
// workstation, the ACS or the tools) get fresh keys. Run by hand after a
// restore or a transfer between databases.
//
// Each generator is raised to the largest key + 1, an empty table counting
// as 0; one already higher stays (keygen::raiseToKeys): a row another
// connection numbered and has not committed, or the old events an
// unfinished log move still copies (its end step put G_LOGTAB_N past them),
// are never numbered again. Two runs give the same values.
// GEN_DEPJOB numbers both PROFESSION and DEPARTMENT and goes past both;
// GEN_BPReq, which numbers the regular visitors too, goes past VISITORS. A
// table, column or generator the database lacks (an older schema) is skipped;
// any other failure leaves that generator unset with the database's text and
// the run goes on. The first query (the largest PROFESSION key) and a lost
// connection throw db::Error: then nothing is set, or nothing more.
// Each generator is set in a transaction of its own. A stop request is asked
// before each; one that cancels a scan ends the run there (StopRequested),
// the generators before it set.

#include "shared/keygenerators.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db
{
class Database;
}

namespace wintrop
{

using KeyColumn = keygen::KeyColumn;
using GeneratorRow = keygen::KeyGenerator;

// The generators in the order they are set.
const QList<GeneratorRow>& generatorRows();

struct SetGenerator {
    QString generator;
    qint64 value = 0; // after the run
};

struct UnsetGenerator {
    QString generator;
    QString error; // the database's text
};

struct ResetResult {
    QList<SetGenerator> set;
    QStringList skipped; // missing from the schema
    QList<UnsetGenerator> failed;
};

ResetResult resetGenerators(db::Database& database);

// What the operator reads: "Выполнено.", or "Выполнено с ошибками:" and a
// line per generator not set.
QString resultText(const ResetResult& result);

} // namespace wintrop
