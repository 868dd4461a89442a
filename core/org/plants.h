#pragma once
// Enterprises (PLANTS) without a window: the rows, the new key, the save
// (row 0 "Не определено" keeps its name and firm) and the delete, refused
// for row 0 and while any table still names the enterprise.

#include "shared/db.h"
#include "shared/fieldtext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace plants
{

namespace sql
{
inline const char* const QPlant =
    "select PLANT_ID, NAME, FIRM_ID, CLI_KIND, SCHEM_ID, GDOORS from PLANTS order by PLANT_ID";
inline const char* const QMaxPlant = "select max(PLANT_ID) M from PLANTS";
inline const char* const QCliTp = "select CLI_KIND, KIND_OPIS from CLITYPES where INDICATION=1";
inline const char* const QSch = "select CODESCHEM, NAMESCHEM from SCHEMS order by NAMESCHEM";
// PLANT_ID, NAME, FIRM_ID, CLI_KIND, SCHEM_ID, GDOORS
inline const char* const Ins =
    "insert into PLANTS (PLANT_ID, NAME, FIRM_ID, CLI_KIND, SCHEM_ID, GDOORS) values (?, ?, ?, ?, ?, ?)";
// NAME, FIRM_ID, CLI_KIND, SCHEM_ID, GDOORS, PLANT_ID
inline const char* const Upd =
    "update PLANTS set NAME=?, FIRM_ID=?, CLI_KIND=?, SCHEM_ID=?, GDOORS=? where PLANT_ID=?";
inline const char* const Del = "delete from PLANTS where PLANT_ID=?";
// QChPlant: the first line names the table counted.
inline QStringList QChPlant(const QString& table)
{
    return {QStringLiteral("select count(*) Q from ") + db::identifier(table),
            QStringLiteral("where PLANT_ID=?")};
}
} // namespace sql

// The tables counted before a delete, in order.
QStringList countedTables();

struct Plant {
    int id = 0;
    QString name;
    int firmId = 0;
    std::optional<int> cliKind;
    std::optional<int> schemId;
    QByteArray gdoors;
    fieldtext::Kept stored; // NAME as read: written back while the cell shows it unchanged
};

QList<Plant> read(db::Database& database);
using Choice = QList<std::pair<int, QString>>;
Choice firms(db::Database& database);     // FIRM_ID, OPIS
Choice cardTypes(db::Database& database); // staff types
Choice layouts(db::Database& database);   // pass layouts

// QMaxPlant's M + 1, or 1 for an empty table.
int newId(db::Database& database);
// Row 0 gets back "Не определено" and firm 0.
void complete(Plant& plant);
QString serviceName();
void insert(db::Database& database, Plant plant);
void update(db::Database& database, Plant plant);

QString serviceRowText();
QString deleteQuestion();
QString childrenText();
enum class DeleteResult { Deleted, ServiceRow, HasChildren };
// The first counted table that names the enterprise; empty when none.
QString referringTable(db::Transaction& tr, int id);
// Row 0 and an enterprise still named anywhere are refused.
DeleteResult remove(db::Database& database, int id);

} // namespace plants
