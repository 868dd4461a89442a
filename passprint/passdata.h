#pragma once
// What a pass shows of its holder: the text of each "DBField" item, the
// photo, and the layout remembered for an employee (PERSONNEL.NUMSCHEM).
// Only a column of the card table (as the catalogue lists it) is read by
// name; every value is bound.

#include "cards/printrequest.h"
#include "passprint/layout.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace passprint
{

// The columns of CLITAB, upper-case.
QStringList cardColumns(db::Transaction& tr);

// The text of a "DBField" item naming itemField (blanks trimmed, upper-
// cased); empty when nothing is found. A name that is not a column of the
// card table, where the card table is read, throws LayoutError naming it;
// nothing is run then.
QString fieldText(db::Transaction& tr, const cards::PrintCardRequest& holder, const QString& itemField,
                  const QStringList& cardColumns);

// The holder's photo bytes: PERSONNEL_PHOTOS by UID when CLI_N < 1, else
// PHOTOS_BIG, else PHOTOS by CLI_N; none when there is no row.
std::optional<QByteArray> holderPhoto(db::Transaction& tr, const cards::PrintCardRequest& holder);

// Texts keyed by the trimmed upper-cased field name, and the photo when the
// layout has a "FotoDb" item.
struct PassData {
    QHash<QString, QString> fields;
    std::optional<QByteArray> photo;
    QString field(const QString& itemField) const { return fields.value(itemField.trimmed().toUpper()); }
};
PassData readPassData(db::Transaction& tr, const cards::PrintCardRequest& holder,
                      const QList<SchemItem>& items);

// The layout shown first: the remembered NUMSCHEM unless it is empty or 0,
// else the one of the settings.
int firstLayout(int fromSettings, const QVariant& numSchem);
// PERSONNEL.NUMSCHEM of the employee (null when none).
QVariant rememberedLayout(db::Transaction& tr, int uid);
// Writes NUMSCHEM and commits at once.
void rememberLayout(db::Database& database, int uid, int code);

} // namespace passprint
