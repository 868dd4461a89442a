// The operator-action journal on a real database: writing rows, the filter's
// statement, comments, and the export read back from the saved workbook.

#include "coresupport.h"

#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "printing/libreoffice.h"
#include "shared/clock.h"
#include "shared/refusal.h"
#include "support/textcases.h"
#include "tests/printing/officeprocesses.h"

#include <QTemporaryDir>
#include <QTest>

using namespace histuser;

// Runs the journal's writing, filtering and export functions against a real database and a
// headless office. Rows go in through InsHistUser, by way of ins() or write(), and come back
// either as the newest row from lastRow() or through a built condition, protoStatement() and
// readProtoRows(). One database and one office serve the whole run, and written rows stay in the
// table, so a test keeps to a date or a text of its own or reads the newest row. Functions ending
// in _data supply the rows for the test of the same name, which then runs once per row.
class TstHistUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void eventNames_data();
    void eventNames();
    void insHistUserWritesRow();
    void userIdNullUnlessPositive_data();
    void userIdNullUnlessPositive();
    void textsCutToTheirColumns_data();
    void textsCutToTheirColumns();
    void rowGoesWithTheCallersTransaction();
    void commentUnderTheTextRule_data();
    void commentUnderTheTextRule();
    void condition_data();
    void condition();
    void conditionSelectsRows_data();
    void conditionSelectsRows();
    void periodEndMinuteIsWhole_data();
    void periodEndMinuteIsWhole();
    void orderBy_data();
    void orderBy();
    void rowsInTheStatementsOrder_data();
    void rowsInTheStatementsOrder();
    void exportReadBack();
    void exportOperatorHeading();

private:
    QVariantList lastRow();
    // One row written and committed.
    void ins(const Row& row);
    QStringList eventsOf(const ProtoCondition& c);
    void write(const QDateTime& at, const QString& oper, int ev, int uid, const QString& hex,
               const QString& fio, const QString& uin, const QString& autoNum, const QString& text,
               const QString& comm = {});

    // Declared before m_db, so it is destroyed after it: members go in reverse order, and the
    // connection is closed while its test database still exists.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    // OperFio of this session is what InsHistUser stores in FIO_OPER for rows written by ins().
    // One test overwrites it, and init() puts it back.
    TOperatorSession m_session;
    // A moment that stands still, so that the stored DT can be compared for equality. It has whole
    // seconds and no fraction.
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))};
    // Started once for the run and shared by the tests that export, since starting an office
    // process is slow.
    std::unique_ptr<printing::Spreadsheet> m_excel;
    QTemporaryDir m_dir;
};

void TstHistUser::initTestCase()
{
    // The order counts: m_db is a connection to the database made here, and the tests below use
    // both.
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_session.OperFio = QStringLiteral("Иванов И.И.");
    m_excel = printing::startHeadlessOffice();
}

void TstHistUser::cleanupTestCase()
{
    // The spreadsheet object has to go before the next line, which expects that no office is left
    // among the child processes of the test.
    m_excel.reset();
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// Qt Test calls this before each test function and before each of its data rows. Without it the
// 90-letter operator name set by textsCutToTheirColumns() would stay in the session for the tests
// after it.
void TstHistUser::init()
{
    m_session.OperFio = QStringLiteral("Иванов И.И.");
}

// Gives the newest journal row, taken as the one with the highest CODE. Callers address the fields
// by their place in the select list, from 0 for DT to 10 for CODE, so a change of that list must
// be carried into their indexes and into the table of textsCutToTheirColumns_data().
QVariantList TstHistUser::lastRow()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<QVariantList> rows = db::selectAll(
        tr, QStringLiteral(
                "select first 1 DT, COD_EVENT, NUM_KD, FIO_USER, UIN, USER_ID, AUTO_NUM, FIO_OPER, EVENT_, "
                "COMM, CODE from HIST_USER order by CODE desc"));
    // An empty table gives an empty list. Callers read it with value(), which returns an invalid
    // QVariant for a missing index, so they fail on a comparison and not on an index out of range.
    return rows.isEmpty() ? QVariantList() : rows.first();
}

// Writes with the shared session and clock. The commit matters, because lastRow() and other
// connections read in transactions of their own. Callers name only the fields they test, and the
// rest keep the defaults of Row.
void TstHistUser::ins(const Row& row)
{
    db::Transaction tr(*m_db);
    InsHistUser(tr, m_session, m_clock, row);
    tr.commit();
}

// Writes and commits a row with a moment and an operator chosen by the caller, which the filter,
// order and export tests need. It builds its own clock and session, so m_clock and m_session stay
// as they are.
void TstHistUser::write(const QDateTime& at, const QString& oper, int ev, int uid, const QString& hex,
                        const QString& fio, const QString& uin, const QString& autoNum, const QString& text,
                        const QString& comm)
{
    FixedClock clock{at};
    TOperatorSession session;
    session.OperFio = oper;
    db::Transaction tr(*m_db);
    InsHistUser(tr, session, clock,
                Row{.CEv = ev,
                    .UID = uid,
                    .SHex = hex,
                    .FIO = fio,
                    .UIN = uin,
                    .NAuto = autoNum,
                    .Ev = text,
                    .Comm = comm});
    tr.commit();
}

// Codes start at 1 and the array at 0, so names[8], the issue of a card, belongs to code 9. The
// codes 0 and 16 lie just outside the range at either end and are expected to have an empty name.
void TstHistUser::eventNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    const char* const names[] = {"добавление пользователя",
                                 "удаление пользователя",
                                 "изменение фото пользователя",
                                 "изменение маски турникетов",
                                 "изменение уровня доступа",
                                 "изменение срока действия",
                                 "внесение в черный список",
                                 "исключение из черного списка",
                                 "выдача карты",
                                 "утеря/поломка карты",
                                 "возврат карты",
                                 "изменение номера пропуска",
                                 "регистрация карты в системе",
                                 "превращение карты в гостевую",
                                 "изменение типа пользователя"};
    // The bound is the length of the array above. A new event code needs a name there, a larger
    // bound here and another number for the unknown code after the last one.
    for (int i = 0; i < 15; ++i)
        QTest::newRow(qPrintable(QString::number(i + 1))) << i + 1 << QString::fromUtf8(names[i]);
    QTest::newRow("unknown 0") << 0 << QString();
    QTest::newRow("unknown 16") << 16 << QString();
}

void TstHistUser::eventNames()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(HistUserEventName(code), name);
    // Only known codes have a place in the list of events. For code 0 the index would be -1, which
    // QList::at() does not allow.
    if (!name.isEmpty())
        QCOMPARE(HistUserEvents().at(code - 1), code);
}

// Writes a row with its main fields set and reads it back from the table. It then writes a second
// one with little more than a code, to see how CODE grows.
void TstHistUser::insHistUserWritesRow()
{
    ins(Row{.CEv = heCardIssued,
            .UID = 17,
            .SHex = QStringLiteral("0000001A"),
            .FIO = QStringLiteral("Петров Пётр Петрович"),
            .UIN = QStringLiteral("Т-00017"),
            .Ev = QStringLiteral("Выдана карта 0000001A"),
            .Comm = QStringLiteral("по заявке")});
    const QVariantList row = lastRow();
    // The moment comes from the clock handed to InsHistUser and not from the system time, so
    // equality can be asked for.
    QCOMPARE(row.value(0).toDateTime(), m_clock.at);
    // The stored number is spelled out on purpose: 9 is what rows in the database hold for
    // heCardIssued, so renumbering the constants would show here.
    QCOMPARE(row.value(1).toInt(), 9);
    QCOMPARE(row.value(2).toString(), QStringLiteral("0000001A"));
    QCOMPARE(row.value(3).toString(), QStringLiteral("Петров Пётр Петрович"));
    QCOMPARE(row.value(4).toString(), QStringLiteral("Т-00017"));
    QCOMPARE(row.value(5).toInt(), 17);
    QCOMPARE(row.value(7).toString(), QStringLiteral("Иванов И.И."));
    QCOMPARE(row.value(8).toString(), QStringLiteral("Выдана карта 0000001A"));
    QCOMPARE(row.value(9).toString(), QStringLiteral("по заявке"));
    const int code = row.value(10).toInt();
    ins(Row{.CEv = heCardReturned, .UID = 17});
    // CODE goes up by exactly one between two inserts. This holds as long as nothing else writes
    // to the journal in between, and lastRow() relies on the growth to find the newest row.
    QCOMPARE(lastRow().value(10).toInt(), code + 1);
}

// An invalid QVariant in the second column stands for NULL. The rows sit around the border: 0 and
// -5 are stored as NULL, and 1 is the smallest number kept.
void TstHistUser::userIdNullUnlessPositive_data()
{
    QTest::addColumn<int>("uid");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("0") << 0 << QVariant();
    QTest::newRow("negative") << -5 << QVariant();
    QTest::newRow("1") << 1 << QVariant(1);
    QTest::newRow("person") << 123456 << QVariant(123456);
}

void TstHistUser::userIdNullUnlessPositive()
{
    QFETCH(int, uid);
    QFETCH(QVariant, stored);
    ins(Row{.CEv = heUserAdded, .UID = uid, .FIO = QStringLiteral("Кто-то")});
    const QVariant v = lastRow().value(5);
    // Whether the value is NULL is compared first, because toInt() turns a NULL into 0, and a
    // stored 0 would then look the same as no value.
    QCOMPARE(v.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(v.toInt(), stored.toInt());
}

// Each row gives the field, the width of its column and the length of the text handed in. A text
// of 300 letters for a column of 255 loses its last 45.
void TstHistUser::textsCutToTheirColumns_data()
{
    QTest::addColumn<int>("field"); // index in lastRow()
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("given");
    QTest::newRow("description 300") << 8 << 255 << 300;
    // A text exactly as long as the column must come back whole, which guards against a cut that
    // is one letter too short.
    QTest::newRow("description 255") << 8 << 255 << 255;
    QTest::newRow("comment 300") << 9 << 255 << 300;
    QTest::newRow("vehicle 100") << 6 << 70 << 100;
    QTest::newRow("person 250") << 3 << 200 << 250;
    QTest::newRow("card code 10") << 2 << 8 << 10;
    QTest::newRow("pass-holder number 40") << 4 << 32 << 40;
    QTest::newRow("operator 90") << 7 << 70 << 90;
}

// Puts a text of the given length into one field, leaves the others empty and compares what the
// table holds with the first letters of that text.
void TstHistUser::textsCutToTheirColumns()
{
    QFETCH(int, field);
    QFETCH(int, length);
    QFETCH(int, given);
    // Cyrillic, so that the cut is by characters of the column.
    QString text;
    // Runs through 32 letters again and again, so a letter tells its position. Had 300 letters
    // been cut at the front, the result would start 45 letters in, at place 45 % 32 = 13 of the
    // alphabet, and the comparison would fail.
    for (int i = 0; i < given; ++i)
        text += QChar(u'А' + i % 32);
    QStringList args(8);
    // Translates an index of lastRow() into a place in args. Index 7, the operator, is missing
    // because that text does not come from Row but from the session.
    const QHash<int, int> place{{2, 0}, {3, 1}, {4, 2}, {6, 3}, {8, 4}, {9, 5}};
    if (place.contains(field))
        args[place[field]] = text;
    // The change outlasts this data row, and init() undoes it before the next one.
    if (field == 7)
        m_session.OperFio = text;
    ins(Row{.CEv = heCardLost,
            .SHex = args[0],
            .FIO = args[1],
            .UIN = args[2],
            .NAuto = args[3],
            .Ev = args[4],
            .Comm = args[5]});
    // left() returns the whole text when it is not longer than the limit, so the same line serves
    // the row of exactly 255 letters.
    QCOMPARE(lastRow().value(field).toString(), text.left(length));
}

void TstHistUser::rowGoesWithTheCallersTransaction()
{
    // The row is part of the change it tells of: gone with its rollback,
    // kept with its commit, unseen by others until then.
    auto other = m_t->connect();
    // Counts by a person's name that no other test writes, so the rows left by other tests cannot
    // change the expected 0 and 1.
    const QString count = QStringLiteral("select count(*) from HIST_USER where FIO_USER=?");
    const Row row{
        .CEv = heUserDeleted, .FIO = QStringLiteral("Удалённый Человек"), .Ev = QStringLiteral("удалён")};
    {
        // The block ends the life of the first transaction object before a second one is opened on
        // the same connection.
        db::Transaction caller(*m_db);
        // A statement of the caller's own comes first, so the journal row joins a transaction that
        // is already in use.
        db::Query(caller, QStringLiteral("update HIST_USER set COMM='x' where CODE<0")).exec();
        InsHistUser(caller, m_session, m_clock, row);
        // The same count is taken from both sides: the writing transaction already sees its row,
        // while the second connection sees nothing before a commit.
        QCOMPARE(db::scalar(caller, count, {row.FIO}).toInt(), 1);
        QCOMPARE(db::scalar(*other, count, {row.FIO}).toInt(), 0);
        caller.rollback();
    }
    // After the rollback the count must still be 0. A journal function that committed by itself
    // would leave the row here.
    QCOMPARE(db::scalar(*other, count, {row.FIO}).toInt(), 0);

    db::Transaction caller(*m_db);
    InsHistUser(caller, m_session, m_clock, row);
    caller.commit();
    QCOMPARE(db::scalar(*other, count, {row.FIO}).toInt(), 1);
}

// The comment goes through the text rule: stored exactly and committed, or
// refused naming the column with the stored comment left as it was.
void TstHistUser::commentUnderTheTextRule_data()
{
    // The shared helpers set up the columns typed and refused and add the common difficult texts,
    // here with the title and the length of the comment column. An empty second value means that
    // the text is accepted.
    testsupport::addHostileColumns();
    testsupport::addHostileRows(QString(), QStringLiteral("Комментарий"), len::COMM, false);
    QTest::newRow("quotes") << QStringLiteral("Сказал: 'пропуск забыл'") << QString();
}

void TstHistUser::commentUnderTheTextRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    // A fresh row for each text, with a known earlier comment set below, so that a refusal can be
    // told from a comment that was merely empty.
    ins(Row{.CEv = hePhotoChanged});
    const int code = lastRow().value(10).toInt();
    setComment(*m_db, code, QStringLiteral("прежний"));
    try {
        setComment(*m_db, code, typed);
        // Reached only when nothing was thrown, so a text that should have been refused fails
        // here.
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    } catch (const Refusal& r) {
        // Only the beginning of the message is compared, so the table can name the column and the
        // reason without the whole wording.
        QVERIFY2(!refused.isEmpty() && r.text().startsWith(refused), qPrintable(r.text()));
    }
    // Read over a second connection, which sees committed data only. This shows that setComment()
    // ends its own transaction.
    auto other = m_t->connect();
    db::Transaction tr(*other, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select COMM from HIST_USER where CODE=?"));
    QCOMPARE(q.scalar({code}).toString(), refused.isEmpty() ? typed : QStringLiteral("прежний"));
}

// The first seven columns are the fields of the filter, and the last three are the expected where
// line, its parameters and the title. The order in the title differs from that in the statement,
// so the two have to be followed separately.
void TstHistUser::condition_data()
{
    QTest::addColumn<QDateTime>("dn");
    QTest::addColumn<QDateTime>("dk");
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("autoNum");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("title");

    const QDateTime dn(QDate(2024, 3, 4), QTime(0, 0));
    const QDateTime dk(QDate(2024, 3, 5), QTime(23, 59));
    const QString period = QStringLiteral(" c 04.03.2024 00:00 по 05.03.2024 23:59");
    const QString when = QStringLiteral("((DT >= ?) and (DT < ?))");
    // The end minute counts whole: the bound is the next minute, excluded.
    const QDateTime end(QDate(2024, 3, 6), QTime(0, 0));

    // With no condition at all the line still has to be a valid where clause, hence one on CODE.
    // There are no parameters and the title is empty.
    QTest::newRow("nothing") << QDateTime() << QDateTime() << QList<int>() << QString() << QString()
                             << QString() << QString() << "where CODE>0" << QVariantList() << QString();
    QTest::newRow("period") << dn << dk << QList<int>() << QString() << QString() << QString() << QString()
                            << "where " + when << QVariantList{dn, end} << period;
    // One question mark for each chosen event: {1, 9, 15} gives (?,?,?), and the three codes
    // follow the two bounds of the period in the parameters. The title only says that the events
    // are a selection.
    QTest::newRow("events") << dn << dk << QList<int>{1, 9, 15} << QString() << QString() << QString()
                            << QString() << "where " + when + " and (COD_EVENT in (?,?,?))"
                            << QVariantList{dn, end, 1, 9, 15} << period + " (выборочно)";
    // Without a period neither the clause nor the title has a part for it, and the first condition
    // follows where without an and.
    QTest::newRow("operator only") << QDateTime() << QDateTime() << QList<int>() << QString() << QString()
                                   << QString() << QStringLiteral("Иванов И.И.") << "where (FIO_OPER=?)"
                                   << QVariantList{QStringLiteral("Иванов И.И.")}
                                   << QStringLiteral(" оператора Иванов И.И.");
    QTest::newRow("person") << dn << dk << QList<int>() << QStringLiteral("Петров Пётр Петрович") << QString()
                            << QString() << QString() << "where " + when + " and (FIO_USER=?)"
                            << QVariantList{dn, end, QStringLiteral("Петров Пётр Петрович")}
                            << QStringLiteral(" по пользователю Петров Пётр Петрович") + period;
    QTest::newRow("card") << dn << dk << QList<int>() << QString() << QStringLiteral("0000001A") << QString()
                          << QString() << "where " + when + " and (NUM_KD=?)"
                          << QVariantList{dn, end, QStringLiteral("0000001A")}
                          << QStringLiteral(" по карте с кодом 0000001A") + period;
    QTest::newRow("vehicle") << dn << dk << QList<int>() << QString() << QString()
                             << QStringLiteral("А123ВС 77 Газель") << QString()
                             << "where " + when + " and (AUTO_NUM=?)"
                             << QVariantList{dn, end, QStringLiteral("А123ВС 77 Газель")}
                             << QStringLiteral(" по транспортному средству с №А123ВС 77 Газель") + period;
    // Shows both orders at once. The statement goes period, events, person, card, vehicle,
    // operator, and the parameters must follow it since they are bound by position. The title goes
    // operator, vehicle, card, person, period and then the mark of a selection.
    QTest::newRow("everything")
        << dn << dk << QList<int>{7} << QStringLiteral("О'Брайен Шон") << QStringLiteral("00ABCDEF")
        << QStringLiteral("А123ВС 77 Газель") << QStringLiteral("Сидорова А.А.")
        << "where " + when +
               " and (COD_EVENT in (?)) and (FIO_USER=?) and (NUM_KD=?) and (AUTO_NUM=?) and (FIO_OPER=?)"
        << QVariantList{dn,
                        end,
                        7,
                        QStringLiteral("О'Брайен Шон"),
                        QStringLiteral("00ABCDEF"),
                        QStringLiteral("А123ВС 77 Газель"),
                        QStringLiteral("Сидорова А.А.")}
        << QStringLiteral(
               " оператора Сидорова А.А. по транспортному средству с №А123ВС 77 Газель по карте с кодом "
               "00ABCDEF по пользователю О'Брайен Шон") +
               period + QStringLiteral(" (выборочно)");
    // The typed text appears in the parameters and in the title but not in the clause, so its
    // quote cannot end a string in the statement.
    QTest::newRow("quote stays a value")
        << QDateTime() << QDateTime() << QList<int>() << QStringLiteral("x' or 1=1 --") << QString()
        << QString() << QString() << "where (FIO_USER=?)" << QVariantList{QStringLiteral("x' or 1=1 --")}
        << QStringLiteral(" по пользователю x' or 1=1 --");
}

void TstHistUser::condition()
{
    QFETCH(QDateTime, dn);
    QFETCH(QDateTime, dk);
    QFETCH(QList<int>, events);
    QFETCH(QString, user);
    QFETCH(QString, card);
    QFETCH(QString, autoNum);
    QFETCH(QString, oper);
    QFETCH(QString, where);
    QFETCH(QVariantList, params);
    QFETCH(QString, title);
    // The braces fill ProtoFilter by position. Person, card, vehicle and operator are all strings,
    // so a change in their order would compile and mix them up.
    const ProtoCondition c = buildProtoCondition({dn, dk, events, user, card, autoNum, oper});
    QCOMPARE(c.where, where);
    QCOMPARE(c.params, params);
    QCOMPARE(c.title, title);
}

// Runs the journal's statement with the given condition and returns the descriptions of the rows
// found. The statement is a list of lines, of which only the where line is replaced, so the rows
// come in its default order.
QStringList TstHistUser::eventsOf(const ProtoCondition& c)
{
    QStringList lines = protoStatement();
    lines[WhereLine] = c.where;
    QStringList found;
    // Index 7 is the place of EVENT_ among the columns of the journal. The tests write a distinct
    // text there to know their rows again.
    for (const QVariantList& row : readProtoRows(*m_db, lines, c.params))
        found << row.at(7).toString();
    return found;
}

void TstHistUser::conditionSelectsRows_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote in the person") << QStringLiteral("О'Брайен Шон") << QString()
                                         << QStringList{QStringLiteral("q1"), QStringLiteral("q3")};
    QTest::newRow("quote in the operator") << QString() << QStringLiteral("Д'Артаньян")
                                           << QStringList{QStringLiteral("q2"), QStringLiteral("q3")};
    QTest::newRow("both") << QStringLiteral("О'Брайен Шон") << QStringLiteral("Д'Артаньян")
                          << QStringList{QStringLiteral("q3")};
    // Pasted into the statement, this text would make the condition true for every row. As a value
    // it matches no person, so nothing is found.
    QTest::newRow("injection is only a value")
        << QStringLiteral("x' or '1'='1") << QString() << QStringList();
}

void TstHistUser::conditionSelectsRows()
{
    QFETCH(QString, user);
    QFETCH(QString, oper);
    QFETCH(QStringList, found);
    static bool seeded = false;
    // The function runs once for each data row while the table keeps its contents. Writing again
    // would double q1 to q3 in the lists compared below.
    if (!seeded) {
        const QDateTime at(QDate(2024, 2, 1), QTime(12, 0));
        write(at, QStringLiteral("Иванов И.И."), 9, 0, {}, QStringLiteral("О'Брайен Шон"), {}, {},
              QStringLiteral("q1"));
        write(at.addSecs(60), QStringLiteral("Д'Артаньян"), 9, 0, {}, QStringLiteral("Другой"), {}, {},
              QStringLiteral("q2"));
        write(at.addSecs(120), QStringLiteral("Д'Артаньян"), 9, 0, {}, QStringLiteral("О'Брайен Шон"), {}, {},
              QStringLiteral("q3"));
        seeded = true;
    }
    // The period is the one day on which only this test writes, which keeps the rows of the others
    // out of the result.
    ProtoFilter f;
    f.DN = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    f.DK = QDateTime(QDate(2024, 2, 1), QTime(23, 59));
    f.user = user;
    f.oper = oper;
    QCOMPARE(eventsOf(buildProtoCondition(f)), found);
}

void TstHistUser::periodEndMinuteIsWhole_data()
{
    // The period 10:00 .. 10:05 as the filter gives it (to the minute), and
    // rows written at moments around its ends.
    QTest::addColumn<QTime>("at");
    QTest::addColumn<bool>("shown");
    QTest::newRow("before the start") << QTime(9, 59, 59) << false;
    QTest::newRow("the start") << QTime(10, 0, 0) << true;
    QTest::newRow("inside") << QTime(10, 3, 0) << true;
    QTest::newRow("end minute, first second") << QTime(10, 5, 0) << true;
    QTest::newRow("end minute, mid") << QTime(10, 5, 30) << true;
    // With a bound of 10:05:59 this moment would be lost. The condition asks for less than 10:06,
    // so it is found, and the row at 10:06:00 is not.
    QTest::newRow("end minute, last moment") << QTime(10, 5, 59, 999) << true;
    QTest::newRow("next minute") << QTime(10, 6, 0) << false;
}

void TstHistUser::periodEndMinuteIsWhole()
{
    QFETCH(QTime, at);
    QFETCH(bool, shown);
    const QDate day(2023, 7, 1);
    // The moment is part of the text, for example end-100530000 for 10:05:30. Rows of earlier data
    // rows remain on the same day, and this tells the new one from them.
    const QString text = QStringLiteral("end-") + at.toString(QStringLiteral("hhmmsszzz"));
    write(QDateTime(day, at), QStringLiteral("Иванов И.И."), heCardIssued, 0, {}, {}, {}, {}, text);
    ProtoFilter f;
    f.DN = QDateTime(day, QTime(10, 0));
    f.DK = QDateTime(day, QTime(10, 5));
    QCOMPARE(eventsOf(buildProtoCondition(f)).contains(text), shown);
}

// A sortable field is followed by DT and CODE, so that rows with equal values have a fixed order,
// while DT itself is not repeated. For other fields an empty text means that they do not sort.
void TstHistUser::orderBy_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("order");
    QTest::newRow("date") << "DT"
                          << "order by DT, CODE";
    QTest::newRow("event") << "COD_EVENT"
                           << "order by COD_EVENT, DT, CODE";
    QTest::newRow("operator") << "FIO_OPER"
                              << "order by FIO_OPER, DT, CODE";
    QTest::newRow("description") << "EVENT_"
                                 << "order by EVENT_, DT, CODE";
    QTest::newRow("card") << "NUM_KD" << QString();
    QTest::newRow("person") << "FIO_USER" << QString();
    QTest::newRow("comment") << "COMM" << QString();
}

void TstHistUser::orderBy()
{
    QFETCH(QString, field);
    QFETCH(QString, order);
    QCOMPARE(protoOrderBy(field), order);
}

void TstHistUser::rowsInTheStatementsOrder_data()
{
    QTest::addColumn<QString>("field");
    for (const char* field : {"DT", "COD_EVENT", "FIO_OPER", "EVENT_"})
        QTest::newRow(field) << QString::fromLatin1(field);
    // This field has no order, as orderBy_data() shows, so the order line becomes empty. Both ways
    // of reading must agree in that case too.
    QTest::newRow("no order") << QStringLiteral("FIO_USER");
}

// The rows come in the order the whole statement gives them: equal moments,
// moments apart by less than a millisecond, a row without one, Cyrillic
// texts in their collation's order.
void TstHistUser::rowsInTheStatementsOrder()
{
    QFETCH(QString, field);
    static bool seeded = false;
    if (!seeded) {
        const QDateTime at(QDate(2022, 5, 10), QTime(9, 0));
        // This row and the next share one moment, so only CODE separates them when sorting by
        // date. The texts below differ in case and in the letter ё, where the collation decides
        // and not the code of the letter.
        write(at, QStringLiteral("Яковлев Я.Я."), heCardLost, 0, {}, {}, {}, {}, QStringLiteral("ёлка"));
        write(at, QStringLiteral("Акимов А.А."), heCardIssued, 0, {}, {}, {}, {}, QStringLiteral("Ель"));
        write(at.addSecs(-60), QStringLiteral("акимов а.а."), heCardLost, 0, {}, {}, {}, {},
              QStringLiteral("ель"));
        write(at.addSecs(60), QStringLiteral("Яковлев Я.Я."), heUserAdded, 0, {}, {}, {}, {},
              QStringLiteral("Жук"));
        // These rows go in by plain SQL because write() stamps a moment and takes a QDateTime,
        // which stops at milliseconds. Here DT is left out. Below it is given in ticks of 1/10000
        // s, 9 * 3600 * 10000 = 324000000 for nine o'clock, plus 2 and then 1.
        m_db->execute(QStringLiteral("insert into HIST_USER (CODE, COD_EVENT, EVENT_) "
                                     "values (gen_id(GEN_HIST_User, 1), ?, ?)"),
                      {heCardIssued, QStringLiteral("без даты")});
        // Moments 1/10000 s apart, the later one written first (the smaller
        // CODE): within the millisecond they would tie.
        for (quint32 ticks : {2u, 1u})
            m_db->execute(QStringLiteral("insert into HIST_USER (CODE, DT, COD_EVENT, EVENT_) "
                                         "values (gen_id(GEN_HIST_User, 1), ?, ?, ?)"),
                          {QVariant::fromValue(db::Timestamp{QDate(2022, 5, 10), 9 * 3600 * 10000 + ticks}),
                           heCardLost, QStringLiteral("доля %1").arg(ticks)});
        seeded = true;
    }
    QStringList lines = protoStatement();
    lines[OrderLine] = protoOrderBy(field);
    QList<QVariantList> whole;
    {
        // The reference is read by the statement run as a whole, with values fetched by field name
        // in the order of protoColumns(), which gives rows of the same shape as those of
        // readProtoRows().
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        db::Query q(tr, lines.join(u'\n'));
        q.exec();
        while (q.next()) {
            QVariantList row;
            for (const ProtoColumn& c : protoColumns())
                row << q.value(QString::fromLatin1(c.field));
            whole << row;
        }
    }
    // Makes sure that there is something to compare, since two empty lists would be equal as well.
    QVERIFY(whole.size() >= 5);
    QCOMPARE(readProtoRows(*m_db, lines, {}), whole);
}

void TstHistUser::exportReadBack()
{
    const QDateTime at(QDate(2024, 1, 15), QTime(8, 5, 7));
    // The comment starts with a quote, which a spreadsheet can take as its mark for text and drop.
    // It must come back from the file with both quotes.
    write(at, QStringLiteral("Сидорова А.А."), heCardIssued, 5, QStringLiteral("0000001A"),
          QStringLiteral("Петров Пётр Петрович"), QStringLiteral("Т-17"), {}, QStringLiteral("e1"),
          QStringLiteral("'в кавычках'"));
    // Most fields are left empty here, and they should turn into empty cells. The user number 0
    // stands for no person.
    write(at.addSecs(3600), QStringLiteral("Сидорова А.А."), heBlackListed, 0, {}, {}, {},
          QStringLiteral("А123ВС 77 Газель"), QStringLiteral("e2"));

    ProtoFilter f;
    f.DN = QDateTime(QDate(2024, 1, 15), QTime(0, 0));
    f.DK = QDateTime(QDate(2024, 1, 15), QTime(23, 59));
    const ProtoCondition c = buildProtoCondition(f);
    QStringList lines = protoStatement();
    lines[WhereLine] = c.where;
    const QList<QVariantList> rows = readProtoRows(*m_db, lines, c.params);
    QCOMPARE(rows.size(), 2);

    std::unique_ptr<printing::Workbook> wb = exportProto(*m_excel, rows, c.title);
    auto sheet = wb->sheet(1);
    QCOMPARE(sheet->orientation(), printing::Orientation::Landscape);
    const QString path = m_dir.filePath(QStringLiteral("Протокол.xls"));
    wb->saveAs(path);
    wb->close();

    // The checks from here on read the saved file, so they cover what survives the .xls format.
    // The sheet is fetched again because the earlier one belonged to the closed workbook.
    wb = m_excel->open(path);
    sheet = wb->sheet(1);
    QCOMPARE(sheet->cellText(1, 1),
             QStringLiteral("Протокол действий операторов c 15.01.2024 00:00 по 15.01.2024 23:59"));
    QVERIFY(sheet->format(1, 1).bold);
    QVERIFY(sheet->format(1, 1).merged);
    QCOMPARE(sheet->format(1, 1).horizontal, printing::HAlign::Center);
    // Header row without the operator column.
    QCOMPARE(sheet->values(QStringLiteral("A3:I3")),
             (QList<QVariantList>{{QStringLiteral("Дата"), QStringLiteral("Тип события"),
                                   QStringLiteral("Hex-код карты"), QStringLiteral("ФИО пользователя"),
                                   QStringLiteral("№ личной карты"), QStringLiteral("№ и марка автомобиля"),
                                   QStringLiteral("Описание события"), QStringLiteral("Комментарий"),
                                   QVariant()}}));
    const printing::CellFormat header = sheet->format(3, 2);
    QVERIFY(header.bold);
    QVERIFY(header.wrap);
    QCOMPARE(header.top, printing::BorderWeight::Medium);
    QCOMPARE(header.vertical, printing::VAlign::Center);
    // Data rows.
    QCOMPARE(sheet->cellText(4, 1), QStringLiteral("15.01.2024 08:05"));
    // The text shows minutes only, but the cell keeps the whole moment: 08:05:07 is displayed as
    // 08:05, and the serial number still contains the 7 seconds.
    QCOMPARE(sheet->cell(4, 1).toDouble(), printing::toSerial(at));
    // Numbers come back from the sheet as doubles, so the event codes are written 9.0 and 7.0. A
    // field without a value is an invalid QVariant and not an empty string.
    QCOMPARE(
        sheet->values(QStringLiteral("B4:I5")),
        (QList<QVariantList>{{9.0, QStringLiteral("0000001A"), QStringLiteral("Петров Пётр Петрович"),
                              QStringLiteral("Т-17"), QVariant(), QStringLiteral("e1"),
                              QStringLiteral("'в кавычках'"), QVariant()},
                             {7.0, QVariant(), QVariant(), QVariant(), QStringLiteral("А123ВС 77 Газель"),
                              QStringLiteral("e2"), QVariant(), QVariant()}}));
    QCOMPARE(sheet->format(5, 3).bottom, printing::BorderWeight::Thin);
    QCOMPARE(sheet->format(5, 3).bottomStyle, printing::LineStyle::Continuous);
    // Column C ("Выполнил оператор") is gone: the operator is nowhere.
    for (int row = 1; row <= 6; ++row)
        for (int column = 1; column <= 10; ++column)
            QVERIFY(!sheet->cellText(row, column).contains(QStringLiteral("Сидорова")));
    // The borders end with the eighth column, and the ninth has none after the removal of the
    // operator's column.
    QCOMPARE(sheet->format(4, 9).bottomStyle, printing::LineStyle::None);
    // The title is in row 1, the header in row 3 and the two data rows in 4 and 5, so row 6 is the
    // first one after the table.
    QCOMPARE(sheet->cell(6, 1), QVariant());
    QCOMPARE(sheet->orientation(), printing::Orientation::Landscape);
    wb->close();
}

void TstHistUser::exportOperatorHeading()
{
    // A title that begins with the operator replaces the plural word of the heading, so the noun
    // is not said twice.
    QCOMPARE(exportHeading(QStringLiteral(" оператора Иванов И.И.")),
             QStringLiteral("Протокол действий оператора Иванов И.И."));
    QCOMPARE(exportHeading(QString()), QStringLiteral("Протокол действий операторов"));
    // Only the beginning of the title counts. The same word at the end of a person's name leaves
    // the plural heading in place.
    QCOMPARE(exportHeading(QStringLiteral(" по пользователю Петров оператора")),
             QStringLiteral("Протокол действий операторов по пользователю Петров оператора"));
}

// Runs on QCoreApplication, which is enough because no widget is created here.
QTEST_GUILESS_MAIN(TstHistUser)
#include "tst_histuser.moc"
