// The conversion of the ACS cardholders on fresh fixture databases: the
// pure rules, each branch of a card, the questions, a failure at the last
// person, a killed run, repeats, bad input; the diagnosis and the photo
// transfer; the window's buttons offscreen.
#include "firstrun/TFMain.h"
#include "firstrun/TMData.h"
#include "firstrun/convert.h"
#include "firstrun/diagnosis.h"
#include "schema/schema.h"
#include "shared/TFErrList.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/termination.h"
#include "support/dbcopy.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QtTest>

using namespace firstrun;
using db::scalar;

namespace
{

// The conversion's clock in these tests. Expected times derive from it: a closed card history row
// ends one minute earlier, at 10:29, a new one starts exactly here, and a department history row
// starts on the first of the month, 1 May 2024.
const QDateTime kNow(QDate(2024, 5, 17), QTime(10, 30));
// The date the conversion writes when a card's own date is missing or lies before 1900.
const QDateTime kDefault(QDate(2003, 1, 1), QTime(0, 0));

// A fixture with the pass-office tables and the user types: 1 staff, 2
// outside, 3 vehicles, 4 guests, 5 dismissed staff, 6 without kind.
struct Acs {
    // Declared before d on purpose of order: members are destroyed in reverse, so the connection
    // goes first and the fixture it was opened on goes after it.
    testsupport::DbCopy fixture;
    std::unique_ptr<db::Database> d;

    // The schema is made once per door model and copied for each fixture.
    explicit Acs(bool perDoor = false)
    {
        // Slot 0 holds the door mask model, slot 1 the door rows model. The templates are static,
        // so they outlive every Acs and are built at most once per model. They must stay unchanged
        // after the first build, because later fixtures are copied from the same file.
        static std::unique_ptr<testsupport::TestDb> made[2];
        std::unique_ptr<testsupport::TestDb>& t = made[perDoor ? 1 : 0];
        if (!t) {
            t = std::make_unique<testsupport::TestDb>(testsupport::AcsOptions{perDoor, false});
            // This connection belongs to the block, so it is gone before the template file is
            // copied below.
            auto m = t->connect();
            createPassOfficeSchema(*m);
            // The third value is pasted into the statement as an SQL literal, quotes included.
            // That is how type 6 gets a real NULL indication while the others get a one-character
            // text.
            const char* types[][3] = {{"1", "Штатные", "'1'"},   {"2", "Арендаторы", "'0'"},
                                      {"3", "Транспорт", "'3'"}, {"4", "Гости", "'4'"},
                                      {"5", "Уволенные", "'1'"}, {"6", "Прочие", "null"}};
            for (auto& ty : types)
                m->execute(QStringLiteral(
                               "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (%1, '%2', %3)")
                               .arg(QLatin1String(ty[0]), QString::fromUtf8(ty[1]), QLatin1String(ty[2])));
        }
        // QFile::copy does not overwrite, so the fixture's path must not name an existing file
        // yet. A failed copy ends the whole test program, since no test could say anything without
        // its database.
        if (!QFile::copy(t->path(), fixture.path()))
            qFatal("cannot copy the fixture database");
        d = fixture.connect();
    }

    // A card: the columns given by name, the rest NULL.
    void card(const QVariantMap& v)
    {
        // Names, marks and values are filled in one pass over the map, so the n-th mark always
        // belongs to the n-th column. The map is sorted by key: {"N", 1}, {"CODE", 0} becomes
        // "insert into CLITAB (CODE,N) values (?,?)" with the values 0, 1. The values travel as
        // parameters, so quotes in them need no care.
        QStringList cols, marks;
        QVariantList values;
        for (auto it = v.begin(); it != v.end(); ++it) {
            cols << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        d->execute(QStringLiteral("insert into CLITAB (%1) values (%2)").arg(cols.join(','), marks.join(',')),
                   values);
    }
    // A complete card of a person. NUM_KD is the code as eight upper-case hex digits, so 1000
    // gives 000003E8. DATE_BRS and ISSUEDAY stay NULL, and staffCard relies on that to see the
    // default date appear. Kind 5 makes the same person a dismissed one, kind 2 an outside one.
    void staff(int n, int code, const QString& number, const QString& fname, int kind = 1)
    {
        card({{"N", n},
              {"CODE", code},
              {"NUM_KD", QString::number(code, 16).toUpper().rightJustified(8, '0')},
              {"NUMBER_", number},
              {"F_NAME", fname},
              {"S_NAME", QStringLiteral("Иван")},
              {"M_NAME", QStringLiteral("Петрович")},
              {"DEPAR", QStringLiteral("Цех 1")},
              {"JOB", QStringLiteral("Слесарь")},
              {"LEVEL_KD", 3},
              {"CLI_KIND", kind},
              {"DATE_KD", QDateTime(QDate(2010, 2, 3), QTime(0, 0))}});
    }

    // Reads one value. A select that calls gen_id with a step other than 0 moves the generator
    // even through this reader, and some tests use it to set up generators; a step of 0 only
    // reads.
    QVariant one(const QString& sql, const QVariantList& p = {}) { return scalar(*d, sql, p); }
    // Each call opens its own read-only transaction, so it sees what has been committed by then
    // and cannot itself change a row.
    QList<QVariantList> rows(const QString& sql, const QVariantList& p = {})
    {
        db::Transaction tr(*d, db::Transaction::ReadOnly);
        return db::selectAll(tr, sql, p);
    }

    // Runs the conversion with the settings shared by the tests: type 5 means dismissed, the clock
    // stands at kNow. With chFire set, the card of a dismissed person becomes a free card. The
    // result is that of convertCards: false when the run was refused, declined or failed.
    bool convert(ScriptedMessages& m, bool chFire = false, const Progress& progress = {})
    {
        ConvertOptions o;
        o.TFire = 5;
        o.ChFire = chFire;
        // The door model follows the fixture: the table of door rows exists only in the per-door
        // one.
        o.PerDoorRows = d->relationExists(QStringLiteral("USRDOORACCESS"));
        FixedClock clock(kNow);
        return convertCards(*d, o, m, clock, progress);
    }

    // Every table the conversion touches and every generator, as text.
    QStringList dump()
    {
        // The result is one flat list: a table name, then its rows, then the generators as
        // "NAME=value". Two dumps are equal only if rows, NULLs, photo bytes and generators all
        // agree. Keep the "=" form for generators and the "|" between cells, because
        // stoppedBeforeCommitLeavesCardsInsertable tells the two kinds of line apart by the "=".
        QStringList out;
        QStringList tables{"CLITAB",    "CLIDOORACCESS", "CLI_EXPIRE", "PHOTOS",          "PHOTOS_BIG",
                           "PERSONNEL", "PERS_HISTORY",  "HIST_PCARD", "DEPARTMENT",      "PROFESSION",
                           "ALIENORG",  "DBCMDS",        "CLITYPES",   "PERSONNEL_PHOTOS"};
        // Selecting from a table that does not exist would fail, so this one joins the list only
        // in the per-door model.
        if (d->relationExists(QStringLiteral("USRDOORACCESS")))
            tables << QStringLiteral("USRDOORACCESS");
        for (const QString& t : tables) {
            QStringList lines;
            for (const QVariantList& r : rows(QStringLiteral("select * from %1").arg(t))) {
                QStringList cells;
                // NULL gets a text of its own, so a NULL turned into an empty string counts as a
                // change. Byte columns go out as hex, because raw photo bytes would not survive
                // the conversion to text.
                for (const QVariant& v : r)
                    cells << (v.isNull() ? QStringLiteral("<null>")
                              : v.typeId() == QMetaType::QByteArray
                                  ? QString::fromLatin1(v.toByteArray().toHex())
                                  : v.toString());
                lines << cells.join('|');
            }
            // A select without an order promises none. Sorting inside each table keeps a mere
            // change of row order from looking like a change of data, while a row that moved to
            // another table still shows.
            lines.sort();
            out << t << lines;
        }
        // A step of 0 reads a generator without moving it, so taking a dump does not alter what
        // the next dump will show.
        for (const char* g :
             {"G_CLITAB_N", "GEN_PERSONNEL", "GEN_DEPJOB", "GEN_HISTORY", "GEN_HIST_PCARD", "GEN_ALIENORG"})
            out << QStringLiteral("%1=%2").arg(
                QLatin1String(g),
                one(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(QLatin1String(g)))
                    .toString());
        return out;
    }
};

// A JPEG signature followed by a text that differs only in the tag, so a test can tell which photo
// ended up where. The hex escape ends at the "p" of "photo", which is no hex digit.
QByteArray jpegBytes(char tag)
{
    return QByteArray("\xFF\xD8\xFF\xE0photo-") + tag;
}

// Runs in a folder of its own holding "s1.jpg" and "b2.jpg", which must survive.
struct ForeignPhotos {
    // The initialiser of "before" runs ahead of the constructor body, so it stores the working
    // folder as it was before the switch.
    QTemporaryDir dir;
    QString before = QDir::currentPath();
    ForeignPhotos()
    {
        QDir::setCurrent(dir.path());
        for (const char* f : {"s1.jpg", "b2.jpg"}) {
            QFile file(dir.filePath(QLatin1String(f)));
            file.open(QIODevice::WriteOnly);
            file.write("keep");
        }
    }
    // The folder is left here, in the destructor body, before the member dir removes it; some
    // systems refuse to delete a folder that is still the current one.
    ~ForeignPhotos() { QDir::setCurrent(before); }
    // Names only, sorted, so a photo file left behind by the conversion shows as an extra entry
    // and a deleted file as a missing one.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

// Qt Test calls each private slot as a test and, where a slot of the same name with "_data"
// exists, once per row of that slot. The database tests each make their own fixture, so none
// depends on what another one did or on their order.
class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    // The indication of a card type becomes one of four kinds: 1 staff, 0 outside, 2 guest, 3 the
    // rest. The numbers differ from the input only for guests, where "4" gives 2.
    void classify_data()
    {
        QTest::addColumn<QVariant>("indication");
        QTest::addColumn<int>("kind");
        QTest::newRow("staff") << QVariant(QStringLiteral("1")) << 1;
        QTest::newRow("outside") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("guest") << QVariant(QStringLiteral("4")) << 2;
        QTest::newRow("vehicle") << QVariant(QStringLiteral("3")) << 3;
        // An empty text and a missing value fall to kind 3 as well, so a card whose type says
        // nothing is carried over as a card and makes no person.
        QTest::newRow("empty") << QVariant(QString()) << 3;
        QTest::newRow("no such type") << QVariant() << 3;
    }
    void classify()
    {
        QFETCH(QVariant, indication);
        QFETCH(int, kind);
        QCOMPARE(ClassifyCardKind(indication), kind);
    }

    // DEPAR wins when it holds more than spaces. Otherwise JOB is searched for a legal form, then
    // for a quote mark, and the name runs from there to the end. If neither is found, the whole
    // trimmed JOB is the name.
    void organisation_data()
    {
        QTest::addColumn<QString>("depar");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("name");
        QTest::newRow("depar") << " Альфа "
                               << "Инженер ООО Бета"
                               << "Альфа";
        QTest::newRow("ЗАТ") << ""
                             << "Сварщик ЗАТ Гамма"
                             << "ЗАТ Гамма";
        // The legal form is tried before the quote, so the result starts at the marker and not at
        // the quoted word.
        QTest::newRow("ООО") << ""
                             << "Инженер ООО \"Бета\""
                             << "ООО \"Бета\"";
        QTest::newRow("ТОВ") << ""
                             << "Охранник ТОВ Дельта "
                             << "ТОВ Дельта";
        QTest::newRow("ВКПФ") << ""
                              << "Маляр ВКПФ Омега"
                              << "ВКПФ Омега";
        // The markers are tried in a fixed order, not by their place in the text: ООО stands first
        // in this job, yet ЗАТ is found first and its part is taken.
        QTest::newRow("two markers: first in order") << ""
                                                     << "Водитель ООО Ромашка ЗАТ Лютик"
                                                     << "ЗАТ Лютик";
        QTest::newRow("quote") << ""
                               << "Повар \"Кухня\""
                               << "\"Кухня\"";
        // A DEPAR of two spaces counts as empty, so the job is used, trimmed on both sides.
        QTest::newRow("none") << "  "
                              << " Электрик "
                              << "Электрик";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void organisation()
    {
        QFETCH(QString, depar);
        QFETCH(QString, job);
        QFETCH(QString, name);
        QCOMPARE(organisationName(depar, job), name);
    }

    // The limit is 1 January 1900, 00:00, and that moment itself still counts as a real date. One
    // hour earlier, 31 December 1899 at 23:00, is already replaced by the default.
    void issueDate_data()
    {
        QTest::addColumn<QVariant>("dateKd");
        QTest::addColumn<QDateTime>("issued");
        QTest::newRow("null") << QVariant() << kDefault;
        QTest::newRow("day zero") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))) << kDefault;
        QTest::newRow("1899") << QVariant(QDateTime(QDate(1899, 12, 31), QTime(23, 0))) << kDefault;
        QTest::newRow("01.01.1900") << QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0)))
                                    << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        QTest::newRow("2015") << QVariant(QDateTime(QDate(2015, 6, 1), QTime(8, 0)))
                              << QDateTime(QDate(2015, 6, 1), QTime(8, 0));
    }
    void issueDate()
    {
        QFETCH(QVariant, dateKd);
        QFETCH(QDateTime, issued);
        QCOMPARE(IssueDate(dateKd), issued);
    }

    // Both directions are checked against each other: the list is written as text and the text
    // read back. An empty list must give an empty text, and that text must give an empty list
    // rather than one holding door 0.
    void doorList_data()
    {
        QTest::addColumn<QList<int>>("doors");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("back");
        QTest::newRow("three") << QList<int>{3, 5, 9} << "3,5,9" << QList<int>{3, 5, 9};
        QTest::newRow("one") << QList<int>{12} << "12" << QList<int>{12};
        QTest::newRow("none") << QList<int>{} << "" << QList<int>{};
    }
    void doorList()
    {
        QFETCH(QList<int>, doors);
        QFETCH(QString, text);
        QFETCH(QList<int>, back);
        QCOMPARE(doorListText(doors), text);
        QCOMPARE(doorListNumbers(text), back);
    }
    void doorListSkipsNonNumbers()
    {
        // Parts that are not whole numbers are dropped one by one: "x", the empty part and "7.5"
        // vanish, while " 9" is read despite its space. A bad part does not spoil the doors after
        // it.
        QCOMPARE(doorListNumbers(QStringLiteral("3,x,5,,7.5, 9")), (QList<int>{3, 5, 9}));
    }

    // One staff card with doors, validity and both photos, per door model.
    void staffCard_data()
    {
        QTest::addColumn<bool>("perDoor");
        QTest::newRow("door rows") << true;
        QTest::newRow("door mask") << false;
    }
    void staffCard()
    {
        QFETCH(bool, perDoor);
        ForeignPhotos foreign;
        Acs a(perDoor);
        // The card with number 1 and code 0 stands for "not defined". It must keep its number, and
        // the renumbered cards begin after it.
        a.card({{"N", 1}, {"CODE", 0}, {"F_NAME", QStringLiteral("Не определен")}});
        // Number 7 is far from the new number 2, so any row still linked to the old number is easy
        // to see. The spaces around 123 show which copy of the personnel number gets trimmed.
        a.staff(7, 1000, QStringLiteral(" 123 "), QStringLiteral("Иванов"));
        // The mask is compared as a whole afterwards: the bytes that go in under card 7 must come
        // out unchanged under card 2.
        QByteArray mask(64, '\0');
        mask[0] = 0x15;
        if (perDoor) {
            // Inserted out of order; the check below sorts on reading, so only the set of doors
            // counts.
            for (int door : {9, 3, 5})
                a.d->execute(QStringLiteral("insert into USRDOORACCESS (CLI_N, DOORN) values (7, ?)"),
                             {door});
        } else {
            a.d->execute(QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (7, ?)"), {mask});
        }
        const QDateTime exp(QDate(2030, 1, 1), QTime(12, 0));
        a.d->execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (7, ?)"), {exp});
        a.d->execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (7, ?)"), {jpegBytes('s')});
        a.d->execute(QStringLiteral("insert into PHOTOS_BIG (CLI_N, PHOTO) values (7, ?)"), {jpegBytes('b')});

        ScriptedMessages m;
        QStringList steps;
        Progress progress;
        // The callbacks write into one list, so their order against each other is tested too: the
        // label first, then the start, the steps and the end.
        progress.label = [&](const QString& text) { steps << text; };
        progress.start = [&](qint64 maximum) { steps << QStringLiteral("start %1").arg(maximum); };
        progress.step = [&] { steps << QStringLiteral("step"); };
        progress.end = [&] { steps << QStringLiteral("end"); };
        QVERIFY(a.convert(m, false, progress));
        // The first message marks the end of the first pass, when the cards are in the temporary
        // table. Questions asked in the second pass come after it, which is why other tests look
        // for them from index 1 on.
        QCOMPARE(m.texts(), (QStringList{QStringLiteral("Данные перенесены во временную таблицу!"),
                                         QStringLiteral("Перенос карточек выполнен.")}));
        // Each card counts twice, once per pass: two cards, the reserved one included, make a
        // maximum of 4 and four steps.
        QCOMPARE(steps, (QStringList{QStringLiteral("Идет перенос карточек ..."), QStringLiteral("start 4"),
                                     QStringLiteral("step"), QStringLiteral("step"), QStringLiteral("step"),
                                     QStringLiteral("step"), QStringLiteral("end")}));

        QCOMPARE(a.one("select F_NAME from CLITAB where N = 1").toString(), QStringLiteral("Не определен"));
        const auto card =
            a.rows("select N, CODE, NUMBER_, F_NAME, DATE_KD, DATE_BRS, ISSUEDAY, LEVEL_KD, CLI_KIND "
                   "from CLITAB where N > 1");
        QCOMPARE(card.size(), 1);
        // Card 7 is the first card after the reserved one, so its new number is 2.
        QCOMPARE(card[0][0].toInt(), 2);
        QCOMPARE(card[0][1].toInt(), 1000);
        // The card holds the trimmed number, while the person further down keeps " 123 " exactly
        // as it was typed.
        QCOMPARE(card[0][2].toString(), QStringLiteral("123"));
        QCOMPARE(card[0][4].toDateTime(), QDateTime(QDate(2010, 2, 3), QTime(0, 0)));
        // Both dates were NULL on the source card and become 1 January 2003 on the new one. The
        // person's own copies of them stay NULL, see below.
        QCOMPARE(card[0][5].toDateTime(), kDefault);
        QCOMPARE(card[0][6].toDateTime(), kDefault);
        // The generator ends on the highest number in use, so the next card inserted by the ACS
        // gets 3 and does not collide.
        QCOMPARE(a.one("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE").toInt(), 2);
        if (perDoor)
            QCOMPARE(a.rows("select DOORN from USRDOORACCESS where CLI_N = 2 order by DOORN"),
                     (QList<QVariantList>{{3}, {5}, {9}}));
        else
            QCOMPARE(a.one("select DOORS from CLIDOORACCESS where CLI_N = 2").toByteArray(), mask);
        QCOMPARE(a.one("select EXPDATETIME from CLI_EXPIRE where CLI_N = 2").toDateTime(), exp);
        // One row in all: the validity moved to the new number and none stayed behind under the
        // old one.
        QCOMPARE(a.one("select count(*) from CLI_EXPIRE").toInt(), 1);
        QCOMPARE(a.one("select PHOTO from PHOTOS where CLI_N = 2").toByteArray(), jpegBytes('s'));
        QCOMPARE(a.one("select PHOTO from PHOTOS_BIG where CLI_N = 2").toByteArray(), jpegBytes('b'));

        const auto p = a.rows("select TABN, INDICATION, CLI_N, CARD_STS, LEVEL_KD, GettingDATE, DATE_BRS, "
                              "P_ISSUEDAY, PLANT_ID, USER_ID from PERSONNEL");
        QCOMPARE(p.size(), 1);
        QCOMPARE(p[0][0].toString(), QStringLiteral(" 123 "));
        QCOMPARE(p[0][1].toString(), QStringLiteral("1"));
        QCOMPARE(p[0][2].toInt(), 2);
        QCOMPARE(p[0][3].toInt(), 1);
        QCOMPARE(p[0][4].toInt(), 3);
        QCOMPARE(p[0][5].toDateTime(), QDateTime(QDate(2010, 2, 3), QTime(0, 0)));
        QVERIFY(p[0][6].isNull());
        QVERIFY(p[0][7].isNull());
        QCOMPARE(p[0][8].toInt(), 0);
        // With a single person stored, the generator must stand exactly at that person's key.
        const int userId = p[0][9].toInt();
        QCOMPARE(a.one("select gen_id(GEN_PERSONNEL, 0) from RDB$DATABASE").toInt(), userId);
        // The department and profession are found through their names, which proves that the
        // history row points to the right entries. Its start is the first day of the clock's
        // month, 1 May 2024, not the day of the conversion.
        QCOMPARE(
            a.rows("select d.NAME, f.NAME, h.DATE_START from PERS_HISTORY h join DEPARTMENT d on d.CODE = "
                   "h.DEPARTMENT_ID join PROFESSION f on f.PROFESSION_ID = h.PROFESSION_ID"),
            (QList<QVariantList>{{QStringLiteral("Цех 1"), QStringLiteral("Слесарь"),
                                  QDateTime(QDate(2024, 5, 1), QTime(0, 0))}}));
        // Sorting by card number downwards puts the old card first. Its row runs from the issue
        // date, 3 February 2010, and is closed at 10:29; the row for new card 2 opens at 10:30 and
        // has no end. The two therefore never overlap.
        QCOMPARE(
            a.rows(
                "select CLI_N, CARD_STS, DATE_START, DATE_END, FIO_OPER from HIST_PCARD order by CLI_N desc"),
            (QList<QVariantList>{{7, 1, QDateTime(QDate(2010, 2, 3), QTime(0, 0)), kNow.addSecs(-60),
                                  QStringLiteral("начальный запуск")},
                                 {2, 1, kNow, QVariant(), QStringLiteral("начальный запуск")}}));
        // The conversion must leave no rows in DBCMDS, although it rewrites cards, doors and
        // photos.
        QCOMPARE(a.one("select count(*) from DBCMDS").toInt(), 0);
        QVERIFY(!a.d->relationExists(QStringLiteral("CLITAB_TMP")));
        // The working folder still holds exactly the two files it had, though photos with small
        // and big variants went through the conversion.
        QCOMPARE(foreign.files(), (QStringList{QStringLiteral("b2.jpg"), QStringLiteral("s1.jpg")}));
    }

    // A card per branch and edge case, with scripted answers.
    void branches()
    {
        Acs a;
        // Day zero, given to the vehicle below as DATE_BRS, must be treated as no date.
        const QDateTime y1899(QDate(1899, 12, 30), QTime(0, 0));
        a.card({{"N", 1}, {"CODE", 0}, {"F_NAME", QStringLiteral("Не определен")}});
        // 2 guest with a code; 3 guest without; 4 free; 5 lost; 6 vehicle.
        a.card({{"N", 2},
                {"CODE", 2002},
                {"NUM_KD", "000007D2"},
                {"F_NAME", QStringLiteral("Гость")},
                {"NUMBER_", "G1"},
                {"CLI_KIND", 4},
                {"LEVEL_KD", 5},
                {"OFF_KD", QStringLiteral("Гости")}});
        a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (2, ?)", {jpegBytes('g')});
        // A guest card without a code is dropped. Were it kept, it would show up under code 0 in
        // the map below and make ten entries instead of nine.
        a.card({{"N", 3}, {"CODE", 0}, {"NUM_KD", ""}, {"F_NAME", QStringLiteral("Гость")}, {"CLI_KIND", 4}});
        a.card({{"N", 4},
                {"CODE", 2004},
                {"NUM_KD", "000007D4"},
                {"F_NAME", QStringLiteral("Свободная карта")},
                {"LEVEL_KD", 32},
                {"S_NAME", "x"}});
        a.card({{"N", 5},
                {"CODE", 2005},
                {"NUM_KD", "000007D5"},
                {"F_NAME", QStringLiteral("Карта утеряна (неисправна)")}});
        // No LEVEL_KD is given here, and the converted card must show 0 rather than NULL.
        a.card({{"N", 6},
                {"CODE", 2006},
                {"NUM_KD", "000007D6"},
                {"F_NAME", QStringLiteral("АА1234")},
                {"S_NAME", QStringLiteral("Владелец")},
                {"CLI_KIND", 3},
                {"DATE_BRS", y1899},
                {"ISSUEDAY", QDateTime(QDate(2001, 1, 1), QTime(0, 0))},
                {"NUMBER_", " V7 "}});
        // 7 dismissed with code (ChFire); 8 staff, empty number, answer No; 9 the same, Yes.
        a.staff(7, 2007, "77", QStringLiteral("Уволенный"), 5);
        // The empty number makes the conversion ask before storing this person; a number of spaces
        // only, as on the next card, does the same.
        a.staff(8, 2008, "", QStringLiteral("Безномерный"));
        a.staff(9, 2009, "  ", QStringLiteral("Принятый"));
        // 10 staff level 32, issued in 1899; 11 outside: organisation from JOB, no dates.
        a.card({{"N", 10},
                {"CODE", 2010},
                {"NUM_KD", "000007DA"},
                {"NUMBER_", "10"},
                {"F_NAME", QStringLiteral("Блок")},
                {"LEVEL_KD", 32},
                {"CLI_KIND", 1},
                {"DATE_KD", QDateTime(QDate(1899, 12, 31), QTime(0, 0))}});
        a.card({{"N", 11},
                {"CODE", 2011},
                {"NUM_KD", "000007DB"},
                {"NUMBER_", "A-11"},
                {"F_NAME", QStringLiteral("Сторонний")},
                {"JOB", QStringLiteral("Инженер ООО Бета")},
                {"CLI_KIND", 2},
                {"LEVEL_KD", 4}});
        // 12 a type without kind and a name: a card only, its data kept.
        a.card({{"N", 12},
                {"CODE", 2012},
                {"NUM_KD", "000007DC"},
                {"F_NAME", QStringLiteral("Прочий")},
                {"CLI_KIND", 6},
                {"DEPAR", QStringLiteral("Отдел")}});

        // The answers are used in the order the questions come, and that follows the cards: No
        // goes to card 8, Yes to card 9. Adding a card that raises a question before them would
        // shift both answers.
        ScriptedMessages m;
        m.answers = {IMessages::Answer::No, IMessages::Answer::Yes};
        QVERIFY(a.convert(m, true));
        QCOMPARE(m.shown.at(1).text,
                 QStringLiteral("Обнаружен штатный сотрудник Безномерный Иван Петрович с пустым "
                                "табельным номером. Внести его в базу?"));
        QCOMPARE(m.shown.at(2).text,
                 QStringLiteral("Обнаружен штатный сотрудник Принятый Иван Петрович с пустым "
                                "табельным номером. Внести его в базу?"));
        // Four messages: the end of the first pass, two questions, and the final success. A fifth
        // would mean a question for a card that should pass silently.
        QCOMPARE(m.shown.size(), 4);

        const auto cards =
            a.rows("select CODE, N, F_NAME, NUMBER_, S_NAME, LEVEL_KD, CLI_KIND, OFF_KD, DATE_KD, "
                   "DATE_BRS, ISSUEDAY, DEPAR, JOB, LOST_KD, BLOCK from CLITAB where N > 1 order by N");
        // The cards were renumbered, so they are looked up by code, the one key the conversion
        // does not change.
        QHash<int, QVariantList> byCode;
        for (const auto& r : cards)
            byCode.insert(r[0].toInt(), r);
        QCOMPARE(byCode.size(), 9); // 2002, 2004, 2006, 2007, 2008, 2009, 2010, 2011, 2012
        QVERIFY(!byCode.contains(2005));
        // Guest.
        QCOMPARE(byCode[2002][2].toString(), QStringLiteral("Гостевая карта"));
        // A null and an empty QString compare equal, so this accepts a cleared number in either
        // form.
        QCOMPARE(byCode[2002][3].toString(), QString());
        QCOMPARE(byCode[2002][5].toInt(), 5);
        QCOMPARE(byCode[2002][7].toString(), QStringLiteral("Гости"));
        // The only photo in the fixture belonged to the guest, so a count of 0 means a guest card
        // loses its photo.
        QCOMPARE(a.one("select count(*) from PHOTOS").toInt(), 0);
        // Free card keeps no data.
        QCOMPARE(byCode[2004][2].toString(), QStringLiteral("Свободная карта"));
        QCOMPARE(byCode[2004][4].toString(), QStringLiteral("x")); // a named card keeps its texts
        QCOMPARE(byCode[2004][5].toInt(), 32);
        // Vehicle: names kept, trimmed number, day zero gives 2003, a later date stays.
        QCOMPARE(byCode[2006][2].toString(), QStringLiteral("АА1234"));
        QCOMPARE(byCode[2006][3].toString(), QStringLiteral("V7"));
        QCOMPARE(byCode[2006][4].toString(), QStringLiteral("Владелец"));
        QCOMPARE(byCode[2006][9].toDateTime(), kDefault);
        QCOMPARE(byCode[2006][10].toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
        QCOMPARE(byCode[2006][5].toInt(), 0);
        // Dismissed with ChFire, and the No answer: free cards at level 32.
        for (int code : {2007, 2008}) {
            QCOMPARE(byCode[code][2].toString(), QStringLiteral("Свободная карта"));
            QCOMPARE(byCode[code][5].toInt(), 32);
            QCOMPARE(byCode[code][13].toString(), QStringLiteral("0"));
        }
        // The free card keeps the type of its former holder, here 5.
        QCOMPARE(byCode[2007][6].toInt(), 5);
        // Level 32 staff issued in 1899.
        QCOMPARE(byCode[2010][5].toInt(), 32);
        QCOMPARE(byCode[2010][8].toDateTime(), kDefault);
        // Outside: organisation into DEPAR, JOB whole, dates stay empty.
        QCOMPARE(byCode[2011][11].toString(), QStringLiteral("ООО Бета"));
        QCOMPARE(byCode[2011][12].toString(), QStringLiteral("Инженер ООО Бета"));
        QVERIFY(byCode[2011][9].isNull());
        QVERIFY(byCode[2011][10].isNull());
        QCOMPARE(byCode[2012][11].toString(), QStringLiteral("Отдел"));

        // USER_ID is handed out in the order people are stored, so this lists them in card order:
        // 7, 9, 10, 11. Guests, free cards, vehicles and cards of a type without kind give no
        // person.
        const auto people =
            a.rows("select F_NAME, TABN, NUM, INDICATION, CLI_N, CARD_STS, LEVEL_KD, ORG_ID, JOB, "
                   "USER_ID from PERSONNEL order by USER_ID");
        QCOMPARE(people.size(), 4); // dismissed, the Yes one, level 32, outside
        QCOMPARE(people[0][0].toString(), QStringLiteral("Уволенный"));
        // The dismissed person has no card and status 0. Only the closed history row remains,
        // under old card number 7, and no open row follows it.
        QVERIFY(people[0][4].isNull());
        QCOMPARE(people[0][5].toInt(), 0);
        QCOMPARE(a.rows("select CLI_N, CARD_STS, DATE_END from HIST_PCARD where USER_ID = ?", {people[0][9]}),
                 (QList<QVariantList>{{7, 1, kNow.addSecs(-60)}}));
        QCOMPARE(people[1][0].toString(), QStringLiteral("Принятый"));
        // The number made of two spaces is stored unchanged; it counts as empty only when deciding
        // whether to ask.
        QCOMPARE(people[1][1].toString(), QStringLiteral("  "));
        QCOMPARE(people[1][5].toInt(), 1);
        QCOMPARE(people[2][0].toString(), QStringLiteral("Блок"));
        // Level 32 on the card turns into card status 2 for the person, while the person's own
        // level becomes 1. The card itself keeps 32.
        QCOMPARE(people[2][5].toInt(), 2);
        QCOMPARE(people[2][6].toInt(), 1);
        // Status 2 belongs to the open row that starts now. The closed row before it has status 1
        // and starts on the default date, because the issue date of 1899 was replaced.
        QCOMPARE(a.rows("select CARD_STS, DATE_START from HIST_PCARD where USER_ID = ? and DATE_END is null",
                        {people[2][9]}),
                 (QList<QVariantList>{{2, kNow}}));
        QCOMPARE(
            a.rows("select CARD_STS, DATE_START from HIST_PCARD where USER_ID = ? and DATE_END is not null",
                   {people[2][9]}),
            (QList<QVariantList>{{1, kDefault}}));
        // An outside person's number goes into NUM and leaves TABN NULL, the reverse of staff. It
        // is stored as text, so "A-11" passes as it is.
        QCOMPARE(people[3][0].toString(), QStringLiteral("Сторонний"));
        QVERIFY(people[3][1].isNull());
        QCOMPARE(people[3][2].toString(), QStringLiteral("A-11"));
        QCOMPARE(people[3][3].toString(), QStringLiteral("0"));
        QCOMPARE(a.one("select NAME from AlienOrg where ORG_ID = ?", {people[3][7]}).toString(),
                 QStringLiteral("ООО Бета"));
        // Four people give three rows: not everybody gets a department history.
        QCOMPARE(a.one("select count(*) from PERS_HISTORY").toInt(), 3);
        QCOMPARE(a.one("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE").toInt(),
                 a.one("select max(N) from CLITAB").toInt());
        QCOMPARE(a.one("select count(*) from DBCMDS").toInt(), 0);
    }

    void repeatedNumber_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes: the second replaces the first") << true;
        QTest::newRow("no: the second is left out") << false;
    }
    // Two staff cards with one personnel number raise a question that decides both the person and
    // the card. Yes removes the first person and frees his card; No leaves out the second person
    // together with his card, so code 3004 disappears from CLITAB.
    void repeatedNumber()
    {
        QFETCH(bool, yes);
        Acs a;
        a.staff(3, 3003, "55", QStringLiteral("Первый"));
        a.staff(4, 3004, "55", QStringLiteral("Второй"));
        ScriptedMessages m;
        m.answers = {yes ? IMessages::Answer::Yes : IMessages::Answer::No};
        QVERIFY(a.convert(m));
        QCOMPARE(m.shown.at(1).text,
                 QStringLiteral(
                     "Обнаружены 2 сотрудника с табельным номером 55.\n1-й: Первый Иван Петрович (выдана "
                     "карта) уже внесен в базу \"Арвелит\".\n2-й: Второй Иван Петрович (выдана карта)\n. "
                     "Нажмите кнопку YES, если хотите удалить из базы 1-го и внести 2-го.\n Нажмите кнопку "
                     "NO, если решили не вносить 2-го."));
        QCOMPARE(a.rows("select F_NAME from PERSONNEL"),
                 (QList<QVariantList>{{yes ? QStringLiteral("Второй") : QStringLiteral("Первый")}}));
        QCOMPARE(a.one("select F_NAME from CLITAB where CODE = 3003").toString(),
                 yes ? QStringLiteral("Свободная карта") : QStringLiteral("Первый"));
        QCOMPARE(a.one("select count(*) from CLITAB where CODE = 3004").toInt(), yes ? 1 : 0);
        // Two rows with either answer: the closed and the open one of the single person who
        // remains. The history of a replaced person must go with him, otherwise Yes would leave
        // more.
        QCOMPARE(a.one("select count(*) from HIST_PCARD").toInt(), 2);
    }

    void failureLeavesAllAsBefore()
    {
        ForeignPhotos foreign;
        Acs a;
        a.staff(3, 3003, "1", QStringLiteral("Первый"));
        a.staff(4, 3004, "2", QStringLiteral("Последний"));
        a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (3, ?)", {jpegBytes('s')});
        a.d->execute("insert into PHOTOS_BIG (CLI_N, PHOTO) values (4, ?)", {jpegBytes('b')});
        a.d->execute("create exception E_REFUSED 'refused'");
        // The trigger refuses only the person on the last card, so the failure comes after the
        // first person has already been written and there is work to undo.
        a.d->execute("create trigger T_REFUSE for PERSONNEL before insert as begin "
                     "if (new.F_NAME = 'Последний') then exception E_REFUSED; end");
        // Taken after the exception and the trigger were created, so the comparison covers nothing
        // but the conversion.
        const QStringList before = a.dump();
        ScriptedMessages m;
        QVERIFY(!a.convert(m));
        QCOMPARE(m.shown.last().kind, IMessages::Kind::Error);
        QCOMPARE(m.last(), QStringLiteral("Перенос карточек не выполнен!"));
        // The database's own text is shown one message before the general one, so the user sees
        // the cause and then the outcome.
        QVERIFY(m.shown.at(m.shown.size() - 2).text.contains(QStringLiteral("refused")));
        // The dump includes the generators. As a rollback does not undo them, the equality also
        // means that they had not been moved by the time the last person failed.
        QCOMPARE(a.dump(), before);
        QVERIFY(!a.d->relationExists(QStringLiteral("CLITAB_TMP")));
        QCOMPARE(foreign.files(), (QStringList{QStringLiteral("b2.jpg"), QStringLiteral("s1.jpg")}));
    }

    void killedRunLeavesAllAsBefore_data()
    {
        QTest::addColumn<bool>("perDoor");
        QTest::addColumn<int>("stopAt"); // of 2 x 6 steps
        // Six cards in two passes make 12 steps. Step 9 is the third card of the second pass, when
        // part of the final tables may already have been rewritten; step 12 is the last one before
        // the progress ends.
        QTest::newRow("rows, just past half") << true << 9;
        QTest::newRow("mask, the last card") << false << 12;
    }
    void killedRunLeavesAllAsBefore()
    {
        QFETCH(bool, perDoor);
        QFETCH(int, stopAt);
        Acs a(perDoor);
        a.card({{"N", 1}, {"CODE", 0}, {"F_NAME", QStringLiteral("Не определен")}});
        for (int n = 2; n <= 6; ++n) {
            a.staff(n, 4000 + n, QString::number(n), QStringLiteral("Сотрудник%1").arg(n));
            a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (?, ?)", {n, jpegBytes('a' + n)});
            if (perDoor)
                a.d->execute("insert into USRDOORACCESS (CLI_N, DOORN) values (?, 3)", {n});
            a.d->execute("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, '01.01.2030')", {n});
        }
        // The dump is read first and the connection closed afterwards, so that the file can be
        // copied and then opened by the child process.
        const QStringList before = a.dump();
        a.d->disconnect();
        // A copy from before the kill. Converting it at the end gives the reference result for a
        // database on which no run was ever interrupted.
        const QString copy = a.fixture.folder() + QStringLiteral("/untouched.fdb");
        QVERIFY(QFile::copy(a.fixture.path(), copy));

        QProcess child;
        // The child gets the database path, the door model and the step at which to stop. On
        // reaching it, it prints a line and waits, so the kill lands at a known point.
        child.start(QStringLiteral(CONVERT_CHILD),
                    {a.fixture.path(), perDoor ? QStringLiteral("rows") : QStringLiteral("mask"),
                     QString::number(stopAt)});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Output may come in pieces, so reading goes on until the line is complete. If nothing
        // arrives for 60 seconds the loop ends and the comparison below fails, rather than the
        // test hanging.
        while (!out.contains('\n') && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        QCOMPARE(out, QByteArray("stopped ") + QByteArray::number(stopAt) + " 12\n");
        // kill() gives the child no chance to roll back or disconnect in an orderly way; undoing
        // the open transaction is left to the database.
        child.kill();
        QVERIFY(child.waitForFinished());

        a.d->connect(a.fixture.params());
        QStringList after = a.dump();
        QCOMPARE(after, before);
        // The temporary table itself outlives the kill but holds no rows: its creation had been
        // committed, its contents had not. The next run must cope with finding it there.
        QCOMPARE(a.one("select count(*) from CLITAB_TMP").toInt(), 0);

        ScriptedMessages m;
        QVERIFY(a.convert(m));
        // No people had been committed, so the repeated run must not ask whether to replace them.
        QVERIFY(!m.texts().contains(peopleQuestionText()));
        const QStringList converted = a.dump();
        a.d->disconnect();
        db::ConnectParams p;
        p.database = copy;
        a.d->connect(p);
        ScriptedMessages m2;
        QVERIFY(a.convert(m2));
        // The run after the kill and the run on the untouched copy must agree in every row and
        // every generator, so the leftover temporary table has no influence on the result.
        QCOMPARE(a.dump(), converted);
    }

    // A generator is not undone by a rollback: a run that stops after its
    // last card leaves the generators where they were; one whose commit is
    // refused leaves them raised (a gap, never a key given twice). The
    // ACS's next card insert goes through.
    void stoppedBeforeCommitLeavesCardsInsertable_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("killed just before the commit") << "kill";
        QTest::newRow("stopped just before the commit") << "stop";
        QTest::newRow("commit refused") << "commit";
    }
    void stoppedBeforeCommitLeavesCardsInsertable()
    {
        QFETCH(QString, how);
        Acs a;
        // Card 2 is lost and not carried over: the new numbers end below
        // the old ones.
        a.card({{"N", 1}, {"CODE", 0}, {"F_NAME", QStringLiteral("Не определен")}});
        a.card({{"N", 2},
                {"CODE", 4002},
                {"NUM_KD", "00000FA2"},
                {"F_NAME", QStringLiteral("Карта утеряна (неисправна)")}});
        for (int n = 3; n <= 6; ++n)
            a.staff(n, 4000 + n, QString::number(n), QStringLiteral("Сотрудник%1").arg(n));
        // The cards above were inserted with explicit numbers, which left the generator behind.
        // This raises it by 6, and the change stays although it was made through a read.
        a.one("select gen_id(G_CLITAB_N, 6) from RDB$DATABASE"); // as the ACS numbered them
        const QStringList before = a.dump();

        if (how == QLatin1String("kill")) {
            a.d->disconnect();
            QProcess child;
            // The word "end" in place of a step number makes the child stop in the progress's end
            // call, when all 12 steps are done and only the commit is left.
            child.start(QStringLiteral(CONVERT_CHILD),
                        {a.fixture.path(), QStringLiteral("mask"), QStringLiteral("end")});
            QVERIFY(child.waitForStarted());
            QByteArray out;
            while (!out.contains('\n') && child.waitForReadyRead(60000))
                out += child.readAllStandardOutput();
            QCOMPARE(out, QByteArray("stopped end 12 12\n"));
            child.kill();
            QVERIFY(child.waitForFinished());
            a.d->connect(a.fixture.params());
        } else if (how == QLatin1String("stop")) {
            // The last thing before the commit is the progress's end.
            Progress progress;
            // The exception must leave convertCards as it is. Turning it into an error message
            // would make a requested stop look like a failed conversion.
            progress.end = [] { throw StopRequested(); };
            ScriptedMessages m;
            QVERIFY_THROWS_EXCEPTION(StopRequested, a.convert(m, false, progress));
        } else {
            a.d->execute("create exception E_COMMIT_REFUSED 'commit refused'");
            // A commit trigger fires for each transaction, so it needs the condition: it refuses
            // only when rows written by the conversion are visible. Other commits in this test
            // pass, because no such rows exist then.
            a.d->execute("create trigger T_COMMIT_REFUSE on transaction commit as begin "
                         "if (exists(select 1 from HIST_PCARD where FIO_OPER = 'начальный запуск')) then "
                         "exception E_COMMIT_REFUSED; end");
            ScriptedMessages m;
            QVERIFY(!a.convert(m));
            QCOMPARE(m.last(), QStringLiteral("Перенос карточек не выполнен!"));
            QVERIFY(m.shown.at(m.shown.size() - 2).text.contains(QStringLiteral("commit refused")));
            // Without this the second conversion at the end of the test would be refused as well.
            a.d->execute("drop trigger T_COMMIT_REFUSE");
        }
        const QStringList after = a.dump();
        if (how == QLatin1String("commit")) {
            // The generators rose before the commit; nothing else changed.
            const auto rowsOnly = [](QStringList dump) {
                // Generator lines are the ones with "=" in them; taking them out leaves the table
                // rows for the comparison.
                dump.removeIf([](const QString& line) { return line.contains(QLatin1Char('=')); });
                return dump;
            };
            QCOMPARE(rowsOnly(after), rowsOnly(before));
            QVERIFY(a.one("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE").toInt() >= 6);
        } else {
            QCOMPARE(after, before);
        }

        // The ACS's own insert: N 0, numbered by G_CLITAB_N.
        const int gen = a.one("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE").toInt();
        a.d->execute("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (0, 7777, '00001E61', 'Новая')");
        QCOMPARE(a.one("select N from CLITAB where CODE = 7777").toInt(), gen + 1);
        // The row goes, so that the next conversion finds the original cards only. The generator
        // does not go back, it stays at gen + 1.
        a.d->execute("delete from CLITAB where CODE = 7777");

        // Run again: the cards are renumbered, the generator is not lowered
        // under them (a card the ACS numbered meanwhile keeps its number).
        ScriptedMessages m;
        QVERIFY(a.convert(m));
        // The reserved card and four staff cards make numbers 1 to 5, as the lost card is left
        // out. With gen at 6, the insert above used 7; the generator must now still be 7 and not
        // drop to 5, so the next card gets 8.
        QCOMPARE(a.one("select max(N) from CLITAB").toInt(), 5);
        QCOMPARE(a.one("select gen_id(G_CLITAB_N, 0) from RDB$DATABASE").toInt(), gen + 1);
        a.d->execute("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (0, 7777, '00001E61', 'Новая')");
        QCOMPARE(a.one("select N from CLITAB where CODE = 7777").toInt(), gen + 2);
    }

    // A run whose commit completes and which then ends (a child killed
    // right after it): no generator is left below its keys, and a person,
    // a card history row, a department (as the workstation adds them) and
    // a card (as the ACS adds it) go in at once.
    void killedAfterItsCommitLeavesKeysFree()
    {
        Acs a;
        a.card({{"N", 1}, {"CODE", 0}, {"F_NAME", QStringLiteral("Не определен")}});
        for (int n = 2; n <= 9; ++n)
            a.staff(n, 5000 + n, QString::number(n), QStringLiteral("Сотрудник%1").arg(n));
        a.d->disconnect();
        QProcess child;
        // With "commit" the child reports only once its conversion is committed. Everything it
        // wrote must therefore be present after the kill.
        child.start(QStringLiteral(CONVERT_CHILD),
                    {a.fixture.path(), QStringLiteral("mask"), QStringLiteral("commit")});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        QCOMPARE(out, QByteArray("committed\n"));
        child.kill();
        QVERIFY(child.waitForFinished());
        a.d->connect(a.fixture.params());
        QCOMPARE(a.one("select count(*) from PERSONNEL").toInt(), 8);

        // A generator may stand above its keys but never below, hence ">=". GEN_DEPJOB numbers
        // both departments and professions, so it is checked against the highest key of each
        // table.
        for (const auto& [g, sql] : {std::pair{"G_CLITAB_N", "select max(N) from CLITAB"},
                                     std::pair{"GEN_PERSONNEL", "select max(USER_ID) from PERSONNEL"},
                                     std::pair{"GEN_DEPJOB", "select max(CODE) from DEPARTMENT"},
                                     std::pair{"GEN_DEPJOB", "select max(PROFESSION_ID) from PROFESSION"},
                                     std::pair{"GEN_HISTORY", "select max(CODE) from PERS_HISTORY"},
                                     std::pair{"GEN_HIST_PCARD", "select max(HIST_ID) from HIST_PCARD"}})
            QVERIFY2(a.one(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(QLatin1String(g)))
                             .toInt() >= a.one(QLatin1String(sql)).toInt(),
                     g);
        // These inserts take their keys from the generators. If one stood below its keys, a key
        // already in use would come out and the insert would fail.
        a.d->execute("insert into PERSONNEL (USER_ID, F_NAME, INDICATION) values "
                     "(gen_id(GEN_PERSONNEL, 1), 'Новый', '1')");
        a.d->execute("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, CARD_STS, DATE_START) values "
                     "(gen_id(GEN_HIST_PCARD, 1), 1, 2, 1, current_timestamp)");
        a.d->execute("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values "
                     "(gen_id(GEN_DEPJOB, 1), 'Новый цех', 'Новый цех', 0)");
        a.d->execute("insert into CLITAB (N, CODE, NUM_KD, F_NAME) values (0, 7777, '00001E61', 'Новая')");
        QCOMPARE(a.one("select count(*) from PERSONNEL").toInt(), 9);
        QCOMPARE(a.one("select count(*) from CLITAB where CODE = 7777").toInt(), 1);
    }

    // A run killed between its commit and its generator step leaves the
    // generators behind the keys; the tool's next start moves them on.
    void generatorsBehindTheKeysAreRaisedAtStart()
    {
        Acs a;
        a.staff(3, 3003, "1", QStringLiteral("Первый"));
        a.card({{"N", 4},
                {"CODE", 3004},
                {"NUM_KD", "00000BBC"},
                {"F_NAME", QStringLiteral("Сторонний")},
                {"DEPAR", QStringLiteral("Альфа")},
                {"CLI_KIND", 2}});
        ScriptedMessages m;
        QVERIFY(a.convert(m));
        QMap<QString, int> keys;
        for (const auto& [g, sql] : {std::pair{"G_CLITAB_N", "select max(N) from CLITAB"},
                                     std::pair{"GEN_PERSONNEL", "select max(USER_ID) from PERSONNEL"},
                                     std::pair{"GEN_DEPJOB", "select max(PROFESSION_ID) from PROFESSION"},
                                     std::pair{"GEN_HISTORY", "select max(CODE) from PERS_HISTORY"},
                                     std::pair{"GEN_ALIENORG", "select max(ORG_ID) from AlienOrg"}}) {
            // The key must be above 0, or setting the generator to zero below would change nothing
            // and the test would prove nothing. After a run on a fresh database each of these
            // generators stands exactly at its highest key.
            keys.insert(QLatin1String(g), a.one(QLatin1String(sql)).toInt());
            QVERIFY(keys.value(QLatin1String(g)) > 0);
            QCOMPARE(
                a.one(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(QLatin1String(g))).toInt(),
                keys.value(QLatin1String(g)));
            // Adding the negative of its own value brings the generator to 0, the state in which a
            // run killed before its last step would leave it.
            a.one(
                QStringLiteral("select gen_id(%1, -gen_id(%1, 0)) from RDB$DATABASE").arg(QLatin1String(g)));
        }
        // A generator ahead of its keys stays.
        const int ahead = a.one("select gen_id(GEN_HIST_PCARD, 100) from RDB$DATABASE").toInt();
        a.d->disconnect();

        QTemporaryDir exe;
        {
            // The block ends the life of the settings object before the tool starts and reads the
            // file.
            IniFile ini(exe.filePath(settings::fileName()));
            settings::writeConnection(ini, {a.fixture.path(), QStringLiteral("SYSDBA"), QString()});
        }
        db::Database tool;
        ScriptedMessages shown;
        TFirstRun run(tool, shown);
        QVERIFY(run.startUp(exe.path()));
        // Raising the generators is silent: the user gets no message about it.
        QVERIFY(shown.shown.isEmpty());
        tool.disconnect();

        a.d->connect(a.fixture.params());
        for (auto it = keys.begin(); it != keys.end(); ++it)
            QCOMPARE(a.one(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(it.key())).toInt(),
                     it.value());
        QCOMPARE(a.one("select gen_id(GEN_HIST_PCARD, 0) from RDB$DATABASE").toInt(), ahead);
    }

    void repeatAfterSuccess()
    {
        Acs a;
        a.staff(3, 3003, "1", QStringLiteral("Первый"));
        a.staff(4, 3004, "2", QStringLiteral("Второй"));
        a.card({{"N", 5},
                {"CODE", 3005},
                {"NUM_KD", "00000BBD"},
                {"F_NAME", QStringLiteral("Сторонний")},
                {"DEPAR", QStringLiteral("Альфа")},
                {"CLI_KIND", 2}});
        ScriptedMessages m;
        QVERIFY(a.convert(m));
        QVERIFY(!m.texts().contains(peopleQuestionText()));
        // Read without USER_ID and card number, since a second conversion replaces the people and
        // may give them other keys.
        const auto people = a.rows("select F_NAME, TABN, NUM, CLI_KIND from PERSONNEL order by F_NAME");
        ScriptedMessages no;
        // Declining ends the run before anything is written: it returns false, shows no further
        // message, and the dump stays the same down to the generators.
        no.answers = {IMessages::Answer::No};
        const QStringList before = a.dump();
        QVERIFY(!a.convert(no));
        QCOMPARE(no.texts(), QStringList{peopleQuestionText()});
        QCOMPARE(a.dump(), before);
        // The workstation gave pass numbers since; the conversion does not
        // carry them, and its question says so.
        a.d->execute("update CLITAB set CELLPOSITION = 'П-' || N where N > 1");
        a.d->execute("update PERSONNEL set CELLPOSITION = 'П-' || CLI_N where CLI_N is not null");
        ScriptedMessages again;
        QVERIFY(a.convert(again));
        QCOMPARE(again.shown.first().text, peopleQuestionText());
        QVERIFY(peopleQuestionText().contains(QStringLiteral("Номера пропусков у карт и сотрудников не "
                                                             "переносятся: они будут удалены.")));
        QCOMPARE(a.one("select count(*) from CLITAB where CELLPOSITION is not null").toInt(), 0);
        QCOMPARE(a.one("select count(*) from PERSONNEL where CELLPOSITION is not null").toInt(), 0);
        QCOMPARE(a.rows("select F_NAME, TABN, NUM, CLI_KIND from PERSONNEL order by F_NAME"), people);
        // Departments, professions and organisations are found again by a second run and not added
        // twice.
        QCOMPARE(a.one("select count(*) from DEPARTMENT").toInt(), 1);
        QCOMPARE(a.one("select count(*) from PROFESSION").toInt(), 1);
        QCOMPARE(a.one("select count(*) from AlienOrg").toInt(), 1);
        // Three people with a closed and an open row each make 6. If the second run added to the
        // history rather than replacing it, there would be 12.
        QCOMPARE(a.one("select count(*) from HIST_PCARD").toInt(), 6);
    }

    // Bad input: converted by the rules, or refused with nothing changed.
    void hostile_data()
    {
        QTest::addColumn<QVariantMap>("card");
        QTest::addColumn<bool>("converted");
        const QString q64 = QString(64, QLatin1Char('"'));
        // Quotes and SQL text must arrive as plain data, in the name as well as in DEPAR, where a
        // statement built by pasting would break.
        QTest::newRow("quotes") << QVariantMap{{"F_NAME", "О'Нил \"Кот\""},
                                               {"DEPAR", "'; drop table CLITAB --"},
                                               {"JOB", "\"Рога\""}}
                                << true;
        QTest::newRow("full columns") << QVariantMap{{"F_NAME", q64},
                                                     {"S_NAME", QString(64, 'S')},
                                                     {"DEPAR", QString(64, 'D')},
                                                     {"JOB", QString(64, 'J')},
                                                     {"NUMBER_", QString(32, '9')},
                                                     {"W_PHON", QString(10, '1')},
                                                     {"REGISTRATION", QString(100, 'R')}}
                                      << true;
        // A staff card without a surname, department and level is still converted and still makes
        // a person, as the count of two people below shows.
        QTest::newRow("nulls") << QVariantMap{{"F_NAME", QVariant()},
                                              {"DEPAR", QVariant()},
                                              {"LEVEL_KD", QVariant()},
                                              {"NUMBER_", "12"}}
                               << true;
        // The 80 characters fit the source only because the test widens F_NAME to 100 first; the
        // copy made by the conversion has no room for them.
        QTest::newRow("text longer than its column") << QVariantMap{{"F_NAME", QString(80, 'L')}} << false;
        // Replaces the default code 5003 by that of the first card, so two cards share code 5002
        // and the run must refuse.
        QTest::newRow("repeated code") << QVariantMap{{"CODE", 5002}} << false;
    }
    void hostile()
    {
        QFETCH(QVariantMap, card);
        QFETCH(bool, converted);
        Acs a;
        a.d->execute("alter table CLITAB alter F_NAME type varchar(100)");
        a.staff(2, 5002, "1", QStringLiteral("Обычный"));
        // A valid staff card as the base. The values of the data row overwrite it key by key, so
        // each row names only what is unusual about it.
        QVariantMap c{{"N", 3}, {"CODE", 5003}, {"NUM_KD", "0000138B"}, {"CLI_KIND", 1}, {"NUMBER_", "3"}};
        for (auto it = card.begin(); it != card.end(); ++it)
            c[it.key()] = it.value();
        a.card(c);
        // An empty photo, not a NULL one, goes along with each case and must not stop a good card.
        a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (3, ?)", {QByteArray()});
        const QStringList before = a.dump();
        ScriptedMessages m;
        QCOMPARE(a.convert(m), converted);
        if (converted) {
            QCOMPARE(m.last(), QStringLiteral("Перенос карточек выполнен."));
            QCOMPARE(a.one("select count(*) from CLITAB where CODE = 5003").toInt(), 1);
            QCOMPARE(a.one("select count(*) from PERSONNEL").toInt(), 2);
            if (c.contains("F_NAME") && !c["F_NAME"].isNull())
                QCOMPARE(a.one("select F_NAME from PERSONNEL where TABN = ?", {c["NUMBER_"]}), c["F_NAME"]);
        } else {
            // Only two messages, and not the one that closes the first pass: bad input is refused
            // while the cards are still being copied to the temporary table. The first message
            // names the card or the code, so the user can find it.
            QCOMPARE(m.shown.size(), 2);
            QVERIFY(m.shown.at(0).text.contains(QStringLiteral("Карта 3")) ||
                    m.shown.at(0).text.contains(QStringLiteral("Код карты 5002")));
            QCOMPARE(m.last(), QStringLiteral("Перенос карточек не выполнен!"));
            QCOMPARE(a.dump(), before);
        }
    }

    // Both refusals come before any work, and in a fixed order: the type for the dismissed is
    // checked first, so a database without the pass-office tables reports the missing type until
    // one is set.
    void preconditions()
    {
        testsupport::TestDb fixture;
        auto d = fixture.connect();
        ScriptedMessages m;
        FixedClock clock(kNow);
        ConvertOptions o;
        QVERIFY(!convertCards(*d, o, m, clock));
        QCOMPARE(m.texts(), QStringList{QStringLiteral("Укажите тип пользователя для уволенных!")});
        m.clear();
        o.TFire = 5;
        QVERIFY(!convertCards(*d, o, m, clock));
        QCOMPARE(m.texts(), QStringList{QStringLiteral("Выполните скрипт!")});
    }

    void diagnosis_data()
    {
        using C = DiagCard;
        QTest::addColumn<QList<DiagCard>>("staff");
        QTest::addColumn<QList<DiagCard>>("all");
        QTest::addColumn<QStringList>("lines");
        const QString head1 = QStringLiteral("Результаты проверки на дублирование табельных номеров");
        const QString head2 = QStringLiteral("Результаты проверки на дублирование кодов карт");
        const QString noNum = QStringLiteral("Дублирующиеся номера не обнаружены");
        const QString noCode = QStringLiteral("Дублирующиеся коды не обнаружены");
        // Three cards with one number must appear as a single group, not as pairs. Between them
        // they also have a missing patronymic, an empty one, a quote in the department and no
        // department at all.
        const C a{3, "7", 11, "0000000B", "Иванов", "Иван", "Иванович", "Цех", {}};
        const C b{4, "7", 12, "0000000C", "Петров", "Пётр", {}, "О\"тдел", {}};
        const C c{5, "7", 13, "0000000D", "Сидоров", "", "", {}, {}};
        // A NULL number is reported as empty. The next card has an empty number too but is a free
        // card, recognised despite the spaces around its name, and is not reported.
        const C e{6, {}, 14, "0000000E", "Пустов", "", "", "", {}};
        const C f{7, "", 15, "0000000F", " Свободная карта ", "", "", "", {}};
        QTest::newRow("nothing") << QList<C>{} << QList<C>{}
                                 << QStringList{head1, "", noNum, "", "", head2, "", noCode};
        // Missing parts leave their separators in place: "Сидоров" is followed by three spaces,
        // for an empty name, an empty patronymic and the bracket, and an unknown department shows
        // as "()".
        QTest::newRow("three with one number, empty numbers")
            << QList<C>{a, b, c, e, f} << QList<C>{}
            << QStringList{head1,
                           "",
                           "Табельный номер: 7",
                           "    Иванов Иван Иванович (Цех), код карты 11 (0000000B hex)",
                           "    Петров Пётр  (О\"тдел), код карты 12 (0000000C hex)",
                           "    Сидоров   (), код карты 13 (0000000D hex)",
                           "Пустой табельный номер: код карты 14 (0000000E hex)",
                           "",
                           "",
                           head2,
                           "",
                           noCode};
        // Two cards with code 0 would be a repeat if zero counted as a code. They must not be
        // listed, and neither must the card whose code is NULL.
        const C k1{1, {}, 0, "", "Не определен", {}, {}, {}, {}};
        const C k2{2, {}, 0, "", "Ноль", {}, {}, {}, {}};
        const C m1{8, {}, -1, "FFFFFFFF", "Минус", "", "", "А", {}};
        const C d1{9, {}, 20, "00000014", "Один", "", "", "Б", {}};
        const C d2{10, {}, 20, "00000014", "Два", "", "", "В", {}};
        const C d3{11, {}, 20, "00000014", "Три", "", "", "Г", {}};
        const C nul{12, {}, {}, {}, "Пусто", {}, {}, {}, {}};
        QTest::newRow("codes: zero and null never, -1 is a code, three on one")
            << QList<C>{} << QList<C>{nul, m1, k1, k2, d1, d2, d3}
            << QStringList{head1,
                           "",
                           noNum,
                           "",
                           "",
                           head2,
                           "",
                           "Код карты: 20 (dec)  00000014 (hex)",
                           "    Один   (Б)",
                           "    Два   (В)",
                           "    Три   (Г)"};
    }
    void diagnosis()
    {
        QFETCH(QList<DiagCard>, staff);
        QFETCH(QList<DiagCard>, all);
        QFETCH(QStringList, lines);
        QCOMPARE(diagnosisLines(staff, all), lines);
    }

    // Shows which cards reach the two checks. The number check takes every type with indication
    // '1', so the dismissed card 4 counts and the outside card 5 does not. Cards 1 and 2 have a
    // NULL number and yield no "empty number" line here. The code check finds 77 on cards 2 and 3.
    void diagnosisOnDatabase()
    {
        Acs a;
        a.card({{"N", 1}, {"CODE", 0}, {"F_NAME", QStringLiteral("Не определен")}, {"CLI_KIND", 1}});
        a.card({{"N", 2},
                {"CODE", 77},
                {"NUM_KD", "0000004D"},
                {"F_NAME", QStringLiteral("Второй")},
                {"CLI_KIND", 1}});
        a.staff(3, 77, "5", QStringLiteral("Третий"));
        a.staff(4, 78, "5", QStringLiteral("Четвёртый"), 5);
        a.staff(5, 79, "5", QStringLiteral("Внешний"), 2);
        ScriptedMessages m;
        QStringList shown;
        QVERIFY(runDiagnosis(*a.d, m, [&](const QStringList& l) { shown = l; }));
        QCOMPARE(shown, (QStringList{"Результаты проверки на дублирование табельных номеров", "",
                                     "Табельный номер: 5",
                                     "    Третий Иван Петрович (Цех 1), код карты 77 (0000004D hex)",
                                     "    Четвёртый Иван Петрович (Цех 1), код карты 78 (0000004E hex)", "",
                                     "", "Результаты проверки на дублирование кодов карт", "",
                                     "Код карты: 77 (dec)  0000004D (hex)", "    Второй   ()",
                                     "    Третий Иван Петрович (Цех 1)"}));
        // Without a type marked as staff there is nothing to check numbers against: the call
        // returns false with a message and must not hand over a list.
        a.d->execute("update CLITYPES set INDICATION = '0' where INDICATION = '1'");
        QVERIFY(!runDiagnosis(*a.d, m, [&](const QStringList&) { QFAIL("no list expected"); }));
        QCOMPARE(m.last(), QStringLiteral("Не определены типы пользователей для штатных сотрудников!"));
    }

    void photoTransfer()
    {
        Acs a;
        for (int n = 2; n <= 5; ++n)
            a.staff(n, 6000 + n, QString::number(n), QStringLiteral("Фото%1").arg(n));
        // Four cases: person 2 has both photos and gets the big one, person 3 has an empty big
        // photo and falls back to the small one, person 4 has only a NULL, and person 5 has no
        // photo row. The last two get no photo.
        a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (2, ?)", {jpegBytes('s')});
        a.d->execute("insert into PHOTOS_BIG (CLI_N, PHOTO) values (2, ?)", {jpegBytes('b')});
        a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (3, ?)", {jpegBytes('t')});
        a.d->execute("insert into PHOTOS_BIG (CLI_N, PHOTO) values (3, ?)", {QByteArray()});
        a.d->execute("insert into PHOTOS_BIG (CLI_N, PHOTO) values (4, null)");
        ScriptedMessages m;
        QVERIFY(a.convert(m));
        // The second round must give the same two rows, so repeating the transfer replaces photos
        // and does not add to them.
        for (int round = 0; round < 2; ++round) {
            ScriptedMessages pm;
            QVERIFY(transferPhotos(*a.d, pm));
            QCOMPARE(pm.texts(), QStringList{QStringLiteral("Перенос фотографий выполнен.")});
            QCOMPARE(
                a.rows("select p.F_NAME, f.PHOTO from PERSONNEL_PHOTOS f join PERSONNEL p on p.USER_ID = "
                       "f.USER_ID order by p.F_NAME"),
                (QList<QVariantList>{{QStringLiteral("Фото2"), jpegBytes('b')},
                                     {QStringLiteral("Фото3"), jpegBytes('t')}}));
        }
        a.d->execute("create exception E_NOPHOTO 'no photo'");
        // Refuses the photo of the person on card 3 only, so the transfer breaks at one person and
        // not for all of them.
        a.d->execute("create trigger T_NOPHOTO for PERSONNEL_PHOTOS before insert as begin "
                     "if (new.USER_ID = (select max(USER_ID) from PERSONNEL where CLI_N = 3)) then exception "
                     "E_NOPHOTO; end");
        ScriptedMessages fm;
        QVERIFY(!transferPhotos(*a.d, fm));
        QCOMPARE(fm.shown.size(), 1);
        QCOMPARE(fm.shown[0].kind, IMessages::Kind::Error);
        QVERIFY(fm.last().startsWith(QStringLiteral("Ошибка при переносе фотографий: ")));
        // The two photos from the earlier rounds are still there: a failed transfer undoes
        // whatever it had already removed or written.
        QCOMPARE(a.one("select count(*) from PERSONNEL_PHOTOS").toInt(), 2);
    }

    // An ACS database without the photo keys: a card with two photo rows.
    void twoPhotoRowsOfOneCard()
    {
        Acs a;
        // Without the primary keys the tables accept a second row for the same card, which the
        // inserts below need.
        a.d->execute("alter table PHOTOS drop constraint PK_PHOTOS");
        a.d->execute("alter table PHOTOS_BIG drop constraint PK_PHOTOS_BIG");
        a.staff(2, 6002, "2", QStringLiteral("Фото2"));
        a.staff(3, 6003, "3", QStringLiteral("Фото3"));
        for (char c : {'a', 'b'}) {
            a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (2, ?)", {jpegBytes(c)});
            // The big photos get the tags c and d, the small ones a and b, so all four differ.
            a.d->execute("insert into PHOTOS_BIG (CLI_N, PHOTO) values (2, ?)", {jpegBytes(char(c + 2))});
        }
        a.d->execute("insert into PHOTOS (CLI_N, PHOTO) values (3, ?)", {jpegBytes('e')});
        ScriptedMessages m;
        QVERIFY(a.convert(m));
        // The conversion renumbers cards, so the new number is looked up through the person's
        // name.
        const QVariant card2 =
            a.one("select CLI_N from PERSONNEL where F_NAME = ?", {QStringLiteral("Фото2")});
        const QVariant card3 =
            a.one("select CLI_N from PERSONNEL where F_NAME = ?", {QStringLiteral("Фото3")});
        // One row per card is left in each table. Which of the two photos wins is not fixed by
        // this test.
        QCOMPARE(a.one("select count(*) from PHOTOS where CLI_N = ?", {card2}).toInt(), 1);
        QCOMPARE(a.one("select count(*) from PHOTOS_BIG where CLI_N = ?", {card2}).toInt(), 1);
        QCOMPARE(a.one("select PHOTO from PHOTOS where CLI_N = ?", {card3}).toByteArray(), jpegBytes('e'));
        QCOMPARE(a.one("select count(*) from PHOTOS").toInt(), 2);
        QCOMPARE(a.one("select count(*) from PHOTOS_BIG").toInt(), 1);
        // The photo transfer on the ACS rows as they were: one photo a person.
        a.d->execute("insert into PHOTOS_BIG (CLI_N, PHOTO) values (?, ?)", {card2, jpegBytes('x')});
        ScriptedMessages pm;
        QVERIFY(transferPhotos(*a.d, pm));
        QCOMPARE(pm.texts(), QStringList{QStringLiteral("Перенос фотографий выполнен.")});
        QCOMPARE(a.one("select count(*) from PERSONNEL_PHOTOS").toInt(), 2);
    }

    // The window's buttons offscreen.
    void window()
    {
        Acs a;
        a.staff(3, 7003, "1", QStringLiteral("Оконный"));
        // Shares personnel number 1 with the card before, so the diagnosis has something to list
        // and the conversion has a question to ask.
        a.staff(4, 7004, "1", QStringLiteral("Двойник"));
        a.d->disconnect();
        QTemporaryDir exe;
        {
            IniFile ini(exe.filePath(settings::fileName()));
            settings::writeConnection(ini, {a.fixture.path(), QStringLiteral("SYSDBA"), QString()});
            // Type 99 is not in CLITYPES. The window must not take over such a stored choice, so
            // it starts with -1 and the conversion button asks for a type.
            ini.writeInteger(settings::sectionParams(), settings::keyDismissed(), 99);
        }
        TMData data;
        ScriptedMessages m;
        TFMain w(data, m, exe.path());
        QVERIFY(w.startUp());
        QCOMPARE(w.dismissedType(), -1);
        w.BBCardClick();
        QCOMPARE(m.texts(), QStringList{QStringLiteral("Укажите тип пользователя для уволенных!")});

        QStringList listed;
        // Takes the place of showing the error list, so the test can read its lines without a
        // window that waits for the user.
        w.showErrorList = [&](TFErrList& list) { listed = list.lines(); };
        m.clear();
        w.BDiagnozClick();
        QVERIFY(listed.contains(QStringLiteral("Табельный номер: 1")));

        // The entries carry the type number as their data, so the choice is made by type 5 and not
        // by position or caption.
        w.ComboTip->setCurrentIndex(w.ComboTip->findData(5));
        FixedClock clock(kNow);
        // The window receives a bare pointer, so the clock must stay alive for as long as buttons
        // are clicked.
        w.clock = &clock;
        int highest = 0;
        int maximum = 0;
        // The bar is watched while the conversion runs, as its final state alone would not tell
        // the step count. Two cards in two passes must give 4 for both figures.
        connect(w.PBar, &QProgressBar::valueChanged, this, [&](int v) {
            highest = std::max(highest, v);
            maximum = std::max(maximum, w.PBar->maximum());
        });
        // Answers the question about the repeated personnel number; the second person replaces the
        // first.
        m.answers = {IMessages::Answer::Yes};
        w.BBCardClick();
        QCOMPARE(m.last(), QStringLiteral("Перенос карточек выполнен."));
        QCOMPARE(highest, 4);
        QCOMPARE(maximum, 4);
        // A finished run shows it finished.
        QCOMPARE(w.PBar->value(), w.PBar->maximum());
        QCOMPARE(w.PBar->text(), QStringLiteral("100%"));
        QVERIFY(w.Label1->text().isEmpty());
        m.clear();
        // Neither card has a photo, and the transfer still reports success.
        w.BBFotoClick();
        QCOMPARE(m.texts(), QStringList{QStringLiteral("Перенос фотографий выполнен.")});
    }

    void windowWithoutScript()
    {
        testsupport::TestDb fixture;
        {
            auto d = fixture.connect();
            // Type 5 has to exist, otherwise the click would stop at the missing type and never
            // reach the check for the tables. The connection ends with the block, before the
            // window opens the same database.
            d->execute("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (5, 'Уволенные')");
        }
        QTemporaryDir exe;
        {
            IniFile ini(exe.filePath(settings::fileName()));
            settings::writeConnection(ini, {fixture.path(), QStringLiteral("SYSDBA"), QString()});
            ini.writeInteger(settings::sectionParams(), settings::keyDismissed(), 5);
        }
        TMData data;
        ScriptedMessages m;
        TFMain w(data, m, exe.path());
        QVERIFY(w.startUp());
        w.BBCardClick();
        QCOMPARE(m.texts(), QStringList{QStringLiteral("Выполните скрипт!")});
    }
};

// Supplies main() with the application object that the window tests need for their widgets. The
// class is declared in this source file, so the generated moc code must be included below it, or
// its slots and signals would not link.
QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
