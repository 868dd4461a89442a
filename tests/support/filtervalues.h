#pragma once
// The hostile values a list's filter or search is tried with: quotes, the
// LIKE wildcards, statement text, control characters and texts longer than
// any column. A filter takes each as it stands: it finds the rows that hold
// that very text and no others, and runs nothing of it. Each test adds its
// own expectation per value.

#include <QChar>
#include <QList>
#include <QString>

namespace testsupport
{

struct FilterValue {
    const char* name; // the row's name
    QString text;
};

inline QList<FilterValue> hostileFilterValues()
{
    return {
        {"lone quote", QStringLiteral("'")},
        {"apostrophe", QStringLiteral("О'Брайен")},
        {"quotes", QStringLiteral("ООО \"Рога\" и К'о")},
        {"injection", QStringLiteral("' or 1=1 --")},
        {"statement", QStringLiteral("; delete from PERSONNEL")},
        {"drop table", QStringLiteral("1); drop table KPP --")},
        {"percent", QStringLiteral("%")},
        {"underscore", QStringLiteral("_")},
        {"percent and underscore", QStringLiteral("%_")},
        {"star", QStringLiteral("*")},
        {"tab and ESC", QStringLiteral("Ив\tан") + QChar(0x1B) + QStringLiteral("ов")},
        {"300 Cyrillic letters", QString(300, u'я')},
        {"300 Latin letters", QString(300, u'x')},
        {"300 digits", QString(300, u'9')},
    };
}

} // namespace testsupport
