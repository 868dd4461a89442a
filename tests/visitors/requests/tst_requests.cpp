// Pass requests without their windows, on a real database: the save's
// checks and writes, duplicates and the black list, the fillings and the
// copied photo, the endorsement, the list's statement with its values,
// hostile values, the removal (all or nothing), the black-list entry, the
// colours and the export read back from a headless office.

#include "../visitorsupport.h"

#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "tests/printing/officeprocesses.h"
#include "tests/support/filtervalues.h"
#include "visitors/requests/requests.h"

#include <QTemporaryDir>
#include <QTest>

using namespace requests;

// Drives the request code against a real database as a Qt Test class: a private slot is a test,
// and a slot ending in _data supplies its rows. Forms reach the database through newForm() and
// saveQuiet(), which stands in for the questions a window would ask, while insertRequest() writes
// rows directly when a test needs a state the save would not produce. The inherited connection and
// session are shared by all tests, so init() empties the tables and restores the session before
// each one. A row in REFUSE makes the triggers from initTestCase() reject updates and deletes of
// requests, which is how the rollback tests get their failures. Results are checked mostly by
// counting or reading rows back, and by comparing the number generator before and after.
class TstRequests : public QObject, visitortest::DataOffice
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void saveRefuses_data();
    void saveRefuses();
    void saveWritesTheRow();
    void orgOnTheCard_data();
    void orgOnTheCard();
    void saveReadsTheTimes_data();
    void saveReadsTheTimes();
    void endBeforeStartAndOtherReception();
    void failedUpdateIsRolledBack();
    void duplicates_data();
    void duplicates();
    void blackListCancelWritesNothing();
    void copyKeepsThePhoto();
    void decide_data();
    void decide();
    void listStatement_data();
    void listStatement();
    void everyOrderRuns();
    void overlapIncludesTheEndDay();
    void hostileValues_data();
    void hostileValues();
    void searchIsLiteral();
    void refusedDeleteChangesNothing();
    void blackListEntry();
    void colours_data();
    void colours();
    void openingRange();
    void exportReadBack();

private:
    // Reads the generator with a step of 0, which returns its value without advancing it.
    // Generators stand outside transactions and are not wound back by a rollback, so an equal
    // value before and after a save proves that no request number was drawn at all.
    qint64 generator()
    {
        return db::scalar(*m_db, QStringLiteral("select gen_id(GEN_BPReq, 0) from RDB$DATABASE"))
            .toLongLong();
    }
    // Starts from the defaults of a new request and adds just enough to pass the checks of save():
    // a full name, an organisation and department 10. Tests then spoil or change single fields, so
    // a refusal can be put down to that one field.
    Form newForm(const QString& f = QStringLiteral("Иванов"))
    {
        Form form = fill(*m_db, Filling::New, 0, m_defaults);
        form.F_NAME = f;
        form.S_NAME = QStringLiteral("Иван");
        form.M_NAME = QStringLiteral("Иванович");
        form.N_ORG = QStringLiteral("Ромашка");
        form.dep = 10;
        return form;
    }
    // Answers both questions of save() with fixed replies and keeps what was asked. The two flags
    // point in opposite ways: true for cancelDuplicate stops the save, true for goOnBlack lets it
    // continue. By default either finding cancels, so a test that expects Saved also shows that
    // nothing was found. The form is passed by reference because save() writes the tidied names,
    // the number and the flags back into it.
    SaveResult saveQuiet(Form& form, bool cancelDuplicate = true, bool goOnBlack = false)
    {
        // The questions are cleared on each call, whereas m_blackHits keeps adding up until init()
        // resets it.
        m_asked.clear();
        return save(*m_db, m_session, m_clock, form,
                    {.cancelForDuplicate =
                         [this, cancelDuplicate](const QString& q) {
                             m_asked << q;
                             return cancelDuplicate;
                         },
                     .blackList =
                         [this, goOnBlack](const QList<TDMBuro::BlackListHit>& hits) {
                             m_blackHits += static_cast<int>(hits.size());
                             return goOnBlack;
                         }},
                    m_orgOnCard);
    }
    int insertRequest(const QString& f, const QDateTime& start, const QDateTime& end, const QString& org,
                      int plant, const QVariant& useDt = {}, int repeated = 0, const QString& nick = {});

    // Friday 7 June 2024, 11:12:13. m_defaults.today holds the same day and has to stay equal to
    // it, since the expected dates in the tests are worked out from both.
    FixedClock m_clock{QDateTime(QDate(2024, 6, 7), QTime(11, 12, 13))};
    Defaults m_defaults;
    // Handed to save() as its last argument; true applies the card's limit of 64 characters to the
    // organisation.
    bool m_orgOnCard = false;
    QStringList m_asked;
    int m_blackHits = 0;
    // Holds the exported workbooks and is removed together with the test object.
    QTemporaryDir m_dir;
};

// Runs once, before the first test. Both triggers raise the same exception, so a refused update
// also carries the text about a forbidden deletion. Person 5 in department 10 is the applicant
// that insertRequest() writes into its rows, and the export test expects his full name.
void TstRequests::initTestCase()
{
    open({
        "insert into PLANTS (PLANT_ID, NAME) values (4, 'Завод 4')",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID) values "
        "(5, 'Петров', 'Пётр', 'Петрович', '1', 10)",
        "create exception E_NO_REQ 'удаление запрещено'",
        "create trigger T_REQ_NODEL for BP_REQUEST active before delete as begin "
        "if (exists(select 1 from REFUSE)) then exception E_NO_REQ; end",
        "create trigger T_REQ_NOUPD for BP_REQUEST active before update as begin "
        "if (exists(select 1 from REFUSE)) then exception E_NO_REQ; end",
    });
    m_session.OperId = 7;
    m_session.OperNick = QStringLiteral("petrov");
    m_session.OperPlantId = 3;
    // These values reappear in the checks: a new form starts on 7 June at 09:00, ends at 19:00 on
    // the next day and belongs to enterprise 3.
    m_defaults = {.today = QDate(2024, 6, 7),
                  .tStart = QStringLiteral("09:00"),
                  .tEnd = QStringLiteral("19:00"),
                  .operPlantId = 3,
                  .visReq = true};
}

// Runs after the last test and fails if an office process started by the export test is still
// alive.
void TstRequests::cleanupTestCase()
{
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

// Qt Test calls this before each test function and before each data row, so a row never sees what
// the previous one stored.
void TstRequests::init()
{
    // REFUSE has to be emptied first: while it holds a row, the delete trigger would reject
    // clearing BP_REQUEST, and one test that leaves the row behind would break those after it.
    for (const char* sql : {"delete from REFUSE", "delete from BP_REQUEST", "delete from PHOTOTAB",
                            "delete from BP_Black_List"})
        m_db->execute(QString::fromLatin1(sql));
    // Tests overwrite these session fields, so they are put back here. The plant is 3 again, the
    // one in m_defaults, and the operator is not a superadmin unless a test says so.
    m_session.OperPriv = QStringLiteral("CQ");
    m_session.IsSuperAdmin = false;
    m_session.OperPlantId = 3;
    m_blackHits = 0;
    m_orgOnCard = false;
}

// Writes a request past all checks of save(), taking its number from the same generator. GIVE_DT
// equals the start, and the applicant side is fixed: INDICATION '1', department 10, person 5. VIS
// is not given, so the column's default applies. Because a number is drawn, a test that watches
// the generator must read it after this call.
int TstRequests::insertRequest(const QString& f, const QDateTime& start, const QDateTime& end,
                               const QString& org, int plant, const QVariant& useDt, int repeated,
                               const QString& nick)
{
    const int n = static_cast<int>(m_db->genId(QStringLiteral("GEN_BPReq")));
    m_db->execute(
        QStringLiteral("insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, "
                       "M_NAME, N_ORG, PLANT_ID, USE_DT, REPEATED, NICKNAME, INDICATION, APPDEPT, "
                       "APPLIER) values (?, ?, ?, ?, ?, 'Иван', 'Иванович', ?, ?, ?, ?, ?, '1', 10, 5)"),
        {n, start, start, end, f, org, plant, useDt, repeated, nick});
    return n;
}

// An empty message marks rows where the exact wording is not compared and saveRefuses() looks only
// for the word "длиннее" in it. The value column is ignored for "tp", "alOrg" and "D1", where the
// field name alone selects the change.
void TstRequests::saveRefuses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Three spaces count as no surname, because the name is trimmed before it is checked.
    QTest::newRow("blank surname") << "F"
                                   << "   "
                                   << "Укажите фамилию посетителя!";
    QTest::newRow("no type") << "tp"
                             << "-1"
                             << "Укажите тип заявителя!";
    QTest::newRow("staff without department") << "dep"
                                              << ""
                                              << "Укажите подразделение заявителя!";
    QTest::newRow("outside without organisation") << "alOrg"
                                                  << ""
                                                  << "Укажите подразделение заявителя!";
    QTest::newRow("empty date") << "D1"
                                << ""
                                << "Укажите период действия!";
    QTest::newRow("25:00") << "T1"
                           << "25:00"
                           << "Некорректно указано время!";
    QTest::newRow("12:61") << "T2"
                           << "12:61"
                           << "Некорректно указано время!";
    QTest::newRow("no start time") << "T1"
                                   << ""
                                   << "Некорректно указано время!";
    // A lone colon is what an empty time mask leaves behind, so it must be refused just like an
    // empty string.
    QTest::newRow("bare mask") << "T2"
                               << ":"
                               << "Некорректно указано время!";
    // One character over the limit: saveWritesTheRow() stores a comment of 128.
    QTest::newRow("comment of 129") << "COMMENT" << QString(129, u'к') << "";
    QTest::newRow("surname of 65") << "F" << QString(65, u'ф') << "";
    // No desk journals a name longer than 32: refused here, naming the field.
    QTest::newRow("surname of 33") << "F" << QStringLiteral("Ф") + QString(32, u'ф')
                                   << fieldtext::tooLongText(QStringLiteral("Фамилия"), 32,
                                                             QStringLiteral("Ф") + QString(32, u'ф'));
    QTest::newRow("first name of 33")
        << "S" << QStringLiteral("И") + QString(32, u'и')
        << fieldtext::tooLongText(QStringLiteral("Имя"), 32, QStringLiteral("И") + QString(32, u'и'));
    QTest::newRow("middle name of 64")
        << "M" << QStringLiteral("О") + QString(63, u'о')
        << fieldtext::tooLongText(QStringLiteral("Отчество"), 32, QStringLiteral("О") + QString(63, u'о'));
}

// Spoils one field of a valid form and checks that the refusal leaves no trace: no row, no number
// drawn from the generator, and a form that still counts as unsaved with CodVis 0.
void TstRequests::saveRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Form form = newForm();
    if (field == u"F")
        form.F_NAME = value;
    else if (field == u"S")
        form.S_NAME = value;
    else if (field == u"M")
        form.M_NAME = value;
    else if (field == u"tp")
        form.tp = NoType;
    else if (field == u"dep")
        form.dep = QVariant();
    else if (field == u"alOrg")
        form.tp = OutsideEmployee;
    else if (field == u"D1")
        form.D1 = QDate();
    else if (field == u"T1")
        form.T1 = value;
    else if (field == u"T2")
        form.T2 = value;
    else if (field == u"COMMENT")
        form.COMMENT = value;
    // Read before the save and compared after it. Drawing a number before the checks would leave a
    // gap in the numbering for each refusal.
    const qint64 before = generator();
    const SaveResult r = saveQuiet(form);
    QCOMPARE(int(r.outcome), int(Outcome::Refused));
    if (!message.isEmpty())
        QCOMPARE(r.message, message);
    else
        QVERIFY(r.message.contains(u"длиннее"));
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
    QCOMPARE(generator(), before);
    QCOMPARE(form.CodVis, 0);
}

void TstRequests::saveWritesTheRow()
{
    // The spaces and the small first letter are there to be corrected. The capital after the
    // hyphen must survive, so the stored name is "Иванов-Петров".
    Form form = newForm(QStringLiteral("  иванов-Петров "));
    form.S_NAME = QStringLiteral("иван");
    form.applier = 5;
    form.multi = true;
    // This comment of 128 characters and the middle name of 1 + 31 = 32 below sit exactly on their
    // limits and must pass; one character more is refused in saveRefuses().
    form.COMMENT = QString(128, u'к');
    form.M_NAME = QStringLiteral("И") + QString(31, u'и');
    // The length is given explicitly: two bytes of a JPEG start and four letters make 6. FPhoto
    // tells save() that the picture has to be stored.
    form.photo = QByteArray("\xff\xd8jpeg", 6);
    form.FPhoto = true;
    const SaveResult r = saveQuiet(form);
    QCOMPARE(int(r.outcome), int(Outcome::Saved));
    QCOMPARE(form.F_NAME, QStringLiteral("Иванов-Петров"));
    QCOMPARE(form.S_NAME, QStringLiteral("Иван"));
    // After a save the form describes a stored request: it has a number, FEdit makes the next save
    // an update, and FPhoto is cleared so that the same picture is not written again.
    QVERIFY(form.CodVis > 0);
    QVERIFY(form.FEdit);
    QVERIFY(!form.FPhoto);
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<QVariantList> got = db::selectAll(
        tr,
        QStringLiteral("select F_NAME, GIVE_DT, DATE_START, DATE_END, WRPHONE, INDICATION, APPDEPT, APPLIER, "
                       "PLANT_ID, OPERID, NICKNAME, REPEATED, VIS, USE_DT from BP_REQUEST where N=?"),
        {form.CodVis});
    QCOMPARE(got.size(), 1);
    const QVariantList& row = got.first();
    QCOMPARE(row.at(0).toString(), QStringLiteral("Иванов-Петров"));
    // GIVE_DT comes from the clock passed to save(), which is why an exact comparison is possible.
    // The start and end below are the form's dates joined with its times, 7 June 09:00 and 8 June
    // 19:00.
    QCOMPARE(row.at(1).toDateTime(), m_clock.now());
    QCOMPARE(row.at(2).toDateTime(), QDateTime(QDate(2024, 6, 7), QTime(9, 0)));
    QCOMPARE(row.at(3).toDateTime(), QDateTime(QDate(2024, 6, 8), QTime(19, 0)));
    // 'W' is the kind of reception a new form starts with, and '1' marks an applicant from the
    // staff. For such an applicant APPDEPT takes the department, here 10.
    QCOMPARE(row.at(4).toString(), QStringLiteral("W"));
    QCOMPARE(row.at(5).toString(), QStringLiteral("1"));
    QCOMPARE(row.at(6).toInt(), 10);
    QCOMPARE(row.at(7).toInt(), 5);
    // The enterprise, the operator's number and the nickname are not typed into the form by this
    // test: 3 is the default enterprise, while 7 and "petrov" come from the session.
    QCOMPARE(row.at(8).toInt(), 3);
    QCOMPARE(row.at(9).toInt(), 7);
    QCOMPARE(row.at(10).toString(), QStringLiteral("petrov"));
    QCOMPARE(row.at(11).toInt(), 1);
    QCOMPARE(row.at(12).toString().trimmed(), QStringLiteral("0"));
    QVERIFY(row.at(13).isNull());
    QCOMPARE(TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, form.CodVis), form.photo);

    // a second save updates the same row and keeps VIS
    m_db->execute(QStringLiteral("update BP_REQUEST set VIS='1' where N=?"), {form.CodVis});
    form.COMMENT = QStringLiteral("второй");
    // The helper cancels on any duplicate, so Saved also shows that a request is not taken for a
    // duplicate of itself when it is edited.
    QCOMPARE(int(saveQuiet(form).outcome), int(Outcome::Saved));
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where COMMENT='второй' and VIS='1'")), 1);
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 1);
}

void TstRequests::orgOnTheCard_data()
{
    QTest::addColumn<bool>("onCard");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("saved");
    // The limit is 64 characters: 64 passes and 65 does not. The third row shows that an
    // organisation stored earlier is checked again on an edit, even though it has not changed; the
    // last shows that the limit applies only while m_orgOnCard is set.
    QTest::newRow("names on cards, 65") << true << false << 65 << false;
    QTest::newRow("names on cards, 64") << true << false << 64 << true;
    QTest::newRow("names on cards, a stored 100 edited") << true << true << 100 << false;
    QTest::newRow("no names on cards, 100") << false << false << 100 << true;
}

// While the desks write the organisation onto the card, the editor takes no
// organisation the card cannot hold, so every request it saves can be issued.
void TstRequests::orgOnTheCard()
{
    QFETCH(bool, onCard);
    QFETCH(bool, edit);
    QFETCH(int, length);
    QFETCH(bool, saved);
    // One capital and length - 1 small letters, so the string has exactly the length named in the
    // row.
    const QString org = QStringLiteral("О") + QString(length - 1, u'р');
    Form form = newForm();
    if (edit) {
        // The long organisation gets into the database while m_orgOnCard is still false from
        // init(). The new comment then marks the edit, so the check after the refusal can tell
        // whether the update reached the row.
        form.N_ORG = org;
        QCOMPARE(int(saveQuiet(form).outcome), int(Outcome::Saved));
        form.COMMENT = QStringLiteral("правка");
    }
    form.N_ORG = org;
    m_orgOnCard = onCard;
    const SaveResult r = saveQuiet(form);
    if (!saved) {
        QCOMPARE(int(r.outcome), int(Outcome::Refused));
        QCOMPARE(r.message, fieldtext::tooLongText(QStringLiteral("Организация"), 64, org));
        QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where COMMENT='правка'")), 0);
        return;
    }
    QCOMPARE(int(r.outcome), int(Outcome::Saved));
    QCOMPARE(
        db::scalar(*m_db, QStringLiteral("select N_ORG from BP_REQUEST where N=?"), {form.CodVis}).toString(),
        org);
}

void TstRequests::saveReadsTheTimes_data()
{
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QString>("t2");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::newRow("as shown") << "08:30"
                              << "17:45" << QTime(8, 30) << QTime(17, 45);
    // A missing digit is read as a leading zero: "8:30" is 08:30 and "17:5" is 17:05, not 17:50.
    QTest::newRow("digits left out") << "8:30"
                                     << "17:5" << QTime(8, 30) << QTime(17, 5);
}

void TstRequests::saveReadsTheTimes()
{
    QFETCH(QString, t1);
    QFETCH(QString, t2);
    Form form = newForm();
    form.T1 = t1;
    form.T2 = t2;
    QCOMPARE(int(saveQuiet(form).outcome), int(Outcome::Saved));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<QVariantList> got = db::selectAll(
        tr, QStringLiteral("select DATE_START, DATE_END from BP_REQUEST where N=?"), {form.CodVis});
    QCOMPARE(got.size(), 1);
    // QTEST compares with the data column of that name, so the expected times need no QFETCH.
    QTEST(got.first().at(0).toDateTime().time(), "start");
    QTEST(got.first().at(1).toDateTime().time(), "end");
}

// Puts three adjustments of save() into one form and reads them back through the edit filling,
// which must turn the stored codes into the same choices again.
void TstRequests::endBeforeStartAndOtherReception()
{
    Form form = newForm();
    // The end lies one day before the start. The save does not refuse this: it moves the end to
    // the start date, so the request is valid on 10 June from 09:00 to 19:00.
    form.D1 = QDate(2024, 6, 10);
    form.D2 = QDate(2024, 6, 9);
    // Another place of reception is stored as an empty WRPHONE and enterprise 0, although the
    // operator belongs to enterprise 3. An outside applicant gives INDICATION '0', and APPDEPT
    // then takes alOrg, 20, and not the department 10 that newForm() put in.
    form.wt = Received::Other;
    form.tp = OutsideEmployee;
    form.alOrg = 20;
    QCOMPARE(int(saveQuiet(form).outcome), int(Outcome::Saved));
    QCOMPARE(form.D2, QDate(2024, 6, 10));
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where WRPHONE is null and PLANT_ID=0 and "
                                 "INDICATION='0' and APPDEPT=20")),
             1);
    const Form back = fill(*m_db, Filling::Edit, form.CodVis, m_defaults);
    QCOMPARE(int(back.wt), int(Received::Other));
    QCOMPARE(back.D1, QDate(2024, 6, 10));
    QCOMPARE(back.D2, QDate(2024, 6, 10));
    QCOMPARE(back.tp, int(OutsideEmployee));
    QCOMPARE(back.alOrg.toInt(), 20);
    QVERIFY(back.FEdit);
    QCOMPARE(back.CodVis, form.CodVis);
}

// A database error during an update must come back as a Failed result with a readable message, not
// as an exception. The form keeps the typed comment, so nothing has to be entered again, while the
// stored row keeps its old one.
void TstRequests::failedUpdateIsRolledBack()
{
    Form form = newForm();
    QCOMPARE(int(saveQuiet(form).outcome), int(Outcome::Saved));
    // From here on the update trigger raises its exception, so the second save gets past the
    // checks and fails inside the database.
    m_db->execute(QStringLiteral("insert into REFUSE values (1)"));
    form.COMMENT = QStringLiteral("не запишется");
    const SaveResult r = saveQuiet(form);
    QCOMPARE(int(r.outcome), int(Outcome::Failed));
    QVERIFY(r.message.startsWith(QStringLiteral("Ошибка записи: ")));
    QVERIFY(r.message.contains(QStringLiteral("удаление запрещено")));
    QCOMPARE(form.COMMENT, QStringLiteral("не запишется"));
    // The comment was never filled in, and the condition accepts both ways in which an empty one
    // may be stored.
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where COMMENT is null or COMMENT=''")), 1);
}

// The person is the same throughout and the periods always overlap, so each later row differs from
// the first in a single respect. A used request, one of another enterprise and one for another
// organisation do not raise the question.
void TstRequests::duplicates_data()
{
    QTest::addColumn<QVariant>("useDt");
    QTest::addColumn<int>("plant");
    QTest::addColumn<QString>("org");
    QTest::addColumn<bool>("asked");
    QTest::newRow("unused, same enterprise") << QVariant() << 3 << "Ромашка" << true;
    QTest::newRow("used") << QVariant(QDateTime(QDate(2024, 6, 7), QTime(10, 0))) << 3 << "Ромашка" << false;
    QTest::newRow("other enterprise") << QVariant() << 4 << "Ромашка" << false;
    QTest::newRow("other organisation") << QVariant() << 3 << "Лютик" << false;
}

void TstRequests::duplicates()
{
    QFETCH(QVariant, useDt);
    QFETCH(int, plant);
    QFETCH(QString, org);
    QFETCH(bool, asked);
    // Valid from 1 to 30 June, which encloses the new form's 7 to 8 June.
    insertRequest(QStringLiteral("Иванов"), QDateTime(QDate(2024, 6, 1), QTime(9, 0)),
                  QDateTime(QDate(2024, 6, 30), QTime(19, 0)), org, plant, useDt);
    // Taken after insertRequest(), which has drawn a number itself.
    const qint64 before = generator();
    Form form = newForm();
    const SaveResult r = saveQuiet(form, true);
    QCOMPARE(m_asked.size(), asked ? 1 : 0);
    if (asked) {
        // The text names the stored request's period, not that of the new form, so the operator
        // can see what is already there.
        QCOMPARE(
            m_asked.first(),
            QStringLiteral("В системе уже найдена заявка на посетителя Иванов Иван Иванович из организации "
                           "\"Ромашка\", действительная с 01.06.2024 09:00:00 по 30.06.2024 19:00:00 . "
                           "Отменить запись новой заявки?"));
        QCOMPARE(int(r.outcome), int(Outcome::Cancelled));
        QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 1);
        // The question comes before a number is drawn, so cancelling costs none.
        QCOMPARE(generator(), before);
    } else {
        QCOMPARE(int(r.outcome), int(Outcome::Saved));
        QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 2);
    }
}

void TstRequests::blackListCancelWritesNothing()
{
    // The entry is written in different letter case and has no middle name, yet it must match
    // Иванов Иван Иванович: case is ignored and an empty middle name on the list excludes nobody.
    m_db->execute(QStringLiteral("insert into BP_Black_List (N, F_NAME, S_NAME, M_NAME) values "
                                 "(1, 'ИВАНОВ', 'иван', '')"));
    const qint64 before = generator();
    Form form = newForm();
    QCOMPARE(int(saveQuiet(form, true, false).outcome), int(Outcome::Cancelled));
    QCOMPARE(m_blackHits, 1);
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
    QCOMPARE(generator(), before);
    QCOMPARE(form.CodVis, 0);
    // The same form is used again, which shows that a cancelled save leaves it fit for another
    // attempt. With the other answer the person is stored in spite of the entry.
    QCOMPARE(int(saveQuiet(form, true, true).outcome), int(Outcome::Saved));
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 1);
}

void TstRequests::copyKeepsThePhoto()
{
    // Four bytes of a JPEG start and eleven letters make 15. The length is passed because the
    // bytes are compared as a whole later.
    const QByteArray jpeg("\xff\xd8\xff\xe0photo-bytes", 15);
    Form form = newForm();
    form.COMMENT = QStringLiteral("первая");
    form.multi = true;
    form.photo = jpeg;
    form.FPhoto = true;
    QCOMPARE(int(saveQuiet(form).outcome), int(Outcome::Saved));
    const int first = form.CodVis;

    Form copy = fill(*m_db, Filling::Copy, first, m_defaults);
    // A copy is a new request: it has no number and FEdit is off, so saving inserts a row. FPhoto
    // is on although nobody took a picture, because the photo must be stored again under the new
    // number. The comment and the multi-use mark belong to the old request and are dropped.
    QCOMPARE(copy.CodVis, 0);
    QVERIFY(!copy.FEdit);
    QVERIFY(copy.FPhoto);
    QVERIFY(copy.COMMENT.isEmpty());
    QVERIFY(!copy.multi);
    QCOMPARE(copy.F_NAME, QStringLiteral("Иванов"));
    QCOMPARE(copy.dep.toInt(), 10);
    // Moved to July because the first request covers 7 to 8 June. With overlapping dates the copy
    // would count as its duplicate and saveQuiet() would cancel it.
    copy.D1 = QDate(2024, 7, 1);
    copy.D2 = QDate(2024, 7, 2);
    QCOMPARE(int(saveQuiet(copy).outcome), int(Outcome::Saved));
    QVERIFY(copy.CodVis != first);
    {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        QCOMPARE(TDMBuro::photo(tr, TDMBuro::PhotoTab::Request, copy.CodVis), jpeg);
    }
    // One photo per request: the copy has its own, so deleting either request later does not take
    // the other's picture away.
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB where TAB_ID=2")), 2);

    // the edit shows the photo but does not store it again
    const Form edit = fill(*m_db, Filling::Edit, first, m_defaults);
    QCOMPARE(edit.photo, jpeg);
    QVERIFY(!edit.FPhoto);
    QCOMPARE(edit.COMMENT, QStringLiteral("первая"));
    QVERIFY(edit.multi);

    // a request without a photo is copied without one
    Form bare = newForm(QStringLiteral("Сидоров"));
    QCOMPARE(int(saveQuiet(bare).outcome), int(Outcome::Saved));
    Form bareCopy = fill(*m_db, Filling::Copy, bare.CodVis, m_defaults);
    QVERIFY(!bareCopy.FPhoto);
    // August again avoids the duplicate question. The count below stays at 2, so no empty photo
    // was stored for this copy or its source.
    bareCopy.D1 = bareCopy.D2 = QDate(2024, 8, 1);
    QCOMPARE(int(saveQuiet(bareCopy).outcome), int(Outcome::Saved));
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB where TAB_ID=2")), 2);
}

// An empty message means that the decision is written. It takes the letter C in the operator's
// privileges, endorsement switched on, and a stored request without pending edits; every other row
// breaks one of these conditions.
void TstRequests::decide_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("visReq");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("message");
    QTest::newRow("endorsed") << "CQ" << true << true << false << "";
    QTest::newRow("not saved") << "CQ" << true << false << false << "Сначала запишите заявку!";
    QTest::newRow("unsaved edits") << "CQ" << true << true << true << "Сначала запишите заявку!";
    QTest::newRow("without C") << "Q" << true << true << false
                               << "Недостаточно прав для выполнения операции!";
    QTest::newRow("endorsement off") << "CQ" << false << true << false
                                     << "Недостаточно прав для выполнения операции!";
}

void TstRequests::decide()
{
    QFETCH(QString, letters);
    QFETCH(bool, visReq);
    QFETCH(bool, saved);
    QFETCH(bool, unsaved);
    QFETCH(QString, message);
    m_session.OperPriv = letters;
    const int n = insertRequest(QStringLiteral("Иванов"), m_clock.now(), m_clock.now().addDays(1),
                                QStringLiteral("Ромашка"), 3);
    // Both decisions go to the same row, one after the other, so an endorsement can replace a
    // refusal. The number of the decision is what VIS holds afterwards; if the call is refused,
    // VIS keeps the '0' it had.
    for (const Decision d : {Decision::Decline, Decision::Endorse}) {
        // Number 0 stands for a request that has not been saved. The row n exists all the same, so
        // the test can see that it was left alone.
        const QString got = requests::decide(*m_db, m_session, visReq, saved ? n : 0, unsaved, d);
        QCOMPARE(got, message);
        const QString vis = db::scalar(*m_db, QStringLiteral("select VIS from BP_REQUEST where N=?"), {n})
                                .toString()
                                .trimmed();
        QCOMPARE(vis, message.isEmpty() ? QString::number(int(d)) : QStringLiteral("0"));
    }
}

// line4 is the fifth line of the SQL and begins with the bracket that closes the date condition of
// the line before. tail lists the values that follow the two dates, in the order of their question
// marks.
void TstRequests::listStatement_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plant");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("unused");
    QTest::addColumn<QString>("line4");
    QTest::addColumn<QVariantList>("tail");
    const QVariant none;
    QTest::newRow("superadmin") << true << 0 << int(FilterKind::None) << none << false << ")"
                                << QVariantList{};
    // An operator of enterprise 3 sees its own requests and those with enterprise 0, which save()
    // writes for another place of reception. Without an enterprise only the latter remain, and the
    // 0 is part of the text, so no value is added.
    QTest::newRow("enterprise 3") << false << 3 << int(FilterKind::None) << none << false
                                  << ") and (z.PLANT_ID in (?,0))" << QVariantList{3};
    QTest::newRow("no enterprise") << false << 0 << int(FilterKind::None) << none << true
                                   << ") and (z.PLANT_ID=0)" << QVariantList{};
    // The cast gives the parameter a width of its own. Without it Firebird would take the width of
    // the column, and a longer value would raise an error instead of simply matching nothing.
    QTest::newRow("organisation") << true << 0 << int(FilterKind::Org) << QVariant(QStringLiteral("Ромашка"))
                                  << false << ") and (z.N_ORG=cast(? as varchar(1024)))"
                                  << QVariantList{QStringLiteral("Ромашка")};
    QTest::newRow("operator, enterprise 3")
        << false << 3 << int(FilterKind::Oper) << QVariant(QStringLiteral("petrov")) << true
        << ") and (z.PLANT_ID in (?,0)) and (z.NICKNAME=cast(? as varchar(1024)))"
        << QVariantList{3, QStringLiteral("petrov")};
    QTest::newRow("whom") << false << 0 << int(FilterKind::Whom) << QVariant(5) << false
                          << ") and (z.PLANT_ID=0) and (z.APPLIER=?)" << QVariantList{5};
    QTest::newRow("department") << true << 0 << int(FilterKind::DepZ) << QVariant(10) << false
                                << ") and (z.INDICATION='1') and (z.APPDEPT=?)" << QVariantList{10};
    QTest::newRow("outside organisation") << true << 0 << int(FilterKind::OrgZ) << QVariant(20) << true
                                          << ") and (z.INDICATION='0') and (z.APPDEPT=?)" << QVariantList{20};
}

// Checks a statement twice: line by line as text with its values, then by running it on three rows
// and comparing the result with a selection worked out here in C++.
void TstRequests::listStatement()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plant);
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(bool, unused);
    QFETCH(QString, line4);
    QFETCH(QVariantList, tail);
    m_session.IsSuperAdmin = superAdmin;
    m_session.OperPlantId = plant;
    ListState state;
    state.D1 = QDate(2024, 6, 1);
    state.D2 = QDate(2024, 6, 30);
    state.filter = {FilterKind(kind), value};
    state.onlyUnused = unused;
    const Statement st = requests::listStatement(m_session, state);
    const QStringList lines = st.sql.split(u'\n');
    // Always seven lines. The condition on unused requests keeps its place as an empty line when
    // it is off, so the positions checked below do not shift.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(3), QStringLiteral("where (z.DATE_START<=?) and (z.DATE_END>=?"));
    QCOMPARE(lines.at(4), line4);
    QCOMPARE(lines.at(5), unused ? QStringLiteral(" and (z.Use_DT is null)") : QString());
    QCOMPARE(lines.at(6), QStringLiteral("order by z.DATE_START, z.DATE_END, z.F_NAME"));
    // The end of the range comes first, because the condition on DATE_START is written first. It
    // is the last second of 30 June and the start is midnight of 1 June, so both days count in
    // full.
    QCOMPARE(st.params, QVariantList({QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59)),
                                      QDateTime(QDate(2024, 6, 1), QTime(0, 0))}) +
                            tail);

    // on the database: the rows the conditions name, and no other
    const QDateTime s(QDate(2024, 6, 5), QTime(9, 0)), e(QDate(2024, 6, 6), QTime(19, 0));
    // The three rows differ in what the conditions ask about: enterprises 3, 0 and 4, two
    // organisations, two operators, and only the last one used. The update below turns the second
    // into an outside applicant without a person.
    insertRequest(QStringLiteral("Ромашкин"), s, e, QStringLiteral("Ромашка"), 3, {}, 0,
                  QStringLiteral("petrov"));
    insertRequest(QStringLiteral("Нулевой"), s, e, QStringLiteral("Лютик"), 0, {}, 0,
                  QStringLiteral("sidorov"));
    insertRequest(QStringLiteral("Четвёртый"), s, e, QStringLiteral("Ромашка"), 4, s, 0,
                  QStringLiteral("petrov"));
    m_db->execute(QStringLiteral("update BP_REQUEST set INDICATION='0', APPDEPT=20, APPLIER=null where "
                                 "F_NAME='Нулевой'"));
    QStringList got;
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(
             tr, QStringLiteral("select F_NAME from (") + st.sql.section(u'\n', 0, 5) + QStringLiteral(")"),
             st.params))
        got << r.at(0).toString();
    got.sort();
    QStringList expected;
    // Repeats the conditions independently of the SQL. For enterprise 3, operator petrov and
    // unused only, Ромашкин passes; Нулевой has the right enterprise but another operator, and
    // Четвёртый belongs to enterprise 4 and is used, so one name is expected.
    const auto seen = [&](const QString& f, int p, const QString& org, const QString& nick, bool used,
                          int ind) {
        const bool plantOk = superAdmin || (plant != 0 ? (p == plant || p == 0) : p == 0);
        bool filterOk = true;
        switch (FilterKind(kind)) {
        case FilterKind::None:
            break;
        case FilterKind::Org:
            filterOk = org == value.toString();
            break;
        case FilterKind::Oper:
            filterOk = nick == value.toString();
            break;
        // The two staff rows share person 5 and department 10 and the outside row has neither, so
        // INDICATION alone decides these three filters.
        case FilterKind::Whom:
            filterOk = ind == 1;
            break;
        case FilterKind::DepZ:
            filterOk = ind == 1;
            break;
        case FilterKind::OrgZ:
            filterOk = ind == 0;
            break;
        }
        if (plantOk && filterOk && !(unused && used))
            expected << f;
    };
    seen(QStringLiteral("Ромашкин"), 3, QStringLiteral("Ромашка"), QStringLiteral("petrov"), false, 1);
    seen(QStringLiteral("Нулевой"), 0, QStringLiteral("Лютик"), QStringLiteral("sidorov"), false, 0);
    seen(QStringLiteral("Четвёртый"), 4, QStringLiteral("Ромашка"), QStringLiteral("petrov"), true, 1);
    expected.sort();
    QCOMPARE(got, expected);
}

void TstRequests::everyOrderRuns()
{
    m_session.IsSuperAdmin = true;
    insertRequest(QStringLiteral("Иванов"), m_clock.now(), m_clock.now().addDays(1),
                  QStringLiteral("Ромашка"), 3);
    ListState state;
    state.D1 = QDate(2024, 6, 1);
    state.D2 = QDate(2024, 6, 30);
    int sortable = 0;
    // Runs each ordering on the database, since a misspelt column shows up only when the statement
    // is prepared. A field without an ordering is skipped.
    for (const char* field : {"DATE_START", "DATE_END", "FIO", "N_ORG", "JOB", "PASSPORT", "FIOZ", "ORGZ",
                              "PLANT", "GIVE_DT", "REPEATED", "NICKNAME", "USE_DT", "COMMENT"}) {
        const QString order = orderBy(QString::fromLatin1(field));
        if (order.isEmpty())
            continue;
        ++sortable;
        state.order = order;
        const Statement st = requests::listStatement(m_session, state);
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        QCOMPARE(db::selectAll(tr, st.sql, st.params).size(), 1);
    }
    // Twelve of the fourteen fields can be sorted. The count keeps the loop honest: if orderBy()
    // returned nothing, every field would be skipped and no check inside would run.
    QCOMPARE(sortable, 12);
    QVERIFY(orderBy(QStringLiteral("REPEATED")).isEmpty());
    QVERIFY(orderBy(QStringLiteral("COMMENT")).isEmpty());
    QCOMPARE(orderBy(QStringLiteral("FIO")), QStringLiteral("order by z.F_NAME, z.S_NAME, z.DATE_START"));
    QCOMPARE(orderBy(QStringLiteral("JOB")), QStringLiteral("order by z.JOB, z.F_NAME, z.S_NAME"));
}

void TstRequests::overlapIncludesTheEndDay()
{
    m_session.IsSuperAdmin = true;
    insertRequest(QStringLiteral("Иванов"), QDateTime(QDate(2024, 6, 1), QTime(9, 0)),
                  QDateTime(QDate(2024, 6, 10), QTime(19, 0)), QStringLiteral("Ромашка"), 3);
    const auto count = [this](QDate d1, QDate d2) {
        ListState state;
        state.D1 = d1;
        state.D2 = d2;
        const Statement st = requests::listStatement(m_session, state);
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(tr, st.sql, st.params).size();
    };
    // The request ends on 10 June at 19:00. A range from 10 June starts at midnight and still
    // meets it, one from 11 June does not. At the other end a range closing on 1 June runs to
    // 23:59:59 and meets the start at 09:00, while one closing on 31 May misses it.
    QCOMPARE(count(QDate(2024, 6, 10), QDate(2024, 6, 20)), 1);
    QCOMPARE(count(QDate(2024, 6, 11), QDate(2024, 6, 20)), 0);
    QCOMPARE(count(QDate(2024, 5, 20), QDate(2024, 6, 1)), 1);
    QCOMPARE(count(QDate(2024, 5, 20), QDate(2024, 5, 31)), 0);
}

void TstRequests::hostileValues_data()
{
    QTest::addColumn<QString>("value");
    // Each value becomes a row of its own, so the tables are emptied between values and a failure
    // names the one that caused it.
    for (const auto& [name, value] : testsupport::hostileFilterValues())
        QTest::newRow(name) << value;
}

// Values with special characters must act as plain data. One row carries the value and the other
// does not, so exactly one match means that it was compared literally.
void TstRequests::hostileValues()
{
    QFETCH(QString, value);
    m_session.IsSuperAdmin = true;
    // Shortened so that the row can be stored; the nickname is cut to 25 characters for the same
    // reason.
    const QString org = value.left(len::Org);
    const QDateTime s(QDate(2024, 6, 5), QTime(9, 0)), e(QDate(2024, 6, 6), QTime(19, 0));
    insertRequest(QStringLiteral("Свой"), s, e, org, 3, {}, 0, value.left(25));
    insertRequest(QStringLiteral("Чужой"), s, e, QStringLiteral("Ромашка"), 3, {}, 0,
                  QStringLiteral("petrov"));
    ListState state;
    state.D1 = QDate(2024, 6, 1);
    state.D2 = QDate(2024, 6, 30);
    // The same filter with a harmless value. The text must not depend on the value, so any
    // statement with an organisation filter has to equal this one. The operator filter names
    // another column and is checked only for not containing the value.
    const QString plain =
        requests::listStatement(
            m_session, {.D1 = state.D1, .D2 = state.D2, .filter = {FilterKind::Org, QStringLiteral("x")}})
            .sql;
    for (const auto& [kind, v] :
         {std::pair{FilterKind::Org, QVariant(org)}, std::pair{FilterKind::Oper, QVariant(value.left(25))},
          std::pair{FilterKind::Org, QVariant(value)}}) {
        state.filter = {kind, v};
        const Statement st = requests::listStatement(m_session, state);
        if (kind == FilterKind::Org)
            QCOMPARE(st.sql, plain);
        if (!plain.contains(value.left(10))) // a lone "_" or quote may be part of any statement
            QVERIFY(!st.sql.contains(value.left(10)));
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        const QList<QVariantList> got = db::selectAll(tr, st.sql, st.params);
        // The third pair passes the value uncut. If it is longer than the column, the stored text
        // is only its beginning, so nothing may match, and the statement must still run without an
        // error. A shorter value equals the stored one and gives 1.
        const int expected = v.toString().size() > len::Org && kind == FilterKind::Org ? 0 : 1;
        QCOMPARE(got.size(), expected);
    }

    // the search of earlier requests takes the value literally
    const QList<TDMBuro::RequestPerson> people{{QStringLiteral("Свой"), org, {}, {}},
                                               {QStringLiteral("Чужой"), QStringLiteral("Ромашка"), {}, {}}};
    // Mind the order: RequestPerson has the organisation second, right after the surname, while
    // matching() takes it last.
    const QList<TDMBuro::RequestPerson> found = matching(people, {}, {}, {}, value.left(5));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().F_NAME, QStringLiteral("Свой"));
}

void TstRequests::searchIsLiteral()
{
    const QList<TDMBuro::RequestPerson> people{
        {QStringLiteral("Иванов"), QStringLiteral("Ромашка"), QStringLiteral("Иван"),
         QStringLiteral("Иванович")},
        {QStringLiteral("иванова"), QStringLiteral("Лютик"), QStringLiteral("Мария"), QString()},
        {QStringLiteral("Петров"), QStringLiteral("Ромашка"), QStringLiteral("Пётр"), QString()}};
    // Empty fields set no condition. Surrounding spaces and letter case are ignored, so " ИВАН "
    // finds both Иванов and иванова; adding "м" for the first name leaves only Мария.
    QCOMPARE(matching(people, {}, {}, {}, {}).size(), 3);
    QCOMPARE(matching(people, QStringLiteral(" ИВАН "), {}, {}, {}).size(), 2);
    QCOMPARE(matching(people, QStringLiteral("иван"), QStringLiteral("м"), {}, {}).size(), 1);
    QCOMPARE(matching(people, {}, {}, {}, QStringLiteral("ром")).size(), 2);
    // Neither the percent sign nor the asterisk is a wildcard. No surname contains them, so the
    // result is empty and not the whole list.
    QCOMPARE(matching(people, testsupport::hostile::Percent, {}, {}, {}).size(), 0);
    QCOMPARE(matching(people, QStringLiteral("*"), {}, {}, {}).size(), 0);
}

// A request and its photo must go together or not at all. The trigger blocks the request alone, so
// a photo deleted before it has to come back with the rollback.
void TstRequests::refusedDeleteChangesNothing()
{
    const int n = insertRequest(QStringLiteral("Иванов"), m_clock.now(), m_clock.now().addDays(1),
                                QStringLiteral("Ромашка"), 3);
    {
        db::Transaction tr(*m_db);
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, n, QByteArray("jpeg"));
        tr.commit();
    }
    m_db->execute(QStringLiteral("insert into REFUSE values (1)"));
    // Unlike save(), remove() lets the database error through to the caller, and removeErrorText()
    // makes the message for the operator. Getting past the call means that the trigger did not
    // fire.
    try {
        remove(*m_db, n);
        QFAIL("the trigger refuses the delete");
    } catch (const db::Error& e) {
        QVERIFY(removeErrorText(e.text()).startsWith(QStringLiteral("Ошибка при удалении заявки: ")));
        QVERIFY(e.text().contains(QStringLiteral("удаление запрещено")));
    }
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 1);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 1);
    m_db->execute(QStringLiteral("delete from REFUSE"));
    // With REFUSE empty the same call removes both, so the refusal above was due to the trigger
    // alone.
    remove(*m_db, n);
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST")), 0);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 0);
    QCOMPARE(deleteQuestion(QStringLiteral("Иванов Иван Иванович")),
             QStringLiteral("Удалить заявку на посетителя Иванов Иван Иванович?"));
}

// What happens to a request once its visitor is on the black list depends on the last argument: a
// used request keeps its row and loses only the photo, an unused one disappears with its photo.
void TstRequests::blackListEntry()
{
    const int unused = insertRequest(QStringLiteral("Иванов"), m_clock.now(), m_clock.now().addDays(1),
                                     QStringLiteral("Ромашка"), 3);
    const int used = insertRequest(QStringLiteral("Петров"), m_clock.now(), m_clock.now().addDays(1),
                                   QStringLiteral("Ромашка"), 3, m_clock.now());
    {
        db::Transaction tr(*m_db);
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, unused, QByteArray("a"));
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, used, QByteArray("b"));
        tr.commit();
    }
    afterBlackList(*m_db, used, true);
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where N=?"), {used}), 1);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB where REC_ID=?"), {used}), 0);
    m_db->execute(QStringLiteral("insert into REFUSE values (1)"));
    // The row's deletion is refused, so its photo must still be there afterwards: both deletions
    // belong to one transaction.
    QVERIFY_THROWS_EXCEPTION(db::Error, afterBlackList(*m_db, unused, false));
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB where REC_ID=?"), {unused}), 1);
    m_db->execute(QStringLiteral("delete from REFUSE"));
    afterBlackList(*m_db, unused, false);
    QCOMPARE(rows(QStringLiteral("select * from BP_REQUEST where N=?"), {unused}), 0);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB where REC_ID=?"), {unused}), 0);
}

// Covers how the marks rank. An expired or used single request is grey even when endorsed; a valid
// one is teal when endorsed and red when declined. With endorsement switched off a VIS of 2
// changes nothing. Bold follows the multi-use mark alone, whatever the shade.
void TstRequests::colours_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("repeated");
    QTest::addColumn<int>("endInDays");
    QTest::addColumn<QString>("vis");
    QTest::addColumn<bool>("fVis");
    QTest::addColumn<int>("shade");
    QTest::addColumn<bool>("bold");
    QTest::newRow("plain") << false << 0 << 1 << "0" << true << int(Shade::Normal) << false;
    QTest::newRow("multi-use") << false << 1 << 1 << "0" << true << int(Shade::Normal) << true;
    QTest::newRow("used single") << true << 0 << 1 << "1" << true << int(Shade::Grey) << false;
    QTest::newRow("used multi") << true << 1 << 1 << "1" << true << int(Shade::Teal) << true;
    QTest::newRow("expired") << false << 0 << -1 << "1" << true << int(Shade::Grey) << false;
    QTest::newRow("endorsed") << false << 0 << 1 << "1" << true << int(Shade::Teal) << false;
    QTest::newRow("declined") << false << 0 << 1 << "2" << true << int(Shade::Red) << false;
    QTest::newRow("endorsement off") << false << 0 << 1 << "2" << false << int(Shade::Normal) << false;
}

void TstRequests::colours()
{
    QFETCH(bool, used);
    QFETCH(int, repeated);
    QFETCH(int, endInDays);
    QFETCH(QString, vis);
    QFETCH(bool, fVis);
    QFETCH(int, shade);
    QFETCH(bool, bold);
    const QDateTime now = m_clock.now();
    // The end is given in days from now, so -1 is yesterday at the same time. Passing the moment
    // in keeps the result independent of the real date.
    const Look l = look(used ? QVariant(now) : QVariant(), repeated, now.addDays(endInDays), vis, fVis, now);
    QCOMPARE(int(l.shade), shade);
    QCOMPARE(l.bold, bold);
}

void TstRequests::openingRange()
{
    const QDate today(2024, 6, 7);
    // With nothing stored, the list opens from the first of the month to two days after today: 1
    // to 9 June. A stored date replaces only the start. Text that is not a date falls back to the
    // whole month, 1 to 30 June.
    QCOMPARE(requests::openingRange({}, today), std::pair(QDate(2024, 6, 1), QDate(2024, 6, 9)));
    QCOMPARE(requests::openingRange(QStringLiteral("15.05.2024"), today),
             std::pair(QDate(2024, 5, 15), QDate(2024, 6, 9)));
    QCOMPARE(requests::openingRange(QStringLiteral("не дата"), today),
             std::pair(QDate(2024, 6, 1), QDate(2024, 6, 30)));
}

// Follows one request from the query through the workbook and back from the saved file.
void TstRequests::exportReadBack()
{
    m_session.IsSuperAdmin = true;
    // The leading apostrophe is deliberate. Spreadsheets take it as a mark for text and hide it,
    // so the export has to write the surname in a way that brings it back in full.
    const int n = insertRequest(QStringLiteral("'Иванов"), QDateTime(QDate(2024, 6, 5), QTime(9, 0)),
                                QDateTime(QDate(2024, 6, 6), QTime(19, 0)), QStringLiteral("Ромашка"), 3, {},
                                1, QStringLiteral("petrov"));
    ListState state;
    state.D1 = QDate(2024, 6, 1);
    state.D2 = QDate(2024, 6, 30);
    // From here on the name means this list and hides the helper rows() that the other tests count
    // with. Its columns start at 0 and those of the sheet at 1, so at(9), the multi-use "да", is
    // column 10 of the workbook.
    const QList<QVariantList> rows = readExportRows(*m_db, requests::listStatement(m_session, state));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(6).toString(), QStringLiteral("Петров Пётр Петрович"));
    QCOMPARE(rows.first().at(7).toString(), QStringLiteral("Цех 10"));
    QCOMPARE(rows.first().at(9).toString(), QStringLiteral("да"));
    QVERIFY(n > 0);
    // The heading calls the list a fragment when something is hidden that the heading does not
    // explain. An organisation filter gets its own line there, so it does not count; an operator
    // filter does, and so does the narrower view of anyone who is not a superadmin.
    QCOMPARE(isFragment(m_session, {}), false);
    QCOMPARE(isFragment(m_session, {FilterKind::Org, QStringLiteral("x")}), false);
    QCOMPARE(isFragment(m_session, {FilterKind::Oper, QStringLiteral("x")}), true);
    m_session.IsSuperAdmin = false;
    QCOMPARE(isFragment(m_session, {}), true);

    // Two headings over the same row: the full list for an organisation, and the fragment of
    // unused requests without one. exportList() takes the head as given, so the row itself need
    // not fit it.
    for (const bool unused : {false, true}) {
        const ExportHead head{.fragment = unused,
                              .onlyUnused = unused,
                              .D1 = QStringLiteral("01.06.2024"),
                              .D2 = QStringLiteral("30.06.2024"),
                              .org = unused ? QString() : QStringLiteral("Ромашка")};
        const QString saved = m_dir.filePath(unused ? QStringLiteral("u.xls") : QStringLiteral("a.xls"));
        {
            auto office = printing::startHeadlessOffice();
            auto wb = exportList(*office, head, rows, m_clock.now());
            wb->saveAs(saved);
            office->release();
        }
        auto office = printing::startHeadlessOffice();
        auto wb = office->open(saved);
        auto sh = wb->sheet(1);
        // The sheet is laid out by fixed rows: title in 1, organisation in 2, column headings in 4
        // and data from 5.
        QCOMPARE(sh->cell(1, 1).toString(),
                 unused ? QStringLiteral("Фрагмент списка не востребованных заявок на пропуска за период с "
                                         "01.06.2024 по 30.06.2024")
                        : QStringLiteral("Список заявок на пропуска за период с 01.06.2024 по 30.06.2024"));
        QCOMPARE(sh->cell(2, 1).toString(),
                 unused ? QString() : QStringLiteral("по организации \"Ромашка\""));
        QCOMPARE(sh->cell(4, 1).toString(), QStringLiteral("Действительна с"));
        // Unused requests have no completion date, so in their list the twelfth column is the
        // comment.
        QCOMPARE(sh->cell(4, 12).toString(),
                 unused ? QStringLiteral("Комментарий") : QStringLiteral("Дата выполнения"));
        QCOMPARE(sh->cell(5, 1).toString(), QStringLiteral("05.06.24 09:00"));
        QCOMPARE(sh->cell(5, 3).toString(), QStringLiteral("'Иванов Иван Иванович"));
        QCOMPARE(sh->cell(5, 10).toString(), QStringLiteral("да"));
        // With one data row in row 5, the export time stands in row 7. It is compared as a typed
        // value, so a date stored as mere text would fail.
        QCOMPARE(sh->typedCell(7, 3), QVariant(m_clock.now()));
        QCOMPARE(sh->orientation(), printing::Orientation::Landscape);
        QVERIFY(sh->format(1, 1).bold);
        QVERIFY(sh->format(1, 1).merged);
        QVERIFY(sh->format(4, 1).wrap);
        office->release();
    }
}

// Starts a QCoreApplication only, so the tests need no display. The include below is required
// because the class with Q_OBJECT is defined in a source file, where its generated code has to be
// compiled in.
QTEST_GUILESS_MAIN(TstRequests)
#include "tst_requests.moc"
