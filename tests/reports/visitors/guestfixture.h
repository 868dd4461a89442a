#pragma once
// One day of guest passes on a real fixture database, shared by the visitor
// reports' tests. 05.03.2024, period 00:00-23:59 unless a test says so:
//
// journal N | pass                 | issued   | returned | plant | reason
// 1         | card 501 (code 1001) | 10:15:42 | 12:00    | 2     | 1, FIO_APPLIER, no VISITORS row
// 2         | card 502 (code 1002) | 09:00    | -        | 2     | 2, request 20 (applicant 7)
// 3         | card 502 (code 1002) | 13:00    | -        | 3     | 1, visitor 30 (applicant 7)
// 4         | card 503 (code 1003) | 08:00    | -        | 0     | -
// 5         | paper pass 77        | 11:00    | -        | 2     | -
// 6         | card 509 (code 9999) | 11:30    | -        | 2     | - (no CLITAB row)
// 7         | card 504 (code 1004) | 14:00    | 18:00    | null  | -
//
// Passage events (LOGTAB): card 1: entry 10:15:10, exit 11:59, entry 12:30
// (after its return). Card 2: entry 09:05, exits 10:30 and 12:00, entry
// 13:05, exit 14:00. Card 3: collector 500 with its own event 10 at 09:00 (counted),
// with event 11 at 09:10 and the unlisted device 600 with event 10 at 09:20
// (both ignored), event 99 at 09:30 (ignored). Card 4: none.

#include "core/coresupport.h"
#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "reports/visitors/visitorjournal.h"
#include "shared/messages.h"
#include "tests/printing/sharedoffice.h"

#include <QDir>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace guestfixture
{

inline QDateTime at(int h, int m, int s = 0, int day = 5)
{
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s));
}

inline void insert(db::Database& database, const QString& table, const QVariantMap& values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    database.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values.values());
}

inline void log(db::Database& database, int cli, const QDateTime& dt, int ev, int device,
                const QString& door = {})
{
    insert(database, QStringLiteral("LOGTAB"),
           {{QStringLiteral("DT"), dt},
            {QStringLiteral("EV_N"), ev},
            {QStringLiteral("POBJ_N"), device},
            {QStringLiteral("CLI_N"), cli},
            {QStringLiteral("POBJ_TEXT"), door},
            {QStringLiteral("CLI_TEXT"), QStringLiteral("Гость %1").arg(cli)}});
}

inline void journal(db::Database& database, int n, const QString& cardnum, int code, const QDateTime& dt,
                    const QVariantMap& more = {})
{
    QVariantMap v{{QStringLiteral("N"), n},
                  {QStringLiteral("CARDNUM"), cardnum},
                  {QStringLiteral("CARDCODE"), code},
                  {QStringLiteral("DT"), dt},
                  {QStringLiteral("FAMNAME"), QStringLiteral("Гость%1").arg(n)},
                  {QStringLiteral("GIVENNAME"), QStringLiteral("Имя")},
                  {QStringLiteral("MIDNAME"), QStringLiteral("Отч")},
                  {QStringLiteral("PLANT_ID"), 2}};
    for (auto it = more.begin(); it != more.end(); ++it)
        v.insert(it.key(), it.value());
    insert(database, QStringLiteral("CARDLOG"), v);
}

inline void fill(db::Database& d)
{
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (2, 'Завод')"));
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME) values (3, 'Фабрика')"));
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (40, 'Цех №1')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (10, 'ООО \"Ромашка\"')"));
    d.execute(QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME) "
                             "values (7, '1', 'Петров', 'Пётр', 'Петрович')"));
    d.execute(QStringLiteral("insert into VISITORS (N, FAMNAME, PASSPORT, NAMESPEC, APPLIER) "
                             "values (30, 'Гость3', '4501 123456', 'Инженер', 7)"));
    d.execute(QStringLiteral("insert into BP_REQUEST (N, PASSPORT, JOB, APPLIER) "
                             "values (20, '4502 654321', 'Монтажник', 7)"));
    d.execute(QStringLiteral("insert into CARD_RETURN (SNSN, EV_N) values (500, 10)"));
    d.execute(QStringLiteral("insert into CARD_RETURN (SNSN, EV_N) values (601, 11)"));
    d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (1, 'Проходная', 100)"));
    d.execute(QStringLiteral("insert into DOORSTAB (N, OPIS, SNSN) values (2, 'Картоприемник', 500)"));
    for (int n : {1, 2, 3, 4})
        d.execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"),
            {n, 1000 + n, QStringLiteral("0000%1").arg(1000 + n)});

    journal(d, 1, QStringLiteral("501"), 1001, at(10, 15, 42),
            {{QStringLiteral("DT_RETURN"), at(12, 0)},
             {QStringLiteral("REASON"), 1},
             {QStringLiteral("REASON_ID"), 31},
             {QStringLiteral("FIO_APPLIER"), QStringLiteral("Сидоров С.С.")},
             {QStringLiteral("DEPARTMENT_ID"), 40},
             {QStringLiteral("FIO_OPER_RETURN"), QStringLiteral("Оператор Б")},
             {QStringLiteral("WRPHONE"), QStringLiteral("W")},
             {QStringLiteral("BLANK"), 15},
             {QStringLiteral("COMM"), QStringLiteral("примечание 1")}});
    journal(d, 2, QStringLiteral("502"), 1002, at(9, 0),
            {{QStringLiteral("REASON"), 2},
             {QStringLiteral("REASON_ID"), 20},
             {QStringLiteral("ORG_ID"), 10},
             {QStringLiteral("DEPTORENT"), QStringLiteral("ООО О'Нил")},
             {QStringLiteral("WRPHONE"), QStringLiteral("P")}});
    journal(d, 3, QStringLiteral("502"), 1002, at(13, 0),
            {{QStringLiteral("REASON"), 1},
             {QStringLiteral("REASON_ID"), 30},
             {QStringLiteral("PLANT_ID"), 3},
             {QStringLiteral("DEPARTMENT_ID"), 40},
             {QStringLiteral("FAMNAME"), QStringLiteral("Иванов")}});
    journal(d, 4, QStringLiteral("503"), 1003, at(8, 0),
            {{QStringLiteral("PLANT_ID"), 0}, {QStringLiteral("FAMNAME"), QStringLiteral("Иванова")}});
    journal(d, 5, QStringLiteral("NoCard"), 77, at(11, 0),
            {{QStringLiteral("FAMNAME"), QStringLiteral("О'Нил")}});
    journal(d, 6, QStringLiteral("509"), 9999, at(11, 30));
    journal(d, 7, QStringLiteral("504"), 1004, at(14, 0),
            {{QStringLiteral("PLANT_ID"), QVariant()}, {QStringLiteral("DT_RETURN"), at(18, 0)}});

    log(d, 1, at(10, 15, 10), 7, 100, QStringLiteral("Проходная"));
    log(d, 1, at(11, 59), 8, 100, QStringLiteral("Проходная"));
    log(d, 1, at(12, 30), 7, 100, QStringLiteral("Проходная"));
    log(d, 2, at(9, 5), 7, 100, QStringLiteral("Проходная"));
    log(d, 2, at(10, 30), 8, 100, QStringLiteral("Проходная"));
    log(d, 2, at(12, 0), 8, 100, QStringLiteral("Проходная"));
    log(d, 2, at(13, 5), 166, 100, QStringLiteral("Проходная"));
    log(d, 2, at(14, 0), 167, 100, QStringLiteral("Проходная"));
    log(d, 3, at(9, 0), 10, 500, QStringLiteral("Картоприемник"));
    log(d, 3, at(9, 10), 11, 500, QStringLiteral("Картоприемник"));
    log(d, 3, at(9, 20), 10, 600, QStringLiteral("Дверь 600"));
    log(d, 3, at(9, 30), 99, 100, QStringLiteral("Проходная"));
}

// The next day, 06.03.2024, for the use windows' ends; not part of fill():
//
// journal N | pass                 | issued   | returned
// 8         | card 505 (code 1005) | 09:00    | -
// 9         | paper pass 1005      | 10:00    | -           (the card's code as its number)
// 10        | card 506 (code 1006) | 09:30    | 18:00
// 11        | card 507 (code 1007) | 08:00    | 02.04.2024 09:00
//
// Passage events: card 5: entry 11:00, exit 12:00. Card 6: entry 10:00,
// exit 16:00. Card 7: entry 08:30, exit 20.03.2024 17:00.
inline void fillNextDay(db::Database& d)
{
    for (int n : {5, 6, 7})
        d.execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD) values (?, ?, ?, 'x', 3)"),
            {n, 1000 + n, QStringLiteral("0000%1").arg(1000 + n)});
    journal(d, 8, QStringLiteral("505"), 1005, at(9, 0, 0, 6));
    journal(d, 9, QStringLiteral("NoCard"), 1005, at(10, 0, 0, 6));
    journal(d, 10, QStringLiteral("506"), 1006, at(9, 30, 0, 6),
            {{QStringLiteral("DT_RETURN"), at(18, 0, 0, 6)}});
    journal(d, 11, QStringLiteral("507"), 1007, at(8, 0, 0, 6),
            {{QStringLiteral("DT_RETURN"), QDateTime(QDate(2024, 4, 2), QTime(9, 0))}});
    log(d, 5, at(11, 0, 0, 6), 7, 100, QStringLiteral("Проходная"));
    log(d, 5, at(12, 0, 0, 6), 8, 100, QStringLiteral("Проходная"));
    log(d, 6, at(10, 0, 0, 6), 7, 100, QStringLiteral("Проходная"));
    log(d, 6, at(16, 0, 0, 6), 8, 100, QStringLiteral("Проходная"));
    log(d, 7, at(8, 30, 0, 6), 7, 100, QStringLiteral("Проходная"));
    log(d, 7, at(17, 0, 0, 20), 8, 100, QStringLiteral("Проходная"));
}

// The template's text form converted by the office into exeDir as .xls.
inline void convertTemplate(printing::Spreadsheet& office, const QString& fods, const QString& exeDir)
{
    testsupport::saveTemplateCopy(
        office, fods, QDir(exeDir).filePath(QFileInfo(fods).completeBaseName() + QStringLiteral(".xls")));
}

using testsupport::SharedOffice;
using testsupport::SharedStarter;

inline TOperatorSession superadmin(const QString& exeDir = {})
{
    TOperatorSession s;
    s.ExeDir = exeDir;
    s.IsSuperAdmin = true;
    return s;
}

// The fixture day, a headless office and a report template converted into
// the program folder exe; the journal of a superadmin with enterprises 2, 3.
struct ReportFixture {
    std::unique_ptr<testsupport::TestDb> t;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<printing::Spreadsheet> office;
    QTemporaryDir exe;
    TOperatorSession session;
    std::unique_ptr<guestlog::VisitorJournal> journal;

    // False when the template's text form was not found or the folder not
    // made.
    bool open(const QString& templateSource)
    {
        if (templateSource.isEmpty() || !exe.isValid())
            return false;
        t = coretest::schemaDb();
        db = t->connect();
        fill(*db);
        office = printing::startHeadlessOffice();
        convertTemplate(*office, templateSource, exe.path());
        session = superadmin(exe.path() + QLatin1Char('/'));
        journal = std::make_unique<guestlog::VisitorJournal>(
            *db, session,
            QList<guestlog::Plant>{{2, QStringLiteral("Завод")}, {3, QStringLiteral("Фабрика")}});
        return true;
    }
    // What the office holds open closed, between cases.
    void closeAll()
    {
        if (office)
            office->closeAll();
    }
    ~ReportFixture()
    {
        if (office)
            office->release();
    }
};

// A report run to be refused before the office starts: the fixture's
// session (its program folder empty when the template is to be missing), a
// journal without enterprises, an office not started yet.
struct RefusedRun {
    QTemporaryDir empty;
    TOperatorSession session;
    guestlog::VisitorJournal journal;
    SharedStarter starter;
    printing::ExcelTemplateReport excel;
    QStringList before; // the files of the program folder

    RefusedRun(ReportFixture& f, bool noTemplate)
        : session(f.session), journal(*f.db, session, {}), starter(*f.office), excel(starter)
    {
        if (noTemplate)
            session.ExeDir = empty.path() + QLatin1Char('/');
        before = files();
    }
    QStringList files() const { return QDir(session.ExeDir).entryList(QDir::Files); }
    // After the run: the one message told, no office started, no file written.
    void check(const ScriptedMessages& messages, IMessages::Kind kind, const QString& text) const
    {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, kind);
        QCOMPARE(messages.shown.first().text, text);
        QCOMPARE(starter.starts, 0);
        QCOMPARE(files(), before);
    }
};

} // namespace guestfixture
