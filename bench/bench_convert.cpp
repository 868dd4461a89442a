// Conversion of the ACS cardholders: 50,000 cards of every kind, each with
// three doors (one row a door), validity and both photos. The anchor, in the
// same run on a copy of the same database, is the engine writing the same
// rows by insert ... select in one transaction: cards to CLITAB_TMP and
// back, people, department history, two card periods, doors, validity and
// photos. The peak memory of the conversion is measured on that database
// and on the same cards without photos: the photos pass through the
// database, never all at once through memory.
//
// velcora_bench_convert [cards]

#include "firstrun/convert.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "support/procmemory.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <optional>
#include <utility>

namespace
{

// Fills two databases with the same generated cards, one with photos and one without, runs the
// conversion on both, and times plain engine SQL on a copy of the first for comparison. The copy
// is taken after the filling and before the conversion, so both sides start from the same rows.
// The run without photos serves only the memory comparison; the time set against the anchor comes
// from the run with them. The card numbers and texts that the filling chooses are relied on again
// by the filters of the anchor, so the two have to change together.
QTextStream out(stdout);

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// Sizes in bytes of the two photos of a card, header included. The memory line at the end
// multiplies their sum by the number of cards, so a change here carries through to the printed
// total.
constexpr int SmallPhoto = 2000;
constexpr int BigPhoto = 8000;

// Cards take the numbers 2 to cards + 1, because number 1 is the placeholder row. What a card is
// follows from its number alone, so two databases filled with the same count differ only in their
// photos.
void fill(db::Database& d, int cards, bool photos)
{
    // The third entry carries its own SQL quotes, since the statement below quotes only the second
    // value.
    const char* types[][3] = {{"1", "Штатные", "'1'"},
                              {"2", "Арендаторы", "'0'"},
                              {"3", "Транспорт", "'3'"},
                              {"4", "Гости", "'4'"},
                              {"5", "Уволенные", "'1'"}};
    for (auto& t : types)
        d.execute(
            QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (%1, '%2', %3)")
                .arg(QLatin1String(t[0]), QString::fromUtf8(t[1]), QLatin1String(t[2])));
    for (int n = 1; n <= 20; ++n)
        d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS) values (?, ?)"),
                  {n, QStringLiteral("Дверь %1").arg(n)});
    // The row for an undefined holder takes N = 1. The anchor leaves it out by that number, so it
    // must stay 1 and the cards must start after it.
    d.execute(QStringLiteral("insert into CLITAB (N, CODE, NUMBER_, NUM_KD, F_NAME) values "
                             "(1, 0, ?, '00000000', 'Не определен')"),
              {QStringLiteral("??????")});
    // Kinds by the card's number: staff, outside, guests, vehicles, free,
    // dismissed and lost cards.
    d.execute(
        QStringLiteral(
            "execute block as declare i integer = 2; declare k integer; declare f varchar(64); begin "
            "while (i <= %1) do begin "
            "  k = mod(i, 100); "
            "  f = 'Фамилия' || i; "
            "  if (k = 90) then f = 'Свободная карта'; "
            "  if (k = 91) then f = 'Карта утеряна (неисправна)'; "
            "  insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, "
            "    CLI_KIND, OFF_KD, W_PHON, DATE_BRS, H_ADDR, LOST_KD, DATE_KD, BLOCK, SERNO, ISSUED, "
            "ISSUEDAY, "
            "    FIRM_ID) values (:i, 100000 + :i, 'C' || lpad(:i, 7, '0'), :i, :f, 'Имя', 'Отчество', "
            "    iif(:k < 70, 'Цех ' || mod(:i, 40), iif(:k < 85, 'ООО Подрядчик ' || mod(:i, 25), '')), "
            "    'Должность ' || mod(:i, 30), iif(mod(:i, 17) = 0, 32, 5), "
            "    iif(:k < 70, 1, iif(:k < 85, 2, iif(:k < 90, 4, iif(:k < 95, 3, 5)))), 'Тип', '123-45', "
            "    '1980-01-01', 'ул. Ленина, ' || :i, '0', '2015-06-01', 0, 'АА' || :i, 'РОВД', "
            "    '2000-01-01', 1); "
            "  insert into USRDOORACCESS (CLI_N, DOORN) values (:i, 1 + mod(:i, 5)); "
            "  insert into USRDOORACCESS (CLI_N, DOORN) values (:i, 7 + mod(:i, 5)); "
            "  insert into USRDOORACCESS (CLI_N, DOORN) values (:i, 15); "
            "  insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (:i, '2030-12-31'); "
            "  i = i + 1; "
            "end end")
            .arg(cards + 1));
    if (!photos)
        return;
    // Two bytes are held back for the JPEG start marker put in front, so the values come out at
    // exactly 2000 and 8000 bytes.
    QByteArray small(SmallPhoto - 2, 's'), big(BigPhoto - 2, 'b');
    small.prepend("\xFF\xD8");
    big.prepend("\xFF\xD8");
    db::Transaction tr(d);
    db::Query ps(tr, QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (?, ?)"));
    db::Query pb(tr, QStringLiteral("insert into PHOTOS_BIG (CLI_N, PHOTO) values (?, ?)"));
    // Runs over the same numbers as the block above, 2 to cards + 1; other bounds would leave
    // cards without photos or photos without a card.
    for (int i = 2; i <= cards + 1; ++i) {
        ps.exec({i, small});
        pb.exec({i, big});
    }
    tr.commit();
}

// Converts the cards of a fixture database; the time in seconds and the
// peak memory in MB, or nothing when the conversion failed.
std::optional<std::pair<double, double>> convert(testsupport::TestDb& fixture, int cards)
{
    // The connection is opened before the peak is reset and the timer started, so opening it is
    // not part of the measured time.
    auto d = fixture.connect();
    ScriptedMessages messages;
    // The fixed time is the one the anchor writes as the start of its second card period,
    // 2024-05-17 10:30.
    FixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30)));
    firstrun::ConvertOptions o;
    o.TFire = 5;
    // Matches the filling, which writes a separate USRDOORACCESS row for each of a card's three
    // doors.
    o.PerDoorRows = true;
    // The peak belongs to the whole process, so without this reset the filling, or an earlier
    // conversion, could set the figure. Memory still resident at this moment counts all the same.
    testsupport::resetPeakMemory();
    QElapsedTimer t;
    t.start();
    const bool ok = firstrun::convertCards(*d, o, messages, clock);
    // Time and peak are taken before the success check and the count of people, so neither of
    // those adds to them.
    const double time = seconds(t);
    const double peak = testsupport::processMemoryMb("VmHWM");
    if (!ok) {
        out << "conversion failed: " << messages.texts().join(QStringLiteral(" / ")) << Qt::endl;
        return std::nullopt;
    }
    const int people = db::scalar(*d, QStringLiteral("select count(*) from PERSONNEL")).toInt();
    out << "convert: " << time << " s, " << cards / time << " cards/s, " << people << " people, peak " << peak
        << " MB" << Qt::endl;
    return std::pair{time, peak};
}

// The same rows written by the engine alone.
void anchor(db::Database& d)
{
    // Created outside the transaction below, because Firebird lets statements use a new table only
    // once its creation is committed. Creating and dropping it both fall within the time main
    // measures.
    d.execute(QStringLiteral(
        "create table CLITAB_TMP (N integer, CODE integer, NUMBER_ varchar(32), NUM_KD varchar(8), "
        "F_NAME varchar(64), S_NAME varchar(64), M_NAME varchar(64), DEPAR varchar(64), JOB varchar(64), "
        "LEVEL_KD smallint, CLI_KIND smallint, W_PHON varchar(10), DATE_BRS date, H_ADDR varchar(64), "
        "H_PHONE varchar(10), LOST_KD varchar(2), OFF_KD varchar(64), DATE_KD date, PHOTO varchar(20), "
        "BLOCK smallint, SERNO varchar(50), ISSUED varchar(50), ISSUEDAY date, REGISTRATION varchar(100), "
        "PURPOSE varchar(100), FIRM_ID integer, EXPDATETIME date, DOORS blob sub_type 0 segment size 80)"));
    // Serves as both the insert list and the select list for CLITAB_TMP. The insert back into
    // CLITAB spells out its select by hand in this same order, so a column added or moved here has
    // to be changed there too.
    const char* cols =
        "N, CODE, NUMBER_, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, CLI_KIND, W_PHON, "
        "DATE_BRS, H_ADDR, H_PHONE, LOST_KD, OFF_KD, DATE_KD, BLOCK, SERNO, ISSUED, ISSUEDAY, "
        "REGISTRATION, PURPOSE, FIRM_ID";
    db::Transaction tr(d);
    auto run = [&](const QString& sql) { db::Query(tr, sql).exec(); };
    // The history rows carry the USER_ID of a person, so they go before the persons do.
    run(QStringLiteral("delete from HIST_PCARD"));
    run(QStringLiteral("delete from PERS_HISTORY"));
    run(QStringLiteral("delete from PERSONNEL"));
    run(QStringLiteral("insert into CLITAB_TMP (%1) select %1 from CLITAB").arg(QLatin1String(cols)));
    // Highest old card number, added to old numbers to make the new ones. It must be read while
    // CLITAB still has its rows. With 50,000 cards it is 50001, so card 2 becomes 50003 and no new
    // number meets an old one.
    const int off = db::Query(tr, QStringLiteral("select max(N) from CLITAB")).scalar().toInt();
    // Drops the placeholder and the lost cards. Lost cards are those whose number ends in 91, so
    // 500 of 50,000 go and 49,500 are written back.
    const QString keep = QStringLiteral("(t.N <> 1 and t.F_NAME <> 'Карта утеряна (неисправна)')");
    run(QStringLiteral("delete from CLITAB"));
    run(QStringLiteral(
            "insert into CLITAB (%1) select t.N + %2, t.CODE, t.NUMBER_, t.NUM_KD, t.F_NAME, t.S_NAME, "
            "t.M_NAME, t.DEPAR, t.JOB, t.LEVEL_KD, t.CLI_KIND, t.W_PHON, t.DATE_BRS, t.H_ADDR, t.H_PHONE, "
            "t.LOST_KD, t.OFF_KD, t.DATE_KD, t.BLOCK, t.SERNO, t.ISSUED, t.ISSUEDAY, t.REGISTRATION, "
            "t.PURPOSE, t.FIRM_ID from CLITAB_TMP t where %3")
            .arg(QLatin1String(cols))
            .arg(off)
            .arg(keep));
    // The join goes through CLITAB_TMP, which holds the old numbers. A row just inserted has a
    // number above off and finds no partner there, so it is not copied a second time.
    for (const char* t :
         {"USRDOORACCESS (CLI_N, DOORN) select x.CLI_N + %1, x.DOORN from USRDOORACCESS x",
          "CLI_EXPIRE (CLI_N, EXPDATETIME) select x.CLI_N + %1, x.EXPDATETIME from CLI_EXPIRE x",
          "PHOTOS (CLI_N, PHOTO) select x.CLI_N + %1, x.PHOTO from PHOTOS x",
          "PHOTOS_BIG (CLI_N, PHOTO) select x.CLI_N + %1, x.PHOTO from PHOTOS_BIG x"}) {
        // Both pieces use %1 for different values, the offset in the first and the filter in the
        // second, so each is filled in before they are joined.
        QString sql = QStringLiteral("insert into ") + QString::fromLatin1(t).arg(off) +
                      QStringLiteral(" join CLITAB_TMP t on t.N = x.CLI_N where %1").arg(keep);
        run(sql);
    }
    // Runs after the copying, which reads these rows. The bound separates old from new, and it
    // also removes the rows of lost cards, which were not copied.
    for (const char* t : {"USRDOORACCESS", "CLI_EXPIRE", "PHOTOS", "PHOTOS_BIG"})
        run(QStringLiteral("delete from %1 where CLI_N <= %2").arg(QLatin1String(t)).arg(off));
    const QString staff = QStringLiteral("(t.CLI_KIND in (1, 5) and t.F_NAME <> 'Свободная карта')");
    // The distinct sits in the inner select so that gen_id runs once per name; beside gen_id it
    // would see a different number in each row and merge nothing. The default filling gives 41
    // names: 40 workshops and the empty one of the dismissed.
    run(QStringLiteral(
            "insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) select gen_id(GEN_DEPJOB, 1), n, n, 0 "
            "from (select distinct trim(t.DEPAR) n from CLITAB_TMP t where %1 and %2)")
            .arg(keep, staff));
    run(QStringLiteral(
            "insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, PLANT_ID) select gen_id(GEN_DEPJOB, "
            "1), n, n, 0 from (select distinct trim(t.JOB) n from CLITAB_TMP t where %1 and %2)")
            .arg(keep, staff));
    // Guests and vehicles get no organisation. The default filling yields 15 names, since cards
    // ending in 70 to 84 reach only 15 of the 25 remainders.
    run(QStringLiteral("insert into AlienOrg (ORG_ID, NAME, CLI_KIND) select gen_id(GEN_AlienOrg, 1), n, 2 "
                       "from (select distinct trim(t.DEPAR) n from CLITAB_TMP t where %1 and t.CLI_KIND = 2)")
            .arg(keep));
    // The lookups compare trimmed text with the trimmed names stored above and must find at most
    // one row, or the statement fails. Level 32 turns into status 2 with level 1: card 34 has
    // level 32, so it gets CARD_STS 2, LEVEL_KD 1 and, at 50,000 cards, CLI_N 50035.
    run(QStringLiteral(
            "insert into PERSONNEL (USER_ID, TABN, INDICATION, F_NAME, S_NAME, M_NAME, CLI_KIND, "
            "DEPARTMENT_ID, "
            "PROFESSION_ID, PLANT_ID, DATE_BRS, W_PHONE, REGISTRATION, H_ADDR, H_PHONE, LOST_KD, P_NUM, "
            "P_ISSUED, "
            "P_ISSUEDAY, CLI_N, GettingDATE, CARD_STS, LEVEL_KD) select gen_id(GEN_PERSONNEL, 1), t.NUMBER_, "
            "'1', "
            "t.F_NAME, t.S_NAME, t.M_NAME, t.CLI_KIND, (select d.CODE from DEPARTMENT d where d.NAME = "
            "trim(t.DEPAR)), (select f.PROFESSION_ID from PROFESSION f where f.NAME = trim(t.JOB)), 0, "
            "t.DATE_BRS, "
            "t.W_PHON, t.REGISTRATION, t.H_ADDR, t.H_PHONE, t.LOST_KD, t.SERNO, t.ISSUED, t.ISSUEDAY, t.N + "
            "%1, "
            "t.DATE_KD, iif(t.LEVEL_KD = 32, 2, 1), iif(t.LEVEL_KD = 32, 1, t.LEVEL_KD) from CLITAB_TMP t "
            "where %2 and %3")
            .arg(off)
            .arg(keep, staff));
    // Outside people keep their number in NUM instead of TABN, point to an organisation and hold
    // the job as text. With the 37,500 staff these 7,500 make 45,000 people from 50,000 cards;
    // guests and vehicles get no row.
    run(QStringLiteral(
            "insert into PERSONNEL (USER_ID, NUM, INDICATION, F_NAME, S_NAME, M_NAME, CLI_KIND, ORG_ID, JOB, "
            "PLANT_ID, DATE_BRS, W_PHONE, REGISTRATION, H_ADDR, H_PHONE, LOST_KD, P_NUM, P_ISSUED, "
            "P_ISSUEDAY, "
            "CLI_N, GettingDATE, CARD_STS, LEVEL_KD) select gen_id(GEN_PERSONNEL, 1), t.NUMBER_, '0', "
            "t.F_NAME, "
            "t.S_NAME, t.M_NAME, t.CLI_KIND, (select o.ORG_ID from AlienOrg o where o.NAME = trim(t.DEPAR)), "
            "t.JOB, "
            "0, t.DATE_BRS, t.W_PHON, t.REGISTRATION, t.H_ADDR, t.H_PHONE, t.LOST_KD, t.SERNO, t.ISSUED, "
            "t.ISSUEDAY, t.N + %1, t.DATE_KD, iif(t.LEVEL_KD = 32, 2, 1), iif(t.LEVEL_KD = 32, 1, "
            "t.LEVEL_KD) "
            "from CLITAB_TMP t where %2 and t.CLI_KIND = 2")
            .arg(off)
            .arg(keep));
    run(QStringLiteral(
        "insert into PERS_HISTORY (CODE, USER_ID, DATE_START, DEPARTMENT_ID, PROFESSION_ID, PLANT_ID) "
        "select gen_id(GEN_HISTORY, 1), p.USER_ID, '2024-05-01', p.DEPARTMENT_ID, p.PROFESSION_ID, 0 "
        "from PERSONNEL p where p.INDICATION = '1'"));
    // PERSONNEL already holds the new card numbers, so subtracting the offset gives back the old
    // one for this closed period. The next statement opens the current period on the new number
    // and leaves DATE_END unset.
    run(QStringLiteral(
            "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, CARD_STS, DATE_START, DATE_END, FIO_OPER) "
            "select gen_id(GEN_HIST_PCARD, 1), p.USER_ID, p.CLI_N - %1, 1, p.GettingDATE, "
            "'2024-05-17 10:29:00', 'начальный запуск' from PERSONNEL p")
            .arg(off));
    run(QStringLiteral(
        "insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, CARD_STS, DATE_START, FIO_OPER) "
        "select gen_id(GEN_HIST_PCARD, 1), p.USER_ID, p.CLI_N, p.CARD_STS, '2024-05-17 10:30:00', "
        "'начальный запуск' from PERSONNEL p"));
    // The work table can be dropped only after this commit, as Firebird refuses to drop a table
    // that an open transaction is using.
    tr.commit();
    d.execute(QStringLiteral("drop table CLITAB_TMP"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0, and the filling then writes no cards beyond the
    // placeholder.
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;

    testsupport::TestDb fixture(testsupport::AcsOptions{true, false});
    testsupport::TestDb bare(testsupport::AcsOptions{true, false});
    for (auto [db, photos] : {std::pair{&fixture, true}, std::pair{&bare, false}}) {
        auto d = db->connect();
        firstrun::createPassOfficeSchema(*d);
        QElapsedTimer t;
        t.start();
        fill(*d, cards, photos);
        out << "filled " << cards << " cards " << (photos ? "with" : "without") << " photos in " << seconds(t)
            << " s" << Qt::endl;
    }
    // Has to come before the conversion of fixture, which rewrites these cards; a later copy would
    // hand the anchor a database already converted.
    const QString copy = fixture.folder() + QStringLiteral("/anchor.fdb");
    QFile::copy(fixture.path(), copy);

    const auto without = convert(bare, cards);
    const auto with = convert(fixture, cards);
    // Only a failed conversion ends with 1. A missed goal is printed and the program still returns
    // 0.
    if (!without || !with)
        return 1;
    // The run with photos is the one to compare, because the anchor's copy holds photos as well.
    const double ours = with->first;
    double engine = 0;
    {
        db::Database d;
        db::ConnectParams p;
        p.database = copy;
        d.connect(p);
        QElapsedTimer t;
        t.start();
        anchor(d);
        engine = seconds(t);
        const int people = db::scalar(d, QStringLiteral("select count(*) from PERSONNEL")).toInt();
        out << "anchor insert ... select: " << engine << " s, " << cards / engine << " cards/s, " << people
            << " people" << Qt::endl;
    }
    out << "goal: convert under 60 s: " << (ours < 60 ? "met" : "missed") << Qt::endl;
    // For 50,000 cards this is 50,000 times 10,000 bytes, printed as 477 MB. The cast to double
    // comes first because the product would overflow an int from 214,749 cards on.
    out << "peak memory convert: " << QString::number(with->second, 'f', 1) << " MB with photos ("
        << QString::number(double(cards) * (SmallPhoto + BigPhoto) / (1024 * 1024), 'f', 0)
        << " MB of them), " << QString::number(without->second, 'f', 1) << " MB without" << Qt::endl;
    out << "ratio convert " << QString::number(ours / engine, 'f', 2) << " goal 3" << Qt::endl;
    return 0;
}
