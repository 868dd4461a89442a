// Every window that opens an office, opened through the workstation's menu
// as the operator opens it, its office command pressed twice on an office
// that refuses every write: each press is told once (or not at all where
// the window is silent), and the failed office let go at once, so each
// press starts a new office and nothing is held after the window closes.
// One row a window; one shared fixture database. With book names as long as
// their columns allow, the windows with a book box fit a 1600 x 900 screen.

#include "visitors/guestfixture.h"

#include "cards/TFFreeCard.h"
#include "cards/cardreaderpanel.h"
#include "cards/wiring.h"
#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/cardcode.h"
#include "core/data/session.h"
#include "core/journal/TFProto.h"
#include "core/mainwindow/TFMain.h"
#include "core/mainwindow/workstation.h"
#include "core/reader/cardreader.h"
#include "core/reader/readersettings.h"
#include "employees/expiry/TFTermin.h"
#include "employees/group/TFListDubl.h"
#include "employees/list/TFListUsers.h"
#include "employees/wiring.h"
#include "passprint/printer.h"
#include "reports/deps/TFRepDep.h"
#include "reports/inout/TFRepInOut.h"
#include "reports/orgs/TFRepOrg.h"
#include "reports/travel/TFTravel.h"
#include "reports/users/TFRepUsers.h"
#include "reports/visitors/TFRepGuest.h"
#include "reports/visitors/TFRepIOGuest.h"
#include "reports/visitors/TFRepVGuest.h"
#include "reports/visitors/wiring.h"
#include "reports/wiring.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/inifile.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "shared/timefield.h"
#include "support/fakeoffice.h"
#include "support/screenfit.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/blacklist/TFAutoBlackL.h"
#include "vehicles/cards/TFListAutoC.h"
#include "vehicles/desk/TFInOutTM.h"
#include "vehicles/goods/TFRepTMC.h"
#include "vehicles/journal/TFLogAuto.h"
#include "vehicles/journal/TFRepAutoCard.h"
#include "vehicles/wiring.h"
#include "visitors/TDMBuro.h"
#include "visitors/blacklist/TFVisBlackL.h"
#include "visitors/desk/TFVGuest.h"
#include "visitors/desk/TFVRequest.h"
#include "visitors/guestcards/TFGCards.h"
#include "visitors/listframe.h"
#include "visitors/wiring.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace
{

constexpr int FirstPaperRequest = 900; // and the next: one a press
constexpr int GuestCard = 3340101;     // its code; the card the desks hold

// A guest card left on the reader: every poll reads it.
class CardOnReader : public ScriptedCardReader
{
public:
    QString takeCode() override { return waiting; }
    void clearCode() override {}
};

// A window of the table: opened by its menu item, made ready for its
// office command (prepare), and the command pressed (press).
struct Row {
    const char* window;
    const char* item;
    std::function<void(QDialog*)> prepare;
    std::function<void(QDialog*)> press;
    int told; // messages each failed press shows: 1, or 0 where the window is silent
};

template <class W> std::function<void(QDialog*)> on(void (*f)(W&))
{
    return [f](QDialog* d) { f(*qobject_cast<W*>(d)); };
}

void chooseData(QComboBox* box, const QVariant& data)
{
    box->setCurrentIndex(box->findData(data));
}

const QList<Row>& rows()
{
    static const QList<Row> table{
        // The report windows (core/office/reportwindow.h).
        {"TFRepOrg", "NAlien", on<TFRepOrg>([](TFRepOrg& w) { w.RBAll->setChecked(true); }),
         on<TFRepOrg>([](TFRepOrg& w) { w.BBNext->click(); }), 1},
        {"TFRepDep", "NRepDep", on<TFRepDep>([](TFRepDep& w) {
             w.RBDep->setChecked(true);
             chooseData(w.ComboDep, 40);
         }),
         on<TFRepDep>([](TFRepDep& w) { w.BBNext->click(); }), 1},
        {"TFRepUsers", "NRUsers", {}, on<TFRepUsers>([](TFRepUsers& w) { w.BBDoIt->click(); }), 1},
        {"TFRepInOut", "NInOut", on<TFRepInOut>([](TFRepInOut& w) {
             w.RBDep->setChecked(true);
             chooseData(w.ComboDep, 40);
         }),
         on<TFRepInOut>([](TFRepInOut& w) { w.BBNext->click(); }), 1},
        {"TFTravel", "NTravel", on<TFTravel>([](TFTravel& w) {
             chooseData(w.ComboSotr, 7);
             w.BBDoItClick();
         }),
         on<TFTravel>([](TFTravel& w) { w.BBExcel->click(); }), 1},
        {"TFRepGuest", "NGuestRep", {}, on<TFRepGuest>([](TFRepGuest& w) { w.BBNext->click(); }), 1},
        {"TFRepVGuest", "NGuestRepV", {}, on<TFRepVGuest>([](TFRepVGuest& w) { w.BBNext->click(); }), 1},
        {"TFRepIOGuest", "NGuestIO", {}, on<TFRepIOGuest>([](TFRepIOGuest& w) { w.BBNext->click(); }), 1},
        {"TFListDubl", "NDouble", {}, on<TFListDubl>([](TFListDubl& w) { w.BBCreate->click(); }), 1},
        {"TFRepAutoCard", "NRep1", {}, on<TFRepAutoCard>([](TFRepAutoCard& w) { w.NCreate->trigger(); }), 1},
        {"TFRepTMC", "NRep2", {}, on<TFRepTMC>([](TFRepTMC& w) { w.NNext->trigger(); }), 1},
        // The lists and journals with an export.
        {"TFLogAuto", "NLogT", {}, on<TFLogAuto>([](TFLogAuto& w) { w.NReport->trigger(); }), 1},
        {"TFListAutoC", "NTrCard", {}, on<TFListAutoC>([](TFListAutoC& w) { w.NExcel->trigger(); }), 1},
        {"TFAutoBlackL", "NAbl", {}, on<TFAutoBlackL>([](TFAutoBlackL& w) { w.NExcel->trigger(); }), 1},
        {"TFProto", "NProto", {}, on<TFProto>([](TFProto& w) { w.SBPrint->click(); }), 1},
        {"TFGCards", "NGCards", {}, on<TFGCards>([](TFGCards& w) { w.NExcel->trigger(); }), 1},
        // The visitors' registers (visitors/listframe.h).
        {"TFListGuest",
         "NList",
         {},
         on<VisitorListFrame>([](VisitorListFrame& w) { w.NExcel->trigger(); }),
         1},
        {"TFPRequest", "NReq", {}, on<VisitorListFrame>([](VisitorListFrame& w) { w.NExcel->trigger(); }), 1},
        {"TFVisBlackL", "NBlack", {}, on<TFVisBlackL>([](TFVisBlackL& w) { w.NPrint->trigger(); }), 1},
        // Silent by design: the list is simply not made.
        {"TFTermin", "NTermin", {}, on<TFTermin>([](TFTermin& w) { w.BBExcel->click(); }), 0},
        {"TFFreeCard", "NFree", {}, on<TFFreeCard>([](TFFreeCard& w) { w.NExcel->trigger(); }), 0},
        {"TFListUsers", "NUsers", {}, on<TFListUsers>([](TFListUsers& w) { w.SBExcel->click(); }), 0},
        // The paper passes, printed through the office.
        {"TFInOutTM", "NImpExp", on<TFInOutTM>([](TFInOutTM& w) {
             w.paperPrinter = std::make_unique<passprint::RecordingPassPrinter>();
             w.P.ENum->setText(QStringLiteral("А1"));
             w.P.ComboMod->setCurrentIndex(w.P.ComboMod->findText(QStringLiteral("ЗИЛ")));
             w.P.EF->setText(QStringLiteral("Петров"));
             w.DEEnd->setDate(QDate(2024, 3, 7));
             w.ETStart->setText(QStringLiteral("12:00"));
             w.ETEnd->setText(QStringLiteral("18:00"));
         }),
         on<TFInOutTM>([](TFInOutTM& w) { w.BBImitClick(); }), 1},
        // The guest desks' paper passes: each pass clears the desk, so every
        // press holds the guest card and fills the visitor again.
        {"TFVGuest", "NVList", on<TFVGuest>([](TFVGuest& w) {
             w.paperPrinter = std::make_unique<passprint::RecordingPassPrinter>();
         }),
         on<TFVGuest>([](TFVGuest& w) {
             // A new visitor a press: none like one registered before.
             static int visitor = 0;
             w.reader()->Timer1Timer();
             w.EF_Name->setText(
                 QStringList{QStringLiteral("Сидоров"), QStringLiteral("Кузнецов")}.value(visitor++ % 2));
             w.ES_Name->setText(QStringLiteral("Семён"));
             chooseData(w.ComboDep, 40);
             w.EBlank->setText(QStringLiteral("12"));
             w.NImit->trigger();
         }),
         1},
        {"TFVRequest", "NVReq", on<TFVRequest>([](TFVRequest& w) {
             w.paperPrinter = std::make_unique<passprint::RecordingPassPrinter>();
         }),
         on<TFVRequest>([](TFVRequest& w) {
             // Each pass uses its request: the next one for the next press.
             static int request = FirstPaperRequest;
             w.reader()->Timer1Timer();
             w.moveToN(request++);
             w.NFill->trigger();
             w.EBlank->setText(QStringLiteral("12"));
             w.NImit->trigger();
         }),
         1},
    };
    return table;
}

const Row* rowOf(const QString& window)
{
    for (const Row& r : rows())
        if (QLatin1String(r.window) == window)
            return &r;
    return nullptr;
}

} // namespace

class TstOfficeWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedOfficeIsLetGo_data();
    void failedOfficeIsLetGo();
    void longNamesFit_data();
    void longNamesFit();

private:
    void fill(db::Database& d);
    // What the operator was told; the questions a pass asks on its way
    // (answered yes) aside.
    QStringList told() const
    {
        QStringList out;
        for (const ScriptedMessages::Shown& s : m_messages.shown)
            if (s.kind != IMessages::Kind::Question)
                out << s.text;
        return out;
    }

    QTemporaryDir m_exe;
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<IniFile> m_ini;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 6), QTime(10, 0))};
    std::unique_ptr<TMainDM> m_dm;
    std::unique_ptr<TDMFirm> m_firm;
    std::unique_ptr<TDMOper> m_oper;
    std::unique_ptr<TAppException> m_handler;
    std::unique_ptr<TFMain> m_main;
    std::unique_ptr<TDMBuro> m_buro;
    std::unique_ptr<TDMAuto> m_auto;
    testsupport::FakeOfficeStarter m_office;
    CardOnReader m_reader;
};

// Something for every window to export: the guest day of the visitor
// reports, Petrov in department 40 holding card 2 over March, a vehicle
// pass, a journal row, a card that expires and a free card.
void TstOfficeWindows::fill(db::Database& d)
{
    guestfixture::fill(d);
    d.execute(QStringLiteral("update PERSONNEL set DEPARTMENT_ID=40, ORG_ID=10, CLI_N=2, CARD_STS=1, "
                             "TABN='T7' where USER_ID=7"));
    d.execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, "
                             "CARD_STS) values (gen_id(GEN_HIST_PCARD, 1), 7, 2, ?, ?, 1)"),
              {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0))});
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (2, '2024-03-08')"));
    d.execute(QStringLiteral("insert into HIST_USER (CODE, DT, COD_EVENT, NUM_KD, USER_ID, FIO_USER, UIN, "
                             "FIO_OPER, EVENT_, COMM) values (1, '2024-03-05', 1, '000003EA', 7, "
                             "'Петров Пётр Петрович', 'T7', 'Оператор', 'Выдана карта', 'примечание')"));
    d.execute(QStringLiteral("insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (1, 'А111АА', 7)"));
    d.execute(QStringLiteral("insert into AUTO_BLACK_LIST (CODE, NUM, COMM) values (1, 'В222ВВ', 'долг')"));
    d.execute(QStringLiteral("insert into CARDLOG_AUTO (CODE, TP, NUMBER_, MARK, NUM, DT, DT_START, KPP, "
                             "FIO_OPER) values (1000, '0', '1', 'ГАЗ', 'А111АА', '2024-03-05 08:00', "
                             "'2024-03-05 08:00', 'КПП-1', 'Иванов')"));
    // The guest and vehicle card types, one guest card, the factors the
    // visitor registers read.
    d.execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) values (20, "
                             "'Гость', '4', 'Г')"));
    d.execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (9, 'Транспорт', "
                             "'3')"));
    d.execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND, OFF_KD, NUMBER_) "
                       "values (20, 3340101, ?, 'Гостевая', 32, 20, 'Гость', 'Г1')"),
        {cardcode::toHex(3340101)});
    d.execute(QStringLiteral("alter table OperFactors add SHOWNOTICE char(1)"));
    d.execute(QStringLiteral("insert into OperFactors (NameGuest, GetImit) values ('Гостевая', '1')"));
    // The guest desks: a level for the guest card type, two requests for
    // the paper passes by request.
    if (db::scalar(
            d, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'GUEST_PARAM'"))
            .toInt() == 0)
        d.execute(QStringLiteral(
            "create table GUEST_PARAM (CLI_KIND integer not null primary key, LEVEL_KD smallint)"));
    d.execute(QStringLiteral("insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (20, 5)"));
    d.execute(QStringLiteral("set generator G_CARDLOG_N to 100000")); // past the guest day's rows
    for (int n : {FirstPaperRequest, FirstPaperRequest + 1})
        d.execute(QStringLiteral("insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, "
                                 "M_NAME, N_ORG, PASSPORT, WRPHONE, APPDEPT, INDICATION, REPEATED, VIS) "
                                 "values (?, '2024-03-05', '2024-03-06 08:00', '2024-03-07 18:00', "
                                 "'Сидоров', 'Семён', 'Семёнович', 'Ромашка', '4500 111111', 'W', 40, '1', "
                                 "0, '1')"),
                  {n});
}

void TstOfficeWindows::initTestCase()
{
    QVERIFY(m_exe.isValid());
    m_t = coretest::schemaDb();
    {
        auto d = m_t->connect();
        fill(*d);
    }
    // The templates are there; the fake office never reads them.
    for (const char* name :
         {"Template_Guest.xls", "Template_IOGuest.xls", "Template_Doubl.xls", "Template_RepOrg.xls",
          "Template_RepDep.xls", "Template_RepInOut.xls", "Template_RepAutoCard.xls", "Template_RepTMC.xls",
          "Template_AutoCard.xls", "Template_GuestCard.xls"}) {
        QFile t(m_exe.filePath(QString::fromLatin1(name)));
        QVERIFY(t.open(QIODevice::WriteOnly));
        QVERIFY(t.write("шаблон") > 0);
    }
    m_ini = std::make_unique<IniFile>(m_exe.filePath(QStringLiteral("Velcora.INI")));
    m_ini->writeString(readersettings::section(), readersettings::keyPort(), QStringLiteral("ttyS0"));
    m_session = guestfixture::superadmin(m_exe.path() + QLatin1Char('/'));
    m_session.OperPriv = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m_session.OperId = 1;
    m_session.TestMode = true;
    m_session.Ini = m_ini.get();
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_t->params());
    m_firm = std::make_unique<TDMFirm>(*m_dm);
    m_oper = std::make_unique<TDMOper>(*m_dm);
    m_handler = std::make_unique<TAppException>(m_messages, m_dm.get());
    m_main = std::make_unique<TFMain>(*m_dm, *m_firm, *m_oper, m_session, m_messages, m_launcher, m_clock,
                                      m_handler.get());
    m_buro = std::make_unique<TDMBuro>(*m_dm);
    m_auto = std::make_unique<TDMAuto>(*m_dm);
    m_main->setCardReader(m_reader);
    m_office.log.writesFail = true;
    wireWorkstation(*m_main, m_office);
    wireCards(*m_main, m_office);
    wireEmployees(*m_main, m_office);
    wireVisitors(*m_main, m_office, *m_buro);
    wireVehicles(*m_main, m_office, *m_buro, *m_auto);
    wireReports(*m_main, m_office);
    wireVisitorReports(*m_main, m_office);
}

void TstOfficeWindows::failedOfficeIsLetGo_data()
{
    QTest::addColumn<QString>("window");
    for (const Row& r : rows())
        QTest::newRow(r.window) << QString::fromLatin1(r.window);
}

void TstOfficeWindows::failedOfficeIsLetGo()
{
    QFETCH(QString, window);
    const Row* row = rowOf(window);
    QVERIFY(row);
    m_office.log = {};
    m_office.log.writesFail = true;
    m_messages.clear();
    // The guest card on the reader: the desks hold it at each poll.
    m_reader.waiting = cardcode::toHex(GuestCard);

    // Per press: messages shown, starts, releases.
    QList<std::tuple<QStringList, int, qsizetype>> presses;
    QStringList before; // said before the first press
    QStringList others; // dialogs that came up on the way
    bool pressed = false;
    // A dialog asked on the way (a filter, a question of the pass) is taken
    // as it stands; a timer of its own, since the press runs in the driver's.
    QTimer dismisser;
    QObject::connect(&dismisser, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && QLatin1String(d->metaObject()->className()) != window) {
            others << QString::fromLatin1(d->metaObject()->className());
            d->accept();
        }
    });
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || QLatin1String(d->metaObject()->className()) != window || pressed)
            return;
        pressed = true;
        if (row->prepare)
            row->prepare(d);
        before = told();
        for (int press = 0; press < 2; ++press) {
            m_messages.clear();
            row->press(d);
            presses.append({told(), m_office.log.starts, m_office.log.releases.size()});
        }
        d->reject();
    });
    dismisser.start(0);
    driver.start(0);
    const MenuOpeners::Opener open = m_main->openers().find(QString::fromLatin1(row->item));
    QVERIFY2(open, row->item);
    open(m_main.get());
    driver.stop();
    dismisser.stop();

    QVERIFY2(pressed, qPrintable(QStringLiteral("not opened; seen: ") + others.join(u' ') +
                                 QStringLiteral("; said: ") + m_messages.texts().join(u'|')));
    QVERIFY2(before.isEmpty(), qPrintable(before.join(u'|')));
    QCOMPARE(presses.size(), 2);
    for (int press = 0; press < 2; ++press) {
        const auto& [said, starts, releases] = presses[press];
        const QString at = QStringLiteral("press %1: starts %2, releases %3, said \"%4\"")
                               .arg(press + 1)
                               .arg(starts)
                               .arg(releases)
                               .arg(said.join(u'|'));
        QVERIFY2(said.size() == row->told, qPrintable(at));
        // The failed office is let go at once: the next press starts a new one.
        QVERIFY2(starts == press + 1, qPrintable(at));
        QVERIFY2(releases == press + 1, qPrintable(at));
    }
    // Nothing more is let go when the window closes: nothing was held.
    QCOMPARE(m_office.log.starts, 2);
    QCOMPARE(m_office.log.releases.size(), 2);
}

void TstOfficeWindows::longNamesFit_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("listing"); // the dialog whose box lists a long name
    for (const char* w : {"TFRepOrg", "TFRepDep", "TFRepUsers", "TFRepInOut", "TFRepGuest", "TFRepVGuest",
                          "TFRepIOGuest", "TFListDubl", "TFRepAutoCard", "TFRepTMC", "TFInOutTM", "TFTravel"})
        QTest::newRow(w) << QString::fromLatin1(w) << QString::fromLatin1(w);
    // The employee list asks its filter first.
    QTest::newRow("TFListUsers") << QStringLiteral("TFListUsers") << QStringLiteral("TFFiltr");
}

// With an enterprise of 255 characters, an organisation, a department and
// an employee's name parts as long as their columns allow, the window and
// every dialog it asks on its way (its filter) open within the small
// screen, buttons in view.
void TstOfficeWindows::longNamesFit()
{
    QFETCH(QString, window);
    QFETCH(QString, listing);
    const Row* row = rowOf(window);
    QVERIFY(row);
    const QString plant = testsupport::longName();
    const QString shortName = testsupport::longName(64);
    {
        auto d = m_t->connect();
        d->execute(QStringLiteral("update PLANTS set NAME=? where PLANT_ID=2"), {plant});
        d->execute(QStringLiteral("update AlienOrg set NAME=? where ORG_ID=10"), {shortName});
        d->execute(QStringLiteral("update DEPARTMENT set NAME=? where CODE=40"), {shortName});
        d->execute(QStringLiteral("update PERSONNEL set F_NAME=?, S_NAME=?, M_NAME=? where USER_ID=7"),
                   {shortName, shortName, shortName});
    }
    const auto back = qScopeGuard([this] {
        auto d = m_t->connect();
        d->execute(QStringLiteral("update PLANTS set NAME='Завод' where PLANT_ID=2"));
        d->execute(QStringLiteral("update AlienOrg set NAME='ООО \"Ромашка\"' where ORG_ID=10"));
        d->execute(QStringLiteral("update DEPARTMENT set NAME='Цех №1' where CODE=40"));
        d->execute(QStringLiteral("update PERSONNEL set F_NAME='Петров', S_NAME='Пётр', M_NAME='Петрович' "
                                  "where USER_ID=7"));
    });
    m_messages.clear();

    // Each dialog seen: whether a box lists a long name, what does not fit.
    QStringList seen, listed, unfit;
    bool done = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || done)
            return;
        const QString name = QString::fromLatin1(d->metaObject()->className());
        if (!seen.contains(name)) {
            seen << name;
            bool lists = false;
            for (const QComboBox* c : d->findChildren<QComboBox*>())
                lists = lists || c->findText(plant) >= 0 || c->findText(shortName, Qt::MatchContains) >= 0;
            if (lists)
                listed << name;
            const QString f = testsupport::unfit(d);
            if (!f.isEmpty())
                unfit << name + QStringLiteral(": ") + f;
        }
        if (name == window) {
            done = true;
            d->reject();
        } else {
            d->accept();
        }
    });
    driver.start(0);
    const MenuOpeners::Opener open = m_main->openers().find(QString::fromLatin1(row->item));
    QVERIFY2(open, row->item);
    open(m_main.get());
    driver.stop();

    QVERIFY2(done, qPrintable(QStringLiteral("not opened; seen: ") + seen.join(u' ') +
                              QStringLiteral("; said: ") + m_messages.texts().join(u'|')));
    QVERIFY2(listed.contains(listing),
             qPrintable(QStringLiteral("listing a long name: ") + listed.join(u' ')));
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QStringLiteral("; "))));
}

QTEST_MAIN(TstOfficeWindows)
#include "tst_officewindows.moc"
