#include "shared/atscript.h"

#include "shared/db.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace atscript
{

namespace
{

const QChar kEnd = QLatin1Char('@');

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Не удалось прочитать файл скрипта %1").arg(path).toStdString());
    return f.readAll();
}

} // namespace

QStringList textLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A final line feed ends the last line rather than starting a new one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList readScriptFile(const QString& path)
{
    return textLines(QString::fromUtf8(readAll(path)));
}

QStringList readHandScriptFile(const QString& path)
{
    const QByteArray bytes = readAll(path);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    return textLines(utf8.hasError() ? db::fromCp1251(bytes) : text);
}

QStringList splitEachLine(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(kEnd);
        const QString sql = at >= 0 ? line.left(at) : line;
        if (!blank(sql))
            out << sql;
    }
    return out;
}

QList<QStringList> splitJoined(const QStringList& lines)
{
    QList<QStringList> out;
    QStringList current;
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(kEnd);
        if (at < 0) {
            if (!blank(line))
                current << line;
            continue;
        }
        const QString head = line.left(at);
        if (!blank(head))
            current << head;
        if (!current.isEmpty())
            out << current;
        current.clear();
    }
    return out;
}

QStringList unendedTail(const QStringList& lines)
{
    QStringList tail;
    for (const QString& line : lines) {
        if (line.contains(kEnd))
            tail.clear();
        else if (!blank(line))
            tail << line;
    }
    return tail;
}

QList<Failure> runEachLine(db::Database& database, const QStringList& lines,
                           const std::function<void()>& afterLine)
{
    QList<Failure> failures;
    for (const QString& line : lines) {
        const QStringList one = splitEachLine({line});
        if (!one.isEmpty()) {
            try {
                database.execute(one.first());
            } catch (const db::Error& e) {
                if (e.isConnectionLost())
                    throw;
                failures.append({one, e.text()});
            }
        }
        if (afterLine)
            afterLine();
    }
    return failures;
}

QList<Failure> runJoined(db::Database& database, const QStringList& lines,
                         const std::function<void()>& afterStatement)
{
    QList<Failure> failures;
    for (const QStringList& statement : splitJoined(lines)) {
        try {
            database.execute(statement.join(QLatin1Char('\n')));
        } catch (const db::Error& e) {
            if (e.isConnectionLost())
                throw;
            failures.append({statement, e.text()});
        }
        if (afterStatement)
            afterStatement();
    }
    return failures;
}

} // namespace atscript
