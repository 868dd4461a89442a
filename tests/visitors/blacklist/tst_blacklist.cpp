// The black list without its windows, on a real database: the check, a
// visitor's entry with its journal row, the edit, the removal of an
// employee's and a visitor's row (all or nothing), the names, the order
// lines, and the export read back from a headless office.

#include "core/coresupport.h"

#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/refusal.h"
#include "tests/printing/officeprocesses.h"
#include "visitors/blacklist/blacklist.h"

#include <QTemporaryDir>
#include <QTest>

// Tests call the blacklist functions directly and read the tables back. One database serves them
// all; init empties it between tests, and triggers provoke the failures that must roll everything
// back. The export tests start a headless office, save a file and open it again in another one.
class TstBlackList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void capitalised_data();
    void capitalised();
    void orderLines_data();
    void orderLines();

    void checkGoesOnOrAbandons();
    void entryOfVisitor();
    void entryRefusedWritesNothing();
    void entryTextsFitOrAreRefused();
    void editWritesNoJournal();
    void editOfEmployeeKeepsNames();
    void removalOfEmployeeEnteredTwice();
    void removalOfVisitor();
    void refusedRemovalChangesNothing_data();
    void refusedRemovalChangesNothing();

    void exportReadBack();
    void exportOfEmptyList();

private:
    // The result is built before tr is destroyed, so the list stays valid after the transaction
    // has ended.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {})
    {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(tr, sql, params);
    }
    QStringList dump();

    // Declared before m_db so that the connection is destroyed first.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    TOperatorSession m_session;
    FixedClock m_clock{QDateTime(QDate(2024, 6, 7), QTime(11, 12, 13))};
    // Holds the exported workbooks; the directory and its files are removed along with the test
    // object.
    QTemporaryDir m_dir;
};

void TstBlackList::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    // The employee used wherever a test needs a black-list row with a USER_ID; visitors' rows
    // leave that column null.
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME) values "
                                 "(4, 'Сидоров', 'Сидор', 'Сидорович')"));
    m_db->execute(QStringLiteral("create exception E_NO_BL 'удаление запрещено'"));
    m_db->execute(QStringLiteral("create table NODEL (ID integer)"));
    // Refuses to delete rows whose N is listed in NODEL. It goes by row number and not by USER_ID,
    // so it can block a visitor's row too.
    m_db->execute(QStringLiteral("create trigger T_BL_NODEL for BP_Black_List active before delete as begin "
                                 "if (exists(select 1 from NODEL where ID = old.N)) then exception "
                                 "E_NO_BL; end"));
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.OperNick = QStringLiteral("petrov");
}

// Runs after the last test: every office process started by the export tests must have gone by
// then.
void TstBlackList::cleanupTestCase()
{
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// NODEL goes first, since row numbers left there by the refused removals would make the trigger
// stop the next delete.
void TstBlackList::init()
{
    m_db->execute(QStringLiteral("delete from NODEL"));
    m_db->execute(QStringLiteral("delete from BP_Black_List"));
    m_db->execute(QStringLiteral("delete from HIST_USER"));
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST=null"));
}

// Turns the black list, the journal and the employees' flags into text lines. Taken before and
// after a failed operation, two equal dumps show that nothing in these columns changed, and a
// mismatch prints readably. The fixed sort orders keep equal contents equal.
QStringList TstBlackList::dump()
{
    QStringList out;
    for (const char* sql : {"select N, USER_ID, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, COMMENT, "
                            "NICKNAME, DT from BP_Black_List order by N",
                            "select COD_EVENT, USER_ID, FIO_USER, EVENT_ from HIST_USER order by CODE",
                            "select USER_ID, BLACK_LIST from PERSONNEL order by USER_ID"})
        for (const QVariantList& row : rows(QString::fromLatin1(sql))) {
            QStringList cells;
            // Null is written as <null> so that it cannot be mistaken for an empty string, and
            // times are kept to the millisecond.
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>")
                          : v.typeId() == QMetaType::QDateTime
                              ? v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                              : v.toString());
            out << cells.join(u'|');
        }
    return out;
}

void TstBlackList::capitalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("lowered");
    // Outer blanks go and the first letter is raised. Rest::Kept leaves the other letters as
    // typed, while Rest::Lowered lowers them all, even after the hyphen: "Иванов-петров", not
    // "Иванов-Петров".
    QTest::newRow("mixed") << "  иВАНОВ-пЕТРОВ "
                           << "ИВАНОВ-пЕТРОВ"
                           << "Иванов-петров";
    QTest::newRow("ё") << "ёлкин"
                       << "Ёлкин"
                       << "Ёлкин";
    // An apostrophe does not start a new word either, so the lowered form is "О'брайен".
    QTest::newRow("capitals") << "О'БРАЙЕН"
                              << "О'БРАЙЕН"
                              << "О'брайен";
    // Blanks alone give an empty string, so raising the first letter must cope with there being
    // none.
    QTest::newRow("blank") << "   "
                           << ""
                           << "";
}

void TstBlackList::capitalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, lowered);
    QCOMPARE(fieldtext::capitalised(typed, fieldtext::Rest::Kept), kept);
    QCOMPARE(fieldtext::capitalised(typed, fieldtext::Rest::Lowered), lowered);
}

void TstBlackList::orderLines_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("order");
    // The name column is no single database field, so it sorts by surname and first name; the
    // other sortable fields use the same pair to break ties.
    QTest::newRow("ФИО") << "FIO"
                         << "order by F_NAME, S_NAME";
    QTest::newRow("Организация") << "N_ORG"
                                 << "order by N_ORG, F_NAME, S_NAME";
    QTest::newRow("Должность") << "JOB"
                               << "order by JOB, F_NAME, S_NAME";
    QTest::newRow("Паспортные данные") << "PASSPORT"
                                       << "order by PASSPORT, F_NAME, S_NAME";
    QTest::newRow("Дата") << "DT"
                          << "order by DT, F_NAME, S_NAME";
    QTest::newRow("Оператор") << "NICKNAME"
                              << "order by NICKNAME, F_NAME, S_NAME";
    QTest::newRow("Причина") << "COMMENT"
                             << "order by COMMENT, F_NAME, S_NAME";
    // This column has no order line, and the empty result means that no sorting is applied.
    QTest::newRow("Бывший сотрудник") << "ST"
                                      << "";
    // Text that is not a known field gives an empty line, so it never becomes part of the SQL.
    QTest::newRow("something else") << "N; drop table X"
                                    << "";
}

void TstBlackList::orderLines()
{
    QFETCH(QString, field);
    QFETCH(QString, order);
    QCOMPARE(blacklist::orderBy(field), order);
    // Runs the order line behind the real query, so a misspelt column raises a database error. The
    // table is empty in this test, hence the empty result.
    if (!order.isEmpty())
        QVERIFY(rows(blacklist::sql::QWork().first() + u'\n' + order).isEmpty());
}

void TstBlackList::checkGoesOnOrAbandons()
{
    blacklist::enterVisitor(*m_db, m_session, m_clock,
                            {.F_NAME = QStringLiteral("Иванов"), .S_NAME = QStringLiteral("Иван")});
    int shown = 0;
    QList<TDMBuro::BlackListHit> seen;
    const auto window = [&](bool goOn) {
        return [&, goOn](const QList<TDMBuro::BlackListHit>& hits) {
            ++shown;
            seen = hits;
            return goOn;
        };
    };
    // A clean person: no window, the operation goes on.
    QVERIFY(blacklist::check(*m_db, QStringLiteral("Петров"), QStringLiteral("Иван"), {}, window(false)));
    QCOMPARE(shown, 0);
    // The match ignores letter case, and the patronymic "Ильич" does not prevent a hit, because
    // the entry on the list has none.
    QVERIFY(blacklist::check(*m_db, QStringLiteral("ИВАНОВ"), QStringLiteral("иван"), QStringLiteral("Ильич"),
                             window(true)));
    QCOMPARE(shown, 1);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].FIO(), QStringLiteral("Иванов Иван"));
    // The window's answer is passed on: with a hit and goOn false, check returns false and the
    // operation is dropped.
    QVERIFY(!blacklist::check(*m_db, QStringLiteral("Иванов"), QStringLiteral("Иван"), {}, window(false)));
    QCOMPARE(shown, 2);
}

void TstBlackList::entryOfVisitor()
{
    // Typed with stray blanks and mixed case so that both kinds of clean-up in normalised are
    // exercised.
    const blacklist::Entry typed{.F_NAME = QStringLiteral("  пЕТРОВ "),
                                 .S_NAME = QStringLiteral("ПЁТР"),
                                 .M_NAME = QStringLiteral(" петрович"),
                                 .N_ORG = QStringLiteral(" ООО Ромашка "),
                                 .JOB = QStringLiteral(" водитель"),
                                 .PASSPORT = QStringLiteral("АВ 1 "),
                                 .COMMENT = QStringLiteral(" кража ")};
    // An empty string means that the entry is acceptable.
    QCOMPARE(blacklist::entryError(typed), QString());
    const blacklist::Entry e = blacklist::normalised(typed);
    // Names are trimmed, capitalised and lowered: "  пЕТРОВ " becomes "Петров".
    QCOMPARE(e.F_NAME, QStringLiteral("Петров"));
    QCOMPARE(e.S_NAME, QStringLiteral("Пётр"));
    QCOMPARE(e.M_NAME, QStringLiteral("Петрович"));
    // The organisation is only trimmed; lowering it as the names are would spoil "ООО Ромашка".
    QCOMPARE(e.N_ORG, QStringLiteral("ООО Ромашка"));
    blacklist::enterVisitor(*m_db, m_session, m_clock, e);
    const auto stored = rows(QStringLiteral("select F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, COMMENT, "
                                            "NICKNAME, DT, USER_ID, VST_ID from BP_Black_List"));
    QCOMPARE(stored.size(), 1);
    // The operator's nickname and the clock's time come from the session and clock, not from the
    // entry. USER_ID and VST_ID stay null, which tells this row from an employee's.
    QCOMPARE(stored[0],
             (QVariantList{QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"),
                           QStringLiteral("ООО Ромашка"), QStringLiteral("водитель"), QStringLiteral("АВ 1"),
                           QStringLiteral("кража"), QStringLiteral("petrov"), m_clock.now(), QVariant(),
                           QVariant()}));
    // The journal holds the three names joined by single spaces and the operator's full name,
    // where the black list holds the nickname.
    QCOMPARE(rows(QStringLiteral("select COD_EVENT, USER_ID, FIO_USER, EVENT_, FIO_OPER from HIST_USER")),
             (QList<QVariantList>{{7, QVariant(), QStringLiteral("Петров Пётр Петрович"),
                                   QStringLiteral("внесение пользователя в черный список"),
                                   QStringLiteral("Петров П.П.")}}));
}

void TstBlackList::entryRefusedWritesNothing()
{
    // A surname of blanks counts as missing even when the first name is given.
    QCOMPARE(blacklist::entryError({.F_NAME = QStringLiteral("   "), .S_NAME = QStringLiteral("Иван")}),
             QStringLiteral("Укажите фамилию посетителя!"));
    // The journal row cannot be written: the black-list row goes with it.
    m_db->execute(QStringLiteral("create trigger T_HU_NOINS for HIST_USER active before insert as "
                                 "begin exception E_NO_BL; end"));
    const QStringList before = dump();
    QVERIFY_THROWS_EXCEPTION(
        db::Error, blacklist::enterVisitor(*m_db, m_session, m_clock, {.F_NAME = QStringLiteral("Ким")}));
    // init does not drop triggers, so left in place this one would make the journal inserts of
    // later tests fail.
    m_db->execute(QStringLiteral("drop trigger T_HU_NOINS"));
    QCOMPARE(dump(), before);
}

void TstBlackList::entryTextsFitOrAreRefused()
{
    // Texts as long as their columns are stored whole; one longer is refused
    // naming its field, and neither the entry nor its edit writes anything.
    const auto fill = [](int n) { return QString(n, u'ж'); };
    // Filled by position: the three names, organisation, job, passport and reason, in the order in
    // which the query below measures them. The Cyrillic letter takes more than one byte in UTF-8,
    // so the limits are shown to count characters and not bytes.
    const blacklist::Entry full{fill(64), fill(64), fill(64), fill(100), fill(100), fill(128), fill(255)};
    blacklist::enterVisitor(*m_db, m_session, m_clock, full);
    const QString lengths = QStringLiteral(
        "select char_length(F_NAME), char_length(S_NAME), char_length(M_NAME), char_length(N_ORG), "
        "char_length(JOB), char_length(PASSPORT), char_length(COMMENT) from BP_Black_List");
    const QList<QVariantList> stored{{64, 64, 64, 100, 100, 128, 255}};
    QCOMPARE(rows(lengths), stored);
    const int n = rows(QStringLiteral("select N from BP_Black_List")).first().first().toInt();
    blacklist::Entry longer = full;
    // 101 characters against a limit of 100, with the other fields left at their exact limits, so
    // only the organisation can be at fault.
    longer.N_ORG = fill(101);
    // Entry and edit are both tried, since each writes the texts by its own path.
    for (const bool edit : {false, true}) {
        try {
            if (edit)
                blacklist::updateEntry(*m_db, n, longer);
            else
                blacklist::enterVisitor(*m_db, m_session, m_clock, longer);
            QFAIL("a text longer than its column was written");
        } catch (const Refusal& r) {
            QVERIFY2(r.text().startsWith(QStringLiteral("Текст в поле \"Организация\" длиннее 100 символов")),
                     qPrintable(r.text()));
        }
        // The row written earlier is still the only one and has its old lengths, so neither the
        // insert nor the update took effect.
        QCOMPARE(rows(lengths), stored);
    }
}

void TstBlackList::editWritesNoJournal()
{
    blacklist::enterVisitor(*m_db, m_session, m_clock, {.F_NAME = QStringLiteral("Ким")});
    // Drops the journal row of the entry itself, so that anything found at the end would have come
    // from the edit.
    m_db->execute(QStringLiteral("delete from HIST_USER"));
    const int n = rows(QStringLiteral("select N from BP_Black_List")).first().first().toInt();
    // Every text is replaced, including the patronymic left out here, which ends up empty.
    // updateEntry takes no session, and NICKNAME keeps the operator who made the entry.
    blacklist::updateEntry(*m_db, n,
                           blacklist::normalised({.F_NAME = QStringLiteral("ли"),
                                                  .S_NAME = QStringLiteral("ан"),
                                                  .N_ORG = QStringLiteral("Лютик"),
                                                  .JOB = QStringLiteral("грузчик"),
                                                  .PASSPORT = QStringLiteral("СС 3"),
                                                  .COMMENT = QStringLiteral("драка")}));
    QCOMPARE(rows(QStringLiteral("select F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, COMMENT, NICKNAME "
                                 "from BP_Black_List")),
             (QList<QVariantList>{{QStringLiteral("Ли"), QStringLiteral("Ан"), QString(),
                                   QStringLiteral("Лютик"), QStringLiteral("грузчик"), QStringLiteral("СС 3"),
                                   QStringLiteral("драка"), QStringLiteral("petrov")}}));
    QVERIFY(rows(QStringLiteral("select * from HIST_USER")).isEmpty());
}

void TstBlackList::editOfEmployeeKeepsNames()
{
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST='1' where USER_ID=4"));
    m_db->execute(QStringLiteral("insert into BP_Black_List (USER_ID, F_NAME, S_NAME, M_NAME) values "
                                 "(4, 'СИДОРОВ', 'сидор', 'Сидорович')"));
    const int n = rows(QStringLiteral("select N from BP_Black_List")).first().first().toInt();
    // The final true leaves the names exactly as they are stored, "СИДОРОВ" and "сидор" included,
    // while the reason is still trimmed. Without it an edit of the reason would also rewrite the
    // employee's names.
    const blacklist::Entry e = blacklist::normalised({.F_NAME = QStringLiteral("СИДОРОВ"),
                                                      .S_NAME = QStringLiteral("сидор"),
                                                      .M_NAME = QStringLiteral("Сидорович"),
                                                      .COMMENT = QStringLiteral(" прогулы ")},
                                                     true);
    blacklist::updateEntry(*m_db, n, e);
    QCOMPARE(rows(QStringLiteral("select F_NAME, S_NAME, COMMENT from BP_Black_List")),
             (QList<QVariantList>{
                 {QStringLiteral("СИДОРОВ"), QStringLiteral("сидор"), QStringLiteral("прогулы")}}));
    // The edit stays within the black list: the employee's own names and flag are as before.
    QCOMPARE(
        rows(QStringLiteral("select F_NAME, S_NAME, BLACK_LIST from PERSONNEL where USER_ID=4")),
        (QList<QVariantList>{{QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("1")}}));
    QVERIFY(rows(QStringLiteral("select * from HIST_USER")).isEmpty());
}

void TstBlackList::removalOfEmployeeEnteredTwice()
{
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST='1' where USER_ID=4"));
    for (int i = 0; i < 2; ++i)
        m_db->execute(QStringLiteral("insert into BP_Black_List (USER_ID, F_NAME, S_NAME) values "
                                     "(4, 'Сидоров', 'Сидор')"));
    // A visitor's row that must outlive the removal of the employee.
    blacklist::enterVisitor(*m_db, m_session, m_clock, {.F_NAME = QStringLiteral("Ким")});
    m_db->execute(QStringLiteral("delete from HIST_USER"));
    // The smallest N is the first of the employee's two rows. Only this one is passed to remove,
    // yet both must go.
    const int n = rows(QStringLiteral("select min(N) from BP_Black_List")).first().first().toInt();
    blacklist::remove(*m_db, m_session, m_clock,
                      {.N = n, .USER_ID = 4, .FIO = QStringLiteral("Сидоров Сидор Сидорович")});
    QCOMPARE(rows(QStringLiteral("select F_NAME, USER_ID from BP_Black_List")),
             (QList<QVariantList>{{QStringLiteral("Ким"), QVariant()}}));
    // With no row left for the employee, the flag is cleared as well.
    QCOMPARE(rows(QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=4")),
             (QList<QVariantList>{{QVariant()}}));
    // One journal row, although two black-list rows were deleted.
    QCOMPARE(rows(QStringLiteral("select COD_EVENT, USER_ID, FIO_USER, EVENT_ from HIST_USER")),
             (QList<QVariantList>{{8, 4, QStringLiteral("Сидоров Сидор Сидорович"),
                                   QStringLiteral("исключение пользователя из черного списка")}}));
}

void TstBlackList::removalOfVisitor()
{
    blacklist::enterVisitor(*m_db, m_session, m_clock, {.F_NAME = QStringLiteral("Ким")});
    // A second visitor, also with a null USER_ID: only the row with the given N may go, so "Ли"
    // has to stay.
    blacklist::enterVisitor(*m_db, m_session, m_clock, {.F_NAME = QStringLiteral("Ли")});
    m_db->execute(QStringLiteral("delete from HIST_USER"));
    const int n =
        rows(QStringLiteral("select N from BP_Black_List where F_NAME='Ким'")).first().first().toInt();
    blacklist::remove(*m_db, m_session, m_clock,
                      {.N = n, .USER_ID = QVariant(), .FIO = QStringLiteral("Ким  ")});
    QCOMPARE(rows(QStringLiteral("select F_NAME from BP_Black_List")),
             (QList<QVariantList>{{QStringLiteral("Ли")}}));
    // The name reaches the journal as it was passed in, trailing blanks included, so trimming it
    // is up to the caller.
    QCOMPARE(rows(QStringLiteral("select COD_EVENT, USER_ID, FIO_USER, EVENT_ from HIST_USER")),
             (QList<QVariantList>{{8, QVariant(), QStringLiteral("Ким  "),
                                   QStringLiteral("исключение пользователя из черного списка")}}));
}

// Both kinds of row are tried because they are removed differently: an employee's by USER_ID
// together with the flag, a visitor's by N alone.
void TstBlackList::refusedRemovalChangesNothing_data()
{
    QTest::addColumn<bool>("employee");
    QTest::newRow("employee") << true;
    QTest::newRow("visitor") << false;
}

void TstBlackList::refusedRemovalChangesNothing()
{
    QFETCH(bool, employee);
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST='1' where USER_ID=4"));
    m_db->execute(QStringLiteral("insert into BP_Black_List (USER_ID, F_NAME) values (4, 'Сидоров')"));
    blacklist::enterVisitor(*m_db, m_session, m_clock, {.F_NAME = QStringLiteral("Ким")});
    // Bars every row now on the list, so the delete fails whichever kind is removed.
    m_db->execute(QStringLiteral("insert into NODEL (ID) select N from BP_Black_List"));
    const QString name = employee ? QStringLiteral("Сидоров") : QStringLiteral("Ким");
    const int n =
        rows(QStringLiteral("select N from BP_Black_List where F_NAME=?"), {name}).first().first().toInt();
    const QStringList before = dump();
    // Caught by hand because the error's text is needed: the message shown to the operator must
    // keep the database's own reason behind its prefix.
    try {
        blacklist::remove(
            *m_db, m_session, m_clock,
            {.N = n, .USER_ID = employee ? QVariant(4) : QVariant(), .FIO = QStringLiteral("X")});
        QFAIL("the trigger let the delete through");
    } catch (const db::Error& e) {
        QVERIFY(blacklist::removeErrorText(e.text()).startsWith(
            QStringLiteral("Ошибка при удалении из черного списка: ")));
        QVERIFY(blacklist::removeErrorText(e.text()).contains(QStringLiteral("удаление запрещено")));
    }
    // Rows, journal and flag are the same as before the attempt, for the employee as well as the
    // visitor.
    QCOMPARE(dump(), before);
}

void TstBlackList::exportReadBack()
{
    // Inserted ahead of "Антонов" although it sorts after it, so the row order in the sheet proves
    // that the order line was used. The null patronymic must not leave a trailing blank in
    // "Яковлев Яков".
    m_db->execute(
        QStringLiteral("insert into BP_Black_List (F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, "
                       "COMMENT, DT, NICKNAME) values ('Яковлев', 'Яков', NULL, 'Лютик', 'водитель', "
                       "'АА 1', 'долг', ?, 'petrov')"),
        {QDateTime(QDate(2024, 2, 3), QTime(10, 20))});
    // The three quotes in the SQL stand for a text that begins with one apostrophe. Spreadsheets
    // can take a leading apostrophe as a text marker and swallow it, so this shows that it
    // survives.
    m_db->execute(QStringLiteral("insert into BP_Black_List (F_NAME, S_NAME, M_NAME, COMMENT, DT, USER_ID) "
                                 "values ('Антонов', 'Антон', 'Антонович', '''в кавычках', ?, 4)"),
                  {QDateTime(QDate(2024, 1, 5), QTime(9, 0))});
    const QList<blacklist::ExportRow> exported = blacklist::readExportRows(
        *m_db, blacklist::sql::QWork().first() + u'\n' + blacklist::orderBy(QStringLiteral("FIO")));
    QCOMPARE(exported.size(), 2);
    const QString saved = m_dir.filePath(QStringLiteral("черный список.xls"));
    {
        // The first office is released before a second one opens the file, so the checks below see
        // what was really saved and not what was still in memory.
        auto office = printing::startHeadlessOffice();
        auto wb = blacklist::exportList(*office, exported, m_clock.now());
        wb->saveAs(saved);
        office->release();
    }
    auto office = printing::startHeadlessOffice();
    auto wb = office->open(saved);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cell(1, 1), QVariant(QStringLiteral("Черный список посетителей")));
    // The sheet has its title in row 1 and the headings in row 3; the people start in row 4.
    QCOMPARE(sh->values(QStringLiteral("A3:G3")),
             (QList<QVariantList>{{QStringLiteral("ФИО"), QStringLiteral("Организация"),
                                   QStringLiteral("Должность"), QStringLiteral("Паспортные данные"),
                                   QStringLiteral("Причина занесения в черный список"),
                                   QStringLiteral("Дата занесения"), QStringLiteral("Выполнил оператор")}}));
    QCOMPARE(sh->cell(4, 1), QVariant(QStringLiteral("Антонов Антон Антонович")));
    QCOMPARE(sh->cell(4, 5), QVariant(QStringLiteral("'в кавычках")));
    // typedCell returns a date and time, whereas values below gives the spreadsheet's serial
    // number, which is why that comparison goes through toSerial.
    QCOMPARE(sh->typedCell(4, 6), QVariant(QDateTime(QDate(2024, 1, 5), QTime(9, 0))));
    QCOMPARE(sh->values(QStringLiteral("A5:G5")),
             (QList<QVariantList>{{QStringLiteral("Яковлев Яков"), QStringLiteral("Лютик"),
                                   QStringLiteral("водитель"), QStringLiteral("АА 1"), QStringLiteral("долг"),
                                   printing::toSerial(QDateTime(QDate(2024, 2, 3), QTime(10, 20))),
                                   QStringLiteral("petrov")}}));
    // One blank row follows the data, then the time of the export: two people fill rows 4 and 5,
    // row 6 is empty and row 7 has the time.
    QCOMPARE(sh->cell(6, 1), QVariant());
    QCOMPARE(sh->typedCell(7, 1), QVariant(m_clock.now()));
    const printing::CellFormat title = sh->format(1, 1);
    QVERIFY(title.bold);
    QVERIFY(title.merged);
    QCOMPARE(title.horizontal, printing::HAlign::Center);
    const printing::CellFormat heading = sh->format(3, 2);
    QVERIFY(heading.bold);
    QVERIFY(heading.wrap);
    QCOMPARE(heading.topStyle, printing::LineStyle::Continuous);
    QCOMPARE(heading.top, printing::BorderWeight::Medium);
    QCOMPARE(heading.vertical, printing::VAlign::Center);
    // Column 5 is the reason, the long text, so it wraps within its cell; the passport column
    // beside it, checked below, does not.
    const printing::CellFormat reason = sh->format(5, 5);
    QVERIFY(reason.wrap);
    QCOMPARE(reason.bottomStyle, printing::LineStyle::Continuous);
    QCOMPARE(reason.vertical, printing::VAlign::Center);
    QVERIFY(!sh->format(5, 4).wrap);
    QCOMPARE(sh->orientation(), printing::Orientation::Landscape);
    // Each header shows whole on one line: its column is at least as wide as
    // the office fits the bold header alone ("Должность" over "водитель").
    auto scratch = office->addWorkbook();
    auto alone = scratch->sheet(1);
    for (int c = 1; c <= 7; ++c) {
        // The heading is copied by itself into the same column of an empty sheet, so the fitted
        // width depends on nothing else.
        alone->setCell(1, c, sh->cell(3, c));
        const QString at = printing::cellAddress(1, c);
        // Bold has to be set before fitting, because bold letters are wider than plain ones.
        alone->setBold(at);
        alone->autoFitColumns(at);
        // The 0.05 lets widths that differ by a trifle count as equal.
        QVERIFY2(sh->columnWidth(c) + 0.05 >= alone->columnWidth(c),
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                .arg(sh->cell(3, c).toString())
                                .arg(sh->columnWidth(c))
                                .arg(alone->columnWidth(c))));
    }
    scratch->close();
    office->release();
}

void TstBlackList::exportOfEmptyList()
{
    const QString saved = m_dir.filePath(QStringLiteral("пустой.xls"));
    {
        auto office = printing::startHeadlessOffice();
        // Uses the whole query, with its parts joined, where exportReadBack takes the first part
        // and adds an order line of its own.
        auto wb = blacklist::exportList(
            *office, blacklist::readExportRows(*m_db, blacklist::sql::QWork().join(u'\n')), m_clock.now());
        wb->saveAs(saved);
        office->release();
    }
    auto office = printing::startHeadlessOffice();
    auto sh = office->open(saved)->sheet(1);
    QCOMPARE(sh->cell(1, 1), QVariant(QStringLiteral("Черный список посетителей")));
    QCOMPARE(sh->cell(3, 7), QVariant(QStringLiteral("Выполнил оператор")));
    // With no people the title and headings are still written. Row 4, where the data would start,
    // is blank and the time moves up to row 5.
    QCOMPARE(sh->cell(4, 1), QVariant());
    QCOMPARE(sh->typedCell(5, 1), QVariant(m_clock.now()));
    office->release();
}

QTEST_MAIN(TstBlackList)
#include "tst_blacklist.moc"
