// Text the database can hold: composition, the characters CP1251 cannot
// hold, control characters, the messages that name the field, and the
// single-line filter of every line edit.
#include "shared/application.h"
#include "shared/fieldtext.h"
#include "shared/lineinput.h"
#include "shared/refusal.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QtTest>

using fieldtext::Lines;

namespace
{

// "й" typed as "и" and a combining breve.
const QString kDecomposedI = QStringLiteral("и") + QChar(0x0306);

} // namespace

// Takes text along the way it goes between a field and the database. check() composes the field's
// text in place and returns the refusal, empty if there is none, and require() throws the same
// text as a Refusal. oneLine() and shownInField() prepare values that come from elsewhere, and
// keptOr() chooses what a save binds. The last slot covers pasting into live widgets. Most slots
// are table driven, with the rows in the slot ending in _data.
class TestFieldText : public QObject
{
    Q_OBJECT

private slots:
    // The column "stored" is what the field must hold after the call, in refused rows as well,
    // since check() composes the text before judging it. An empty "refusal" means the text is
    // accepted.
    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines"); // Lines
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("stored"); // the text as composed
        QTest::addColumn<QString>("refusal");

        // Builds the refusal that lists characters. The names are joined by a comma and a blank,
        // in the order the characters first appear.
        const auto bad = [](const QString& names) {
            return QStringLiteral("Недопустимые символы в поле \"Фамилия\": ") + names;
        };
        QTest::newRow("cyrillic") << QStringLiteral("Иванов-Петров «№5»") << int(Lines::Single) << 64
                                  << QStringLiteral("Иванов-Петров «№5»") << QString();
        // Seven code units go in and six come out: "и" and the breve become one "й", which CP1251
        // has. Without composing, the breve alone would be refused.
        QTest::newRow("decomposed й is one letter")
            << QStringLiteral("Андре") + kDecomposedI << int(Lines::Single) << 64 << QStringLiteral("Андрей")
            << QString();
        QTest::newRow("Müller") << QStringLiteral("Müller") << int(Lines::Single) << 64
                                << QStringLiteral("Müller") << bad(QStringLiteral("ü"));
        QTest::newRow("Şahin Öztürk") << QStringLiteral("Şahin Öztürk") << int(Lines::Single) << 64
                                      << QStringLiteral("Şahin Öztürk") << bad(QStringLiteral("Ş, Ö, ü"));
        QTest::newRow("kazakh") << QStringLiteral("Қасым Әлиұлы") << int(Lines::Single) << 64
                                << QStringLiteral("Қасым Әлиұлы") << bad(QStringLiteral("Қ, Ә, ұ"));
        // Each emoji takes two UTF-16 units. It is named as one character, not as two halves, and
        // only once though it occurs twice.
        QTest::newRow("emoji whole") << QStringLiteral("Иван 😀😀") << int(Lines::Single) << 64
                                     << QStringLiteral("Иван 😀😀") << bad(QStringLiteral("😀"));
        QTest::newRow("chinese") << QStringLiteral("王小明") << int(Lines::Single) << 64
                                 << QStringLiteral("王小明") << bad(QStringLiteral("王, 小, 明"));
        // The first accent joins the "e" to make "é"; the second has nothing left to compose with.
        // It is named by its code, since a bare combining mark would be drawn over its neighbour
        // in the message.
        QTest::newRow("combining mark without a letter")
            << QStringLiteral("e") + QChar(0x0301) + QChar(0x0301) << int(Lines::Single) << 64
            << QStringLiteral("é") + QChar(0x0301) << bad(QStringLiteral("é, U+0301"));
        // A QString carries its length, so the text goes on after the NUL, and the check must look
        // at all of it.
        QTest::newRow("NUL") << QStringLiteral("Ива") + QChar(0) + QStringLiteral("нов") << int(Lines::Single)
                             << 64 << QStringLiteral("Ива") + QChar(0) + QStringLiteral("нов")
                             << bad(QStringLiteral("нулевой символ"));
        // Tab and line feed have names of their own; other control characters are given by decimal
        // code, so 0x1b appears as 27.
        QTest::newRow("tab, line feed, ESC")
            << QStringLiteral("Ив\tа\nн\x1b") << int(Lines::Single) << 64 << QStringLiteral("Ив\tа\nн\x1b")
            << bad(QStringLiteral("табуляция, перевод строки, управляющий символ с кодом 27"));
        // The same line feed that a single line refuses is accepted here, together with its
        // carriage return.
        QTest::newRow("multi-line keeps line breaks")
            << QStringLiteral("ул. Мира, 1\r\nкв. 2") << int(Lines::Multi) << 64
            << QStringLiteral("ул. Мира, 1\r\nкв. 2") << QString();
        // Allowing line breaks does not let other control characters in: 0x07 and 0x7f are named
        // as 7 and 127.
        QTest::newRow("multi-line refuses BEL and DEL")
            << QStringLiteral("ул.\a Мира\x7f") << int(Lines::Multi) << 64 << QStringLiteral("ул.\a Мира\x7f")
            << bad(QStringLiteral("управляющий символ с кодом 7, управляющий символ с кодом 127"));
        const QString pasted = QString(5030, QChar(u'Ц'));
        // Two numbers are at work: the limit of 64 is the column's, while the quotation is cut to
        // 60 characters and an ellipsis, so 5030 letters do not flood the message.
        QTest::newRow("long paste quotes its start")
            << pasted << int(Lines::Single) << 64 << pasted
            << QStringLiteral("Текст в поле \"Фамилия\" длиннее 64 символов: \"") + QString(60, QChar(u'Ц')) +
                   QStringLiteral("…\"");
        // The limit is inclusive: 64 letters fit a length of 64.
        QTest::newRow("exactly the column")
            << QString(64, QChar(u'Я')) << int(Lines::Single) << 64 << QString(64, QChar(u'Я')) << QString();
        // A length of 0 switches the length check off, so the same 5030 letters pass.
        QTest::newRow("length unchecked") << pasted << int(Lines::Single) << 0 << pasted << QString();
    }

    void check()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, length);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        // check() gets a pointer and rewrites the text, so it works on a copy.
        QString field = text;
        QCOMPARE(fieldtext::check({{QStringLiteral("Фамилия"), &field, length, Lines(lines)}}), refusal);
        QCOMPARE(field, stored);
        // A fresh copy of the original text, so that require() has to do the composing itself and
        // does not get what check() already composed.
        QString again = text;
        if (refusal.isEmpty()) {
            // No catch is needed: a Refusal thrown here leaves the slot and fails the test.
            fieldtext::require({{QStringLiteral("Фамилия"), &again, length, Lines(lines)}});
        } else {
            try {
                fieldtext::require({{QStringLiteral("Фамилия"), &again, length, Lines(lines)}});
                QFAIL("not refused");
            } catch (const Refusal& r) {
                QCOMPARE(r.text(), refusal);
            }
        }
    }

    // Two of the three fields hold refused characters, but the answer names only the first in the
    // order of the list.
    void firstRefusedFieldIsNamed()
    {
        QString a = QStringLiteral("Иванов"), b = QStringLiteral("Jürgen"), c = QStringLiteral("東");
        QCOMPARE(fieldtext::check({{QStringLiteral("Фамилия"), &a},
                                   {QStringLiteral("Имя"), &b},
                                   {QStringLiteral("Отчество"), &c}}),
                 QStringLiteral("Недопустимые символы в поле \"Имя\": ü"));
        // Every field is composed, the refused ones too.
        QString d = QStringLiteral("Ü"), e = QStringLiteral("Андре") + kDecomposedI;
        // The refusal comes from the first field, yet the second must be composed as well.
        // Stopping at the first bad field would leave "й" in two parts.
        QVERIFY(!fieldtext::check({{QStringLiteral("Имя"), &d}, {QStringLiteral("Отчество"), &e}}).isEmpty());
        QCOMPARE(e, QStringLiteral("Андрей"));
    }

    // Covers both sides of the limit of 60 units: 60 letters stay whole, 61 become 60 and an
    // ellipsis. In the last row 59 letters and an emoji take 61 units, so a cut at 60 would fall
    // inside the pair; the whole emoji is dropped and 59 letters remain.
    void excerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("excerpt");
        QTest::newRow("short") << QStringLiteral("Отдел") << QStringLiteral("Отдел");
        QTest::newRow("60") << QString(60, QChar(u'а')) << QString(60, QChar(u'а'));
        QTest::newRow("61") << QString(61, QChar(u'а')) << QString(60, QChar(u'а')) + QStringLiteral("…");
        // A character beyond the basic plane is not cut in half.
        QTest::newRow("pair at the cut") << QString(59, QChar(u'а')) + QStringLiteral("😀б")
                                         << QString(59, QChar(u'а')) + QStringLiteral("…");
    }

    void excerpt()
    {
        QFETCH(QString, text);
        QFETCH(QString, excerpt);
        QCOMPARE(fieldtext::excerpt(text), excerpt);
    }

    // Unlike oneLine(), this drops tabs, line breaks and NUL without leaving a blank, and composes
    // what is left. Letters that CP1251 lacks, such as "ü", stay for check() to refuse.
    void singleLine()
    {
        QCOMPARE(fieldtext::singleLine(QStringLiteral("Ива\tнов\r\n") + QChar(0) + kDecomposedI),
                 QStringLiteral("Ивановй"));
        QCOMPARE(fieldtext::singleLine(QStringLiteral("Müller")), QStringLiteral("Müller"));
    }

    // Values from elsewhere: line breaks and tabs one blank, other control
    // characters left for check(); a stored text as its field shows it.
    void oneLineAndShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("oneLine");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line break") << QStringLiteral("Иванов\r\nПетр") << QStringLiteral("Иванов Петр")
                                    << QStringLiteral("Иванов Петр");
        // The leading tab gives one blank. The tab and line feed in the middle give one together,
        // and the blank already there stays, hence two before "ан".
        QTest::newRow("tabs and breaks")
            << QStringLiteral("\tИв\t\n ан") << QStringLiteral(" Ив  ан") << QStringLiteral(" Ив  ан");
        // Only here do the two functions differ: oneLine() leaves 0x1a as it is, while
        // shownInField() puts U+FFFD in its place.
        QTest::newRow("substitute byte")
            << QStringLiteral("M") + QChar(0x1a) + QStringLiteral("ller")
            << QStringLiteral("M") + QChar(0x1a) + QStringLiteral("ller")
            << QStringLiteral("M") + QChar(QChar::ReplacementCharacter) + QStringLiteral("ller");
        QTest::newRow("decomposed") << QStringLiteral("Андреи") + kDecomposedI.right(1)
                                    << QStringLiteral("Андрей") << QStringLiteral("Андрей");
    }
    void oneLineAndShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, oneLine);
        QFETCH(QString, shown);
        QCOMPARE(fieldtext::oneLine(stored), oneLine);
        QCOMPARE(fieldtext::shownInField(stored), shown);
        // The mark is refused by its own look.
        QString text = fieldtext::shownInField(stored);
        // The text is checked as the field would show it, so a message about the mark names the
        // same character the operator sees.
        const QString refusal = fieldtext::check({{QStringLiteral("Фамилия"), &text}});
        if (shown.contains(QChar(QChar::ReplacementCharacter)))
            QCOMPARE(refusal, QStringLiteral("Недопустимые символы в поле \"Фамилия\": \uFFFD"));
        else
            QCOMPARE(refusal, QString());
    }

    // The value a save binds: the stored one while the field's text is what
    // the field made of it, else the typed one.
    void keptOr_data()
    {
        // "kept" tells whether the stored value is bound again. That matters where the field
        // cannot show the value exactly, as with NULL or CR LF: saving without an edit must not
        // change it.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        const QVariant crlf(QStringLiteral("Ст\r\nвт"));
        const QVariant cr(QStringLiteral("Ст\rвт"));
        QTest::newRow("NULL, empty typed") << QVariant() << QString() << true;
        QTest::newRow("'', empty typed") << QVariant(QStringLiteral("")) << QString() << true;
        QTest::newRow("CR LF, a text box's LF") << crlf << QStringLiteral("Ст\nвт") << true;
        QTest::newRow("CR LF, a line's blank") << crlf << QStringLiteral("Ст вт") << true;
        QTest::newRow("lone CR, a text box's LF") << cr << QStringLiteral("Ст\nвт") << true;
        QTest::newRow("lone CR, a line's blank") << cr << QStringLiteral("Ст вт") << true;
        // Deleting the blank that stood for the line break is a real edit, so the typed text must
        // win even though only the break is gone.
        QTest::newRow("lone CR, the blank deleted") << cr << QStringLiteral("Ствт") << false;
        QTest::newRow("CR LF, the blank deleted") << crlf << QStringLiteral("Ствт") << false;
        QTest::newRow("retyped") << crlf << QStringLiteral("Вт ст") << false;
        QTest::newRow("NULL, text typed") << QVariant() << QStringLiteral("x") << false;
    }
    void keptOr()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        const fieldtext::Kept loaded{{QStringLiteral("NAME"), stored}};
        const QVariant bound = fieldtext::keptOr(loaded, QStringLiteral("NAME"), typed);
        QCOMPARE(bound, kept ? stored : QVariant(typed));
        // Tells NULL from an empty string: a null may be bound only when the stored value was null
        // and is kept.
        QCOMPARE(bound.isNull(), kept && stored.isNull());
        // With nothing loaded under the name there is nothing to keep, so the typed text is bound
        // whatever it is.
        QCOMPARE(fieldtext::keptOr({}, QStringLiteral("NAME"), typed), QVariant(typed));
    }

    // A paste drops what typing would not put in; text edits keep their
    // lines; spin boxes keep their own validators.
    void pasteIntoLineEdits()
    {
        setUpApplication(QStringLiteral("Velcora"));
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        auto* memo = new QPlainTextEdit(&window);
        auto* spin = new QSpinBox(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QString clip = QStringLiteral("Ива\tнов\n") + QChar(0) + QStringLiteral("Пётр") + kDecomposedI;
        QGuiApplication::clipboard()->setText(clip);
        edit->setText(QStringLiteral("[]"));
        edit->setCursorPosition(1);
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("[ИвановПётрй]"));
        // The paste adds 11 characters, 6 for "Иванов", 4 for "Пётр" and 1 for the composed "й".
        // Starting from position 1 the cursor ends at 12, just before the closing bracket.
        QCOMPARE(edit->cursorPosition(), 12);
        // setText() clears the modified flag, so it is the paste that sets it: filtered text still
        // counts as the operator's edit.
        QVERIFY(edit->isModified());

        // An editable combo box has a line edit inside, and it must filter the same clipboard in
        // the same way.
        combo->lineEdit()->paste();
        QCOMPARE(combo->currentText(), QStringLiteral("ИвановПётрй"));

        QGuiApplication::clipboard()->setText(QStringLiteral("ул. Мира\nкв. 2"));
        memo->paste();
        QCOMPARE(memo->toPlainText(), QStringLiteral("ул. Мира\nкв. 2"));

        // Text set by the program is not the operator's edit: the save's check
        // refuses what it holds.
        edit->setText(QStringLiteral("a\tb"));
        QCOMPARE(edit->text(), QStringLiteral("a\tb"));

        spin->setValue(5);
        QCOMPARE(spin->value(), 5);
    }
};

QTEST_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
