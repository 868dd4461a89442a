#pragma once
// The start-up schema upgrade: brings an older pass-office database up to the
// schema this workstation needs. The objects every database must have and
// the first-run tool's create script also makes (CARD_RETURN, GEN_NUMCARD,
// CARDLOG.FIO_APPLIER, the view ListUsers) are taken from that script, so
// the two cannot drift apart. A lost connection is never taken for a failed
// statement: it leaves the upgrade as the db::Error it is, for the start-up
// to report.

#include "shared/progress.h"

#include <QString>
#include <QStringList>

#include <functional>

class IMessages;
namespace db
{
class Database;
}

// What the upgrade shows besides message boxes; every hook may stay empty.
struct UpdateDbUi {
    // The script run's: captioned, started with the count of its lines and
    // one more, a step a line, ended also when the run fails.
    Progress progress;
    // Shows the error list modally.
    std::function<void(const QStringList& lines)> showErrorList;
};

class TUpdateDB
{
public:
    TUpdateDB(db::Database& database, IMessages& messages, UpdateDbUi ui = {});

    // The whole upgrade. A failed view creation is thrown to the caller.
    void UpdateDB();

    // Steps of the upgrade, in order.
    void widenDepartmentFullName();
    bool scriptNeeded();
    // Runs RSkript line by line; the error-list lines of the failures.
    QStringList runScript();
    void ensureTables();
    void ensureColumns();
    void ensureView();
    void widenPassportIssuer();

    // The upgrade script RSkript as AtScript lines.
    static QStringList RSkript();
    // The tables the upgrade makes when they are missing (upper case).
    static QStringList createdTables();
    // The create script's statement that begins with `head` (compared
    // without regard to case and spacing); empty when there is none.
    static QString createScriptStatement(const QString& head);

    // Statement helpers.
    void ExecQ(const QString& S);
    bool NoField(const QString& table, const QString& field);
    void fillListF(const QString& table);
    bool HasField(const QString& name) const;
    void AddField(const QString& table, const QString& field, const QString& type, QStringList& errors);

    // Sets the length of a text column, keeping its type, character set and
    // collation; throws db::Error when the database refuses.
    void setTextColumnLength(const QString& table, const QString& column, int length);

    QStringList ListF;

private:
    db::Database& m_db;
    IMessages& m_messages;
    UpdateDbUi m_ui;
};
