#pragma once
// The books of the vehicle windows as vbook tables (vehicles/books/book.h)
// and the rules of their rows: makes, vehicles, document types, partners
// and checkpoints; the plate rules; the vehicle book's search.

#include "vehicles/books/book.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace db
{
class Database;
}

namespace refbooks
{

// MODEL_BOOK: refused while a vehicle or a goods document names the make.
const vbook::Table& modelBook();
// AUTO_BOOK: refused while the vehicle holds a card.
const vbook::Table& autoBook();
// TYPE_DOC: refused while a goods document names the type.
const vbook::Table& tpDocBook();
// PARTNERS_BOOK: refused while a vehicle pass, then a goods document names it.
const vbook::Table& partnersBook();
// KPP: "Удалить КПП из справочника?", refused while a scheme names it.
const vbook::Table& kppBook();

// The makes by name (TDMBuro.QModel), as the make columns and pick lists
// offer them.
QList<std::pair<int, QString>> models(db::Database& database);
// The kinds of AUTO_BOOK.TP: 0 "частный автомобиль", 1 "автомобиль организации".
QList<std::pair<int, QString>> autoKinds();

// A plate as the vehicle book stores it: upper-cased, then every character
// but digits, A-Z and А-Я dropped (blanks, hyphens, dots and Ё too).
QString normalizePlate(const QString& plate);
// A character the plate and search edits take: digits, Latin letters and
// the Cyrillic letters А-я (no Ё/ё).
bool plateCharAccepted(QChar c);

// A partner before its post: "Укажите наименование организации!" for an
// empty name; an empty full name becomes the name.
QString checkPartner(QString& name, QString& fullName);

// The vehicle book's search.
enum class Criterion { Plate = 0, Owner = 1, Driver = 2 };
struct AutoRow {
    QString num;
    QString owner;  // FIO_OWN
    QString driver; // F_NAME
};
// The plate containing the text, the owner or driver beginning with it;
// case ignored, every character literal.
bool matches(const AutoRow& row, Criterion criterion, const QString& text);
// The first row at or after `from` that matches: the plate containing the
// text, the owner or driver beginning with it; case ignored, every
// character literal.
std::optional<int> findAuto(const QList<AutoRow>& rows, Criterion criterion, const QString& text, int from);
// The refusal of an empty text in the search dialog.
QString emptySearchText(Criterion criterion);
// What "Найти" tells when nothing is found; "Найти далее" tells "Поиск закончен!".
QString notFoundText(Criterion criterion);
QString searchEndText();

} // namespace refbooks
