// Window and message-box titles: every window shows exactly its caption, and
// message boxes carry the program's title.
#include "shared/TFCParam.h"
#include "shared/application.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace
{

struct Seen {
    QString title;
    QString text;
    int width = 0;
};

// Runs show (which opens a modal message box), answers the box with button
// and returns what it showed.
Seen answerBox(const std::function<void()>& show, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    Seen seen;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        seen = {box->windowTitle(), box->text(), box->width()};
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
    poll.start();
    show();
    return seen;
}

} // namespace

class TestWindowTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // What the programs did before: a display name Qt appends to titles.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Арвелит"));
        setUpApplication(QStringLiteral("Velcora"));
    }

    void noDisplayNameIsAppended()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Velcora"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QString());
    }

    void windowShowsExactlyItsCaption()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
        ScriptedMessages messages;
        TFCParam dialog(ini, messages);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString caption = QStringLiteral("Параметры соединения с БД");
        QCOMPARE(dialog.windowTitle(), caption);
        QVERIFY(dialog.windowHandle());
        QCOMPARE(dialog.windowHandle()->title(), caption);
        // Every window system formats the title from it and the display name,
        // which is empty: nothing can follow the caption.
        QVERIFY(dialog.windowHandle()->title().endsWith(QGuiApplication::applicationDisplayName()));
    }

    void messageBoxTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("workstation") << QStringLiteral("Арвелит") << QStringLiteral("Арвелит");
        QTest::newRow("program name by default") << QString() << QStringLiteral("Velcora");
    }

    void messageBoxTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QtMessages messages(nullptr, title);
        const QString text = QStringLiteral("Проверка");
        const std::pair<const char*, std::function<void()>> boxes[] = {
            {"information", [&] { messages.information(text); }},
            {"warning", [&] { messages.warning(text); }},
            {"error", [&] { messages.error(text); }},
        };
        for (const auto& [name, show] : boxes) {
            const Seen seen = answerBox(show);
            QVERIFY2(seen.title == shown, name);
            QVERIFY2(seen.text == text, name);
        }
        bool yes = false;
        Seen seen = answerBox([&] { yes = messages.question(text); }, QMessageBox::Yes);
        QCOMPARE(seen.title, shown);
        QVERIFY(yes);
        IMessages::Answer answer = IMessages::Answer::Yes;
        seen = answerBox([&] { answer = messages.ask(text); }, QMessageBox::No);
        QCOMPARE(seen.title, shown);
        QCOMPARE(answer, IMessages::Answer::No);
    }

    // A short text still gives the frame room for the whole title.
    void messageBoxFitsItsTitle()
    {
        const QString title = QStringLiteral("Обновление генераторов (Арвелит)");
        QtMessages messages(nullptr, title);
        const Seen info = answerBox([&] { messages.information(QStringLiteral("Да.")); });
        QFont bold = QApplication::font("QMessageBox");
        bold.setBold(true);
        QVERIFY2(info.width > QFontMetrics(bold).horizontalAdvance(title),
                 qPrintable(QString::number(info.width)));
    }
};

QTEST_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
