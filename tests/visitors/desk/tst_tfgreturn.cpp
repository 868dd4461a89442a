// "Изъятие гостевого пропуска" on the offscreen platform over a real
// database: a typed number found and withdrawn with the time shown back,
// a changed number refused, a card read from the reader found at once (and
// again), a closed pass shown with its time, and a refused command row.

#include "../guestcardsupport.h"

#include "cards/cardpolling.h"
#include "core/reader/cardreader.h"
#include "shared/datefield.h"
#include "shared/inifile.h"
#include "shared/timefield.h"
#include "tests/support/commandtable.h"
#include "visitors/desk/TFGReturn.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace guesttest;

namespace
{
// The issue time of the pass that init() stores; the found text shows it as "15.03.2025 09:00".
const QDateTime Issued(QDate(2025, 3, 15), QTime(9, 0));
// The same card appears in three forms: this number, the typed text "3340101" and the reader's
// hexadecimal 0032F745 (0x32F745 = 3340101). Change them together.
constexpr qint32 Code = 3340101;
} // namespace

// Runs the withdrawal window over one database made for the whole class and a new Station for each
// test. init() leaves a single open pass on card 1. The tests find it by typing, by a direct call
// or through the scripted reader, then compare the window's fields, the messages, the database
// rows and the card numbers sent.
class TstTFGReturn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commands_data();
    void commands();
    void typedNumberWithdrawn();
    void enterFindsThroughTheCommand_data();
    void enterFindsThroughTheCommand();
    void numberChangedAfterFind();
    void readerFindsAtOnceAndAgain();
    void closedPassShowsItsTime();
    void refusedCommandRow();
    void typedNonDateRefused_data();
    void typedNonDateRefused();

private:
    // The window keeps using the station's desk and clock, and the reader if one is given, so a
    // reader must be declared before the window in a test and so outlive it.
    std::unique_ptr<TFGReturn> window(CardReader* reader = nullptr)
    {
        return std::make_unique<TFGReturn>(m_s->desk(), reader, m_s->clock);
    }

    // Declared before the station, which is built on it, so that the station is destroyed first.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<Station> m_s;
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
};

void TstTFGReturn::initTestCase()
{
    m_t = coretest::schemaDb();
    prepare(*m_t->connect());
}

void TstTFGReturn::init()
{
    // The order counts: the station brings the connection, reset() empties what the previous test
    // left, and then the card and its pass are added.
    m_s = std::make_unique<Station>(*m_t);
    reset(*m_s->d);
    addCard(*m_s->d, 1, Code);
    issued(*m_s->d, 1, Code, Issued);
    m_ini = std::make_unique<IniFile>(m_dir.filePath(QStringLiteral("Velcora.INI")));
    m_s->session.Ini = m_ini.get();
}

void TstTFGReturn::commands_data()
{
    testsupport::addCommandColumns();
    testsupport::addCommandRows({
        {"BBFindCard", QKeySequence(Qt::CTRL | Qt::Key_F), "Найти", "BBFindCard"},
        {"BBReturn", Qt::Key_F6, "Изъять", "BBReturn"},
    });
}

void TstTFGReturn::commands()
{
    auto w = window();
    testsupport::checkCommandRow(w.get(), w->CEFind, &m_s->messages);
}

void TstTFGReturn::typedNumberWithdrawn()
{
    auto w = window();
    QCOMPARE(w->windowTitle(), QStringLiteral("Изъятие гостевого пропуска"));
    QCOMPARE(w->NGuest, QStringLiteral("Гостевая"));
    QCOMPARE(w->BBFindCard->text(), QStringLiteral("Найти - Ctrl+F"));
    QCOMPARE(w->BBReturn->text(), QStringLiteral("Изъять - F6"));
    w->show();
    w->activateWindow();
    // Qt fires a shortcut only in an active window, so the key clicks below depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->CEFind->setFocus();
    QTest::keyClicks(w->CEFind, QStringLiteral("3340101"));
    QTest::keyClick(w->CEFind, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(
        w->REFind->toPlainText(),
        QStringLiteral("Карточка-пропуск № 3340101\nВыдан по заявке\nФИО посетителя: Орлов Денис Павлович\n"
                       "Организация: ООО \"Техсервис\"\nДата выдачи: 15.03.2025 09:00"));
    // Finding an open pass leaves the return date empty and the time at 00:00; the withdrawal
    // fills both from the station's clock, here 17:40.
    QVERIFY(w->DERet->isEmpty());
    QCOMPARE(w->MERet->text(), QStringLiteral("00:00"));
    QTest::keyClick(w->CEFind, Qt::Key_F6);
    QVERIFY(w->REFind->toPlainText().endsWith(QStringLiteral("\nПропуск изъят")));
    QCOMPARE(w->DERet->date(), QDate(2025, 3, 15));
    QCOMPARE(w->MERet->text(), QStringLiteral("17:40"));
    // Compared with the station's clock and not the system time, so the stored moment can be
    // checked exactly.
    QCOMPARE(value(*m_s->d, QStringLiteral("select DT_RETURN from CARDLOG")).toDateTime(), m_s->clock.now());
    QCOMPARE(m_s->sent, QList<int>{1});
    // A second withdrawal of the same pass is refused, and the count below stays at the one
    // command row queued by the first.
    w->BBReturnClick();
    QCOMPARE(m_s->messages.last(), QStringLiteral("Пропуск уже изъят!"));
    QCOMPARE(count(*m_s->d, QStringLiteral("select count(*) from DBCMDS")), 1);
}

// Enter in the number box runs "Найти" through its command: nothing is
// found while the command is disabled or hidden.
void TstTFGReturn::enterFindsThroughTheCommand_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::newRow("enabled") << true << true;
    QTest::newRow("disabled") << false << true;
}

void TstTFGReturn::enterFindsThroughTheCommand()
{
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    auto w = window();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The state is set on the command, not on the button or the number box, so typing still works
    // and only what Enter runs is affected.
    w->NFind->setEnabled(enabled);
    w->NFind->setVisible(visible);
    w->CEFind->setFocus();
    QTest::keyClicks(w->CEFind, QStringLiteral("3340101"));
    QTest::keyClick(w->CEFind, Qt::Key_Return);
    // Both sides are booleans: in the "disabled" row false && true gives false, so the text must
    // not begin with the pass heading.
    QCOMPARE(w->REFind->toPlainText().startsWith(QStringLiteral("Карточка-пропуск № 3340101")),
             enabled && visible);
    QCOMPARE(m_s->messages.texts(), QStringList());
}

void TstTFGReturn::typedNonDateRefused_data()
{
    QTest::addColumn<QString>("typed");
    // The first two are complete but impossible dates, with day 31 in February and month 13; the
    // third stops before the year.
    QTest::newRow("31.02.2025") << QStringLiteral("31.02.2025");
    QTest::newRow("15.13.2025") << QStringLiteral("15.13.2025");
    QTest::newRow("half typed") << QStringLiteral("01.06.");
}

void TstTFGReturn::typedNonDateRefused()
{
    QFETCH(QString, typed);
    auto w = window();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->CEFind->setFocus();
    QTest::keyClicks(w->CEFind, QStringLiteral("3340101"));
    QTest::keyClick(w->CEFind, Qt::Key_F, Qt::ControlModifier);
    // Drops whatever the search reported, so the comparison below sees the withdrawal's message
    // alone. The footprint is likewise taken after the search.
    m_s->messages.clear();
    const QStringList before = footprint(*m_s->d);
    w->DERet->setFocus();
    QTest::keyClicks(w->DERet, typed);
    // A valid time, which leaves the date as the one reason to refuse.
    w->MERet->setText(QStringLiteral("16:30"));
    QTest::keyClick(w->DERet, Qt::Key_F6);
    QCOMPARE(m_s->messages.texts(), QStringList{QStringLiteral("Некорректно указана дата изъятия!")});
    // The refusal returns the operator to the date box with the text as typed, ready to be
    // corrected.
    QVERIFY(w->DERet->hasFocus());
    QCOMPARE(w->DERet->text(), typed);
    QVERIFY(!w->REFind->toPlainText().contains(QStringLiteral("Пропуск изъят")));
    QCOMPARE(footprint(*m_s->d), before);
    QVERIFY(m_s->sent.isEmpty());
}

void TstTFGReturn::numberChangedAfterFind()
{
    auto w = window();
    w->CEFind->setText(QString::number(Code));
    w->BBFindCardClick();
    // 3340101 was found but 3340102 now stands in the box, so the withdrawal must not act on the
    // earlier result.
    w->CEFind->setText(QString::number(Code + 1));
    const QStringList before = footprint(*m_s->d);
    w->BBReturnClick();
    QCOMPARE(m_s->messages.texts(), QStringList{QStringLiteral("Сначала найдите пропуск!")});
    QCOMPARE(footprint(*m_s->d), before);
}

void TstTFGReturn::readerFindsAtOnceAndAgain()
{
    // Written before the window is built, so that the port is in place whenever the window reads
    // its reader settings.
    m_ini->writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("ttyS9"));
    ScriptedCardReader reader;
    auto w = window(&reader);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->polling()->polling());
    QCOMPARE(w->polling()->timer()->interval(), 3000);
    // 0x0032F745 is 3340101. tick() is called directly instead of waiting out the 3000 ms
    // interval.
    reader.waiting = QStringLiteral("0032F745");
    w->polling()->tick();
    QCOMPARE(w->CEFind->text(), QStringLiteral("3340101"));
    QVERIFY(w->REFind->toPlainText().startsWith(QStringLiteral("Карточка-пропуск № 3340101")));
    // Emptied so that the text can come back only from a new search when the same card is read
    // again, though its number is already in the box.
    w->REFind->clear();
    reader.waiting = QStringLiteral("0032F745");
    w->polling()->tick();
    QVERIFY(w->REFind->toPlainText().startsWith(QStringLiteral("Карточка-пропуск № 3340101")));
    w->BBReturnClick();
    QVERIFY(w->REFind->toPlainText().endsWith(QStringLiteral("Пропуск изъят")));
    w->close();
    QCOMPARE(reader.closed, 1);
}

void TstTFGReturn::closedPassShowsItsTime()
{
    // No condition is needed, as init() leaves one journal row.
    exec(*m_s->d, QStringLiteral("update CARDLOG set DT_RETURN=?, BLANK=12"),
         {QDateTime(QDate(2025, 3, 15), QTime(12, 5))});
    auto w = window();
    w->CEFind->setText(QString::number(Code));
    w->BBFindCardClick();
    QVERIFY(w->REFind->toPlainText().endsWith(
        QStringLiteral("Номер бланка: 12\nПропуск изъят 15.03.2025 12:05")));
    QCOMPARE(w->DERet->date(), QDate(2025, 3, 15));
    QCOMPARE(w->MERet->text(), QStringLiteral("12:05"));
    // No pass was issued under 99; the date shown for the previous pass must go as well.
    w->CEFind->setText(QStringLiteral("99"));
    w->BBFindCardClick();
    QCOMPARE(w->REFind->toPlainText(), QStringLiteral("Пропуск с таким номером не выдавался!"));
    QVERIFY(w->DERet->isEmpty());
}

void TstTFGReturn::refusedCommandRow()
{
    addCard(*m_s->d, RefusedCard, 3340666);
    issued(*m_s->d, RefusedCard, 3340666, Issued);
    // Taken after the second card and its pass are added, so an equal footprint later means the
    // failed withdrawal left no trace of its own.
    const QStringList before = footprint(*m_s->d);
    auto w = window();
    w->CEFind->setText(QStringLiteral("3340666"));
    w->BBFindCardClick();
    w->BBReturnClick();
    QVERIFY(m_s->messages.last().startsWith(QStringLiteral("Ошибка при блокировании карты: ")));
    QVERIFY(!w->REFind->toPlainText().contains(QStringLiteral("Пропуск изъят")));
    QVERIFY(w->DERet->isEmpty());
    QCOMPARE(footprint(*m_s->d), before);
    QCOMPARE(m_s->sent, QList<int>{});
}

// Supplies main(); the moc include after it is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(TstTFGReturn)
#include "tst_tfgreturn.moc"
