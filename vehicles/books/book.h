#pragma once
// The reference books of the vehicle windows without a window: one table
// each, keyed by CODE from its generator, its rows read in order, a row
// inserted or updated at once, and a delete refused while another table
// still names the row (each reference with its own message, checked in
// order in the delete's transaction). Table and column names are the
// program's constants; every value is bound.

#include "shared/fieldtext.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace vbook
{

enum class Kind {
    Text,    // edited text under the text rule, refused (Refusal) naming the
             // column's title when it does not fit or, required, is empty;
             // empty writes NULL
    Key,     // an integer key chosen from a list; null when none
    CharKey, // a char(1) flag chosen from a list ("0", "1"), kept as 0/1
    Hidden,  // read, never written
};

struct Column {
    const char* field;
    QString title;
    Kind kind = Kind::Text;
    int width = 0;         // Text: the column's length
    bool required = false; // Text: an empty or blank text is refused (emptyText)
};

// A reference that blocks a delete: a select of the referring rows by the
// deleted CODE ("?"), and the refusal shown.
struct Reference {
    const char* sql;
    QString message;
};

struct Table {
    const char* name;
    const char* generator;
    QList<Column> columns; // CODE not among them
    const char* order;     // the order by column
    QList<Reference> references;
    QString deleteQuestion = QStringLiteral("Удалить запись?");
};

struct Row {
    int code = 0;
    QVariantList values;    // one per column
    fieldtext::Kept stored; // the text columns as read, by field: one left so goes back as read
};

// The rows in the book's order; `where` (a condition with "?" placeholders)
// narrows them.
QList<Row> read(db::Database& database, const Table& table, const QString& where = {},
                const QVariantList& params = {});
// The next key of the book's generator.
int newKey(db::Database& database, const Table& table);
// The row written in its own committed transaction.
void insert(db::Database& database, const Table& table, const Row& row);
void update(db::Database& database, const Table& table, const Row& row);
// The message of the first reference to the row; empty when none.
QString referenceText(db::Transaction& tr, const Table& table, int code);
// Deletes the row unless referred to; the refusal, or empty when deleted.
QString remove(db::Database& database, const Table& table, int code);

// "Поле "title" не может быть пустым!": a required text left empty.
QString emptyText(const QString& title);

// Index of a field among the columns; -1 when absent.
int columnOf(const Table& table, const char* field);

} // namespace vbook
