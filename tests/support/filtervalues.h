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

// The values by name, for a test that types one of them alone or looks for
// what one of them finds.
namespace hostile
{
inline const QString LoneQuote = QStringLiteral("'");
inline const QString Apostrophe = QStringLiteral("О'Брайен");
inline const QString Quotes = QStringLiteral("ООО \"Рога\" и К'о");
inline const QString Injection = QStringLiteral("' or 1=1 --");
inline const QString Statement = QStringLiteral("; delete from PERSONNEL");
inline const QString DropTable = QStringLiteral("1); drop table KPP --");
inline const QString Percent = QStringLiteral("%");
inline const QString Underscore = QStringLiteral("_");
inline const QString Wildcards = QStringLiteral("%_");
inline const QString Star = QStringLiteral("*");
} // namespace hostile

struct FilterValue {
    const char* name; // the row's name
    QString text;
};

inline QList<FilterValue> hostileFilterValues()
{
    return {
        {"lone quote", hostile::LoneQuote},
        {"apostrophe", hostile::Apostrophe},
        {"quotes", hostile::Quotes},
        {"injection", hostile::Injection},
        {"statement", hostile::Statement},
        {"drop table", hostile::DropTable},
        {"percent", hostile::Percent},
        {"underscore", hostile::Underscore},
        {"percent and underscore", hostile::Wildcards},
        {"star", hostile::Star},
        {"tab and ESC", QStringLiteral("Ив\tан") + QChar(0x1B) + QStringLiteral("ов")},
        {"300 Cyrillic letters", QString(300, u'я')},
        {"300 Latin letters", QString(300, u'x')},
        {"300 digits", QString(300, u'9')},
    };
}

} // namespace testsupport
