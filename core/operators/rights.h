#pragma once
// The operator's rights letters turned into what the main window shows: the
// enabled menu items and tool buttons, the shown top menus and tool panels,
// the status-bar text, and the lines that limit the shared look-ups to the
// operator's enterprise. Pure: the main window applies the result.

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

class TDMFirm;
class TDMOper;
class TMainDM;

namespace db
{
class Database;
}

namespace rights
{

// Every letter, in the order the operator editor writes them.
QString letterOrder();

// What the rights are made of (from the login context).
struct Operator {
    QString letters;
    QString nick;
    int operId = 0;
    bool superAdmin = false;
    int plantId = 0; // 0: no enterprise
    bool testMode = false;
    std::optional<QString> plantName; // the enterprise's NAME, when it was found
};

// One scoped statement line: the dataset ("TDMFirm.QDep"), the line number
// (from 0), its text and the values of its parameters.
struct ScopedLine {
    QString dataset;
    int line = 0;
    QString text;
    QVariantList params;
};

struct MenuState {
    QSet<QString> enabled; // items and tool buttons
    QSet<QString> shown;   // top items (the commands too) and tool panels
    QString impExpCaption; // NImpExp's caption and SBImpExp's hint
    QString status;        // the status bar
    QList<ScopedLine> scope;

    bool isEnabled(const QString& name) const { return enabled.contains(name); }
    bool isShown(const QString& name) const { return shown.contains(name); }
};

// The whole menu state for an operator.
MenuState SetRights(const Operator& op);

// The scoped lines for a superadmin (the unscoped text) or an operator of
// enterprise plantId (0: none).
QList<ScopedLine> scopeLines(bool superAdmin, int plantId);
// Writes the lines into the look-up statements of the data modules.
void applyScope(const QList<ScopedLine>& lines, TMainDM& dm, TDMFirm& firm, TDMOper& oper);

// The NAME of enterprise plantId in TDMFirm.QPlant; none when not found.
std::optional<QString> plantName(db::Database& database, int plantId);

} // namespace rights
