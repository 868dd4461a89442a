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

namespace
{

// Where the reading stands at a character.
enum class In { Code, LineComment, BlockComment, Single, Double };

// The "@" that ends the statement on a line, read from state `in`.
struct Cut {
    qsizetype at = -1;   // -1: none on this line
    bool inside = false; // an "@" at the line's end inside a comment or quote
};

bool restBlank(const QString& line, qsizetype from)
{
    for (qsizetype i = from; i < line.size(); ++i)
        if (!line.at(i).isSpace())
            return false;
    return true;
}

// Reads one line from state `in` up to its ending "@", and on past it: `in`
// is left as the line's end leaves it. After a cut in code the rest of the
// line (which does not run) is read too, with every "@" in it as text: a
// comment or quote it opens stays open on the next lines. A "--" comment
// ends with its line.
Cut scanLine(const QString& line, In& in)
{
    Cut cut;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
        if (in == In::Code) {
            if (c == kEnd && cut.at < 0) {
                cut.at = i;
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                in = In::LineComment;
                ++i;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                in = In::BlockComment;
                ++i;
            } else if (c == QLatin1Char('\'')) {
                in = In::Single;
            } else if (c == QLatin1Char('"')) {
                in = In::Double;
            }
            continue;
        }
        if (c == kEnd && cut.at < 0 && restBlank(line, i + 1)) {
            cut = {i, true};
            break;
        }
        // A doubled quote closes and opens again: it stays text.
        if ((in == In::Single && c == QLatin1Char('\'')) || (in == In::Double && c == QLatin1Char('"'))) {
            in = In::Code;
        } else if (in == In::BlockComment && c == QLatin1Char('*') && next == QLatin1Char('/')) {
            in = In::Code;
            ++i;
        }
    }
    if (in == In::LineComment)
        in = In::Code;
    return cut;
}

// True when text holds something outside comments (what a cut drops).
bool holdsCode(const QString& text)
{
    In in = In::Code;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (in == In::BlockComment) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                in = In::Code;
                ++i;
            }
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            return false;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            in = In::BlockComment;
            ++i;
        } else if (!c.isSpace()) {
            return true;
        }
    }
    return false;
}

} // namespace

QString insideAtText()
{
    return QStringLiteral("Не выполнено: символ @ в конце строки стоит внутри комментария или текста в "
                          "кавычках.");
}

QList<Statement> readJoined(const QStringList& lines)
{
    QList<Statement> out;
    Statement current;
    In in = In::Code;
    const auto add = [&current](const QString& text, qsizetype index) {
        if (blank(text))
            return;
        if (current.lines.isEmpty())
            current.firstLine = index;
        current.lines << text;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const Cut cut = scanLine(line, in);
        if (cut.at < 0) {
            add(line, i);
            continue;
        }
        add(line.left(cut.at), i);
        // A statement begun inside a comment or quote that an earlier cut
        // left open cannot run as written either.
        current.end = cut.inside || current.startsInside ? End::AtInside : End::At;
        // What follows a cut in code and leaves a comment or quote open
        // begins the next statement, which is not run; else it is dropped.
        const QString rest = cut.inside ? QString() : line.mid(cut.at + 1).trimmed();
        const bool restOpens = !cut.inside && in != In::Code;
        if (!restOpens && holdsCode(rest))
            current.dropped = rest;
        if (!current.lines.isEmpty())
            out << current;
        else if (!current.dropped.isEmpty())
            out << Statement{{}, i, End::At, false, current.dropped};
        current = Statement();
        current.startsInside = in != In::Code;
        if (restOpens)
            add(rest, i);
    }
    if (!current.lines.isEmpty()) {
        current.end = End::None;
        out << current;
    }
    return out;
}

bool endsAnyStatement(const QStringList& lines)
{
    In in = In::Code;
    for (const QString& line : lines)
        if (scanLine(line, in).at >= 0)
            return true;
    return false;
}

QList<LineStatement> readEachLine(const QStringList& lines)
{
    QList<LineStatement> out;
    In in = In::Code;
    for (const QString& line : lines) {
        const bool startsInside = in != In::Code;
        const Cut cut = scanLine(line, in);
        // A line is a statement by itself: one begun inside quoted text or a
        // comment, cut inside one, or left inside one without a cut is not
        // run. A comment or quote opened after a cut in code ends nothing
        // before it.
        LineStatement one{cut.at < 0 ? line : line.left(cut.at),
                          startsInside || cut.inside || (cut.at < 0 && in != In::Code)};
        if (blank(one.text))
            one.text.clear();
        out << one;
    }
    return out;
}

QStringList splitEachLine(const QStringList& lines)
{
    QStringList out;
    for (const LineStatement& one : readEachLine(lines))
        if (!one.insideAt && !one.text.isEmpty())
            out << one.text;
    return out;
}

QList<QStringList> splitJoined(const QStringList& lines)
{
    QList<QStringList> out;
    for (const Statement& s : readJoined(lines))
        if (s.end == End::At && !s.lines.isEmpty())
            out << s.lines;
    return out;
}

QStringList unendedTail(const QStringList& lines)
{
    const QList<Statement> statements = readJoined(lines);
    if (!statements.isEmpty() && statements.last().end == End::None)
        return statements.last().lines;
    return {};
}

QList<Failure> runEachLine(db::Database& database, const QStringList& lines,
                           const std::function<void()>& afterLine)
{
    QList<Failure> failures;
    for (const LineStatement& one : readEachLine(lines)) {
        if (one.insideAt && !one.text.isEmpty()) {
            failures.append({{one.text}, insideAtText()});
        } else if (!one.text.isEmpty()) {
            try {
                database.execute(one.text);
            } catch (const db::Error& e) {
                if (e.isConnectionLost())
                    throw;
                failures.append({{one.text}, e.text()});
            }
        }
        if (afterLine)
            afterLine();
    }
    return failures;
}

JoinedRun runJoinedScript(db::Database& database, const QStringList& lines,
                          const std::function<void()>& afterStatement,
                          const std::function<bool(qsizetype firstLine)>& stop)
{
    JoinedRun run;
    for (const Statement& statement : readJoined(lines)) {
        if (stop && stop(statement.firstLine)) {
            run.stoppedAt = statement.firstLine;
            return run;
        }
        switch (statement.end) {
        case End::At:
            if (statement.lines.isEmpty())
                break;
            try {
                database.execute(statement.lines.join(QLatin1Char('\n')));
            } catch (const db::Error& e) {
                if (e.isConnectionLost())
                    throw;
                // A stop cancels the statement in flight: rolled back, not run.
                if (stop && stop(statement.firstLine)) {
                    run.stoppedAt = statement.firstLine;
                    return run;
                }
                run.failures.append({statement.lines, e.text()});
            }
            if (afterStatement)
                afterStatement();
            break;
        case End::AtInside:
            run.notRun << statement.lines;
            break;
        case End::None:
            run.unended = statement.lines;
            break;
        }
        if (!statement.dropped.isEmpty())
            run.dropped << statement.dropped;
    }
    return run;
}

QString droppedText()
{
    return QStringLiteral("Не выполнено: текст после символа @ в той же строке не выполняется.");
}

QList<Failure> runJoined(db::Database& database, const QStringList& lines,
                         const std::function<void()>& afterStatement)
{
    JoinedRun run = runJoinedScript(database, lines, afterStatement);
    for (const QStringList& statement : run.notRun)
        run.failures.append({statement, insideAtText()});
    for (const QString& text : run.dropped)
        run.failures.append({{text}, droppedText()});
    return run.failures;
}

} // namespace atscript
