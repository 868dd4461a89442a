#pragma once
// A look-up statement kept as lines of text, one of which the operator's
// enterprise replaces whole at each login. The enterprise number is bound as
// a parameter: the values of the scoped line come before the statement's own.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

struct ScopedStatement {
    ScopedStatement(QStringList text, int line) : lines(std::move(text)), scopedLine(line) {}

    QStringList lines;
    int scopedLine = 0;       // the line the scoping replaces (counted from 0)
    QVariantList scopeParams; // the values of that line's "?"

    QString sql() const { return lines.join(QLatin1Char('\n')); }
    // Every value to bind: the scoped line's, then the statement's own.
    QVariantList params(const QVariantList& own = {}) const { return scopeParams + own; }
    void setScope(const QString& line, const QVariantList& values)
    {
        lines[scopedLine] = line;
        scopeParams = values;
    }
};
