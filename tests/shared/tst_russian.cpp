// What Qt draws itself speaks Russian once a program is set up: the buttons
// of the question boxes, the folder chooser and the calendar; the boxes keep
// the program's caption.

#include "shared/application.h"
#include "shared/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace
{

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The texts of a box's buttons, in the order of the box's layout.
QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    const QList<QAbstractButton*> buttons = box.findChild<QDialogButtonBox*>()->buttons();
    for (QAbstractButton* b : buttons)
        texts << plain(b->text());
    texts.sort();
    return texts;
}

// Runs show (which opens a modal box), reads the box as it is shown, and
// closes it with the button whose text is answer.
struct ShownBox {
    QString caption;
    QStringList buttons;
};
ShownBox whileShown(const std::function<void()>& show, const QString& answer)
{
    ShownBox seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.caption = box->windowTitle();
        seen.buttons = buttonTexts(*box);
        for (QAbstractButton* b : box->buttons())
            if (plain(b->text()) == answer)
                b->click();
    });
    show();
    return seen;
}

} // namespace

class TstRussian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(QStringLiteral("Velcora")); }

    void questionAnswersYesNoInRussian_data();
    void questionAnswersYesNoInRussian();
    void threeWayQuestion();
    void folderChooserSpeaksRussian();
    void calendarSpeaksRussian();
};

void TstRussian::questionAnswersYesNoInRussian_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Да") << QStringLiteral("Да") << true;
    QTest::newRow("Нет") << QStringLiteral("Нет") << false;
}

void TstRussian::questionAnswersYesNoInRussian()
{
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    QtMessages messages(nullptr, QStringLiteral("Арвелит"));
    bool answered = !yes;
    const ShownBox box = whileShown([&] { answered = messages.question(QStringLiteral("Выход")); }, answer);
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    QCOMPARE(box.caption, QStringLiteral("Арвелит"));
    QCOMPARE(answered, yes);
}

void TstRussian::threeWayQuestion()
{
    // Without a caption of its own a box carries the program's name.
    QtMessages messages;
    IMessages::Answer answered = IMessages::Answer::Yes;
    const ShownBox box =
        whileShown([&] { answered = messages.ask(QStringLiteral("Сохранить?")); }, QStringLiteral("Отмена"));
    QCOMPARE(box.buttons,
             (QStringList{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
    QCOMPARE(box.caption, QStringLiteral("Velcora"));
    QCOMPARE(answered, IMessages::Answer::Cancel);
}

void TstRussian::folderChooserSpeaksRussian()
{
    // Qt's own chooser, as on a desktop without a native one.
    QFileDialog chooser(nullptr, QStringLiteral("Выбор директории"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    QStringList texts;
    for (const QLabel* l : chooser.findChildren<QLabel*>())
        texts << plain(l->text());
    for (const QAbstractButton* b : chooser.findChildren<QDialogButtonBox*>().first()->buttons())
        texts << plain(b->text());
    QVERIFY2(texts.contains(QStringLiteral("Отмена")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("Каталог:")), qPrintable(texts.join(u'|')));
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Выбор директории"));
}

void TstRussian::calendarSpeaksRussian()
{
    QCalendarWidget calendar;
    calendar.setCurrentPage(2027, 3);
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), QStringLiteral("март"));
    QCOMPARE(calendar.firstDayOfWeek(), Qt::Monday);
    QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("пн"));
    calendar.setCurrentPage(2027, 12);
    QCOMPARE(month->text(), QStringLiteral("декабрь"));
}

QTEST_MAIN(TstRussian)
#include "tst_russian.moc"
