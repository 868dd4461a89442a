#pragma once
// The texts a window's save is tried with: characters CP1251 cannot hold, a
// "й" typed in decomposed form, and control characters typed into a
// single-line field or pasted into it.

#include <QChar>
#include <QString>
#include <QTest>

namespace testsupport
{

// Adds the columns typed (QString), pasted (bool: through the clipboard into
// the field, else set as it is), stored (QString: what the database holds;
// empty when refused) and message (QString: the one message shown), and a row
// per text. Refusals name the field `caption`; `done` is the message of a
// save that stored.
inline void addTextRows(const QString& caption, const QString& done)
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    const auto bad = [&](const QString& names) {
        return QStringLiteral("Недопустимые символы в поле \"%1\": %2").arg(caption, names);
    };
    QTest::newRow("Müller") << QStringLiteral("Müller") << false << QString() << bad(QStringLiteral("ü"));
    QTest::newRow("Şahin") << QStringLiteral("Şahin") << true << QString() << bad(QStringLiteral("Ş"));
    QTest::newRow("emoji") << QStringLiteral("Иван😀") << true << QString() << bad(QStringLiteral("😀"));
    QTest::newRow("chinese") << QStringLiteral("王小明") << false << QString()
                             << bad(QStringLiteral("王, 小, 明"));
    QTest::newRow("decomposed й") << QStringLiteral("Андреи") + QChar(0x0306) << true
                                  << QStringLiteral("Андрей") << done;
    QTest::newRow("NUL") << QStringLiteral("Ив") + QChar(0) + QStringLiteral("анов") << false << QString()
                         << bad(QStringLiteral("нулевой символ"));
    QTest::newRow("tab") << QStringLiteral("Ив\tанов") << false << QString()
                         << bad(QStringLiteral("табуляция"));
    QTest::newRow("line feed") << QStringLiteral("Ив\nанов") << false << QString()
                               << bad(QStringLiteral("перевод строки"));
    QTest::newRow("tab, line feed and NUL pasted")
        << QStringLiteral("Ив\tан\n") + QChar(0) + QStringLiteral("ов") << true << QStringLiteral("Иванов")
        << done;
}

// The hostile texts every operation that writes operator text is tried
// with: a tab, a line feed, ESC, BEL, DEL, "Müller", a text one longer than
// the column and one exactly as long. The columns: typed (QString) and
// refused (QString: how the refusal starts, naming the field; empty when the
// text is stored exactly as typed).
inline void addHostileColumns()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refused");
}

// The rows for one field: `caption` as the window labels it, `length` its
// column's; a multi-line field stores its line breaks. Row names start with
// `prefix`; each row starts with the values `lead` (for columns added before
// addHostileColumns()).
template <class... Lead>
void addHostileRows(const QString& prefix, const QString& caption, int length, bool multiLine,
                    const Lead&... lead)
{
    const QString bad = QStringLiteral("Недопустимые символы в поле \"%1\": ").arg(caption);
    const QString tooLong =
        QStringLiteral("Текст в поле \"%1\" длиннее %2 символов").arg(caption).arg(length);
    const auto row = [&](const char* name, const QString& typed, const QString& refused) {
        QTestData& r = QTest::newRow(qPrintable(prefix + QString::fromUtf8(name)));
        ((r << lead), ...);
        r << typed << refused;
    };
    row("plain", QStringLiteral("Иванов"), QString());
    row("tab", QStringLiteral("Ив\tанов"), bad + QStringLiteral("табуляция"));
    row("line feed", QStringLiteral("Ив\nанов"),
        multiLine ? QString() : bad + QStringLiteral("перевод строки"));
    row("ESC", QStringLiteral("Ив") + QChar(0x1B) + QStringLiteral("анов"), bad);
    row("BEL", QStringLiteral("Ив") + QChar(0x07) + QStringLiteral("анов"), bad);
    row("DEL", QStringLiteral("Ив") + QChar(0x7F) + QStringLiteral("анов"), bad);
    row("Müller", QStringLiteral("Müller"), bad + QStringLiteral("ü"));
    row("one longer than the column", QString(length + 1, u'Я'), tooLong);
    row("as long as the column", QString(length, u'Я'), QString());
}

} // namespace testsupport
