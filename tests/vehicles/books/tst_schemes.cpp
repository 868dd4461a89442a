// Passage schemes: the schemes an operator sees, the name rule, and the
// scheme window offscreen with its mask, doors of other firms and the
// question before leaving a scheme.

#include "vehiclesupport.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "shared/launcher.h"
#include "support/commandtable.h"
#include "vehicles/books/TFSchem.h"
#include "vehicles/books/schemes.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>

using namespace vehicletest;

// Drives the scheme window and the scheme reader against one test database that lives for the
// whole run. Before each test the tables are emptied and the same three doors and four schemes are
// put back. A test first sets the rights in m_session, then builds its window, because the rows
// are read while the window is constructed. The window is then worked through its own grids and
// buttons, and the result is checked in the tables as well as on the screen. Questions get their
// answers from m_messages, and errors are collected in m_errors.
class TstSchemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void scoping_data();
    void scoping();
    void nameLength_data();
    void nameLength();
    void unchangedNameKept_data();
    void unchangedNameKept();
    void otherFirmsDoorKeptThroughSave();
    void leavingAskedNoKeepsMask();
    void newSchemeWithCheckpoints();
    void leavingAPanelPostsItsNewRow();
    void lostConnectionAtClosing();
    void commands();

private:
    // Reads the mask in a transaction of its own, so the tests compare what was committed and not
    // what the window holds. A missing scheme and a NULL mask both come back as an empty array.
    QByteArray storedMask(int code)
    {
        db::Transaction tr(*m_db->d, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("select DOORS from SCHEME_KPP where CODE=?"));
        // The mask is binary and full of zero bytes, so it is asked for raw and compared byte by
        // byte.
        q.setRawBlobs(true);
        q.exec({code});
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }
    // The session must be filled in before this call: scoping() counts the grid rows straight
    // after construction, with no show or reload between.
    std::unique_ptr<TFSchem> window()
    {
        return std::make_unique<TFSchem>(*m_db->d, *m_oper, m_session, m_messages, m_errors);
    }
    // Builds the stored form of a mask: bit b sits in byte b / 8 at position b % 8, lowest bit
    // first. For {1, 3} byte 0 becomes 0x02 | 0x08 = 0x0A and the other 63 bytes stay zero. Bits
    // must lie in 0 to 511, since the array has a fixed 64 bytes and does not grow.
    static QByteArray mask(std::initializer_list<int> bits)
    {
        QByteArray m(64, '\0');
        for (int b : bits)
            m[b / 8] = char(quint8(m[b / 8]) | (1u << (b % 8)));
        return m;
    }

    std::unique_ptr<VehicleDb> m_db;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingReporter m_errors;
    RecordingLauncher m_launcher;
    FixedClock m_clock;
    // Declared after the session, messages, launcher and clock it is built from, and before
    // m_oper, which is built from it. Members are destroyed in reverse order, so each goes before
    // what it was given.
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMOper> m_oper;
};

// Runs once. The database is kept for all the tests, and init() brings its contents back to a
// known state.
void TstSchemes::initTestCase()
{
    m_db = std::make_unique<VehicleDb>();
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_oper = std::make_unique<TDMOper>(*m_dm);
}

// Qt Test calls this before each test function and again before each data row, so rows cannot
// affect one another through the tables. Reported errors are not emptied here, which is why the
// tests that expect none clear them first.
void TstSchemes::init()
{
    m_db->clear();
    m_messages.clear();
    // An answer left unused by one test must not reply to a question in the next.
    m_messages.answers.clear();
    // Back to default rights; each test then sets just the fields it depends on.
    m_session = TOperatorSession{};
    db::Database& d = *m_db->d;
    // Codes drawn from this generator start above the ones written by hand, such as schemes 1 to 4
    // and checkpoint 100, so the two cannot collide.
    exec(d, QStringLiteral("set generator GEN_KPP to 1000"));
    // The numbers leave out 12 on purpose of the checks below: door 13 stands in row 2 of the list
    // but owns bit 3 of the mask. Code that mixed up the row and the bit would pass with doors 10
    // and 11 and fail with 13.
    exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (10, 'Ворота 1', null)"));
    exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (11, 'Ворота 2', 9)"));
    exec(d, QStringLiteral("insert into DOORSTAB (N, OPIS, FIRM_ID) values (13, 'Шлагбаум', 0)"));
    // One scheme for each kind of owner: 0 is common, 5 and 6 are enterprises, NULL is nobody. The
    // window lists them by name, so the row passed to setCurrent depends on the rights: row 1 is
    // "Пятая" for an operator of enterprise 5 and "Общая" for a superadmin.
    for (const auto& [code, name, plant] :
         {std::tuple{1, "Общая", QVariant(0)}, std::tuple{2, "Пятая", QVariant(5)},
          std::tuple{3, "Шестая", QVariant(6)}, std::tuple{4, "Ничья", QVariant()}})
        exec(d, QStringLiteral("insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, PLANT_ID) values (?, ?, 3, ?)"),
             {code, QString::fromUtf8(name), plant});
}

// The expected names are in the order of the list, so the rows check the sorting along with the
// filter. The scheme with a NULL enterprise shows up for the superadmin alone; a filter that
// treated NULL as 0 would break the first two rows.
void TstSchemes::scoping_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plant");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("enterprise 5") << false << 5
                                  << QStringList{QStringLiteral("Общая"), QStringLiteral("Пятая")};
    QTest::newRow("no enterprise") << false << 0 << QStringList{QStringLiteral("Общая")};
    QTest::newRow("superadmin, NULL plant too")
        << true << 5
        << QStringList{QStringLiteral("Ничья"), QStringLiteral("Общая"), QStringLiteral("Пятая"),
                       QStringLiteral("Шестая")};
}

void TstSchemes::scoping()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plant);
    QFETCH(QStringList, seen);
    m_session.IsSuperAdmin = superAdmin;
    m_session.OperPlantId = plant;
    QStringList names;
    for (const schemes::Scheme& s : schemes::read(*m_db->d, m_session))
        names << s.name;
    QCOMPARE(names, seen);
    // The window must list as many schemes as the reader returned for the same session.
    auto w = window();
    QCOMPARE(w->GridSch->rowCount(), seen.size());
}

void TstSchemes::nameLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // the start of the message; empty: stored exactly
    const QString bad = QStringLiteral("Недопустимые символы в поле \"Наименование\"");
    // Exactly at the limit: five letters and five further characters make 10. The row "11" adds
    // one digit and must be refused.
    QTest::newRow("10") << QStringLiteral("Схема_0123") << "";
    QTest::newRow("empty") << QString() << QStringLiteral("Наименование схемы проезда не может быть пустым!");
    QTest::newRow("blanks") << QStringLiteral("   ")
                            << QStringLiteral("Наименование схемы проезда не может быть пустым!");
    QTest::newRow("11") << QStringLiteral("Схема_01234")
                        << QStringLiteral("Наименование схемы проезда не должно быть длиннее 10 символов!");
    QTest::newRow("tab") << QStringLiteral("Схема\t1") << bad;
    QTest::newRow("line feed") << QStringLiteral("Схема\n1") << bad;
    // The literal is split because a \x escape swallows each hex digit that follows: written in
    // one piece, the 1 would become part of the character code.
    QTest::newRow("ESC") << QStringLiteral("Схема\x1b"
                                           "1")
                         << bad;
    QTest::newRow("BEL") << QStringLiteral("Схема\a1") << bad;
    QTest::newRow("DEL") << QStringLiteral("Схема\x7f"
                                           "1")
                         << bad;
    // A printable letter can be refused too, with the same message as the control characters.
    QTest::newRow("Müller") << QStringLiteral("Müller") << bad;
}

// Types a name over an existing scheme and posts it. An accepted name must be stored exactly and
// without a message; a refused one must give one message and leave "Общая" in the table.
void TstSchemes::nameLength()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    m_session.IsSuperAdmin = true;
    auto w = window();
    w->setCurrent(1); // "Общая"
    w->GridSch->item(1, TFSchem::ColName)->setText(name);
    QCOMPARE(w->postScheme(), refusal.isEmpty());
    if (refusal.isEmpty())
        QCOMPARE(m_messages.texts(), QStringList());
    else
        QVERIFY2(m_messages.texts().size() == 1 && m_messages.texts()[0].startsWith(refusal),
                 qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(value(*m_db->d, QStringLiteral("select NAME from SCHEME_KPP where CODE=1")).toString(),
             refusal.isEmpty() ? name : QStringLiteral("Общая"));
}

void TstSchemes::unchangedNameKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("after"); // empty: as stored
    QTest::newRow("blanks") << QStringLiteral(" Схема  ") << QString();
    QTest::newRow("ten characters") << QStringLiteral("Схема_0123") << QString();
    // A line break a single-line cell shows as a blank: left so, kept.
    QTest::newRow("CR LF") << QStringLiteral("Схема\r\n1") << QString();
    QTest::newRow("lone CR") << QStringLiteral("Схема\r1") << QString();
}

// A scheme whose level alone is edited keeps its name as stored.
void TstSchemes::unchangedNameKept()
{
    QFETCH(QString, name);
    QFETCH(QString, after);
    m_session.IsSuperAdmin = true;
    // Written by SQL, past the name rule: a name with a line break could not be entered through
    // the window, as nameLength() shows, yet it may already be stored.
    exec(*m_db->d, QStringLiteral("update SCHEME_KPP set NAME=? where CODE=1"), {name});
    auto w = window();
    int r = -1;
    // The row is looked up by its text because the new name may sort to another place. A partial
    // match is enough and does not depend on how the cell shows blanks or line breaks.
    for (int i = 0; i < w->GridSch->rowCount(); ++i)
        if (w->GridSch->item(i, TFSchem::ColName)->text().contains(QStringLiteral("Схема")))
            r = i;
    QVERIFY(r >= 0);
    // Only the level is touched. The post must succeed although the name beside it would be
    // refused if it were typed.
    w->GridSch->item(r, TFSchem::ColLevel)->setText(QStringLiteral("7"));
    QVERIFY2(w->postScheme(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(value(*m_db->d, QStringLiteral("select LEVEL_KD from SCHEME_KPP where CODE=1")).toInt(), 7);
    QCOMPARE(value(*m_db->d, QStringLiteral("select NAME from SCHEME_KPP where CODE=1")).toString(),
             after.isEmpty() ? name : after);
}

// A door the operator may not change stays ticked and disabled, and its bit must survive when the
// operator saves a change to another door.
void TstSchemes::otherFirmsDoorKeptThroughSave()
{
    m_session.OperPlantId = 5;
    m_session.OperFirmId = 4;
    // Door 11 (firm 9) is in the stored mask: bit 1.
    schemes::saveMask(*m_db->d, 2, mask({1}));
    auto w = window();
    w->setCurrent(1); // "Пятая"
    QCOMPARE(w->LMask->text(), QStringLiteral(" Маска проходов (Пятая)"));
    QCOMPARE(w->LKpp->text(), QStringLiteral(" КПП (Пятая)"));
    QCOMPARE(w->Doors->ticks(), (QList<bool>{false, true, false}));
    QVERIFY(!w->Doors->isEnabledDoor(1));
    // Row 2 is door 13, which has firm 0 and stays open to an operator of firm 4.
    w->Doors->ChDoors->item(2)->setCheckState(Qt::Checked);
    QVERIFY(w->FSave);
    m_messages.answers = {IMessages::Answer::Yes};
    // Moving to another scheme raises the question; the Yes scripted above saves the mask of the
    // scheme being left, code 2.
    w->setCurrent(0);
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Сохранить изменения?")});
    // Door 13: bit 3; door 11 kept.
    QCOMPARE(storedMask(2), mask({1, 3}));
    QCOMPARE(storedMask(2).size(), 64);
}

// Answering No drops the changed ticks: the table keeps its mask, FSave falls back to false, and
// the move to the other row still takes place.
void TstSchemes::leavingAskedNoKeepsMask()
{
    m_session.IsSuperAdmin = true;
    schemes::saveMask(*m_db->d, 1, mask({0}));
    auto w = window();
    w->setCurrent(1); // "Общая"
    QCOMPARE(w->Doors->ticks(), (QList<bool>{true, false, false}));
    w->Doors->ChDoors->item(0)->setCheckState(Qt::Unchecked);
    m_messages.answers = {IMessages::Answer::No};
    w->setCurrent(2);
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Сохранить изменения?")});
    QCOMPARE(storedMask(1), mask({0}));
    QVERIFY(!w->FSave);
    // Back on it: the stored ticks.
    w->setCurrent(1);
    QCOMPARE(w->Doors->ticks(), (QList<bool>{true, false, false}));
    // Still the one question from before: coming back with nothing changed must not ask again.
    QCOMPARE(m_messages.texts().size(), 1);
}

// Takes a scheme from insert to deletion: a new row with its doors in one post, a checkpoint link,
// a refused duplicate link, then the delete. The new scheme gets enterprise 5 from the session, as
// nothing in the grid sets it.
void TstSchemes::newSchemeWithCheckpoints()
{
    m_session.OperPlantId = 5;
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into KPP (CODE, COMP, NUM) values (100, 'pc1', 'Северный')"));
    auto w = window();
    w->SchInsert->click();
    QVERIFY(w->InsMod);
    const int r = w->current();
    w->GridSch->item(r, TFSchem::ColName)->setText(QStringLiteral("Новая"));
    w->GridSch->item(r, TFSchem::ColLevel)->setText(QStringLiteral("7"));
    w->Doors->ChDoors->item(0)->setCheckState(Qt::Checked);
    QVERIFY2(w->postScheme(), qPrintable(m_errors.reported.join(QLatin1Char('\n')) +
                                         m_messages.texts().join(QLatin1Char('\n'))));
    QVERIFY(!w->InsMod);
    // The row keeps its index through the post, so r still finds the scheme and gives the code it
    // was stored under.
    const int code = w->schemeRows()[r].code;
    QCOMPARE(rows(d, QStringLiteral("select NAME, LEVEL_KD, PLANT_ID from SCHEME_KPP where CODE=?"), {code}),
             (QList<QVariantList>{{QStringLiteral("Новая"), 7, 5}}));
    QCOMPARE(storedMask(code), mask({0}));
    w->KppInsert->click();
    w->setLinkKpp(0, 100);
    QVERIFY(w->postLink());
    // The same checkpoint twice: refused by the unique index, reported.
    w->KppInsert->click();
    w->setLinkKpp(1, 100);
    QVERIFY(!w->postLink());
    QCOMPARE(m_errors.reported.size(), 1);
    // The refused row is still being inserted; it is cancelled before the window goes on to other
    // work.
    w->cancelLink();
    QCOMPARE(rows(d, QStringLiteral("select COD_SCH, COD_KPP from SCHEME_KPP_STR")),
             (QList<QVariantList>{{code, 100}}));
    // Deleting the scheme takes its links with it.
    m_messages.answers = {IMessages::Answer::Yes};
    w->setCurrent(r);
    w->deleteScheme();
    QCOMPARE(value(d, QStringLiteral("select count(*) from SCHEME_KPP_STR")).toInt(), 0);
}

// Focus moving from one panel to another posts a row being inserted, while an edit of an existing
// row stays pending.
void TstSchemes::leavingAPanelPostsItsNewRow()
{
    m_errors.reported.clear();
    m_session.IsSuperAdmin = true;
    db::Database& d = *m_db->d;
    exec(d, QStringLiteral("insert into KPP (CODE, COMP, NUM) values (100, 'pc1', 'Северный')"));
    auto w = window();
    w->show();
    // Focus changes reach the widgets only in an active window, so without this wait the posts
    // below would not be set off.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->GridSch->setFocus();
    w->SchInsert->click();
    const int r = w->current();
    w->GridSch->item(r, TFSchem::ColName)->setText(QStringLiteral("Западная"));
    // The focus goes to the checkpoints: the new scheme is posted.
    w->GridKpp->setFocus();
    QVERIFY(!w->InsMod);
    const int code = w->schemeRows()[r].code;
    QCOMPARE(value(d, QStringLiteral("select NAME from SCHEME_KPP where CODE=?"), {code}).toString(),
             QStringLiteral("Западная"));
    // A checkpoint row inserted, then the focus goes to the door mask.
    w->KppInsert->click();
    w->setLinkKpp(0, 100);
    w->Doors->ChDoors->setFocus();
    QCOMPARE(rows(d, QStringLiteral("select COD_SCH, COD_KPP from SCHEME_KPP_STR")),
             (QList<QVariantList>{{code, 100}}));
    // An edit that is no insert waits for its post.
    w->GridSch->setFocus();
    w->setCurrent(r);
    w->GridSch->item(r, TFSchem::ColLevel)->setText(QStringLiteral("9"));
    w->GridKpp->setFocus();
    // The scheme was inserted without a level, so NULL proves that the 9 typed above has not been
    // written.
    QVERIFY(value(d, QStringLiteral("select LEVEL_KD from SCHEME_KPP where CODE=?"), {code}).isNull());
    QVERIFY(m_errors.reported.isEmpty());
    QVERIFY(m_messages.shown.isEmpty());
    w->cancelScheme();
    // Called through the QDialog base; reject is virtual, so the window's own closing code runs.
    static_cast<QDialog*>(w.get())->reject();
}

void TstSchemes::lostConnectionAtClosing()
{
    m_errors.reported.clear();
    m_session.IsSuperAdmin = true;
    // A second connection of its own, so that cutting it leaves the shared one usable for other
    // tests. It is declared before the window and therefore outlives it.
    auto database = m_db->t->connect();
    TFSchem w(*database, *m_oper, m_session, m_messages, m_errors);
    w.show();
    w.setCurrent(0);
    w.Doors->ChDoors->item(0)->setCheckState(Qt::Checked);
    QVERIFY(w.FSave);
    testsupport::killConnection(*m_db->t, *database);
    // Yes leads to a save on the dead connection. The loss is told in a message, nothing goes to
    // the error reporter, and the window closes all the same.
    m_messages.answers = {IMessages::Answer::Yes};
    static_cast<QDialog&>(w).reject();
    QCOMPARE(m_messages.texts(),
             (QStringList{QStringLiteral("Сохранить изменения?"),
                          QStringLiteral("Потеря связи с БД! Перезапустите программу.")}));
    QVERIFY(m_errors.reported.isEmpty());
    QVERIFY(!w.isVisible());
}

void TstSchemes::commands()
{
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->GridSch->setFocus();
    // Each row gives the action, its shortcut, its text and its button; the empty braces mean that
    // these commands have no shortcut.
    testsupport::checkCommands(w.get(),
                               {
                                   {"SchNavInsert", {}, "Добавить новую запись", "SchNavInsert"},
                                   {"SchNavDelete", {}, "Удалить запись", "SchNavDelete"},
                                   {"SchNavPost", {}, "Сохранить изменения", "SchNavPost"},
                                   {"SchNavCancel", {}, "Отменить изменения", "SchNavCancel"},
                                   {"KppNavInsert", {}, "Добавить новую запись", "KppNavInsert"},
                                   {"KppNavDelete", {}, "Удалить запись", "KppNavDelete"},
                                   {"KppNavPost", {}, "Сохранить изменения", "KppNavPost"},
                                   {"KppNavCancel", {}, "Отменить изменения", "KppNavCancel"},
                                   {"BBExit", {}, "Выход", "BBExit"},
                               },
                               &m_messages);
    QVERIFY(m_messages.shown.isEmpty());
    // The table includes the exit command, yet the window must still be open after the check.
    QVERIFY(w->isVisible());
}

QTEST_MAIN(TstSchemes)
#include "tst_schemes.moc"
