// Entering an employee into the black list: flag, black-list row and
// journal row together; the passport text; an outside employee's
// organisation and job; taking a person off the list; the dialog.

#include "employees/listusersdata.h"

#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "visitors/blacklist/TFAddBlack.h"
#include "visitors/blacklist/addblack.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace
{

// A null or missing result becomes 0 through toInt, so use it only for queries that return a
// number.
int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params).toInt();
}

} // namespace

// The suite shares one filled database: initTestCase builds it and installs the triggers that
// force failures, and init wipes what entries and removals leave behind. The fixed clock and the
// named operator let whole rows be compared, time and nickname included.
class TstAddBlack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void passportText_data();
    void passportText();
    void entryOfStaff();
    void entryOfOutsideEmployee();
    void doubleEntryAndOneRemoval();
    void bareEntry();
    void failedInsertLeavesNoFlag();
    void missingPersonGetsNothing();
    void removalFromBlackList();
    void failedRemovalChangesNothing();

    void dialogWithNobodyWritesNothing();
    void dialogEntersThePreselected();
    void reasonIsKeptToItsColumn();
    void positionIsRemembered();

private:
    QList<QVariantList> blackRows(int uid);

    // Owns the database behind m_db. It is declared first so that the connection is destroyed
    // before it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    TOperatorSession m_session;
    FixedClock m_clock{QDateTime(QDate(2024, 6, 7), QTime(11, 12, 13))};
};

void TstAddBlack::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    listtest::fill(*m_db);
    // Person 1 gets a full passport and person 2 only a date of issue, so the entry tests meet
    // both the "all" and the "only the date" cases of passportText_data.
    m_db->execute(
        QStringLiteral("update PERSONNEL set P_NUM='АВ 123', P_ISSUED='РОВД', P_ISSUEDAY=? where USER_ID=1"),
        {listtest::day(2010, 5, 6)});
    m_db->execute(QStringLiteral("update PERSONNEL set P_ISSUEDAY=? where USER_ID=2"),
                  {listtest::day(2011, 1, 2)});
    m_db->execute(QStringLiteral("create exception E_NO_BL 'refused'"));
    // Person 6 can never be entered: the insert into the black list raises an error, which shows
    // what enter does when it fails midway.
    m_db->execute(QStringLiteral("create trigger T_BL_NOINS for BP_Black_List active before insert as "
                                 "begin if (new.USER_ID = 6) then exception E_NO_BL; end"));
    // The black-list rows of people named in NODEL cannot be deleted.
    m_db->execute(QStringLiteral("create table NODEL (ID integer)"));
    // Refusal is switched on by putting a USER_ID into NODEL. With that table empty, deletes go
    // through.
    m_db->execute(QStringLiteral("create trigger T_BL_NODEL for BP_Black_List active before delete as begin "
                                 "if (exists(select 1 from NODEL where ID = old.USER_ID)) then exception "
                                 "E_NO_BL; end"));
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.OperNick = QStringLiteral("petrov");
}

// NODEL has to be emptied first: an id left by failedRemovalChangesNothing would make the trigger
// refuse the delete from BP_Black_List. Other changes to PERSONNEL are not undone here, only the
// flag.
void TstAddBlack::init()
{
    m_db->execute(QStringLiteral("delete from NODEL"));
    m_db->execute(QStringLiteral("delete from BP_Black_List"));
    m_db->execute(QStringLiteral("delete from HIST_USER"));
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST=null"));
}

// Ordered by N, so repeated entries come back in the order they were made. The tests index into
// these columns: 1 is the organisation, 5 the job, 7 the reason and 8 the passport text.
QList<QVariantList> TstAddBlack::blackRows(int uid)
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    auto rows = db::selectAll(
        tr,
        QStringLiteral("select DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, COMMENT, "
                       "PASSPORT, USER_ID, VST_ID from BP_Black_List where USER_ID=? order by N"),
        {uid});
    tr.commit();
    return rows;
}

void TstAddBlack::passportText_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<QDate>("issued");
    QTest::addColumn<QString>("text");
    QTest::newRow("all") << "АВ 123"
                         << "РОВД" << QDate(2010, 5, 6) << "АВ 123 РОВД 06.05.2010";
    // The space between number and issuer stays even when both are empty, giving " ". A valid date
    // adds one more space and dd.MM.yyyy, so a date alone starts with two spaces; an invalid date
    // adds nothing.
    QTest::newRow("nothing") << ""
                             << "" << QDate() << " ";
    QTest::newRow("only the date") << ""
                                   << "" << QDate(2011, 1, 2) << "  02.01.2011";
    QTest::newRow("no date") << "АВ 123"
                             << "РОВД" << QDate() << "АВ 123 РОВД";
}

void TstAddBlack::passportText()
{
    QFETCH(QString, number);
    QFETCH(QString, issuer);
    QFETCH(QDate, issued);
    QFETCH(QString, text);
    QCOMPARE(addblack::passportText(number, issuer, issued), text);
}

void TstAddBlack::entryOfStaff()
{
    addblack::enter(*m_db, m_session, m_clock, 1, QStringLiteral("Нарушение режима"));
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=1")).toString(),
             QStringLiteral("1"));
    // The whole list is compared, so a second row would fail as well as a wrong value. DT is the
    // fixed clock's time, and VST_ID stays null because the person is an employee, not a visitor.
    QCOMPARE(blackRows(1), (QList<QVariantList>{{m_clock.at, QStringLiteral("Цех"), QStringLiteral("Иванов"),
                                                 QStringLiteral("Иван"), QStringLiteral("Отчество"),
                                                 QStringLiteral("Слесарь"), QStringLiteral("petrov"),
                                                 QStringLiteral("Нарушение режима"),
                                                 QStringLiteral("АВ 123 РОВД 06.05.2010"), 1, QVariant()}}));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    // No where clause: the entry must leave exactly one journal row. Event code 7 stands for
    // entering the list and 8, in the removal tests, for leaving it.
    QCOMPARE(
        db::selectAll(tr, QStringLiteral("select COD_EVENT, USER_ID, FIO_USER, UIN, EVENT_ from HIST_USER")),
        (QList<QVariantList>{{7, 1, QStringLiteral("Иванов Иван Отчество"), QStringLiteral("T001"),
                              QStringLiteral("внесение пользователя в черный список")}}));
    tr.commit();
}

void TstAddBlack::entryOfOutsideEmployee()
{
    // Person 4 is an outside employee, so column 1 must hold the contractor's name and column 5
    // the job there, and the journal takes the number N004.
    addblack::enter(*m_db, m_session, m_clock, 4, QStringLiteral("x"));
    const QList<QVariantList> rows = blackRows(4);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1], QVariant(QStringLiteral("Подрядчик")));
    QCOMPARE(rows[0][5], QVariant(QStringLiteral("Монтажник")));
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select UIN from HIST_USER")).toString(),
             QStringLiteral("N004"));
}

void TstAddBlack::doubleEntryAndOneRemoval()
{
    addblack::enter(*m_db, m_session, m_clock, 2, QStringLiteral("первый"));
    // Entering the same person again is not refused and does not replace the first row; it adds
    // another one with its own journal row.
    addblack::enter(*m_db, m_session, m_clock, 2, QStringLiteral("второй"));
    QCOMPARE(blackRows(2).size(), 2);
    // Index 1 is the second entry. Person 2 has a date of issue but no number or issuer, hence the
    // two leading spaces.
    QCOMPARE(blackRows(2)[1][8], QVariant(QStringLiteral("  02.01.2011")));
    // Removal goes by USER_ID, so one call clears both rows and the flag yet writes a single
    // journal row: two events 7 against one event 8.
    addblack::removeFromBlackList(*m_db, m_session, m_clock, 2, QStringLiteral("Петров Петр Отчество"),
                                  QStringLiteral("T002"));
    QCOMPARE(blackRows(2).size(), 0);
    QVERIFY(db::scalar(*m_db, QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=2")).isNull());
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=7")), 2);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=8")), 1);
}

void TstAddBlack::bareEntry()
{
    // No passport, no department name for a staff member of department 12
    // without profession: blanks and empty names.
    m_db->execute(QStringLiteral("update PERSONNEL set DEPARTMENT_ID=null where USER_ID=3"));
    addblack::enter(*m_db, m_session, m_clock, 3, QString());
    const QList<QVariantList> rows = blackRows(3);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][8], QVariant(QStringLiteral(" ")));
    // Compared through toString, so a null and an empty string both pass as "no name".
    QCOMPARE(rows[0][1].toString(), QString());
    QCOMPARE(rows[0][5].toString(), QString());
    // The apostrophe in the surname must reach the table unchanged, which would fail if the name
    // were pasted into the SQL text.
    QCOMPARE(rows[0][2], QVariant(QStringLiteral("О'Брайен")));
    // init does not reset departments, so the later tests need this put back.
    m_db->execute(QStringLiteral("update PERSONNEL set DEPARTMENT_ID=12 where USER_ID=3"));
}

// Flag, black-list row and journal row stand or fall together. The trigger refuses the insert for
// person 6, and afterwards neither the flag nor a journal row may remain.
void TstAddBlack::failedInsertLeavesNoFlag()
{
    QVERIFY_THROWS_EXCEPTION(db::Error, addblack::enter(*m_db, m_session, m_clock, 6, QStringLiteral("x")));
    QVERIFY(db::scalar(*m_db, QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=6")).isNull());
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
}

// An id with no row in PERSONNEL raises no error: enter returns, and both tables stay empty.
void TstAddBlack::missingPersonGetsNothing()
{
    addblack::enter(*m_db, m_session, m_clock, 999, QStringLiteral("x"));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from BP_Black_List")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
}

void TstAddBlack::removalFromBlackList()
{
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST='1' where USER_ID=5"));
    // Inserted directly rather than through enter, so the journal is still empty when removal
    // starts and its one row can only come from the removal.
    for (int i = 0; i < 2; ++i)
        m_db->execute(QStringLiteral("insert into BP_Black_List (USER_ID, F_NAME) values (5, 'Козлов')"));
    // Another person's row, which must survive: the unfiltered count below expects 1.
    m_db->execute(QStringLiteral("insert into BP_Black_List (USER_ID, F_NAME) values (3, 'О''Брайен')"));
    addblack::removeFromBlackList(*m_db, m_session, m_clock, 5, QStringLiteral("Козлов Кирилл Отчество"),
                                  QStringLiteral("N005"));
    QVERIFY(db::scalar(*m_db, QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=5")).isNull());
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from BP_Black_List where USER_ID=5")), 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from BP_Black_List")), 1);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QCOMPARE(
        db::selectAll(tr, QStringLiteral("select COD_EVENT, USER_ID, FIO_USER, UIN, EVENT_ from HIST_USER")),
        (QList<QVariantList>{{8, 5, QStringLiteral("Козлов Кирилл Отчество"), QStringLiteral("N005"),
                              QStringLiteral("исключение пользователя из черного списка")}}));
    tr.commit();
    // A person who is not on the list: the flag stays clear, the journal row is written.
    addblack::removeFromBlackList(*m_db, m_session, m_clock, 1, QStringLiteral("Иванов"),
                                  QStringLiteral("T001"));
    QVERIFY(db::scalar(*m_db, QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=1")).isNull());
    // One event from the removal of person 5 above and one from this call.
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER where COD_EVENT=8")), 2);
}

void TstAddBlack::failedRemovalChangesNothing()
{
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST='1' where USER_ID=4"));
    m_db->execute(QStringLiteral("insert into BP_Black_List (USER_ID, F_NAME) values (4, 'Сидоров')"));
    // Arms the delete trigger for person 4, so the removal fails at the black-list row.
    m_db->execute(QStringLiteral("insert into NODEL (ID) values (4)"));
    QVERIFY_THROWS_EXCEPTION(db::Error, addblack::removeFromBlackList(*m_db, m_session, m_clock, 4,
                                                                      QStringLiteral("Сидоров"),
                                                                      QStringLiteral("N004")));
    // The flag is still set, the row is still there and the journal is empty: whatever the removal
    // did before the error was rolled back.
    QCOMPARE(db::scalar(*m_db, QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=4")).toString(),
             QStringLiteral("1"));
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from BP_Black_List where USER_ID=4")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_USER")), 0);
}

void TstAddBlack::dialogWithNobodyWritesNothing()
{
    RecordingReporter errors;
    TFAddBlack dialog(*m_db, m_session, m_clock, errors,
                      {{1, QStringLiteral("Иванов")}, {2, QStringLiteral("Петров")}}, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавление в чёрный список"));
    // Nobody has been chosen, although the list has two people. Saving still closes the dialog
    // with Accepted, so a caller has to look at CD, where 0 means that no one was entered.
    dialog.BBSaveClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.CD, 0);
    QCOMPARE(count(*m_db, QStringLiteral("select count(*) from BP_Black_List")), 0);
    QVERIFY(errors.reported.isEmpty());
}

void TstAddBlack::dialogEntersThePreselected()
{
    RecordingReporter errors;
    const auto people = TFAddBlack::readPeople(
        *m_db,
        QStringLiteral("select USER_ID, F_Name, S_NAME, M_Name, TABN from PERSONNEL order by F_Name, S_Name"),
        {});
    // All six people of the test data, including 5 and 6, who are chosen below.
    QCOMPARE(people.size(), 6);
    TFAddBlack dialog(*m_db, m_session, m_clock, errors, people, nullptr);
    dialog.preselect(5);
    // The combo box keeps the USER_ID as item data, so a selection does not depend on the person's
    // place in the sorted list.
    QCOMPARE(dialog.ComboSt->currentData().toInt(), 5);
    dialog.RERes->setPlainText(QStringLiteral("причина"));
    dialog.BBSaveClick();
    QCOMPARE(dialog.CD, 5);
    QCOMPARE(blackRows(5).value(0).value(7), QVariant(QStringLiteral("причина")));
    // A refused entry goes to the reporter; the dialog still closes with Ok.
    TFAddBlack refused(*m_db, m_session, m_clock, errors, people, nullptr);
    refused.preselect(6);
    refused.BBSaveClick();
    QCOMPARE(refused.result(), int(QDialog::Accepted));
    // The reporter is shared by both dialogs, so 1 also proves that the first, successful entry
    // reported nothing. The error from the trigger on person 6 must be handed over here and not
    // escape from BBSaveClick.
    QCOMPARE(errors.reported.size(), 1);
}

void TstAddBlack::reasonIsKeptToItsColumn()
{
    RecordingReporter errors;
    TFAddBlack dialog(*m_db, m_session, m_clock, errors, {{1, QStringLiteral("Иванов")}}, nullptr);
    // 300 characters are put in and 255 remain in the editor itself, before anything is saved, so
    // what the operator sees is what gets stored.
    dialog.RERes->setPlainText(QString(300, u'Ж'));
    QCOMPARE(dialog.RERes->toPlainText().size(), 255);
    dialog.preselect(1);
    dialog.BBSaveClick();
    QCOMPARE(blackRows(1).value(0).value(7).toString().size(), 255);
}

void TstAddBlack::positionIsRemembered()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    RecordingReporter errors;
    {
        // The inner scope destroys the first dialog before the ini file is read and the second
        // dialog is built.
        TFAddBlack dialog(*m_db, m_session, m_clock, errors, {}, &ini);
        dialog.move(120, 80);
        dialog.reject();
    }
    // The default of -1 makes a missing key show up as a failure instead of passing for a
    // coordinate.
    QCOMPARE(ini.readInteger(QStringLiteral("TFAddBlack"), QStringLiteral("Left"), -1), 120);
    TFAddBlack again(*m_db, m_session, m_clock, errors, {}, &ini);
    QCOMPARE(again.pos(), QPoint(120, 80));
}

QTEST_MAIN(TstAddBlack)
#include "tst_addblack.moc"
