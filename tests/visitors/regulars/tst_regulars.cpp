// The register of regular visitors without its windows, on a real database:
// the photo's fitting, the list's scope, filters and orders, the card's
// save (capitals, checks, duplicates, a refused update or photo), the
// removal all or nothing, hostile values, and the export read back from a
// headless office.

#include "../visitorsupport.h"

#include "core/data/session.h"
#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"
#include "shared/refusal.h"
#include "tests/printing/officeprocesses.h"
#include "tests/support/filtervalues.h"
#include "visitors/regulars/regulars.h"

#include <QTemporaryDir>
#include <QTest>

using namespace regulars;

// Qt Test runs the slots in declared order, with init before each test function and before each of
// its data rows. The database m_db and the operator's session m_session come from the base, so
// what a test changes in them stays until init puts it back.
class TstRegulars : public QObject, visitortest::DataOffice
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void resizeImage_data();
    void resizeImage();
    void scope_data();
    void scope();
    void filters_data();
    void filters();
    void filterWarningsAndCancel();
    void everyOrderRuns();
    void findIsLiteral();
    void saveRefuses_data();
    void saveRefuses();
    void saveWritesTheRow();
    void duplicates_data();
    void duplicates();
    void updateKeepsHiddenColumns();
    void failedUpdateIsRolledBack();
    void failedPhotoKeepsTheVisitor();
    void refusedDeleteKeepsThePhoto();
    void hostileValues_data();
    void hostileValues();
    void fillAndEmployees();
    void exportReadBack();

private:
    // An empty result gives an empty list, so a missing row shows up as a failed comparison or an
    // invalid value(0) and not as an access past the end.
    QVariantList row(const QString& sql, const QVariantList& params = {})
    {
        const QList<QVariantList> all = visitortest::read(*m_db, sql, params);
        return all.isEmpty() ? QVariantList() : all.first();
    }
    // Surnames come back in the order the statement yields them, so comparing the list checks both
    // which rows are selected and how they are sorted.
    QStringList names(const Statement& st)
    {
        QStringList out;
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        db::Query q(tr, st.sql);
        q.exec(st.params);
        while (q.next())
            out << q.value(QStringLiteral("FAMNAME")).toString();
        return out;
    }
    int insertVisitor(const QString& f, const QVariant& plant, const QString& org = QStringLiteral("Ромашка"),
                      const QString& m = QStringLiteral("Иванович"));
    // A card that passes the checks of save as it stands. Tests take it and spoil or change a
    // single part. The enterprise comes from the session, which is 3 after init.
    Form form(const QString& f = QStringLiteral("Иванов"))
    {
        Form form = newForm(m_session);
        form.F_NAME = f;
        form.S_NAME = QStringLiteral("Иван");
        form.M_NAME = QStringLiteral("Иванович");
        form.DEPTORENT = QStringLiteral("Ромашка");
        return form;
    }
    // Saves with the duplicate question answered by cancelDuplicate, where true means "do not
    // write". The form goes by reference because save changes it: the names are recapitalised, and
    // a successful save sets CodVis and FEdit.
    SaveResult saveQuiet(Form& form, bool cancelDuplicate = true)
    {
        m_asked.clear();
        return save(*m_db, form, {.cancelForDuplicate = [this, cancelDuplicate](const QString& q) {
            m_asked << q;
            return cancelDuplicate;
        }});
    }

    // Questions asked during the latest saveQuiet call; it is emptied at the start of that call,
    // so an empty list means that save asked nothing.
    QStringList m_asked;
    QTemporaryDir m_dir;
};

// Besides the employees, this sets up failures that a test can switch on through the REFUSE table.
// Any row there blocks updates and deletes in VISITORS, while inserts into PHOTOTAB are blocked
// only by a row with ID 2. Employees 5, 6 and 7 have INDICATION '1' and belong to enterprises 3, 0
// and 4; employee 8 has '0' and an organisation instead.
void TstRegulars::initTestCase()
{
    open({
        "insert into PLANTS (PLANT_ID, NAME) values (4, 'Завод 4')",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, PLANT_ID) "
        "values (5, 'Петров', 'Пётр', 'Петрович', '1', 10, 3)",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, PLANT_ID) "
        "values (6, 'Нулев', 'Ноль', 'Нулевич', '1', 10, 0)",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, PLANT_ID) "
        "values (7, 'Четверов', 'Чет', 'Четович', '1', 10, 4)",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, ORG_ID) values "
        "(8, 'Сидоров', 'Сидор', 'Сидорович', '0', 20)",
        "create exception E_NO_VIS 'запись запрещена'",
        "create trigger T_VIS_NODEL for VISITORS active before delete as begin "
        "if (exists(select 1 from REFUSE)) then exception E_NO_VIS; end",
        "create trigger T_VIS_NOUPD for VISITORS active before update as begin "
        "if (exists(select 1 from REFUSE)) then exception E_NO_VIS; end",
        "create trigger T_PHOTO_NOINS for PHOTOTAB active before insert as begin "
        "if (exists(select 1 from REFUSE where ID=2)) then exception E_NO_VIS; end",
    });
}

// The export test starts two offices, so a child process still alive here means that one of them
// was not shut down.
void TstRegulars::cleanupTestCase()
{
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstRegulars::init()
{
    // REFUSE has to be emptied first: a row left in it by a failed test would make the trigger
    // refuse the delete from VISITORS.
    for (const char* sql : {"delete from REFUSE", "delete from VISITORS", "delete from PHOTOTAB"})
        m_db->execute(QString::fromLatin1(sql));
    // Tests that need the superadmin's view set the flag themselves; without this reset it would
    // leak into the tests that follow.
    m_session.IsSuperAdmin = false;
    m_session.OperPlantId = 3;
}

// Writes straight to the table, past the checks and capitalisation of save, so a test can store
// names that the card would have altered. The number comes from GEN_BPReq and is returned for
// later lookups.
int TstRegulars::insertVisitor(const QString& f, const QVariant& plant, const QString& org, const QString& m)
{
    const int n = static_cast<int>(m_db->genId(QStringLiteral("GEN_BPReq")));
    m_db->execute(QStringLiteral("insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, PLANT_ID, "
                                 "WHOLEDAY) values (?, ?, 'Иван', ?, ?, ?, 1)"),
                  {n, f, m, org, plant});
    return n;
}

void TstRegulars::resizeImage_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QRect>("expected");
    // The panel keeps a margin of 2 on each side, so the width is 200 - 4 = 196 and the height 196
    // * 300 / 400 = 147. The top is (200 - 147) / 2 = 26.5, cut to 26.
    QTest::newRow("landscape 400x300 in width 200")
        << QSize(400, 300) << QSize(200, 200) << QRect(2, 26, 196, 147);
    // Here the height leads: 164 - 4 = 160, the width is 160 * 300 / 400 = 120, and the left edge
    // is (200 - 120) / 2 = 40.
    QTest::newRow("portrait 300x400 in 200x164")
        << QSize(300, 400) << QSize(200, 164) << QRect(40, 2, 120, 160);
    // Fitted by width, a square would be 196 high and overrun a panel of 164; fitted by height it
    // is 160 by 160 with the left edge at 20.
    QTest::newRow("square counts as portrait")
        << QSize(100, 100) << QSize(200, 164) << QRect(20, 2, 160, 160);
    // Without a size there is no ratio to keep, so the image takes the whole panel inside the
    // margin. A size of 0 by 0 in the next row must do the same and not divide by zero.
    QTest::newRow("no picture") << QSize() << QSize(200, 164) << QRect(2, 2, 196, 160);
    QTest::newRow("0 by 0") << QSize(0, 0) << QSize(150, 170) << QRect(2, 2, 146, 166);
}

void TstRegulars::resizeImage()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, panel);
    QFETCH(QRect, expected);
    QCOMPARE(ResizeImage(picture, panel), expected);
}

// Visitors with enterprise 0 are visible to every operator tried here, while a row whose PLANT_ID
// is null appears for the superadmin alone.
void TstRegulars::scope_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<int>("plant");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("superadmin") << true << 3 << QStringList{"Без", "Иванов", "Нулевой", "Четвёртый"};
    QTest::newRow("enterprise 3") << false << 3 << QStringList{"Иванов", "Нулевой"};
    QTest::newRow("no enterprise") << false << 0 << QStringList{"Нулевой"};
}

void TstRegulars::scope()
{
    QFETCH(bool, superAdmin);
    QFETCH(int, plant);
    QFETCH(QStringList, expected);
    // The rows go in unsorted, with "Без" last though it is expected first, so the comparison also
    // covers the default order by surname.
    insertVisitor(QStringLiteral("Иванов"), 3);
    insertVisitor(QStringLiteral("Нулевой"), 0);
    insertVisitor(QStringLiteral("Четвёртый"), 4);
    insertVisitor(QStringLiteral("Без"), QVariant());
    m_session.IsSuperAdmin = superAdmin;
    m_session.OperPlantId = plant;
    QCOMPARE(names(listStatement(m_session, {})), expected);
}

// The enterprise filter matches exactly: "Нулевой" with enterprise 0 drops out under filter 3,
// although the scope of an operator of enterprise 3 would include it.
void TstRegulars::filters_data()
{
    QTest::addColumn<bool>("byPlant");
    QTest::addColumn<bool>("byOrg");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << false << false << QStringList{"Иванов", "Лютиков", "Нулевой", "Четвёртый"};
    QTest::newRow("enterprise") << true << false << QStringList{"Иванов", "Лютиков"};
    QTest::newRow("organisation") << false << true << QStringList{"Иванов", "Нулевой", "Четвёртый"};
    QTest::newRow("both") << true << true << QStringList{"Иванов"};
}

void TstRegulars::filters()
{
    QFETCH(bool, byPlant);
    QFETCH(bool, byOrg);
    QFETCH(QStringList, expected);
    m_session.IsSuperAdmin = true;
    insertVisitor(QStringLiteral("Иванов"), 3);
    insertVisitor(QStringLiteral("Лютиков"), 3, QStringLiteral("Лютик"));
    insertVisitor(QStringLiteral("Нулевой"), 0);
    insertVisitor(QStringLiteral("Четвёртый"), 4);
    // Both values are filled in for every data row and only the flags vary, so the "none" row
    // proves that a value without its flag has no effect.
    const Filter f{.byPlant = byPlant, .plant = 3, .byOrg = byOrg, .org = QStringLiteral("Ромашка")};
    QCOMPARE(names(listStatement(m_session, f)), expected);
    // an operator of enterprise 3 filtering by enterprise 4 sees nothing
    m_session.IsSuperAdmin = false;
    // The row of enterprise 4 does exist, so the empty list shows that the filter narrows the
    // operator's scope and cannot widen it.
    QCOMPARE(names(listStatement(m_session, {.byPlant = true, .plant = 4})), QStringList());
}

void TstRegulars::filterWarningsAndCancel()
{
    QCOMPARE(filterWarning({.byOrg = true}), QStringLiteral("Выберите организацию!"));
    QCOMPARE(filterWarning({.byPlant = true}), QStringLiteral("Выберите предприятие заявителя!"));
    // With both values missing just one warning is given, and the organisation is reported before
    // the enterprise.
    QCOMPARE(filterWarning({.byPlant = true, .byOrg = true}), QStringLiteral("Выберите организацию!"));
    QCOMPARE(filterWarning({.byPlant = true, .plant = 3, .byOrg = true, .org = QStringLiteral("x")}),
             QString());
    QCOMPARE(filterWarning({}), QString());
    const Filter current{.byOrg = true, .org = QStringLiteral("Ромашка")};
    // An empty second argument leaves the current filter as it was. A filled one replaces it
    // whole: below, the organisation of the current filter does not carry over into the result.
    QCOMPARE(applied(current, {}), current);
    const Filter other{.byPlant = true, .plant = 4};
    QCOMPARE(applied(current, other), other);
}

void TstRegulars::everyOrderRuns()
{
    m_session.IsSuperAdmin = true;
    const int n = insertVisitor(QStringLiteral("Иванов"), 3);
    // This visitor gets an employee and a department while the next one has neither, so the
    // statements run over both kinds of row.
    m_db->execute(QStringLiteral("update VISITORS set APPLIER=5, APPDEPT=10, ISHOST=1 where N=?"), {n});
    insertVisitor(QStringLiteral("Антонов"), 3, QStringLiteral("Астра"));
    int sortable = 0;
    // Running each order proves that its clause is valid SQL. The size of 2 also shows that a
    // visitor without an employee is not dropped and that no row is doubled.
    for (const char* field : {"FIO", "DEPTORENT", "NAMESPEC", "PASSPORT", "FIOZ", "ORGZ", "PLANT", "WT"}) {
        const QString order = orderBy(QString::fromLatin1(field));
        if (order.isEmpty())
            continue;
        ++sortable;
        QCOMPARE(names(listStatement(m_session, {}, order)).size(), 2);
    }
    // Fields that cannot be sorted by give an empty clause and are skipped. Without this count the
    // loop would pass even if orderBy returned nothing for all eight.
    QCOMPARE(sortable, 6);
    QCOMPARE(orderBy(QStringLiteral("DEPTORENT")), QStringLiteral("order by v.DEPTORENT, v.FAMNAME"));
    // A calculated column is sorted by the employee's own name columns, with the visitor's surname
    // last to settle ties between visitors of the same employee.
    QCOMPARE(orderBy(QStringLiteral("FIOZ")), QStringLiteral("order by p.F_NAME, p.S_NAME, v.FAMNAME"));
    QCOMPARE(names(listStatement(m_session, {}, orderBy(QStringLiteral("DEPTORENT")))),
             (QStringList{"Антонов", "Иванов"}));

    // the calculated fields of the statement
    const Statement st = listStatement(m_session, {});
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(tr, st.sql);
    q.exec(st.params);
    // "Антонов" comes first by surname. Nobody is visited and WRPHONE was never set, so the
    // department reads as empty and WT falls to "другое".
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("FAMNAME")).toString(), QStringLiteral("Антонов"));
    QCOMPARE(q.value(QStringLiteral("ORGZ")).toString(), QString());
    QCOMPARE(q.value(QStringLiteral("WT")).toString(), QStringLiteral("другое"));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("FIO")).toString(), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(q.value(QStringLiteral("FIOZ")).toString(), QStringLiteral("Петров Пётр Петрович"));
    QCOMPARE(q.value(QStringLiteral("ORGZ")).toString(), QStringLiteral("Цех 10"));
    QCOMPARE(q.value(QStringLiteral("PLANT")).toString(), QStringLiteral("Завод 3"));
}

void TstRegulars::findIsLiteral()
{
    const QStringList surnames{"Абрамов", "иванов", "Иванова", "Петров"};
    // Blanks around the text and letter case are ignored, and the first match wins: "Иванова" at 2
    // would fit as well, but "иванов" at 1 comes earlier.
    QCOMPARE(findRow(surnames, QStringLiteral(" ИВАН ")), 1);
    QCOMPARE(findRow(surnames, QStringLiteral("Иванова")), 2);
    // Empty or blank text selects the first row, index 0. On an empty list there is no such row
    // and the answer is -1, as checked further down.
    QCOMPARE(findRow(surnames, QString()), 0);
    QCOMPARE(findRow(surnames, QStringLiteral("   ")), 0);
    QCOMPARE(findRow(surnames, QStringLiteral("Сидоров")), -1);
    // Percent and underscore are wildcards in an SQL LIKE, where "_ванов" would match "иванов".
    // Here they must find nothing.
    QCOMPARE(findRow(surnames, testsupport::hostile::Percent), -1);
    QCOMPARE(findRow(surnames, QStringLiteral("_ванов")), -1);
    QCOMPARE(findRow({}, QString()), -1);
    QCOMPARE(wtText(QStringLiteral("W")), QStringLiteral("письменно"));
    QCOMPARE(wtText(QStringLiteral("P")), QStringLiteral("по телефону"));
    QCOMPARE(wtText(QVariant()), QStringLiteral("другое"));
}

void TstRegulars::saveRefuses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank surname") << "F"
                                   << "Укажите фамилию посетителя!";
    QTest::newRow("no type") << "tp"
                             << "Укажите тип заявителя!";
    // The empty message tells the test to look for the field's name within the refusal text
    // instead of comparing the whole text.
    QTest::newRow("remark of 256") << "COMM"
                                   << "";
}

void TstRegulars::saveRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    // The odd capitals are deliberate: they show that the names are normalised even when the save
    // is then refused.
    Form f = form(QStringLiteral("иВАНОВ"));
    if (field == u"F")
        f.F_NAME = QStringLiteral("   ");
    else if (field == u"tp")
        f.tp = NoType;
    else
        f.COMM = QString(256, u'п');
    // An increment of 0 reads the generator without moving it. Generators are not rolled back with
    // a transaction, so the same value after the save proves that no number was drawn for the
    // refused card.
    const qint64 before = m_db->genId(QStringLiteral("GEN_BPReq"), 0);
    const SaveResult r = saveQuiet(f);
    QCOMPARE(int(r.outcome), int(Outcome::Refused));
    if (message.isEmpty())
        QVERIFY(r.message.contains(QStringLiteral("Примечание")));
    else
        QCOMPARE(r.message, message);
    if (field != u"F")
        QCOMPARE(f.F_NAME, QStringLiteral("Иванов")); // recapitalised, kept in the card
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 0);
    QCOMPARE(m_db->genId(QStringLiteral("GEN_BPReq"), 0), before);
    // The card must still count as new, otherwise the next attempt would try to update a row that
    // does not exist.
    QCOMPARE(f.CodVis, 0);
    QVERIFY(!f.FEdit);
}

void TstRegulars::saveWritesTheRow()
{
    // "ИВАНОВ ИВАН", nobody visited, nothing ordered
    Form f = form(QStringLiteral(" ИВАНОВ "));
    f.S_NAME = QStringLiteral("иВАН");
    f.M_NAME = QString();
    // The length is given because the bytes are binary: two bytes of 0xFF 0xD8 plus four letters
    // make 6. The same six must come back from the table.
    f.photo = QByteArray("\xff\xd8jpeg", 6);
    f.FPhoto = true;
    SaveResult r = saveQuiet(f);
    QCOMPARE(int(r.outcome), int(Outcome::Saved));
    QCOMPARE(f.F_NAME, QStringLiteral("Иванов"));
    QCOMPARE(f.S_NAME, QStringLiteral("Иван"));
    QVERIFY(f.CodVis > 0);
    // After the first save the form is in edit state with its number set, so saving again updates
    // this row. FPhoto is cleared because the photo is now stored.
    QVERIFY(f.FEdit);
    QVERIFY(!f.FPhoto);
    const QString cols = QStringLiteral("select FAMNAME, GIVENNAME, MIDNAME, WRPHONE, PLANT_ID, APPLIER, "
                                        "APPDEPT, ISHOST, WHOLEDAY from VISITORS where N=?");
    // The enterprise 3 comes from the session and "P" is the form's default. With nobody chosen,
    // the employee, the department and the ISHOST flag are all stored as null.
    QCOMPARE(row(cols, {f.CodVis}),
             (QVariantList{QStringLiteral("Иванов"), QStringLiteral("Иван"), QString(), QStringLiteral("P"),
                           3, QVariant(), QVariant(), QVariant(), 1}));
    QCOMPARE(row(QStringLiteral("select IMAGE from PHOTOTAB where TAB_ID=1 and REC_ID=?"), {f.CodVis})
                 .value(0)
                 .toByteArray(),
             QByteArray("\xff\xd8jpeg", 6));
    m_session.IsSuperAdmin = true;
    const Statement st = listStatement(m_session, {});
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    db::Query q(tr, st.sql);
    q.exec(st.params);
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("WT")).toString(), QStringLiteral("по телефону"));
    QCOMPARE(q.value(QStringLiteral("ORGZ")).toString(), QString());
    tr.commit();

    // a staff employee visited in writing; an outside one has no enterprise
    Form staff = form(QStringLiteral("Петрова"));
    staff.wt = Writing;
    staff.dep = 10;
    staff.applier = 5;
    QCOMPARE(int(saveQuiet(staff).outcome), int(Outcome::Saved));
    // mid(3, 5) cuts out WRPHONE to ISHOST: written request, enterprise 3, employee 5, department
    // 10, staff flag 1.
    QCOMPARE(row(cols, {staff.CodVis}).mid(3, 5), (QVariantList{QStringLiteral("W"), 3, 5, 10, 1}));
    Form outside = form(QStringLiteral("Сидорова"));
    // For an outside employee APPDEPT holds the organisation and not a department, and ISHOST 0
    // tells the two apart. The expected cut is enterprise 0, employee 8, organisation 20, flag 0.
    applyType(outside, OutsideEmployee, 3);
    outside.alOrg = 20;
    outside.applier = 8;
    QCOMPARE(int(saveQuiet(outside).outcome), int(Outcome::Saved));
    QCOMPARE(row(cols, {outside.CodVis}).mid(4, 4), (QVariantList{0, 8, 20, 0}));
    // an employee chosen without a department stores no APPDEPT
    Form noDep = form(QStringLiteral("Безотдельный"));
    noDep.applier = 6;
    QCOMPARE(int(saveQuiet(noDep).outcome), int(Outcome::Saved));
    QCOMPARE(row(cols, {noDep.CodVis}).mid(5, 3), (QVariantList{6, QVariant(), 1}));
}

void TstRegulars::duplicates_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("m");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("rowsAfter");
    // A duplicate is judged by the three names; a different organisation does not prevent the
    // question. In the last row the middle name differs, so cancel is true but is never consulted
    // and the card is saved.
    QTest::newRow("same names, other organisation, cancelled") << "Лютик"
                                                               << "Иванович" << true << true << 1;
    QTest::newRow("same names, written anyway") << "Ромашка"
                                                << "Иванович" << false << true << 2;
    QTest::newRow("other middle name") << "Ромашка"
                                       << "Петрович" << true << false << 2;
}

void TstRegulars::duplicates()
{
    QFETCH(QString, org);
    QFETCH(QString, m);
    QFETCH(bool, cancel);
    QFETCH(bool, asked);
    QFETCH(int, rowsAfter);
    // The organisation has quotes of its own and the question adds another pair around it, hence
    // the doubled quotes in the expected text.
    insertVisitor(QStringLiteral("Иванов"), 3, QStringLiteral("ООО \"Ромашка\""));
    Form f = form();
    f.DEPTORENT = org;
    // Typed in capitals, the middle name must still match the stored "Иванович", so the comparison
    // cannot depend on how the operator typed it.
    f.M_NAME = m.toUpper();
    const SaveResult r = saveQuiet(f, cancel);
    QCOMPARE(m_asked.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(m_asked.first(),
                 QStringLiteral("В списке уже есть посетитель Иванов Иван Иванович из организации "
                                "\"ООО \"Ромашка\"\". Отменить запись?"));
    // Cancelled needs both a question and the answer to cancel. In that case no row is added and
    // CodVis stays 0.
    QCOMPARE(int(r.outcome), int(asked && cancel ? Outcome::Cancelled : Outcome::Saved));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), rowsAfter);
    QCOMPARE(f.CodVis > 0, !(asked && cancel));
}

void TstRegulars::updateKeepsHiddenColumns()
{
    const int n = insertVisitor(QStringLiteral("Иванов"), 3);
    // BLOCK and WHOLEDAY get values other than those insertVisitor leaves, so an update that wrote
    // its own defaults over them would show in the final comparison.
    m_db->execute(QStringLiteral("update VISITORS set BLOCK=1, WHOLEDAY=0 where N=?"), {n});
    insertVisitor(QStringLiteral("Иванов"), 3); // a namesake: an update asks nothing
    Form f = fill(*m_db, n);
    QVERIFY(f.FEdit);
    QCOMPARE(f.CodVis, n);
    f.S_NAME = QStringLiteral("пЁТР");
    f.plant = 4;
    // The outer blanks are removed on saving while the one between the series and the number
    // stays: " 4500 1 " becomes "4500 1".
    f.PASSPORT = QStringLiteral(" 4500 1 ");
    const SaveResult r = saveQuiet(f);
    QCOMPARE(int(r.outcome), int(Outcome::Saved));
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(
        row(QStringLiteral("select GIVENNAME, PLANT_ID, PASSPORT, BLOCK, WHOLEDAY from VISITORS where N=?"),
            {n}),
        (QVariantList{QStringLiteral("Пётр"), 4, QStringLiteral("4500 1"), 1, 0}));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 2);
}

void TstRegulars::failedUpdateIsRolledBack()
{
    const int n = insertVisitor(QStringLiteral("Иванов"), 3);
    Form f = fill(*m_db, n);
    f.F_NAME = QStringLiteral("сидоров");
    f.DEPTORENT = QStringLiteral("Лютик");
    f.photo = QByteArray("new");
    f.FPhoto = true;
    // ID 1 blocks the update of the visitor but not the insert of a photo. The empty PHOTOTAB
    // below therefore shows that the failed update kept the photo from being stored.
    m_db->execute(QStringLiteral("insert into REFUSE values (1)"));
    const SaveResult r = saveQuiet(f);
    QCOMPARE(int(r.outcome), int(Outcome::Failed));
    QVERIFY(r.message.startsWith(QStringLiteral("Ошибка записи: ")));
    QVERIFY(r.message.contains(QStringLiteral("запись запрещена")));
    // the input is kept for another try, the row and photo untouched
    QCOMPARE(f.F_NAME, QStringLiteral("Сидоров"));
    QCOMPARE(f.DEPTORENT, QStringLiteral("Лютик"));
    // The flag has to survive the failure, because the second attempt with the same form relies on
    // it to write the photo.
    QVERIFY(f.FPhoto);
    QCOMPARE(row(QStringLiteral("select FAMNAME, DEPTORENT from VISITORS where N=?"), {n}),
             (QVariantList{QStringLiteral("Иванов"), QStringLiteral("Ромашка")}));
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 0);
    m_db->execute(QStringLiteral("delete from REFUSE"));
    QCOMPARE(int(saveQuiet(f).outcome), int(Outcome::Saved));
    QCOMPARE(row(QStringLiteral("select FAMNAME from VISITORS where N=?"), {n}).value(0).toString(),
             QStringLiteral("Сидоров"));
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 1);

    // a row deleted meanwhile is not written again
    m_db->execute(QStringLiteral("delete from VISITORS where N=?"), {n});
    // The form still has FEdit and its old number, so save runs an update that finds no row. That
    // must be reported as a failure and must not turn into an insert.
    QCOMPARE(int(saveQuiet(f).outcome), int(Outcome::Failed));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 0);
}

void TstRegulars::failedPhotoKeepsTheVisitor()
{
    Form f = form();
    f.photo = QByteArray("jpeg");
    f.FPhoto = true;
    // ID 2 makes the photo insert fail. The triggers on VISITORS are armed too, but they act on
    // update and delete, and a new card is an insert.
    m_db->execute(QStringLiteral("insert into REFUSE values (2)"));
    const SaveResult r = saveQuiet(f);
    // A photo that cannot be stored does not undo the visitor: the outcome is Saved and the
    // trouble is told separately in photoError.
    QCOMPARE(int(r.outcome), int(Outcome::Saved));
    QVERIFY(r.photoError.startsWith(QStringLiteral("Ошибка при записи фотографии: ")));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS where N=?"), {f.CodVis}), 1);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 0);
}

void TstRegulars::refusedDeleteKeepsThePhoto()
{
    const int n = insertVisitor(QStringLiteral("Иванов"), 3);
    const int other = insertVisitor(QStringLiteral("Петров"), 3);
    {
        db::Transaction tr(*m_db);
        // The visitor and the request share the number n on purpose; only the kind of photo keeps
        // their rows in PHOTOTAB apart.
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, QByteArray("a"));
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, other, QByteArray("b"));
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Request, n, QByteArray("c"));
        tr.commit();
    }
    m_db->execute(QStringLiteral("insert into REFUSE values (1)"));
    // The trigger refuses the visitor's delete and the error reaches the caller. Three photos
    // afterwards mean that the removal of the photo did not outlive the refused delete.
    QVERIFY_THROWS_EXCEPTION(db::Error, remove(*m_db, n));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 2);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 3);
    m_db->execute(QStringLiteral("delete from REFUSE"));
    remove(*m_db, n);
    QCOMPARE(rows(QStringLiteral("select N from VISITORS")), 1);
    // only the visitor's own photo goes; a request of the same number keeps its
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB where TAB_ID=1 and REC_ID=?"), {n}), 0);
    // What remains is the photo of the other visitor and that of the request numbered n.
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 2);
    QCOMPARE(deleteQuestion(QStringLiteral("Иванов Иван Иванович")),
             QStringLiteral("Удалить посетителя Иванов Иван Иванович из списка?"));
}

void TstRegulars::hostileValues_data()
{
    QTest::addColumn<QString>("value");
    for (const auto& [name, value] : testsupport::hostileFilterValues())
        QTest::newRow(name) << value;
}

void TstRegulars::hostileValues()
{
    QFETCH(QString, value);
    m_session.IsSuperAdmin = true;
    // The stored organisation is cut to the column's length while the filter below gets the full
    // value, so for long values the two differ.
    const QString stored = value.left(len::Org);
    insertVisitor(value.left(64), 3, stored);
    insertVisitor(QStringLiteral("Чужой"), 3, QStringLiteral("Ромашка"));
    const Filter f{.byOrg = true, .org = value};
    const Statement st = listStatement(m_session, f);
    const QString plain = listStatement(m_session, {.byOrg = true, .org = QStringLiteral("x")}).sql;
    // The statement text must be the same whatever organisation is asked for, which shows that the
    // value travels as a parameter and never becomes part of the SQL.
    QCOMPARE(st.sql, plain);
    if (!plain.contains(value.left(10))) // a lone "_" or quote may be part of any statement
        QVERIFY(!st.sql.contains(value.left(10)));
    // A value longer than the column cannot equal its stored, shortened form, so the list is empty
    // and no error is raised. A value that fits finds its own row and not "Чужой".
    QCOMPARE(names(st), value.size() > len::Org ? QStringList() : QStringList{value.left(64)});
    QCOMPARE(names(listStatement(m_session, {.byOrg = true, .org = stored})), QStringList{value.left(64)});
    // the find takes it literally
    const QStringList surnames = names(listStatement(m_session, {}));
    // The position depends on how the value sorts against "Чужой", so the test checks the surname
    // found there and not a fixed index.
    const int at = findRow(surnames, value.left(64));
    QVERIFY(at >= 0);
    QCOMPARE(surnames.at(at), value.left(64));
    QCOMPARE(findRow({QStringLiteral("Чужой")}, value), -1);
}

void TstRegulars::fillAndEmployees()
{
    const int n = insertVisitor(QStringLiteral("Иванов"), 0);
    m_db->execute(QStringLiteral("update VISITORS set APPLIER=8, APPDEPT=20, ISHOST=0, WRPHONE='W', "
                                 "COMM='к' where N=?"),
                  {n});
    const Form f = fill(*m_db, n);
    // fill reverses what save stores: ISHOST 0 gives the outside type, and the 20 in APPDEPT goes
    // to alOrg while dep stays null.
    QCOMPARE(f.tp, int(OutsideEmployee));
    QCOMPARE(f.alOrg.toInt(), 20);
    QVERIFY(f.dep.isNull());
    QCOMPARE(f.applier.toInt(), 8);
    QCOMPARE(f.wt, int(Writing));
    QCOMPARE(f.COMM, QStringLiteral("к"));
    QCOMPARE(f.plant.toInt(), 0);
    // A number with no row raises a Refusal, so the caller never gets an empty card that could be
    // mistaken for a loaded one.
    QVERIFY_THROWS_EXCEPTION(Refusal, fill(*m_db, n + 1000));

    const QList<Employee> all{{5, QStringLiteral("Петров"), QStringLiteral("1"), 3},
                              {6, QStringLiteral("Нулев"), QStringLiteral("1"), 0},
                              {7, QStringLiteral("Четверов"), QStringLiteral("1"), 4},
                              {8, QStringLiteral("Сидоров"), QStringLiteral("0"), 0}};
    const auto ids = [](const QList<Employee>& list) {
        QList<int> out;
        for (const Employee& e : list)
            out << e.USER_ID;
        return out;
    };
    // With the last argument false the list is not narrowed at all, and even the outside employee
    // 8 is offered for the staff type.
    QCOMPARE(ids(employeesFor(all, StaffEmployee, {}, false)), (QList<int>{5, 6, 7, 8}));
    // Narrowed to enterprise 3, the staff are those of 3 and those of 0. Employee 8 also has 0 but
    // is left out because of the indication "0".
    QCOMPARE(ids(employeesFor(all, StaffEmployee, 3, true)), (QList<int>{5, 6}));
    QCOMPARE(ids(employeesFor(all, StaffEmployee, 0, true)), (QList<int>{6}));
    QCOMPARE(ids(employeesFor(all, OutsideEmployee, {}, true)), (QList<int>{8}));

    TOperatorSession s;
    s.OperPlantId = 3;
    Form nf = newForm(s);
    QCOMPARE(nf.tp, int(StaffEmployee));
    QCOMPARE(nf.plant.toInt(), 3);
    // Switching to the outside type sets the enterprise to 0, and switching back takes it from the
    // third argument, so the operator's 3 is restored.
    applyType(nf, OutsideEmployee, 3);
    QCOMPARE(nf.plant.toInt(), 0);
    applyType(nf, StaffEmployee, 3);
    QCOMPARE(nf.plant.toInt(), 3);
}

void TstRegulars::exportReadBack()
{
    m_session.IsSuperAdmin = true;
    // The leading apostrophe and the "=1+1" below are texts that a spreadsheet could take for a
    // text mark and a formula. Both must come back unchanged.
    const int n = insertVisitor(QStringLiteral("'Иванов"), 3, QStringLiteral("ООО \"Рога\""));
    m_db->execute(
        QStringLiteral("update VISITORS set APPLIER=5, APPDEPT=10, ISHOST=1, PASSPORT='=1+1' where N=?"),
        {n});
    insertVisitor(QStringLiteral("Абрамов"), 3, QStringLiteral("Лютик"));
    const QList<QVariantList> rows = readExportRows(
        *m_db, listStatement(m_session, {.byOrg = true, .org = QStringLiteral("ООО \"Рога\"")}));
    QCOMPARE(rows.size(), 1);
    const QDateTime now(QDate(2024, 6, 7), QTime(11, 12, 13));
    const QString saved = m_dir.filePath(QStringLiteral("r.xls"));
    {
        // This office and its workbook end with the block, so the checks below read the saved file
        // through a second office and not the first one's memory.
        auto office = printing::startHeadlessOffice();
        auto wb = exportList(*office, rows, now);
        wb->saveAs(saved);
        office->release();
    }
    auto office = printing::startHeadlessOffice();
    auto wb = office->open(saved);
    auto sh = wb->sheet(1);
    QCOMPARE(sh->cell(1, 1).toString(), QStringLiteral("Список постоянных посетителей"));
    const QStringList heads{
        "ФИО", "Организация", "Должность", "Паспортные данные", "ФИО заявителя", "Подразделение заявителя"};
    // Cells are counted from 1 and the list from 0, so heads.at(0) is compared with column 1. The
    // headings stand in row 3, under the title in row 1.
    for (int c = 0; c < heads.size(); ++c)
        QCOMPARE(sh->cell(3, c + 1).toString(), heads.at(c));
    QCOMPARE(sh->cell(4, 1).toString(), QStringLiteral("'Иванов Иван Иванович"));
    QCOMPARE(sh->cell(4, 2).toString(), QStringLiteral("ООО \"Рога\""));
    QCOMPARE(sh->cell(4, 4).toString(), QStringLiteral("=1+1"));
    QCOMPARE(sh->cell(4, 5).toString(), QStringLiteral("Петров Пётр Петрович"));
    QCOMPARE(sh->cell(4, 6).toString(), QStringLiteral("Цех 10"));
    // One visitor fills row 4, row 5 stays blank and the time of the export follows in row 6. The
    // typed read checks that it was stored as a date and time and not as text.
    QCOMPARE(sh->cell(5, 1).toString(), QString());
    QCOMPARE(sh->typedCell(6, 1), QVariant(now));
    QVERIFY(sh->format(1, 1).bold);
    QVERIFY(sh->format(1, 1).merged);
    QVERIFY(sh->format(3, 1).bold);
    QVERIFY(sh->format(3, 1).wrap);
    // Wrapping is on in the passport column but off in the name column, so the two checks together
    // rule out one setting for the whole row.
    QVERIFY(sh->format(4, 4).wrap);
    QVERIFY(!sh->format(4, 1).wrap);
    QCOMPARE(sh->orientation(), printing::Orientation::Landscape);
    office->release();
}

// The tests open no windows, so the generated main creates a QCoreApplication and the program runs
// without a display.
QTEST_GUILESS_MAIN(TstRegulars)
#include "tst_regulars.moc"
