#pragma once
// The column edits of an import window as settings: each column number
// under the edit's name in the tool's section of Velcora.INI.

#include "shared/inifile.h"

#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>

namespace sheetimport
{

template <class Columns> struct ColumnKey {
    const char* key; // the edit's name
    int Columns::*field;
};

// The widest column set.
template <class Columns, std::size_t N> int widest(const Columns& c, const ColumnKey<Columns> (&keys)[N])
{
    int w = 0;
    for (const auto& k : keys)
        w = std::max(w, c.*k.field);
    return w;
}

// Reads the columns, each keeping its value when the key is missing.
template <class Columns, std::size_t N>
void readColumns(const IniFile& ini, const QString& section, Columns& c, const ColumnKey<Columns> (&keys)[N])
{
    for (const auto& k : keys)
        c.*k.field = ini.readInteger(section, QString::fromLatin1(k.key), c.*k.field);
}

// The columns as key and value.
template <class Columns, std::size_t N>
QList<QPair<QString, QString>> columnValues(const Columns& c, const ColumnKey<Columns> (&keys)[N])
{
    QList<QPair<QString, QString>> values;
    for (const auto& k : keys)
        values.append({QString::fromLatin1(k.key), QString::number(c.*k.field)});
    return values;
}

} // namespace sheetimport
