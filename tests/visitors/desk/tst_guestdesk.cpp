// The guest-card issue on a real database, both door forms: the card's
// look-up, the refusals before anything is written, every row of an issue,
// the previous journal row, the photos, and the failures that leave nothing
// and send nothing.

#include "guestdesksupport.h"

#include "core/cardchange/doormask.h"
#include "shared/timefield.h"

#include <QImage>
#include <QTest>

using namespace guesttest;
using namespace guestdesk;

namespace
{

struct Suite {
    explicit Suite(bool perDoor)
        : t(coretest::schemaDb({.perDoorTable = perDoor})),
          st(std::make_unique<Station>(*t, QStringLiteral("bp-1")))
    {
        st->session.HasUsrDoorAccess = perDoor;
        prepare(st->d());
    }
    db::Database& d() { return st->d(); }
    std::unique_ptr<testsupport::TestDb> t;
    std::unique_ptr<Station> st;
};

void reset(db::Database& d, bool perDoor)
{
    for (const char* table : {"CARDLOG", "DBCMDS", "LOGTAB", "CLI_EXPIRE", "PHOTOTAB", "PHOTOS", "PHOTOS_BIG",
                              "CLIGRPIN", "BP_REQUEST", "BP_BLACK_LIST", "CLITAB"})
        exec(d, QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    exec(d, QStringLiteral("delete from %1")
                .arg(perDoor ? QStringLiteral("USRDOORACCESS") : QStringLiteral("CLIDOORACCESS")));
    for (int n : {1, 2, 50, FailingCard})
        addCard(d, n);
    addCard(d, 7, NoLevelType);
    addCard(d, 8, StaffType);
    addCard(d, 9, GuestKind, 3);
    addRequest(d, {.n = 101, .applier = 77});
    addRequest(d, {.n = 102, .indication = QStringLiteral("0"), .appDept = Org});
    addRequest(d, {.n = 103, .appDept = 0});
    addRequest(d, {.n = 104, .repeated = 1});
    addRequest(d, {.n = 105, .s = QString(), .m = QString(), .passport = QVariant()});
}

// Everything an issue may write.
QStringList footprint(db::Database& d)
{
    QStringList out;
    for (const char* sql :
         {"select N, F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, DATE_KD, PURPOSE from CLITAB order by N",
          "select * from CLI_EXPIRE order by CLI_N", "select * from CARDLOG order by N",
          "select RECN from DBCMDS order by RECN", "select count(*) from LOGTAB",
          "select N, S_NAME, M_NAME, PASSPORT, USE_DT from BP_REQUEST order by N",
          "select CLI_N, STS from CLIGRPIN order by CLI_N",
          "select TAB_ID, REC_ID, octet_length(IMAGE) from PHOTOTAB order by TAB_ID, REC_ID",
          "select CLI_N, octet_length(PHOTO) from PHOTOS order by CLI_N"})
        out << dump(d, QString::fromUtf8(sql));
    return out;
}

QString mark(const QByteArray& blob)
{
    QStringList bits;
    for (int b = 0; b < 8; ++b)
        if (doormask::testBit(blob, b))
            bits << QString::number(b + 1);
    return bits.join(QLatin1Char(','));
}

// The doors card cliN ends with, as door numbers.
QString doorsOf(db::Database& d, int cliN, bool perDoor)
{
    if (perDoor) {
        QStringList doors;
        for (const QVariantList& r :
             rows(d, QStringLiteral("select DOORN from USRDOORACCESS where CLI_N=? order by DOORN"), {cliN}))
            doors << r.value(0).toString();
        return doors.join(QLatin1Char(','));
    }
    const QList<QVariantList> r =
        rows(d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=?"), {cliN});
    if (r.size() != 1)
        return QStringLiteral("<%1 rows>").arg(r.size());
    if (r[0][0].toByteArray().size() != 64)
        return QStringLiteral("<short>");
    return mark(r[0][0].toByteArray());
}

QImage picture(QColor colour)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TstGuestDesk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void lookUp_data();
    void lookUp();
    void refusals_data();
    void refusals();
    void issueTable_data();
    void issueTable();
    void equalBlobUntouched();
    void blackListCancelWritesNothing();
    void blackListConfirmedMarksTheNote();
    void completionKeepsTheOtherTexts_data();
    void completionKeepsTheOtherTexts();
    void usedRequestRefused();
    void changedCardRefused_data();
    void changedCardRefused();
    void failingCommandRowLeavesNothing();
    void photos();
    void photoHeldElsewhereIsBusy();
    void photoThatDoesNotConvertKeepsTheStoredOne();
    void photoAskedOnceTheRefusalsPass();
    void fillReadsTheRequestsPhoto();
    void longNamesRefusedForTheJournal();
    void requestOrgOnTheCard_data();
    void requestOrgOnTheCard();

private:
    Suite& suite(bool perDoor) { return perDoor ? *m_row : *m_blob; }
    std::unique_ptr<Suite> m_blob, m_row;
};

void TstGuestDesk::initTestCase()
{
    m_blob = std::make_unique<Suite>(false);
    m_row = std::make_unique<Suite>(true);
}

void TstGuestDesk::init()
{
    for (bool perDoor : {false, true}) {
        Suite& s = suite(perDoor);
        reset(s.d(), perDoor);
        s.st->messages.clear();
        s.st->messages.answers.clear();
        s.st->sent.clear();
        s.st->sentCommitted.clear();
        s.st->session.IsSuperAdmin = false;
        s.st->session.OperFirmId = 2;
    }
}

void TstGuestDesk::lookUp_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("found");
    QTest::addColumn<QString>("cardText");
    QTest::addColumn<QString>("hexText");
    QTest::addColumn<int>("cliN");
    QTest::addColumn<int>("level");

    const int held = int(Found::Held);
    QTest::newRow("short hex") << "1F4" << false << held << "Г50"
                               << "000001F4" << 50 << 5;
    QTest::newRow("full hex") << "0000000A" << false << held << "Г1"
                              << "0000000A" << 1 << 5;
    QTest::newRow("unknown") << "FFFF" << false << int(Found::NotRegistered) << "не зарегистрирована"
                             << "не зарегистрирована" << 0 << -1;
    QTest::newRow("not hex") << "XYZ" << false << int(Found::NotRegistered) << "не зарегистрирована"
                             << "не зарегистрирована" << 0 << -1;
    QTest::newRow("staff card") << "50" << false << int(Found::NotGuest) << "не гостевая карта"
                                << "не гостевая карта" << 0 << -1;
    QTest::newRow("other firm") << "5A" << false << int(Found::OtherFirm) << "карта другого предприятия"
                                << "чужая карта" << 0 << -1;
    QTest::newRow("other firm, superadmin") << "5A" << true << held << "Г9"
                                            << "0000005A" << 9 << 5;
    QTest::newRow("type without level") << "46" << false << held << "Г7"
                                        << "00000046" << 7 << -1;
}

void TstGuestDesk::lookUp()
{
    QFETCH(QString, hex);
    QFETCH(bool, superAdmin);
    QFETCH(int, found);
    QFETCH(QString, cardText);
    QFETCH(QString, hexText);
    QFETCH(int, cliN);
    QFETCH(int, level);
    Station& st = *m_blob->st;
    st.session.IsSuperAdmin = superAdmin;
    db::Transaction tr(st.d(), db::Transaction::ReadOnly);
    const LookUp l = guestdesk::lookUp(tr, st.session, guestTypes(tr), hex);
    QCOMPARE(int(l.found), found);
    QCOMPARE(l.cardText, cardText);
    QCOMPARE(l.hexText, hexText);
    QCOMPARE(l.card.shown.cliN, cliN);
    QCOMPARE(l.card.level.value_or(-1), level);
    if (found == int(Found::Held))
        QCOMPARE(l.card.code, cardcode::fromHex(hexText));
}

void TstGuestDesk::refusals_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");

    const QDate today(2025, 3, 15);
    QTest::newRow("no card") << 0 << 101 << "Иванов"
                             << "Ромашка"
                             << "19:00" << today << noCardText();
    QTest::newRow("no request") << 1 << 0 << "Иванов"
                                << "Ромашка"
                                << "19:00" << today << noRequestText();
    QTest::newRow("surname case") << 1 << 101 << "иванов"
                                  << "Ромашка"
                                  << "19:00" << today << surnameText();
    QTest::newRow("organisation") << 1 << 101 << "Иванов"
                                  << "Ромашка 2"
                                  << "19:00" << today << orgText();
    QTest::newRow("25:00") << 1 << 101 << "Иванов"
                           << "Ромашка"
                           << "25:00" << today << timeText();
    QTest::newRow("empty time") << 1 << 101 << "Иванов"
                                << "Ромашка"
                                << "  :  " << today << timeText();
    QTest::newRow("expired") << 1 << 101 << "Иванов"
                             << "Ромашка"
                             << "10:19" << today << expiredText();
    QTest::newRow("no level") << 7 << 101 << "Иванов"
                              << "Ромашка"
                              << "19:00" << today << noLevelText();
    QTest::newRow("blanks around pass") << 1 << 101 << " Иванов "
                                        << "  Ромашка"
                                        << " 9:30" << today.addDays(1) << QString();
}

void TstGuestDesk::refusals()
{
    QFETCH(int, card);
    QFETCH(int, request);
    QFETCH(QString, surname);
    QFETCH(QString, org);
    QFETCH(QString, time);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    Suite& s = *m_blob;
    RequestIssue in = s.st->input(card == 0 ? 1 : card, request == 0 ? 101 : request);
    if (card == 0)
        in.card = {};
    if (request == 0)
        in.request.reset();
    in.typed.f = surname;
    in.typed.org = org;
    in.typed.endTime = timefield::read(time).time;
    in.typed.endDate = date;
    const QStringList before = footprint(s.d());
    const bool issued = issueByRequest(*std::make_unique<CardDesk>(s.st->env()), in, {});
    QCOMPARE(issued, text.isEmpty());
    if (!text.isEmpty()) {
        QCOMPARE(s.st->messages.texts(), QStringList{text});
        QCOMPARE(s.st->messages.shown[0].kind, IMessages::Kind::Error);
        QCOMPARE(footprint(s.d()), before);
        QVERIFY(s.st->sent.isEmpty());
    } else {
        QCOMPARE(s.st->messages.texts(), QStringList{issuedText()});
        QCOMPARE(dump(s.d(), QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=1")),
                 QStringList{QDateTime(date, QTime(9, 30)).toString(Qt::ISODateWithMs)});
    }
}

void TstGuestDesk::issueTable_data()
{
    QTest::addColumn<bool>("perDoor");
    QTest::addColumn<bool>("cliGuest");
    QTest::addColumn<int>("rgMask");
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("previous"); // none, open, closed
    QTest::addColumn<QString>("doors");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("org");

    for (bool perDoor : {false, true}) {
        const QByteArray form = perDoor ? "rows, " : "blob, ";
        QTest::newRow(form + "enterprise mask, names on the card, previous open")
            << perDoor << true << 0 << 101 << "open"
            << "1,3"
            << "10"
            << "<null>";
        QTest::newRow(form + "enterprise mask, card keeps its names, previous closed")
            << perDoor << false << 0 << 101 << "closed"
            << "1,3"
            << "10"
            << "<null>";
        QTest::newRow(form + "department mask") << perDoor << true << 1 << 101 << "none"
                                                << "2"
                                                << "10"
                                                << "<null>";
        QTest::newRow(form + "organisation mask") << perDoor << false << 1 << 102 << "open"
                                                  << "1,2"
                                                  << "<null>"
                                                  << "20";
        // A request without a destination under the department mask gives no
        // door: refused (tst_guestdoors).
    }
}

void TstGuestDesk::issueTable()
{
    QFETCH(bool, perDoor);
    QFETCH(bool, cliGuest);
    QFETCH(int, rgMask);
    QFETCH(int, request);
    QFETCH(QString, previous);
    QFETCH(QString, doors);
    QFETCH(QString, department);
    QFETCH(QString, org);
    Suite& s = suite(perDoor);
    db::Database& d = s.d();
    // A paper pass of the same number is never touched.
    exec(d, QStringLiteral("insert into CARDLOG (N, DT, CARDNUM, CARDCODE, COMM) values (800, '2025-03-14 "
                           "12:00', 'NoCard', 10, 'бумажный')"));
    if (previous != QLatin1String("none"))
        exec(d,
             QStringLiteral("insert into CARDLOG (N, DT, CARDNUM, CARDCODE, COMM, DT_RETURN) values (900, "
                            "'2025-03-14 09:00', 'Г1', 10, 'старая', ?)"),
             {previous == QLatin1String("closed") ? QVariant(QDateTime(QDate(2025, 3, 14), QTime(18, 0)))
                                                  : QVariant()});
    const QStringList before900 = dump(d, QStringLiteral("select * from CARDLOG where N=900"));
    const QStringList before800 = dump(d, QStringLiteral("select * from CARDLOG where N=800"));

    RequestIssue in = s.st->input(1, request);
    in.cliGuest = cliGuest;
    in.rgMask = rgMask;
    int saved = -1;
    CardDesk desk = s.st->env();
    QVERIFY(issueByRequest(desk, in, {.saveMask = [&](int m) { saved = m; }, .hits = {}}));
    QCOMPARE(saved, rgMask);
    QCOMPARE(s.st->messages.texts(), QStringList{issuedText()});
    const QDateTime at = s.st->clock.at;

    // The card.
    const QString names = cliGuest ? QStringLiteral("Иванов|Иван|Иванович|Ромашка")
                                   : QStringLiteral("Гостевая карта|<null>|<null>|Бюро");
    QCOMPARE(
        dump(d, QStringLiteral("select F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, DATE_KD, PURPOSE from "
                               "CLITAB where N=1")),
        QStringList{names + QStringLiteral("|5|%1|2%2").arg(at.toString(Qt::ISODateWithMs)).arg(request)});
    QCOMPARE(dump(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=1")),
             QStringList{QDateTime(QDate(2025, 3, 15), QTime(19, 0)).toString(Qt::ISODateWithMs)});
    QCOMPARE(doorsOf(d, 1, perDoor), doors);
    QCOMPARE(dump(d, QStringLiteral("select STS from CLIGRPIN where CLI_N=1")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(count(d, QStringLiteral("select count(*) from LOGTAB where EV_N=131 and POBJ_N=1")), 1);

    // The journal: the new row open, the previous one closed at T.
    const QString applier = request == 101 ? QStringLiteral("Петров Петр Петрович") : QString();
    const QString wr = QStringLiteral("W");
    QCOMPARE(
        dump(d, QStringLiteral("select DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, "
                               "REASON, REASON_ID, NICKNAME, DEPARTMENT_ID, ORG_ID, WRPHONE, PLANT_ID, COMM, "
                               "COMP, BLANK, FIO_APPLIER from CARDLOG where N not in (800, 900)")),
        QStringList{QStringLiteral("%1|Ромашка|Иванов|Иван|Иванович|Г1|10|2|%2|petrov|%3|%4|%5|1|к "
                                   "директору|bp-1|<null>|%6")
                        .arg(at.toString(Qt::ISODateWithMs))
                        .arg(request)
                        .arg(department, org, wr, applier.isEmpty() ? QStringLiteral("<null>") : applier)});
    QCOMPARE(
        count(d, QStringLiteral("select count(*) from CARDLOG where CARDCODE=10 and CARDNUM<>'NoCard' and "
                                "DT_RETURN is null")),
        1);
    QCOMPARE(dump(d, QStringLiteral("select * from CARDLOG where N=800")), before800);
    if (previous == QLatin1String("open"))
        QCOMPARE(
            dump(d, QStringLiteral("select DT_RETURN, FIO_OPER_RETURN, COMP_RETURN, COMM from CARDLOG where "
                                   "N=900")),
            QStringList{
                at.toString(Qt::ISODateWithMs) +
                QStringLiteral("|Петров П.П.|bp-1|старая Изъята автоматически при следующей выдаче.")});
    else
        QCOMPARE(dump(d, QStringLiteral("select * from CARDLOG where N=900")), before900);

    // The request used; one command row, the notice after the commit.
    QCOMPARE(dump(d, QStringLiteral("select USE_DT from BP_REQUEST where N=?"), {request}),
             QStringList{at.toString(Qt::ISODateWithMs)});
    QCOMPARE(dump(d, QStringLiteral("select TABN, RECN, ACT from DBCMDS")),
             QStringList{QStringLiteral("3|1|2")});
    QCOMPARE(s.st->sent, QList<int>{1});
    QCOMPARE(s.st->sentCommitted, QList<int>{1});
}

void TstGuestDesk::equalBlobUntouched()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    // An equal blob stays the row it was: a trigger would see any rewrite.
    exec(d, QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (1, ?)"), {mask({0, 2})});
    exec(d, QStringLiteral("create table DOOR_TOUCHED (CLI_N integer)"));
    exec(d, QStringLiteral(
                "create trigger T_DOOR_TOUCHED for CLIDOORACCESS active after insert or update or delete "
                "as begin insert into DOOR_TOUCHED values (1); end"));
    CardDesk desk = s.st->env();
    const bool issued = issueByRequest(desk, s.st->input(1, 101), {});
    exec(d, QStringLiteral("drop trigger T_DOOR_TOUCHED"));
    const int touched = count(d, QStringLiteral("select count(*) from DOOR_TOUCHED"));
    exec(d, QStringLiteral("drop table DOOR_TOUCHED"));
    QVERIFY(issued);
    QCOMPARE(touched, 0);
    QCOMPARE(doorsOf(d, 1, false), QStringLiteral("1,3"));
}

void TstGuestDesk::blackListCancelWritesNothing()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    // Request 105 has no first and middle name: the typed ones would
    // complete it, but not after a cancelled hit.
    exec(d,
         QStringLiteral("insert into BP_BLACK_LIST (N, F_NAME, S_NAME, M_NAME) values (1, 'ИВАНОВ', 'Иван', "
                        "'')"));
    RequestIssue in = s.st->input(1, 105);
    in.typed.s = QStringLiteral("Иван");
    in.typed.m = QStringLiteral("Иванович");
    in.typed.passport = QStringLiteral("4500 1");
    const QStringList before = footprint(d);
    int shown = 0;
    CardDesk desk = s.st->env();
    QVERIFY(!issueByRequest(desk, in, {.saveMask = {}, .hits = [&](const auto& hits) {
                                           shown = int(hits.size());
                                           return false;
                                       }}));
    QCOMPARE(shown, 1);
    QCOMPARE(footprint(d), before);
    QVERIFY(s.st->sent.isEmpty());
}

void TstGuestDesk::blackListConfirmedMarksTheNote()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    exec(d, QStringLiteral("insert into BP_BLACK_LIST (N, F_NAME, S_NAME) values (1, 'Иванов', 'Иван')"));
    RequestIssue in = s.st->input(1, 105);
    in.typed.s = QStringLiteral("Иван");
    in.typed.m = QStringLiteral("Иванович");
    in.typed.passport = QStringLiteral("4500 1");
    in.typed.comm = QString(240, QLatin1Char('x'));
    CardDesk desk = s.st->env();
    QVERIFY(issueByRequest(desk, in, {.saveMask = {}, .hits = [](const auto&) { return true; }}));
    const QString comm = value(d, QStringLiteral("select COMM from CARDLOG")).toString();
    QCOMPARE(comm.size(), 255);
    QVERIFY(comm.startsWith(QStringLiteral("Человек из черного списка! xxx")));
    // The request completed in the same change.
    QCOMPARE(dump(d, QStringLiteral("select S_NAME, M_NAME, PASSPORT from BP_REQUEST where N=105")),
             QStringList{QStringLiteral("Иван|Иванович|4500 1")});
    QCOMPARE(dump(d, QStringLiteral("select GIVENNAME, MIDNAME from CARDLOG")),
             QStringList{QStringLiteral("Иван|Иванович")});
}

void TstGuestDesk::completionKeepsTheOtherTexts_data()
{
    QTest::addColumn<QVariant>("middle");
    QTest::addColumn<QVariant>("passport");
    const QVariant null;
    const QVariant empty(QStringLiteral(""));
    QTest::newRow("NULL and empty") << null << empty;
    QTest::newRow("empty and NULL") << empty << null;
    QTest::newRow("blank and CR LF") << QVariant(QStringLiteral(" "))
                                     << QVariant(QStringLiteral("4500\r\n1"));
}

// The first name typed completes the request; its other texts, not
// completed, stay as stored.
void TstGuestDesk::completionKeepsTheOtherTexts()
{
    QFETCH(QVariant, middle);
    QFETCH(QVariant, passport);
    Suite& s = *m_blob;
    db::Database& d = s.d();
    exec(d, QStringLiteral("update BP_REQUEST set M_NAME=?, PASSPORT=? where N=105"), {middle, passport});
    const QString read = QStringLiteral("select S_NAME, M_NAME, PASSPORT from BP_REQUEST where N=105");
    QStringList cells = dump(d, read).first().split(u'|');
    cells[0] = QStringLiteral("Иван");
    const QStringList expected{cells.join(u'|')};
    RequestIssue in = s.st->input(1, 105);
    in.typed.s = QStringLiteral("Иван");
    // The form shows the stored texts on one line.
    in.typed.m = in.typed.m.simplified();
    in.typed.passport = in.typed.passport.simplified();
    CardDesk desk = s.st->env();
    QVERIFY2(issueByRequest(desk, in, {}), qPrintable(s.st->messages.texts().join(u'|')));
    QCOMPARE(dump(d, read), expected);
}

void TstGuestDesk::usedRequestRefused()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    RequestIssue in = s.st->input(1, 101);
    RequestIssue multi = s.st->input(2, 104);
    // Another workstation used both meanwhile.
    exec(d, QStringLiteral("update BP_REQUEST set USE_DT='2025-03-15 10:00' where N in (101, 104)"));
    const QStringList before = footprint(d);
    CardDesk desk = s.st->env();
    QVERIFY(!issueByRequest(desk, in, {}));
    QCOMPARE(s.st->messages.texts(), QStringList{usedText()});
    QCOMPARE(footprint(d), before);
    // A multi-use request is used again.
    QVERIFY(issueByRequest(desk, multi, {}));
    QCOMPARE(s.st->sent, QList<int>{2});
}

void TstGuestDesk::changedCardRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("level") << "update CLITAB set LEVEL_KD=7 where N=1";
    QTest::newRow("names") << "update CLITAB set F_NAME='Петров' where N=1";
    QTest::newRow("purpose") << "update CLITAB set PURPOSE='2999' where N=1";
    QTest::newRow("issue moment") << "update CLITAB set DATE_KD='2025-03-15 10:00' where N=1";
    QTest::newRow("journal row") << "insert into CARDLOG (N, DT, CARDNUM, CARDCODE) values (901, '2025-03-15 "
                                    "10:00', 'Г1', 10)";
    QTest::newRow("request removed") << "delete from BP_REQUEST where N=101";
    QTest::newRow("request renamed") << "update BP_REQUEST set F_NAME='Сидоров' where N=101";
}

void TstGuestDesk::changedCardRefused()
{
    QFETCH(QString, change);
    Suite& s = *m_blob;
    db::Database& d = s.d();
    const RequestIssue in = s.st->input(1, 101);
    exec(d, change);
    const QStringList before = footprint(d);
    CardDesk desk = s.st->env();
    QVERIFY(!issueByRequest(desk, in, {}));
    QCOMPARE(s.st->messages.shown.size(), 1);
    QCOMPARE(s.st->messages.shown[0].kind, IMessages::Kind::Warning);
    QVERIFY(!s.st->messages.last().isEmpty());
    QCOMPARE(footprint(d), before);
    QVERIFY(s.st->sent.isEmpty());
}

void TstGuestDesk::failingCommandRowLeavesNothing()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    exec(d, QStringLiteral(
                "insert into CARDLOG (N, DT, CARDNUM, CARDCODE, COMM) values (900, '2025-03-14 09:00', "
                "'Г666', 6660, 'старая')"));
    exec(d, QStringLiteral("insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (2, 101, ?)"),
         {QByteArray("old")});
    exec(d, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (666, ?)"), {QByteArray("card")});
    RequestIssue in = s.st->input(FailingCard, 101);
    in.cliGuest = true;
    in.photo = {Photo::Store, photo::encodeJpeg(picture(Qt::red))};
    const QStringList before = footprint(d);
    CardDesk desk = s.st->env();
    QVERIFY(!issueByRequest(desk, in, {}));
    QCOMPARE(s.st->messages.shown.size(), 1);
    QCOMPARE(s.st->messages.shown[0].kind, IMessages::Kind::Error);
    QVERIFY2(s.st->messages.last().startsWith(QStringLiteral("Ошибка при выдаче карты: ")),
             qPrintable(s.st->messages.last()));
    QCOMPARE(footprint(d), before);
    QVERIFY(s.st->sent.isEmpty());
}

// Another desk writes the request's photo row and has not committed: the
// issue is told as a busy card, in Russian, and writes nothing.
void TstGuestDesk::photoHeldElsewhereIsBusy()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    const auto other = s.t->connect();
    db::Transaction held(*other);
    held.start();
    db::Query(held, QStringLiteral("insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (2, 101, 'other')"))
        .exec();
    RequestIssue in = s.st->input(1, 101);
    in.photo = {Photo::Store, photo::encodeJpeg(picture(Qt::green))};
    const QStringList before = footprint(d);
    CardDesk desk = s.st->env();
    QVERIFY(!issueByRequest(desk, in, {}));
    QCOMPARE(s.st->messages.texts(), QStringList{CardChange::busyText()});
    QCOMPARE(s.st->messages.shown[0].kind, IMessages::Kind::Warning);
    held.rollback();
    QCOMPARE(footprint(d), before);
    QVERIFY(s.st->sent.isEmpty());
}

void TstGuestDesk::photos()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    exec(d, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (1, ?)"), {QByteArray("old card")});
    exec(d, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (2, ?)"), {QByteArray("old card")});
    exec(d, QStringLiteral("insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (2, 104, ?)"),
         {QByteArray("old")});
    const QByteArray jpeg = photo::encodeJpeg(picture(Qt::blue));

    // Stored as the request's and, with CliGuest, as the card's.
    RequestIssue in = s.st->input(1, 101);
    in.cliGuest = true;
    in.photo = {Photo::Store, jpeg};
    CardDesk desk = s.st->env();
    QVERIFY(issueByRequest(desk, in, {}));
    QCOMPARE(
        value(d, QStringLiteral("select IMAGE from PHOTOTAB where TAB_ID=2 and REC_ID=101")).toByteArray(),
        jpeg);
    QCOMPARE(value(d, QStringLiteral("select PHOTO from PHOTOS where CLI_N=1")).toByteArray(), jpeg);
    QCOMPARE(value(d, QStringLiteral("select PHOTO from PHOTOS_BIG where CLI_N=1")).toByteArray(), jpeg);

    // Removed: the placeholder picture stands as the request's and the card's.
    RequestIssue removed = s.st->input(2, 104);
    removed.cliGuest = true;
    removed.photo = photoToStore(true, true, {}, nullptr);
    QVERIFY(issueByRequest(desk, removed, {}));
    QCOMPARE(
        value(d, QStringLiteral("select IMAGE from PHOTOTAB where TAB_ID=2 and REC_ID=104")).toByteArray(),
        photo::noPhotoJpeg());
    QCOMPARE(value(d, QStringLiteral("select PHOTO from PHOTOS where CLI_N=2")).toByteArray(),
             photo::noPhotoJpeg());
}

void TstGuestDesk::photoAskedOnceTheRefusalsPass()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    CardDesk desk = s.st->env();
    const QByteArray jpeg = photo::encodeJpeg(picture(Qt::green));
    int asked = 0;
    const RequestHooks hooks{.saveMask = {}, .hits = {}, .photo = [&] {
                                 ++asked;
                                 return Photo{Photo::Store, jpeg};
                             }};
    // A refused issue never asks for the photo, and tells its refusal once.
    RequestIssue refused = s.st->input(1, 101);
    refused.typed.f = QStringLiteral("Другой");
    const QStringList before = footprint(d);
    QVERIFY(!issueByRequest(desk, refused, hooks));
    QCOMPARE(asked, 0);
    QCOMPARE(s.st->messages.texts(), QStringList{surnameText()});
    QCOMPARE(footprint(d), before);
    s.st->messages.clear();

    // An issue asks once and stores what it got.
    QVERIFY(issueByRequest(desk, s.st->input(1, 101), hooks));
    QCOMPARE(asked, 1);
    QCOMPARE(
        value(d, QStringLiteral("select IMAGE from PHOTOTAB where TAB_ID=2 and REC_ID=101")).toByteArray(),
        jpeg);
}

void TstGuestDesk::fillReadsTheRequestsPhoto()
{
    Suite& s = *m_blob;
    db::Database& d = s.d();
    exec(d, QStringLiteral("insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (2, 104, ?)"),
         {QByteArray("request")});
    // A visitor's photo of the same number is not the request's.
    exec(d, QStringLiteral("insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE) values (1, 101, ?)"),
         {QByteArray("visitor")});
    const std::optional<RequestFill> with = readFill(d, 104);
    QVERIFY(with);
    QCOMPARE(with->request.N, 104);
    QCOMPARE(with->photo, QByteArray("request"));
    const std::optional<RequestFill> without = readFill(d, 101);
    QVERIFY(without);
    QCOMPARE(without->request.F_NAME, s.st->request(101)->F_NAME);
    QVERIFY(without->photo.isEmpty());
    QVERIFY(!readFill(d, 999));
}

void TstGuestDesk::photoThatDoesNotConvertKeepsTheStoredOne()
{
    QString error;
    const Photo p = photoToStore(true, false, photo::Picture{}, &error);
    QCOMPARE(int(p.kind), int(Photo::Keep));
    QVERIFY2(error.startsWith(QStringLiteral("Ошибка записи фотографии: ")), qPrintable(error));
    QCOMPARE(int(photoToStore(false, false, {}, nullptr).kind), int(Photo::Keep));
    const Photo removed = photoToStore(true, true, {}, nullptr);
    QCOMPARE(int(removed.kind), int(Photo::Store));
    QCOMPARE(removed.jpeg, photo::noPhotoJpeg());
    const Photo stored = photoToStore(true, false, {picture(Qt::green), {}}, &error);
    QCOMPARE(int(stored.kind), int(Photo::Store));
    QVERIFY(stored.jpeg.startsWith("\xFF\xD8"));
}

void TstGuestDesk::longNamesRefusedForTheJournal()
{
    // A name longer than the journal's column is refused, never cut: no
    // journal row, the card untouched.
    Suite& s = *m_blob;
    db::Database& d = s.d();
    const QString longName = QString(40, QChar(0x0416)); // "Ж" x 40
    exec(d, QStringLiteral("update BP_REQUEST set F_NAME=?, S_NAME=? where N=101"), {longName, longName});
    const QStringList before =
        dump(d, QStringLiteral("select F_NAME, S_NAME, LEVEL_KD from CLITAB where N=1"));
    RequestIssue in = s.st->input(1, 101);
    in.cliGuest = true;
    CardDesk desk = s.st->env();
    QVERIFY(!issueByRequest(desk, in, {}));
    QCOMPARE(dump(d, QStringLiteral("select FAMNAME from CARDLOG")), QStringList{});
    QCOMPARE(dump(d, QStringLiteral("select F_NAME, S_NAME, LEVEL_KD from CLITAB where N=1")), before);
}

void TstGuestDesk::requestOrgOnTheCard_data()
{
    QTest::addColumn<bool>("cliGuest");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("typed"); // characters of it typed at the desk
    QTest::addColumn<bool>("issued");
    QTest::newRow("names on cards, 65 typed whole") << true << 65 << 65 << false;
    QTest::newRow("names on cards, 65 shortened to 64") << true << 65 << 64 << false;
    QTest::newRow("names on cards, 64") << true << 64 << 64 << true;
    QTest::newRow("no names on cards, 100") << false << 100 << 100 << true;
}

// A request whose organisation the card cannot hold is refused at the desk
// with where to mend it; one the card holds is issued whole.
void TstGuestDesk::requestOrgOnTheCard()
{
    QFETCH(bool, cliGuest);
    QFETCH(int, length);
    QFETCH(int, typed);
    QFETCH(bool, issued);
    Suite& s = *m_blob;
    db::Database& d = s.d();
    const QString org = QStringLiteral("О") + QString(length - 1, u'р');
    exec(d, QStringLiteral("update BP_REQUEST set N_ORG=? where N=101"), {org});
    RequestIssue in = s.st->input(1, 101);
    in.cliGuest = cliGuest;
    in.typed.org = org.left(typed);
    const QStringList before = footprint(d);
    CardDesk desk = s.st->env();
    QCOMPARE(issueByRequest(desk, in, {}), issued);
    if (!issued) {
        QCOMPARE(s.st->messages.texts(), QStringList{requestOrgTooLongText()});
        QVERIFY(requestOrgTooLongText().contains(QStringLiteral("\"Организация\"")));
        QCOMPARE(footprint(d), before);
        return;
    }
    QCOMPARE(dump(d, QStringLiteral("select DEPAR from CLITAB where N=1")),
             QStringList{cliGuest ? org : QStringLiteral("Бюро")});
    QCOMPARE(dump(d, QStringLiteral("select DEPTORENT from CARDLOG")), QStringList{org});
}

QTEST_MAIN(TstGuestDesk)
#include "tst_guestdesk.moc"
