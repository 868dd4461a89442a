// Windows with an enterprise box offscreen, with an enterprise whose name
// fills its 255 characters: the employee filter, "Свойства оператора" and the
// duplicate passes report still fit a screen 1600 pixels wide, their buttons
// on it, and the box shows the whole name when dropped down. And every other
// window with a box filled from a book, each book's name as long as its
// column holds: within 1600 x 900, every button in view.

#include "core/coresupport.h"
#include "support/screenfit.h"

#include "cards/TFCardHold.h"
#include "cards/TFChTpGuest.h"
#include "core/cardchange/carddesk.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/TFFltrProto.h"
#include "core/journal/TFProto.h"
#include "core/mainwindow/updatedb.h"
#include "core/operators/TFAttrOper.h"
#include "core/operators/TFInitCli.h"
#include "core/org/TFNewLevel.h"
#include "core/org/alienorg.h"
#include "core/params/TFFactors.h"
#include "employees/defaults/TFProfMask.h"
#include "employees/group/TFAddDoor.h"
#include "employees/group/TFListDubl.h"
#include "employees/group/TFListSotr.h"
#include "employees/group/TFStOrg.h"
#include "employees/list/TFFiltr.h"
#include "firstrun/TFMain.h"
#include "firstrun/TMData.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "vehicles/blacklist/TFAddAutoBlack.h"
#include "vehicles/blacklist/TFFiltrAMod.h"
#include "vehicles/books/refbooks.h"
#include "vehicles/books/schemes.h"
#include "vehicles/cards/TFFiltrAC.h"
#include "vehicles/goods/TFLogIE.h"
#include "vehicles/goods/goodskeyspanel.h"
#include "vehicles/journal/TFLogAuto.h"
#include "vehicles/journal/autofilterpanel.h"
#include "visitors/blacklist/TFAddBlack.h"
#include "visitors/blacklist/TFAddVisBlack.h"
#include "visitors/guestcards/TFEdGuest.h"
#include "visitors/guestcards/guestcards.h"
#include "visitors/regulars/TFFiltrGuest.h"
#include "visitors/regulars/regulars.h"
#include "visitors/requests/TFFiltrReq.h"
#include "visitors/requests/requests.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

namespace
{

// Starting a spreadsheet through this starter ends in SpreadsheetError. The report windows below
// need some starter to be built with, but neither test asks one of them for a spreadsheet.
class NoOffice : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        throw printing::SpreadsheetError(QStringLiteral("нет офиса"));
    }
};

// In pixels, and used by windowsFitTheScreen alone; longNamesFit leaves its measuring to
// testsupport::unfit.
constexpr int ScreenWidth = 1600;

} // namespace

// The two tests stand apart. windowsFitTheScreen builds its own database, session and data
// modules, while longNamesFit runs once per row of longNamesFit_data on the members that
// initTestCase fills. Members are destroyed in reverse order of declaration, so the data modules
// go before the session, messages, launcher, clock and database they were built on. Keep that
// order when adding a member.
class TstLongNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsFitTheScreen();
    void longNamesFit_data();
    void longNamesFit();

private:
    // A window as its opener builds it, and the boxes of it filled from a book.
    struct Opened {
        // Does not own: the pointer holds good only as long as `owned` lives.
        QDialog* window;
        // These point into the window, so they must not be used after `owned` is gone.
        QList<const QComboBox*> boxes;
        std::unique_ptr<QDialog> owned; // the window, or the one it is opened from
    };
    using Open = std::function<Opened(db::Database&)>;
    // Maps a window's class name to the function that opens it. The name is also the row name in
    // longNamesFit_data and the key by which longNamesFit finds the function again.
    std::map<QString, Open> openers();
    // Sets `column` of the rows of `table` chosen by `where` to a name as
    // long as the column holds, at most 255 characters.
    void lengthen(db::Database& d, const QString& table, const QString& column, const QString& where);

    // Stands in for the program's folder: the INI file is written here, and the session's ExeDir
    // and the first-run tool are pointed here.
    QTemporaryDir m_exe;
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    RecordingReporter m_reporter;
    NoOffice m_office;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMFirm> m_firm;
    std::unique_ptr<TDMOper> m_oper;
    // A member rather than a part of Opened, because firstrun::TFMain is built on it and it has to
    // outlive that window. The opener puts a new one here at each call.
    std::unique_ptr<firstrun::TMData> m_toolData;
    QStringList m_long; // every long name written
};

// Chooses the long name in the enterprise box of three windows and only then shows them, so their
// widths are worked out with the name in place.
void TstLongNames::windowsFitTheScreen()
{
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    TOperatorSession session;
    session.IsSuperAdmin = true;
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    TMainDM dm(session, messages, launcher, clock);
    dm.connect(t->params());
    // 21 characters of text, the closing blank included, and 234 letters make 255. Щ is among the
    // widest Cyrillic letters, so in a proportional font the name is close to the worst case for
    // its length.
    const QString longName = QStringLiteral("Акционерное общество ") + QString(234, u'Щ');
    QCOMPARE(longName.size(), 255);
    dm.database().execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, ?, 0)"),
                          {longName});
    TDMOper oper(dm);
    RecordingReporter reporter;
    NoOffice office;

    // TFFiltr gets its lists ready made, so the long name has to be given to it again here; the
    // other two windows are handed the data modules and find the name in the database.
    FiltrLookups lookups;
    lookups.plants = {{1, longName}};
    lookups.departments = {{2, QString(64, u'Д')}};
    lookups.organisations = {{3, QString(64, u'О')}};
    TFFiltr filter(lookups, [](int) { return QList<int>(); });
    TFAttrOper attr(dm, messages);
    TFListDubl dubl(ReportWindow::Services{dm, session, messages, reporter, clock, office}, oper);

    // Pairs each window with its own enterprise box, so that one loop can check all three. The
    // windows stay on the stack; these pointers own nothing.
    const std::pair<QDialog*, QComboBox*> windows[] = {
        {&filter, filter.ComboPlant}, {&attr, attr.ComboPlant}, {&dubl, dubl.ComboPlant}};
    for (const auto& [w, plant] : windows) {
        // findText gives -1 for a name that is not listed, and setting that index leaves nothing
        // chosen. The comparison after it therefore proves both that the box lists the name uncut
        // and that it is the current one.
        plant->setCurrentIndex(plant->findText(longName));
        QCOMPARE(plant->currentText(), longName);
        w->show();
        // The width is read only once the window is really on screen; before that its layout may
        // not have settled.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Three widths, as each can go wrong alone: the least the layout can be squeezed to, the
        // one it asks for, and the one the window really got. A window could be held to the screen
        // while its contents still ask for more.
        QVERIFY2(w->minimumSizeHint().width() <= ScreenWidth, qPrintable(w->windowTitle()));
        QVERIFY2(w->sizeHint().width() <= ScreenWidth, qPrintable(w->windowTitle()));
        QVERIFY2(w->width() <= ScreenWidth, qPrintable(w->windowTitle()));
        // The list shows the whole name.
        plant->showPopup();
        // sizeHintForColumn gives the width that the widest item needs. A narrower list would cut
        // the name or make the user scroll to read it.
        QVERIFY(plant->view()->width() >= plant->view()->sizeHintForColumn(0));
        plant->hidePopup();
    }
}

// Asks the database for the column's length, builds a name of that length and writes it. `table`,
// `column` and `where` become part of the statement's text, since a table or column name cannot be
// a bound value; the name itself is bound.
void TstLongNames::lengthen(db::Database& d, const QString& table, const QString& column,
                            const QString& where)
{
    // Firebird keeps unquoted names in capitals in its system tables, hence toUpper: AlienOrg is
    // looked up as ALIENORG. The length in characters comes first, and the length in bytes serves
    // where the former is null.
    const int width =
        db::scalar(d,
                   QStringLiteral(
                       "select coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) "
                       "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME=r.RDB$FIELD_SOURCE "
                       "where r.RDB$RELATION_NAME=? and r.RDB$FIELD_NAME=?"),
                   {table.toUpper(), column.toUpper()})
            .toInt();
    // toInt gives 0 for a value that is null or no number, so a length that could not be read
    // stops here and the message names the table and column.
    QVERIFY2(width > 0, qPrintable(table + u'.' + column));
    // A column of 64 characters gets a name of 64, one of 1000 gets 255.
    const QString name = testsupport::longName(qMin(width, 255));
    d.execute(QStringLiteral("update %1 set %2=? where %3").arg(table, column, where), {name});
    // longNamesFit searches the boxes for the names gathered here, so a name written past this
    // function would not be recognised.
    m_long << name;
}

// One of each book every window below lists, its names as long as their
// columns hold.
void TstLongNames::initTestCase()
{
    // Without the folder neither the INI file nor ExeDir would mean anything, so nothing else is
    // tried.
    QVERIFY(m_exe.isValid());
    m_t = coretest::schemaDb();
    {
        // This connection lives only to the end of the block, so it is closed before m_dm opens
        // its own and the rows are already in place by then.
        auto d = m_t->connect();
        // The guest levels come with the start-up upgrade.
        ScriptedMessages upgradeMessages;
        // Goes before the inserts, so that the rows below are put into the upgraded tables.
        TUpdateDB(*d, upgradeMessages).UpdateDB();
        // Each 'x' is a short filler that lengthen replaces further down. The order matters where
        // rows refer to earlier ones: enterprise 2, then its department 40, then person 7 in both.
        // The door and CARD_RETURN meet by SNSN 500, event 10 by EV_N. The event is written with
        // "update or insert", so that a row 10 already there does no harm. The vehicle names model
        // 7, which is not inserted here and has to be in MODEL_BOOK already.
        const char* const rows[] = {
            "insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'x', 0)",
            "insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (40, 'x', 2)",
            "insert into PROFESSION (PROFESSION_ID, NAME, PLANT_ID) values (5, 'x', 0)",
            "insert into STATE (CODE, COD_DEP, PROFESSION_ID) values (1, 40, 5)",
            "insert into AlienOrg (ORG_ID, NAME) values (10, 'x')",
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (3, 'x', '0')",
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (20, 'x', '4')",
            "insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (1, 'x', 500, 0)",
            "update or insert into EVENTTAB (N, RU_TEXT) values (10, 'x') matching (N)",
            "insert into CARD_RETURN (SNSN, EV_N) values (500, 10)",
            "insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, JOB, PLANT_ID, "
            "DEPARTMENT_ID, ORG_ID) values (7, '0', 'x', 'x', 'x', 'x', 2, 40, 10)",
            "insert into TabOper (OPER_ID, Nickname, PRIV, PASSW, SA, PLANT_ID) "
            "values (2, 'x', '', '', '0', 2)",
            "insert into SCHEME_KPP (CODE, NAME, PLANT_ID) values (1, 'x', 2)",
            "insert into AUTO_BOOK (CODE, NUM, FIO_OWN, COD_MOD, PLANT_ID) values (1, 'x', 'x', 7, 2)",
            "insert into VISITORS (N, FAMNAME, DEPTORENT, NAMESPEC) values (1, 'x', 'x', 'x')",
            "insert into BP_REQUEST (N, N_ORG, Nickname, APPLIER) values (1, 'x', 'x', 7)",
            "insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (20, 1)",
            "insert into PARTNERS_BOOK (CODE, NAME) values (1, 'x')",
            "insert into FREIGHT_BOOK (CODE, NAME) values (1, 'x')",
            "insert into HIST_USER (CODE, DT, COD_EVENT, NUM_KD, USER_ID, FIO_USER, FIO_OPER, AUTO_NUM) "
            "values (1, '2024-03-05', 1, '000003EA', 7, 'x', 'x', 'x')",
        };
        for (const char* r : rows)
            d->execute(QString::fromUtf8(r));
        // The columns that feed the boxes, by table. A book missing from this list keeps its short
        // names, and a box filled from it alone would then fail the search in longNamesFit.
        const std::pair<const char*, const char*> names[] = {
            {"PLANTS", "NAME"},         {"DEPARTMENT", "NAME"},      {"DEPARTMENT", "FULL_NAME"},
            {"PROFESSION", "NAME"},     {"PROFESSION", "FULL_NAME"}, {"AlienOrg", "NAME"},
            {"CLITYPES", "KIND_OPIS"},  {"DOORSTAB", "OPIS"},        {"EVENTTAB", "RU_TEXT"},
            {"PERSONNEL", "F_NAME"},    {"PERSONNEL", "S_NAME"},     {"PERSONNEL", "M_NAME"},
            {"PERSONNEL", "JOB"},       {"TabOper", "Nickname"},     {"SCHEME_KPP", "NAME"},
            {"AUTO_BOOK", "NUM"},       {"AUTO_BOOK", "FIO_OWN"},    {"VISITORS", "DEPTORENT"},
            {"VISITORS", "NAMESPEC"},   {"MODEL_BOOK", "NAME"},      {"BP_REQUEST", "N_ORG"},
            {"BP_REQUEST", "Nickname"}, {"PARTNERS_BOOK", "NAME"},   {"FREIGHT_BOOK", "NAME"},
            {"HIST_USER", "FIO_USER"},  {"HIST_USER", "FIO_OPER"},   {"HIST_USER", "AUTO_NUM"}};
        for (const auto& [table, column] : names) {
            const QString t = QString::fromLatin1(table);
            // In three tables a single row is renamed and any others keep their texts. In the rest
            // the condition 1=1 gives each row the same long name.
            const QString where = t == QLatin1String("MODEL_BOOK") ? QStringLiteral("CODE=7")
                                  : t == QLatin1String("TabOper")  ? QStringLiteral("OPER_ID=2")
                                  : t == QLatin1String("EVENTTAB") ? QStringLiteral("N=10")
                                                                   : QStringLiteral("1=1");
            lengthen(*d, t, QString::fromLatin1(column), where);
        }
    }
    m_ini = std::make_unique<IniFile>(m_exe.filePath(QStringLiteral("Velcora.INI")));
    // Points the INI file at the test database, for the windows that are given the file or its
    // folder instead of an open connection.
    settings::writeConnection(*m_ini, {m_t->path(), QStringLiteral("SYSDBA"), QString()});
    m_session.IsSuperAdmin = true;
    m_session.OperId = 1;
    // The enterprise inserted above, which also holds the department, the person, the operator,
    // the checkpoint scheme and the vehicle.
    m_session.OperPlantId = 2;
    m_session.FullDepNames = true; // the departments' full names, up to 255 characters
    // The whole alphabet, so that no window leaves out a list or a button for want of a letter.
    m_session.OperPriv = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // QTemporaryDir::path ends without a slash, so one is added for ExeDir. The first-run tool
    // below is given the bare path.
    m_session.ExeDir = m_exe.path() + QLatin1Char('/');
    // The session is filled in before the data module is built on it, and the module is connected
    // before the two that depend on it are made.
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_t->params());
    m_firm = std::make_unique<TDMFirm>(*m_dm);
    m_oper = std::make_unique<TDMOper>(*m_dm);
}

// Only fills the map; no window is built until one of its functions is called. The functions hold
// `this` and a copy of `opened`, so they stay usable after this one returns, for as long as the
// test object lives.
std::map<QString, TstLongNames::Open> TstLongNames::openers()
{
    // For a window that stands by itself: the same pointer is stored as the window and as its
    // owner. It takes the exact class, so the caller can read the box members before the pointer
    // becomes a plain QDialog.
    const auto opened = [](auto* w, QList<const QComboBox*> boxes) {
        return Opened{w, std::move(boxes), std::unique_ptr<QDialog>(w)};
    };
    std::map<QString, Open> o;
    o[QStringLiteral("TFListSotr")] = [this, opened](db::Database&) {
        auto* w = new TFListSotr(*m_dm, *m_firm, nullptr, m_session, m_messages);
        return opened(w, {w->ComboDep});
    };
    o[QStringLiteral("TFStOrg")] = [this, opened](db::Database& d) {
        auto* w = new TFStOrg(d, *m_ini, m_session.ExeDir, m_messages);
        return opened(w, {w->ComboTip});
    };
    o[QStringLiteral("TFAddDoor")] = [this, opened](db::Database&) {
        auto* w =
            new TFAddDoor(*m_dm, *m_firm, nullptr, m_session, m_messages, m_clock, [](int) { return 1; });
        return opened(w, {w->ComboD, w->ComboT, w->ComboDep, w->ComboOrg});
    };
    o[QStringLiteral("TFProfMask")] = [this, opened](db::Database&) {
        auto* w = new TFProfMask(*m_dm, m_messages);
        return opened(w, {w->ComboPlant, w->ComboProf});
    };
    o[QStringLiteral("TFCardHold")] = [this, opened](db::Database& d) {
        auto* w = new TFCardHold(d, m_messages, m_reporter);
        return opened(w, {w->ComboDoor, w->ComboEvent});
    };
    o[QStringLiteral("TFChTpGuest")] = [this, opened](db::Database& d) {
        auto* w = new TFChTpGuest(d, m_session, m_oper->QMyPlant, m_messages);
        return opened(w, {w->CBType, w->CBPlant});
    };
    o[QStringLiteral("TFAddBlack")] = [this, opened](db::Database& d) {
        const ScopedStatement& st = m_dm->QSt;
        // The window does not read its people itself: they are read beforehand, by the text and
        // values of the data module's QSt statement.
        auto* w = new TFAddBlack(d, m_session, m_clock, m_reporter,
                                 TFAddBlack::readPeople(d, st.sql(), st.params()), nullptr);
        return opened(w, {w->ComboSt});
    };
    o[QStringLiteral("TFAddVisBlack")] = [this, opened](db::Database& d) {
        auto* w = new TFAddVisBlack(d, m_session, m_clock, m_messages, m_reporter, TFAddVisBlack::readOrgs(d),
                                    TFAddVisBlack::readJobs(d), nullptr);
        return opened(w, {w->ComboOrg, w->ComboJob});
    };
    o[QStringLiteral("TFEdGuest")] = [this, opened](db::Database& d) {
        // The enterprises are read in a short read-only transaction that is finished before the
        // window is built, so it does not stay open for as long as the window does.
        db::Transaction tr(d, db::Transaction::ReadOnly);
        const QList<guestcards::Plant> plants =
            guestcards::readPlants(tr, m_oper->QMyPlant.sql(), m_oper->QMyPlant.params());
        tr.commit();
        auto* w = new TFEdGuest(CardDesk{d, m_session, m_messages, m_clock, [](int) { return 1; }}, plants);
        return opened(w, {w->ComboTp, w->ComboPlant, w->ComboOrg});
    };
    o[QStringLiteral("TFFiltrGuest")] = [this, opened](db::Database& d) {
        const regulars::Lookups l = regulars::readLookups(d, *m_firm, *m_oper, false);
        auto* w = new TFFiltrGuest(l.plants, l.orgs, m_messages);
        return opened(w, {w->ComboPlant, w->ComboOrg});
    };
    o[QStringLiteral("TFFiltrReq")] = [this, opened](db::Database& d) {
        auto* w = new TFFiltrReq(requests::readFilterLists(d, *m_oper, *m_firm), m_messages, nullptr);
        return opened(w, {w->ComboOrg, w->ComboOper, w->ComboWhom, w->ComboDepZ, w->ComboOrgZ});
    };
    o[QStringLiteral("TFFiltrAC")] = [this, opened](db::Database& d) {
        // This window takes plain names, so each book is cut down to its name column; a model
        // comes as a pair with the name second. TFFiltrAMod below takes the pairs whole.
        QStringList models, orgs, schemes;
        for (const auto& m : refbooks::models(d))
            models << m.second;
        for (const alienorg::Org& org : alienorg::read(d))
            orgs << org.name;
        for (const schemes::Scheme& s : schemes::read(d, m_session))
            schemes << s.name;
        auto* w = new TFFiltrAC(models, orgs, schemes, m_messages);
        return opened(w, {w->ComboMod, w->ComboPart, w->ComboSch});
    };
    o[QStringLiteral("TFFiltrAMod")] = [this, opened](db::Database& d) {
        auto* w = new TFFiltrAMod(refbooks::models(d), m_messages);
        return opened(w, {w->CBModel});
    };
    o[QStringLiteral("TFNewLevel")] = [this, opened](db::Database& d) {
        auto* w = new TFNewLevel(d, m_session, nullptr, m_messages);
        return opened(w, {w->ComboPlant, w->ComboDep});
    };
    o[QStringLiteral("TFInitCli")] = [this, opened](db::Database& d) {
        auto* w = new TFInitCli(d, m_session, m_messages);
        return opened(w, {w->ComboSt});
    };
    o[QStringLiteral("TFAttrOper")] = [this, opened](db::Database&) {
        auto* w = new TFAttrOper(*m_dm, m_messages);
        return opened(w, {w->ComboPlant});
    };
    o[QStringLiteral("TFAddAutoBlack")] = [this, opened](db::Database& d) {
        auto* w = new TFAddAutoBlack(d, m_session, m_messages, m_reporter, m_clock);
        return opened(w, {w->ComboAuto});
    };
    o[QStringLiteral("TFFltrProto")] = [this](db::Database& d) {
        // The dialog is got from a TFProto, so that object is what Opened has to own. It is moved
        // in last, after the dialog and its boxes have been taken from it.
        auto proto = std::make_unique<TFProto>(d, m_messages, m_reporter, m_clock, m_office);
        TFFltrProto* w = proto->filterDialog();
        return Opened{w, {w->ComboOper, w->ComboSotr, w->ComboAuto}, std::move(proto)};
    };
    // "Параметры": the guest types' levels, a type box in each row.
    o[QStringLiteral("TFFactors")] = [this, opened](db::Database& d) {
        auto* w = new TFFactors(d, m_session, *m_ini, m_messages, m_clock);
        // Only the type box in the first row is checked; the cast is needed because a table hands
        // back its cell widgets as plain QWidget.
        return opened(w, {qobject_cast<QComboBox*>(w->GridG->cellWidget(0, 0))});
    };
    o[QStringLiteral("TFLogAuto")] = [this, opened](db::Database& d) {
        auto* w = new TFLogAuto(VehicleServices{d, m_session, m_messages, m_reporter, m_clock, m_office});
        return opened(w,
                      {w->Keys->DBLCBModel, w->Keys->DBLCBPlant, w->Keys->DBLCBAlienOrg, w->Keys->DBLCBPart});
    };
    o[QStringLiteral("TFLogIE")] = [this, opened](db::Database& d) {
        auto* w = new TFLogIE(d, m_session, m_messages, m_reporter);
        return opened(w, {w->Keys->ComboFr, w->Keys->ComboDep, w->Keys->ComboAlOrg, w->Keys->ComboPart,
                          w->Keys->ComboPlant, w->Keys->ComboMod});
    };
    // The first-run tool's main window lists the user types once it starts.
    o[QStringLiteral("firstrun::TFMain")] = [this, opened](db::Database&) {
        // Made before the window that uses it. An earlier one is dropped here, which is harmless
        // because longNamesFit has destroyed its window by the time the next row runs.
        m_toolData = std::make_unique<firstrun::TMData>();
        auto* w = new firstrun::TFMain(*m_toolData, m_messages, m_exe.path());
        // The warning does not fail the test by itself, it explains the failure to come: with no
        // user types read, ComboTip never lists a long name and the wait in longNamesFit runs out.
        if (!w->startUp())
            qWarning("the first-run tool did not start");
        return opened(w, {w->ComboTip});
    };
    return o;
}

// One row per window, in the order of the names, since std::map keeps its keys sorted. The openers
// are not called here, so a window that cannot be built fails in its own row and not while the
// rows are made.
void TstLongNames::longNamesFit_data()
{
    QTest::addColumn<QString>("window");
    for (const auto& [name, open] : openers())
        QTest::newRow(qPrintable(name)) << name;
}

// Every box of the window filled from a book lists a long name; the window
// opens within the small screen, every button it shows in view.
void TstLongNames::longNamesFit()
{
    QFETCH(QString, window);
    // Cleared before the window is built, so that the last check also catches messages shown while
    // it was opening, and none from an earlier row.
    m_messages.clear();
    // The map is gone after this statement. Whatever the window still needs must therefore be held
    // by Opened or by a member, as m_toolData is.
    Opened o = openers().at(window)(m_dm->database());
    QVERIFY(o.window);
    // The first box that lists no long name; -1 when all do. A window may
    // read its lists after it opens.
    const auto unlisted = [&] {
        for (int b = 0; b < o.boxes.size(); ++b) {
            bool lists = false;
            for (int i = 0; i < o.boxes[b]->count() && !lists; ++i)
                for (const QString& name : m_long)
                    lists = lists || o.boxes[b]->itemText(i).contains(name);
            if (!lists)
                return b;
        }
        return -1;
    };
    // Asks again while events are processed, for up to ten seconds, so lists that are read late
    // have time to arrive. On failure the number printed tells which box is short of a name.
    QTRY_COMPARE_WITH_TIMEOUT(unlisted(), -1, 10000);
    // Shown only now, with the long names already in the boxes, so the size measured is the one
    // they cause.
    o.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.window));
    const QString unfit = testsupport::unfit(o.window);
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit));
    // A window that had something to report has not opened properly, even if it fits. value(0) is
    // used because it is valid on an empty list too.
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.shown.value(0).text));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TstLongNames)
#include "tst_longnames.moc"
