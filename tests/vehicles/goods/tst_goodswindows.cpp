// The goods journal and the goods report windows offscreen: both tabs with
// the newest document current, grey unconfirmed rows, the lines and panel,
// the keys set and cancelled, the report right; the report window's boxes,
// remembered ticks, captions by direction and its first refusal; the card
// key of either window with codes of either sign, typed in hex or decimal.

#include "../desk/desksupport.h"
#include "goodssupport.h"

#include "shared/datefield.h"
#include "shared/inifile.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "support/commandtable.h"
#include "support/fakeoffice.h"
#include "support/filtervalues.h"
#include "vehicles/goods/TFLogIE.h"
#include "vehicles/goods/TFRepTMC.h"
#include "vehicles/goods/goodsdoc.h"
#include "vehicles/goods/goodskeyspanel.h"
#include "vehicles/goods/goodsreport.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace desktest;

// Drives the goods journal and the goods report window against one test desk, calling their slots,
// clicking their buttons and typing into their boxes, then reads back models, messages and
// reported errors. initTestCase builds the desk and saves three documents; the later row counts
// rest on them. Qt Test runs the slots in the order declared here, and cardKeys, which saves
// further documents in, has to stay behind the journal tests that count two. The session, the
// message list and the error list are shared too, so a test sets the rights it needs and clears
// old messages before it compares them.
class TstGoodsWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void journalTabs();
    void journalKeys();
    void journalTypedDates_data();
    void journalTypedDates();
    void journalReportRight();
    void journalCommands_data();
    void journalCommands();
    void reportBoxes();
    void reportTicksRemembered();
    void reportWithoutTemplate();
    void reportCommands_data();
    void reportCommands();
    void reportOfficeFailure();
    void cardKeys_data();
    void cardKeys();

private:
    // Made in initTestCase and kept for the whole run: database, session, messages and clock are
    // the same objects for each test, and what one leaves in them the next one finds.
    std::unique_ptr<Desk> f;
    // Collects across tests. The journal tests expect it empty, so a test that provokes an error
    // has to clear it again, as reportOfficeFailure does.
    RecordingReporter errors;
    int docIn = 0;
};

// Saves the documents the journal tests count: in number 11, confirmed, with one line; in number
// 12, unconfirmed, with two lines; and one out, confirmed. Plate А123ВС is on number 11 and on the
// document out, so a filter by that plate leaves one row on each tab.
void TstGoodsWindows::initTestCase()
{
    f = std::make_unique<Desk>();
    db::Database& d = f->d();
    goodstest::addBooks(d);
    addVehicle(d, 10);
    goodsdoc::Context c{d, f->session, f->messages, f->clock, QStringLiteral("КПП-1")};
    goodsdoc::Header h;
    h.plate = QStringLiteral("А123ВС");
    h.model = 3;
    h.driver = QStringLiteral("Иванов");
    h.docType = 1;
    h.numDoc = QStringLiteral("11");
    h.pass.paperNumber = 7;
    const int first = goodsdoc::save(c, goodsdoc::Direction::In, h, 0).code;
    goodsdoc::addLine(d, first, 1, 2.5);
    goodsdoc::confirm(c, first);
    // The same header is changed and saved again, so whatever is not set anew, such as the driver
    // and the paper number, carries over to the second document.
    h.plate = QStringLiteral("В777ОР");
    h.numDoc = QStringLiteral("12");
    // This document is deliberately not confirmed: journalTabs needs one grey row with an empty
    // box beside a confirmed one.
    docIn = goodsdoc::save(c, goodsdoc::Direction::In, h, 0).code;
    goodsdoc::addLine(d, docIn, 2, 100);
    goodsdoc::addLine(d, docIn, 1, 1);
    // The document out is saved without the paper pass that both documents in carry.
    h.pass = {};
    h.plate = QStringLiteral("А123ВС");
    goodsdoc::confirm(c, goodsdoc::save(c, goodsdoc::Direction::Out, h, 0).code);
    // A refusal while saving would show a message; stopping here keeps the later tests from
    // failing on row counts for want of a document.
    QVERIFY(f->messages.shown.isEmpty());
}

void TstGoodsWindows::journalTabs()
{
    f->session.OperPriv = QStringLiteral("Y");
    TFLogIE w(f->d(), f->session, f->messages, errors);
    QCOMPARE(w.property("helpContext").toInt(), 163);
    QCOMPARE(w.headers(0).rowCount(), 2);
    QCOMPARE(w.headers(1).rowCount(), 1);
    // The newest document is current, unconfirmed: grey, its box empty.
    const QModelIndex current = w.DBGridImp->currentIndex();
    // Rows run from oldest to newest, so with two documents in the newest is row 1, the last one.
    QCOMPARE(current.row(), 1);
    QAbstractItemModel* m = w.DBGridImp->model();
    const int ratify = w.headers(0).columnOf(QStringLiteral("RATIFY"));
    QCOMPARE(m->index(1, ratify).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    QCOMPARE(m->index(0, ratify).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A confirmed row gives no colour of its own at all, which leaves the view to draw it in its
    // usual one.
    QVERIFY(!m->index(0, 0).data(Qt::ForegroundRole).isValid());
    QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("15.03.25 10:20"));
    // The moment is shown whole, not cut to its title's width.
    QVERIFY(w.DBGridImp->columnWidth(0) >=
            w.DBGridImp->fontMetrics().horizontalAdvance(QStringLiteral("15.03.25 10:20")));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Транспортное средство\nНомер"));
    QVERIFY(w.DBGridImp->isColumnHidden(w.headers(0).columnOf(QStringLiteral("CODE"))));
    // Nothing has been clicked yet: the lines and the panel already belong to the document made
    // current on opening, number 12 with its two lines.
    QCOMPARE(w.lines(0).rowCount(), 2);
    QCOMPARE(w.PanelNE->text(), QStringLiteral("накладная №12"));
    const QAbstractItemModel* lines = w.DBGridE->model();
    // Row 0 is the line added first in initTestCase, goods 2 with quantity 100, shown with two
    // decimals and a comma.
    QCOMPARE(lines->index(0, w.lines(0).columnOf(QStringLiteral("QUANTITY"))).data().toString(),
             QStringLiteral("100,00"));
    QCOMPARE(lines->index(0, w.lines(0).columnOf(QStringLiteral("NAME"))).data().toString(),
             QStringLiteral("Кирпич"));
    // Moving the current row shows that document's lines.
    w.DBGridImp->setCurrentIndex(m->index(0, 0));
    QCOMPARE(w.lines(0).rowCount(), 1);
    QCOMPARE(w.PanelNE->text(), QStringLiteral("накладная №11"));
    QVERIFY(errors.reported.isEmpty());
}

void TstGoodsWindows::journalKeys()
{
    f->session.OperPriv = QStringLiteral("Y");
    TFLogIE w(f->d(), f->session, f->messages, errors);
    // findText gives -1 for a plate that is not in the list, which would choose no plate; the
    // count of one below therefore also proves that the list holds it.
    w.Keys->ComboNum->setCurrentIndex(w.Keys->ComboNum->findText(QStringLiteral("А123ВС")));
    w.SetFilterClick();
    QCOMPARE(w.headers(0).rowCount(), 1);
    QCOMPARE(w.headers(1).rowCount(), 1);
    // A hostile driver finds nothing and breaks nothing.
    w.Keys->ComboDriv->setEditText(testsupport::hostile::Injection);
    w.SetFilterClick();
    QCOMPARE(w.headers(0).rowCount(), 0);
    // With no document left there is no current row, and the panel must not go on naming the last
    // one.
    QVERIFY(w.PanelNE->text().isEmpty());
    w.NoFilterClick();
    QCOMPARE(w.headers(0).rowCount(), 2);
    // Cancelling empties the key boxes as well as the filter, so that setting the filter again
    // does not bring the old keys back.
    QCOMPARE(w.Keys->ComboNum->currentIndex(), -1);
    QVERIFY(w.Keys->ComboDriv->currentText().isEmpty());
    QVERIFY(errors.reported.isEmpty());
}

// The expected row count tells what happened to the filter: 2 or 0 means the typed dates were
// applied, 1 means they were refused and the earlier filter by plate still stands.
void TstGoodsWindows::journalTypedDates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsIn");
    // Both documents in were saved on 15.03.2025.
    QTest::newRow("the day") << "15.03.2025"
                             << "15032025"
                             << "" << 2;
    QTest::newRow("the day after") << "16.03.2025"
                                   << "16.03.2025"
                                   << "" << 0;
    QTest::newRow("no such day") << "15.03.2025"
                                 << "32.03.2025"
                                 << "Некорректная дата \"32.03.2025\"" << 1;
    QTest::newRow("year cut short") << "15.03.25"
                                    << ""
                                    << "Некорректная дата \"15.03.25\"" << 1;
}

// First sets a filter that leaves one row, then types the dates of the data row and sets the
// filter again, so that a refused date can be told from an accepted one by the count.
void TstGoodsWindows::journalTypedDates()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    f->session.OperPriv = QStringLiteral("Y");
    f->messages.clear();
    TFLogIE w(f->d(), f->session, f->messages, errors);
    w.show();
    // Focus, F4 and Tab are used as at a real desk, so the window has to be on screen before any
    // key is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // An empty date's calendar opens at today's month.
    w.Keys->DE1->setFocus();
    QTest::keyClick(w.Keys->DE1, Qt::Key_F4);
    QTRY_VERIFY(w.Keys->DE1->calendar() && w.Keys->DE1->calendar()->isVisible());
    QCOMPARE(w.Keys->DE1->calendar()->yearShown(), QDate::currentDate().year());
    QCOMPARE(w.Keys->DE1->calendar()->monthShown(), QDate::currentDate().month());
    // Escape has to close the calendar without choosing a day; a date left in the field would
    // upset the typing below.
    QTest::keyClick(w.Keys->DE1->calendar(), Qt::Key_Escape);
    QVERIFY(w.Keys->DE1->text().isEmpty());
    // A filter that leaves one document in.
    w.Keys->ComboNum->setCurrentIndex(w.Keys->ComboNum->findText(QStringLiteral("А123ВС")));
    w.SetFilterClick();
    QCOMPARE(w.headers(0).rowCount(), 1);
    // Only the box is emptied, the filter is not set again: one row stays in view. Accepted dates
    // then filter without the plate and can find both documents, while refused ones leave that one
    // row.
    w.Keys->ComboNum->setCurrentIndex(-1);
    // Typed as an operator does, each field left with Tab; the end first,
    // so that the start's coupling does not fill it.
    for (DateField* field : {w.Keys->DE2, w.Keys->DE1}) {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, field == w.Keys->DE1 ? start : end);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    w.BSetFilter->click();
    // Joining all messages makes the check exact: an empty expectation means no message at all,
    // and a second message beside the expected one would fail.
    QCOMPARE(f->messages.texts().join(u'\n'), message);
    QTEST(w.headers(0).rowCount(), "rowsIn");
    QVERIFY(errors.reported.isEmpty());
}

void TstGoodsWindows::journalReportRight()
{
    f->session.OperPriv = QStringLiteral("Y");
    {
        // The block ends the first window before the letters change, so each window is built under
        // the rights it is tested with.
        TFLogIE w(f->d(), f->session, f->messages, errors);
        QVERIFY(!w.NReport->isVisible());
        // The window is never shown, so isVisible would be false for the button in either case;
        // isHidden tells whether the button itself was hidden.
        QVERIFY(w.BReport->isHidden());
    }
    f->session.OperPriv = QStringLiteral("XY");
    TFLogIE w(f->d(), f->session, f->messages, errors);
    QVERIFY(!w.BReport->isHidden());
    // Stays empty until the callback runs, which separates a report that was never asked for from
    // one asked for with default keys.
    std::optional<goodsfilter::Keys> handed;
    w.openReport = [&](const goodsfilter::Keys& k) { handed = k; };
    w.Keys->ComboDriv->setEditText(QStringLiteral("Иванов"));
    // The direction handed over comes from the open tab: tab 1, documents out, gives direction 1.
    w.PageControl->setCurrentIndex(1);
    w.ReportClick();
    QVERIFY(handed);
    QCOMPARE(handed->direction, 1);
    QCOMPARE(handed->driver, QStringLiteral("Иванов"));
}

void TstGoodsWindows::journalCommands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("letters");
    // The same four commands are checked with and without the letter X, since the report command
    // depends on it and the others must work alike.
    for (const char* letters : {"XY", "Y"})
        testsupport::addCommandRows({{"NFilter", Qt::Key_F9, "Установить фильтр", "BSetFilter"},
                                     {"NNoFilter", Qt::Key_F10, "Отменить фильтр", "BNoFilter"},
                                     {"NReport", {}, " Отчет ", "BReport"},
                                     {"NExit", {}, "Выход "}},
                                    letters, QString::fromLatin1(letters));
}

void TstGoodsWindows::journalCommands()
{
    QFETCH(QString, letters);
    f->session.OperPriv = letters;
    f->messages.clear();
    TFLogIE w(f->d(), f->session, f->messages, errors);
    testsupport::checkCommandRow(&w, w.DBGridImp, &f->messages);
    QCOMPARE(w.NReport->isVisible(), letters.contains(QLatin1Char('X')));
    QVERIFY(f->messages.shown.isEmpty());
}

void TstGoodsWindows::reportBoxes()
{
    IniFile ini(f->t->folder() + QStringLiteral("/Velcora.INI"));
    // The session holds only a pointer to this local object, so it is set back to null at the end
    // of the test, before the object goes.
    f->session.Ini = &ini;
    printing::NoOfficeStarter office;
    TFRepTMC w({f->dm, f->session, f->messages, errors, f->clock, office});
    QCOMPARE(w.property("helpContext").toInt(), 164);
    QCOMPARE(TFRepTMC::tickCaptions().size(), int(goodsfilter::TickCount));
    for (QCheckBox* c : w.Ticks)
        QVERIFY(c->isChecked());
    w.NNone->trigger();
    QVERIFY(std::none_of(w.Ticks.begin(), w.Ticks.end(), [](QCheckBox* c) { return c->isChecked(); }));
    w.NAll->trigger();
    QVERIFY(std::all_of(w.Ticks.begin(), w.Ticks.end(), [](QCheckBox* c) { return c->isChecked(); }));
    // The captions before any key is set are those for documents in: the department receives and
    // the partner sends. Direction 1, set below, swaps the two.
    QCOMPARE(w.Keys->GrBDep->title(), QStringLiteral("Получатель"));
    QCOMPARE(w.Keys->GrBPart->title(), QStringLiteral("Отправитель"));
    goodsfilter::Keys k;
    k.direction = 1;
    k.driver = QStringLiteral("Иванов");
    k.plate = QStringLiteral("А123ВС");
    k.paperNum = 7;
    k.goods = 2;
    // The keys go into the boxes and are read back from them, so both ways of the conversion are
    // tested together.
    w.Keys->setKeys(k);
    QCOMPARE(w.Keys->GrBDep->title(), QStringLiteral("Отправитель"));
    QCOMPARE(w.Keys->GrBPart->title(), QStringLiteral("Получатель"));
    const goodsfilter::Keys back = w.Keys->keys();
    QCOMPARE(back.direction, 1);
    QCOMPARE(back.driver, k.driver);
    QCOMPARE(back.plate, k.plate);
    QCOMPARE(back.paperNum, 7);
    // Only the number 7 was put into the keys; reading them back also marks the paper pass as
    // chosen.
    QVERIFY(back.paper);
    QCOMPARE(back.goods, std::optional<int>(2));
    // Only code 2 was set; the name is added when the keys are read back.
    QCOMPARE(back.goodsName, QStringLiteral("Кирпич"));
    // The partner's radio follows the chosen partner.
    QVERIFY(w.Keys->RBPart && !w.Keys->RBPart->isChecked());
    QCOMPARE(w.Keys->RBPart->text(), QStringLiteral("организация-контрагент"));
    w.Keys->ComboPart->setCurrentIndex(0);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it itself to set off the radio button.
    emit w.Keys->ComboPart->activated(0);
    QVERIFY(w.Keys->RBPart->isChecked());
    w.BBClear->click();
    QVERIFY(!w.Keys->RBPart->isChecked());
    QCOMPARE(w.Keys->keys().goods, std::optional<int>());
    QVERIFY(w.Keys->keys().plate.isEmpty());
    f->session.Ini = nullptr;
}

// Unticks two boxes, closes the window and opens another on the same settings file. ChOwn comes
// back unticked; ChPlant comes back ticked although it was unticked too, so its state is not
// carried over.
void TstGoodsWindows::reportTicksRemembered()
{
    IniFile ini(f->t->folder() + QStringLiteral("/Velcora.INI"));
    f->session.Ini = &ini;
    printing::NoOfficeStarter office;
    {
        TFRepTMC w({f->dm, f->session, f->messages, errors, f->clock, office});
        w.Ticks[goodsfilter::ChOwn]->setChecked(false);
        w.Ticks[goodsfilter::ChPlant]->setChecked(false);
        w.reject();
    }
    TFRepTMC w({f->dm, f->session, f->messages, errors, f->clock, office});
    QVERIFY(!w.Ticks[goodsfilter::ChOwn]->isChecked());
    QVERIFY(w.Ticks[goodsfilter::ChPlant]->isChecked());
    QVERIFY(w.Ticks[goodsfilter::ChDriv]->isChecked());
    // Ticked again and closed the same way, so that the settings file does not keep the changed
    // box for a later window.
    w.Ticks[goodsfilter::ChOwn]->setChecked(true);
    w.reject();
    f->session.Ini = nullptr;
}

// Follows the order of checks behind the Create button: the dates, then the start time, then the
// template. As the template is missing throughout, its message proves that everything checked
// before it was accepted.
void TstGoodsWindows::reportWithoutTemplate()
{
    printing::NoOfficeStarter office;
    TFRepTMC w({f->dm, f->session, f->messages, errors, f->clock, office});
    f->messages.clear();
    // Typed in small letters on purpose: pressing Create turns the plate into capitals in the box
    // itself, even though the report is then not built.
    w.Keys->ENum->setText(QStringLiteral("а123вс"));
    w.BBNext->click();
    QCOMPARE(w.Keys->ENum->text(), QStringLiteral("А123ВС"));
    QCOMPARE(f->messages.texts(),
             QStringList{QStringLiteral("Шаблон отчета (Template_RepTMC.xls) не найден!")});
    // A date that is none stops the build first.
    f->messages.clear();
    w.Keys->DE1->setText(QStringLiteral("30.02.2025"));
    w.BBNext->click();
    QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Некорректная дата \"30.02.2025\"")});
    // Has to be emptied, or the date's message would come first again and the time would never be
    // looked at.
    w.Keys->DE1->clear();
    // A start time that does not convert stops the build first.
    f->messages.clear();
    w.Keys->ME1->setText(QStringLiteral("25:00"));
    w.BBNext->click();
    QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Некорректно указано время начала периода!")});
    // A time without its leading zeros is a time: the build goes on to the template.
    f->messages.clear();
    w.Keys->ME1->clear();
    // Typed keys go in where the cursor stands, so it is put at the start for 9:5 to be read from
    // the first place of the field.
    w.Keys->ME1->setCursorPosition(0);
    QTest::keyClicks(w.Keys->ME1, QStringLiteral("9:5"));
    QCOMPARE(w.Keys->keys().t1, QTime(9, 5));
    w.BBNext->click();
    QCOMPARE(f->messages.texts(),
             QStringList{QStringLiteral("Шаблон отчета (Template_RepTMC.xls) не найден!")});
}

void TstGoodsWindows::reportCommands_data()
{
    testsupport::addCommandColumns();
    testsupport::addCommandRows({{"BBNext", {}, "Создать", "BBNext"},
                                 {"BBClear", {}, "Очистить условия", "BBClear"},
                                 {"BBExit", {}, "Выход", "BBExit"},
                                 {"actAll", {}, "Выделить все"},
                                 {"actNone", {}, "Снять выделение"}});
}

void TstGoodsWindows::reportCommands()
{
    printing::NoOfficeStarter office;
    TFRepTMC w({f->dm, f->session, f->messages, errors, f->clock, office});
    testsupport::checkCommandRow(&w, nullptr, &f->messages);
    // The window's pop-up lists the two box commands only.
    QCOMPARE(w.actions(), (QList<QAction*>{w.NAll, w.NNone}));
    w.reject();
}

// Puts a file in the template's place so that the build gets as far as the office, whose fake then
// refuses to open it. Checks that each attempt starts one office and releases it once.
void TstGoodsWindows::reportOfficeFailure()
{
    // The template is there; the office cannot open its copy.
    const QString templatePath = f->session.ExeDir + QString::fromUtf8(goodsreport::TemplateName);
    // Left as found for the tests after, however this one ends.
    struct Tidy {
        QString folder;
        QString templatePath;
        // A reference, so the destructor empties the shared error list itself and not a copy.
        QStringList& reported;
        ~Tidy()
        {
            reported.clear();
            QFile::remove(templatePath);
            // A build leaves its copy of the template in the same folder under a name of this
            // pattern, and these copies go together with the template.
            for (const QString& copy : QDir(folder).entryList({QStringLiteral("Отчет о *.xls")}))
                QFile::remove(folder + copy);
        }
    } tidy{f->session.ExeDir, templatePath, errors.reported};
    errors.reported.clear();
    QFile t(templatePath);
    QVERIFY(t.open(QIODevice::WriteOnly));
    QVERIFY(t.write("шаблон") > 0);
    // Closed before the build so that the bytes are on disk and the file is free to be copied.
    t.close();
    testsupport::FakeOfficeStarter office;
    office.log.openFails = true;
    {
        TFRepTMC w({f->dm, f->session, f->messages, errors, f->clock, office});
        f->messages.clear();
        w.BBNext->click();
        // Told once, and the failed office is let go at once, as by every
        // report window.
        QCOMPARE(errors.reported, QStringList{QStringLiteral("файл не открывается")});
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(office.log.starts, 1);
        QCOMPARE(office.log.releases, QList<printing::ReleaseKind>{printing::ReleaseKind::Quit});
        // No interface may be left after the failure; the second click would otherwise work on an
        // office already told to quit.
        QVERIFY(!w.excel().IXLS());
        // The next report starts a new office.
        w.BBNext->click();
        QCOMPARE(office.log.starts, 2);
        QCOMPARE(office.log.releases.size(), 2);
        w.reject();
    }
    // Still two after the window is gone: both offices were released at the time of their failure,
    // and closing must not release them again.
    QCOMPARE(office.log.releases.size(), 2);
}

// The codes lie around the sign bit of a 32-bit number: 7FFFFFFF is the largest positive one,
// 80000000 the smallest negative one and FFFFFFFF is -1. Each runs twice, typed in hex and typed
// in decimal.
void TstGoodsWindows::cardKeys_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("typedHex");
    for (const char* hex : {"00000001", "7FFFFFFF", "80000000", "A1B2C3D4", "FFFFFFFF"}) {
        QTest::addRow("%s hex", hex) << QString::fromLatin1(hex) << true;
        QTest::addRow("%s dec", hex) << QString::fromLatin1(hex) << false;
    }
}

// Gives card 5 the code under test, saves a document in against it, then finds that document by
// the typed code through the journal's filter and through the report's reading.
void TstGoodsWindows::cardKeys()
{
    QFETCH(QString, hex);
    QFETCH(bool, typedHex);
    db::Database& d = f->d();
    const qint32 code = cardcode::fromHex(hex);
    f->messages.clear();
    // Every data row uses card 5 again, so the documents and the card of the row before are
    // removed first; the single document expected below is then this row's own.
    exec(d, QStringLiteral("delete from IMP_EXP_FREIGHT where CLI_N=5"));
    exec(d, QStringLiteral("delete from CLITAB where N=5"));
    addCard(d, 5, 0, QStringLiteral("Т0005"));
    // The code is stored in both forms, as a signed number in CODE and as hex text in NUM_KD, and
    // both have to name the same card.
    exec(d,
         QStringLiteral(
             "update CLITAB set CODE=?, NUM_KD=?, CLI_KIND=?, LEVEL_KD=7, F_NAME='А123ВС' where N=5"),
         {code, hex, AutoType});
    // A goods-in document saved against the card, as the desk saves it.
    goodsdoc::Context c{d, f->session, f->messages, f->clock, QStringLiteral("КПП-1")};
    goodsdoc::Header h;
    h.plate = QStringLiteral("А123ВС");
    h.docType = 1;
    h.pass = goodsdoc::couple({.paper = false, .card = true, .dec = code}, goodsdoc::PassEvent::Dec);
    const int doc = goodsdoc::save(c, goodsdoc::Direction::In, h, 0).code;
    QVERIFY2(doc > 0, qPrintable(f->messages.texts().join('\n')));
    // The header was given only the code, never the number 5, so this shows that the card was
    // found by its code, negative ones included.
    QCOMPARE(value(d, QStringLiteral("select CLI_N from IMP_EXP_FREIGHT where CODE=?"), {doc}).toInt(), 5);

    // The key typed as the operator types it: hex left by Tab, or the
    // decimal as the card's label gives it (unsigned).
    auto typeKey = [&](GoodsKeysPanel& keys) {
        QLineEdit* box = typedHex ? keys.EHex : keys.EDec;
        box->setFocus();
        // The hex goes in as small letters and must come back in capitals. The decimal is typed
        // unsigned: for FFFFFFFF the signed code -1 becomes 4294967295.
        QTest::keyClicks(box, typedHex ? hex.toLower() : QString::number(quint32(code)));
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(keys.RBMulti->isChecked());
        // Holds for either way of typing, so the decimal box has to fill the hex box too, padded
        // to eight digits: typing 1 gives 00000001.
        QCOMPARE(keys.EHex->text(), hex);
        QCOMPARE(keys.keys().cardCode, code);
    };
    {
        f->session.OperPriv = QStringLiteral("Y");
        TFLogIE w(d, f->session, f->messages, errors);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeKey(*w.Keys);
        w.SetFilterClick();
        QVERIFY2(errors.reported.isEmpty(), qPrintable(errors.reported.join('\n')));
        // The two documents in from initTestCase have no such card, so just the one saved above is
        // left.
        QCOMPARE(w.headers(0).rowCount(), 1);
    }
    {
        printing::NoOfficeStarter office;
        TFRepTMC w({f->dm, f->session, f->messages, errors, f->clock, office});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeKey(*w.Keys);
        // What the report reads with the keys its window hands over.
        const goodsfilter::Keys k = w.Keys->keys();
        // Finding the card and reading its documents share one read-only transaction; the results
        // are plain values and can be compared after it is committed.
        db::Transaction tr(d, db::Transaction::ReadOnly);
        QVERIFY(goodsfilter::usesCard(k));
        const std::optional<int> cardN = goodsfilter::findCardN(tr, k.cardCode);
        QCOMPARE(cardN, std::optional<int>(5));
        const QList<goodsfilter::ReportDoc> docs = goodsfilter::readReportDocs(tr, k, cardN, false, false);
        tr.commit();
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs.first().cliN, std::optional<int>(5));
    }
    QVERIFY2(f->messages.shown.isEmpty(), qPrintable(f->messages.texts().join('\n')));
}

QTEST_MAIN(TstGoodsWindows)
#include "tst_goodswindows.moc"
