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

} // namespace testsupport
