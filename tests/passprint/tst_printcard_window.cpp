// "Печать пропуска" offscreen on a fixture database: the layout shown
// first, the editors from the settings, the preview and the print with its
// question, settings and NUMSCHEM, the printer chosen under "Принтер" kept
// for the next opening, and a kept printer gone since named at the print,
// the operator choosing another.

#include "passfixture.h"

#include "passprint/TFPrintCard.h"
#include "passprint/printer.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace passprint;

namespace
{

// These codes are the values that NUMSCHEM and the "Схема" setting hold. The grid sorts by name,
// not by code, so its first row is Second ("Вторая"), and a fallback to the first row gives 2.
enum Layouts { First = 1, Second = 2, Empty = 3, Broken = 4 };

// Members are built in this order and destroyed in reverse. The connection and the INI path both
// come from t, so t has to stay first. A window made from env() works on these same objects, so
// declare it after the fixture and it goes away before them.
struct Fixture {
    std::unique_ptr<testsupport::TestDb> t = coretest::schemaDb();
    std::unique_ptr<db::Database> database = t->connect();
    ScriptedMessages messages;
    IniFile ini{t->folder() + QStringLiteral("/Velcora.INI")};
    RecordingPassPrinter printer;

    // Four layouts for one grid: First has a background and a text field, Second only a
    // background, Empty no items, and Broken a background whose picture can't be read. Tests tell
    // First from Second by colour.
    Fixture()
    {
        db::Database& d = *database;
        passtest::addHolders(d);
        passtest::addLayout(d, First, QStringLiteral("Первая"));
        passtest::Item blue{QStringLiteral("Form"), QRect(0, 0, 320, 200)};
        // Red is the low byte here and blue the high one: 0xFF0000 is checked below as Qt::blue.
        // Swapping the bytes would turn the expected pixels red.
        blue.color = 0xFF0000;
        passtest::addItem(d, First, blue);
        // This field is the only text item of the fixture. For employee 1 it becomes the placement
        // "Иванов", and its font size 12 is the base of the printed size checked in
        // yesPrintsAndRemembers.
        passtest::Item name{QStringLiteral("DBField"), QRect(10, 10, 200, 30)};
        name.field = QStringLiteral("F_NAME");
        name.fontName = QStringLiteral("Arial");
        name.fontSize = 12;
        name.color = 0xFFFFFF;
        passtest::addItem(d, First, name);
        passtest::addLayout(d, Second, QStringLiteral("Вторая"));
        passtest::Item green{QStringLiteral("Form"), QRect(0, 0, 320, 200)};
        green.color = 0x00FF00;
        passtest::addItem(d, Second, green);
        passtest::addLayout(d, Empty, QStringLiteral("Пустая"));
        passtest::addLayout(d, Broken, QStringLiteral("Испорченная"));
        passtest::Item broken{QStringLiteral("Form"), QRect(0, 0, 320, 200)};
        // The bytes have neither a BMP nor a JPEG header, so building this layout ends in the
        // message that emptyAndBrokenLayouts expects.
        broken.bitmap = QByteArray("not a picture");
        passtest::addItem(d, Broken, broken);
    }
    PrintCardEnv env() { return {*database, messages, ini, printer}; }
    // As the opener does it.
    std::unique_ptr<TFPrintCard> open(const cards::PrintCardRequest& r)
    {
        auto w = std::make_unique<TFPrintCard>(env());
        w->setRequest(r);
        w->QSchOpen();
        w->FormShow();
        return w;
    }
    // Returned as a QVariant so that a test can tell null, nothing remembered yet, from a stored
    // code.
    QVariant numSchem(int uid)
    {
        return db::scalar(*database, QStringLiteral("select NUMSCHEM from PERSONNEL where USER_ID=?"), {uid});
    }
    QString setting(const QString& key) { return ini.readString(QStringLiteral("Печать пропуска"), key); }
};

// The second field is the USER_ID whose NUMSCHEM is read on opening and written after printing.
// The guest has 0 there, so no employee's layout is read or changed.
const cards::PrintCardRequest staffWithCard{100, 1, false, 1};
const cards::PrintCardRequest guest{200, 0, false, 0};

// The whole page as shown, with the card on it. The card alone is surface().image, which has its
// own pixel coordinates starting at (0, 0).
QImage preview(const TFPrintCard& w)
{
    return w.ImagePreview->pixmap().toImage();
}

} // namespace

// Each test builds its own Fixture, so no settings, NUMSCHEM or print jobs carry over from one to
// the next. A slot ending in _data supplies the rows for the slot of the same name, which runs
// once per row.
class TstPrintCardWindow : public QObject
{
    Q_OBJECT

private slots:
    void createsWithItsParts();
    void layoutShownFirst_data();
    void layoutShownFirst();
    void editorsFromTheSettings();
    void offsetsRedrawAndMovesRebuild();
    void noWritesNothing();
    void yesPrintsAndRemembers();
    void noPrinterAsksForOne_data();
    void noPrinterAsksForOne();
    void noPrinterQtSetupChoosesPdf();
    void printerChoiceKept_data();
    void printerChoiceKept();
    void pdfFileChoiceKept();
    void refusedJobKeepsTheLayout();
    void emptyAndBrokenLayouts();
};

void TstPrintCardWindow::createsWithItsParts()
{
    Fixture f;
    auto w = f.open(guest);
    QCOMPARE(w->windowTitle(), QStringLiteral("Печать пропуска"));
    QCOMPARE(help::helpContext(w.get()), 118);
    QCOMPARE(w->BBPrint->text(), QStringLiteral("Печать"));
    QCOMPARE(w->BBSetP->text(), QStringLiteral("Принтер"));
    QCOMPARE(w->BBClose->text(), QStringLiteral("Выход"));
    QCOMPARE(w->ChFon->text(), QStringLiteral("Не растягивать фоновый рисунок"));
    QCOMPARE(w->SE_X->maximum(), 150);
    // The editors with 1 in their name hold hundredths of a millimetre, so 99 is their top: one
    // more would be a whole millimetre, which belongs to the editor beside it.
    QCOMPARE(w->SE_X1->maximum(), 99);
    QCOMPARE(w->SE_Y->maximum(), 150);
    QCOMPARE(w->SE_W->maximum(), 300);
    QCOMPARE(w->SE_H1->maximum(), 99);
    const QAbstractItemModel* m = w->DBGridSch->model();
    QCOMPARE(m->rowCount(), 4);
    // The model also has hidden columns, so the title column is looked up by visibility and not by
    // a fixed index.
    int shown = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!w->DBGridSch->isColumnHidden(c))
            shown = c;
    QCOMPARE(m->headerData(shown, Qt::Horizontal).toString(), QStringLiteral("Схемы пропусков"));
    QCOMPARE(m->index(0, shown).data().toString(), QStringLiteral("Вторая"));
    // The first layout is built on opening.
    QCOMPARE(w->currentCode(), int(Second));
    // The default card on the printer's 200 x 287 mm page.
    QCOMPARE(preview(*w).size(), QSize(769, 1090));
    w->BBSetP->click();
    QCOMPARE(f.printer.setups, 1);
}

// The rows set out the precedence: a NUMSCHEM other than null and 0 wins, then the "Схема"
// setting, then the first grid row. In "no employee" the table still holds 2 for USER_ID 1, but
// the request names nobody, so the setting decides.
void TstPrintCardWindow::layoutShownFirst_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("numSchem");
    QTest::addColumn<int>("uid");
    QTest::addColumn<int>("code");
    QTest::newRow("NUMSCHEM 2 beats Схема 1") << "1" << QVariant(2) << 1 << int(Second);
    QTest::newRow("NUMSCHEM 0 does not") << "1" << QVariant(0) << 1 << int(First);
    QTest::newRow("NUMSCHEM null does not") << "1" << QVariant() << 1 << int(First);
    QTest::newRow("no employee") << "1" << QVariant(2) << 0 << int(First);
    QTest::newRow("nothing remembered: the first row") << "" << QVariant() << 1 << int(Second);
    QTest::newRow("a code not there: the first row") << "99" << QVariant() << 1 << int(Second);
}

void TstPrintCardWindow::layoutShownFirst()
{
    QFETCH(QString, setting);
    QFETCH(QVariant, numSchem);
    QFETCH(int, uid);
    QFETCH(int, code);
    Fixture f;
    // An empty value in the row means the key is left out of the INI file altogether, as on a
    // first run.
    if (!setting.isEmpty())
        f.ini.writeString(QStringLiteral("Печать пропуска"), QStringLiteral("Схема"), setting);
    f.database->execute(QStringLiteral("update PERSONNEL set NUMSCHEM=? where USER_ID=1"), {numSchem});
    auto w = f.open({uid ? 100 : 200, uid, false, uid ? 1 : 0});
    QCOMPARE(w->currentCode(), code);
    // Falling back, even from a code that no layout has, happens without a message.
    QVERIFY(f.messages.shown.isEmpty());
}

void TstPrintCardWindow::editorsFromTheSettings()
{
    Fixture f;
    {
        // No settings are written yet, so these are the defaults: a card of 84.05 x 53.03 mm at
        // offset 0. The block closes this window, and the values checked after it come from a new
        // opening.
        auto w = f.open(guest);
        QCOMPARE(w->SE_W->value(), 84);
        QCOMPARE(w->SE_W1->value(), 5);
        QCOMPARE(w->SE_H->value(), 53);
        QCOMPARE(w->SE_H1->value(), 3);
        QCOMPARE(w->SE_X->value(), 0);
        QVERIFY(!w->ChFon->isChecked());
    }
    // Only some keys are written, so the others must still take their defaults. "Stretch" is the
    // reverse of the check box, which says "do not stretch": 0 gives a checked box.
    f.ini.writeStrings(QStringLiteral("Печать пропуска"),
                       {{QStringLiteral("Смещение X"), QStringLiteral("12")},
                        {QStringLiteral("Смещение Y1"), QStringLiteral("34")},
                        {QStringLiteral("Size X"), QStringLiteral("86")},
                        {QStringLiteral("Stretch"), QStringLiteral("0")}});
    auto w = f.open(guest);
    QCOMPARE(w->SE_X->value(), 12);
    QCOMPARE(w->SE_Y1->value(), 34);
    QCOMPARE(w->SE_W->value(), 86);
    QVERIFY(w->ChFon->isChecked());
    // "Смещение Y" is absent and counts as 0, and the 34 hundredths make 0.34 mm.
    QCOMPARE(w->settings().offsetYmm(), 0.34);
    // The layout shown is built with them.
    QCOMPARE(w->surface().cardWidth, 86.05);
}

void TstPrintCardWindow::offsetsRedrawAndMovesRebuild()
{
    Fixture f;
    auto w = f.open(staffWithCard);
    QVERIFY(w->locate(First));
    QImage before = preview(*w);
    // The surface at (5, 5) on the page.
    QCOMPARE(QColor(before.pixel(6, 6)), QColor(Qt::blue));
    QCOMPARE(w->surface().placements.last().text, QStringLiteral("Иванов"));
    // An offset only redraws, and at once: the card moves 100 mm to the right, about 380 pixels,
    // and the same pixel becomes bare page. The picture keeps its size because the page has not
    // changed.
    w->SE_X->setValue(100);
    QImage after = preview(*w);
    QCOMPARE(QColor(after.pixel(6, 6)), QColor(Qt::white));
    QCOMPARE(after.size(), before.size());
    // A move rebuilds: the green layout.
    QVERIFY(w->locate(Second));
    // The background is not counted among the placements, so a layout with nothing but a "Form"
    // has none.
    QCOMPARE(w->surface().placements.size(), 0);
    QCOMPARE(QColor(w->surface().image.pixel(1, 1)), QColor(Qt::green));
    // The card size takes effect at the next build.
    w->SE_W->setValue(168);
    w->SE_W1->setValue(10);
    // Still the old width: changing the size editors does not rebuild the surface. The click on
    // the check box does, and then picks up 168 + 0.10.
    QCOMPARE(w->surface().cardWidth, 84.05);
    w->ChFon->click();
    QCOMPARE(w->surface().cardWidth, 168.10);
}

void TstPrintCardWindow::noWritesNothing()
{
    Fixture f;
    auto w = f.open(staffWithCard);
    QVERIFY(w->locate(First));
    // The answer is scripted before the click, because the question is asked and answered inside
    // it.
    f.messages.answers = {IMessages::Answer::No};
    w->BBPrint->click();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Печатать пропуск?")});
    // The section does not exist at all, which also shows that opening the window and moving
    // between layouts write no settings. They are saved only once the operator agrees.
    QVERIFY(!f.ini.sectionExists(QStringLiteral("Печать пропуска")));
    QVERIFY(f.printer.jobs.isEmpty());
    QVERIFY(f.numSchem(1).isNull());
}

void TstPrintCardWindow::yesPrintsAndRemembers()
{
    Fixture f;
    auto w = f.open(staffWithCard);
    QVERIFY(w->locate(First));
    w->SE_X->setValue(10);
    w->SE_Y->setValue(20);
    w->SE_Y1->setValue(50);
    w->ChFon->setChecked(true);
    // No answer is scripted here, and the question then counts as answered with yes. The other
    // printing tests rely on this too.
    w->BBPrint->click();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Печатать пропуск?")});
    QCOMPARE(f.printer.jobs.size(), 1);
    // The numbers fit 300 dots per inch: 10 mm is 118.1 dots and 20 + 0.50 mm is 242.1. The card's
    // 84.05 x 53.03 mm gives 992.7 x 626.3, and the fraction is dropped, not rounded, hence 992.
    QCOMPARE(f.printer.jobs.first().at, QPoint(118, 242));
    QCOMPARE(f.printer.jobs.first().pass.size(), QSize(992, 626));
    // Near the far corner and clear of the name field, so it shows that the background fills the
    // pass at print size, not just its first 320 x 200 pixels.
    QCOMPARE(QColor(f.printer.jobs.first().pass.pixel(900, 600)), QColor(Qt::blue));
    QCOMPARE(f.setting(QStringLiteral("Схема")), QStringLiteral("1"));
    QCOMPARE(f.setting(QStringLiteral("Смещение X")), QStringLiteral("10"));
    QCOMPARE(f.setting(QStringLiteral("Смещение X1")), QStringLiteral("0"));
    QCOMPARE(f.setting(QStringLiteral("Смещение Y")), QStringLiteral("20"));
    QCOMPARE(f.setting(QStringLiteral("Смещение Y1")), QStringLiteral("50"));
    QCOMPARE(f.setting(QStringLiteral("Size X")), QStringLiteral("84"));
    QCOMPARE(f.setting(QStringLiteral("Size X1")), QStringLiteral("5"));
    QCOMPARE(f.setting(QStringLiteral("Size Y")), QStringLiteral("53"));
    QCOMPARE(f.setting(QStringLiteral("Size Y1")), QStringLiteral("3"));
    // The box is checked, so the stored value is 0, the same reversal as on reading.
    QCOMPARE(f.setting(QStringLiteral("Stretch")), QStringLiteral("0"));
    QCOMPARE(f.numSchem(1).toInt(), int(First));
    // The preview shows the printed pass at the surface's size.
    QCOMPARE(w->surface().image.size(), QSize(320, 200));
    // The surface keeps its 320 x 200 pixels, but the text placement is that of the printed pass:
    // font size 12 enlarged about 3.1 times, as 320 became 992.
    QCOMPARE(w->surface().placements.first().points, 38);

    // A guest card: nothing is remembered for anybody.
    auto g = f.open(guest);
    QVERIFY(g->locate(Second));
    g->BBPrint->click();
    QCOMPARE(f.printer.jobs.size(), 2);
    // The guest's print saves layout 2 in the common settings, while the employee's NUMSCHEM stays
    // at 1 from the print before.
    QCOMPARE(f.numSchem(1).toInt(), int(First));
    QCOMPARE(f.setting(QStringLiteral("Схема")), QStringLiteral("2"));
}

void TstPrintCardWindow::noPrinterAsksForOne_data()
{
    QTest::addColumn<bool>("operatorChooses");
    QTest::newRow("set-up cancelled") << false;
    QTest::newRow("a printer chosen") << true;
}

// No printer installed: "Печать" says so and opens the set-up; the printer
// chosen there prints and is kept.
void TstPrintCardWindow::noPrinterAsksForOne()
{
    QFETCH(bool, operatorChooses);
    Fixture f;
    f.printer.present = false;
    f.printer.chooseOnSetup = operatorChooses;
    auto w = f.open(staffWithCard);
    QVERIFY(w->locate(First));
    // The preview takes a 200 x 290 mm page.
    const PreviewPlacement p = previewPlacement(QSize(320, 200), 84.05, 53.03, QSizeF(200, 290), 0, 0);
    QCOMPARE(preview(*w).size(), p.picture);
    w->BBPrint->click();
    QCOMPARE(f.printer.setups, 1);
    QCOMPARE(f.messages.shown.first().kind, IMessages::Kind::Warning);
    // Cancelling the set-up ends the print before the question is asked, so neither a job nor a
    // settings section appears.
    if (!operatorChooses) {
        QCOMPARE(f.messages.texts(), QStringList{noPrinterText()});
        QVERIFY(f.printer.jobs.isEmpty());
        QVERIFY(!f.ini.sectionExists(QStringLiteral("Печать пропуска")));
        return;
    }
    QCOMPARE(f.messages.texts(), (QStringList{noPrinterText(), QStringLiteral("Печатать пропуск?")}));
    QCOMPARE(f.printer.jobs.size(), 1);
    QCOMPARE(f.setting(QStringLiteral("Printer")), QStringLiteral("Карточный принтер"));
}

// Qt's printer on a computer with no printer: the set-up dialog opens at
// "Печать", and the PDF file chosen there is printed.
void TstPrintCardWindow::noPrinterQtSetupChoosesPdf()
{
    Fixture f;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Пропуск.pdf"));
    QtPassPrinter printer;
    // Replaces the computer's own printer list, so the test gives the same result on a machine
    // that has printers.
    printer.installedPrinters = [] { return QStringList{}; };
    int setups = 0;
    // Takes the place of the modal dialog, which would wait for an operator. It changes the
    // QPrinter as the dialog would and returns Accepted, and that makes the window take over the
    // choice.
    printer.execSetup = [&](QPrinter& p, QWidget*) {
        ++setups;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return int(QDialog::Accepted);
    };
    QVERIFY(!printer.installed());
    TFPrintCard w({*f.database, f.messages, f.ini, printer});
    w.setRequest(staffWithCard);
    w.QSchOpen();
    w.FormShow();
    QVERIFY(w.locate(First));
    w.BBPrint->click();
    QCOMPARE(setups, 1);
    QCOMPARE(f.messages.texts(), (QStringList{noPrinterText(), QStringLiteral("Печатать пропуск?")}));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes, so the job really reached the file and did not just
    // create it.
    QCOMPARE(file.read(5), QByteArray("%PDF-"));
    QCOMPARE(f.setting(QStringLiteral("PrinterFile")), pdf);
}

// With the kept printer still installed the set-up never opens, so operatorChooses has no effect
// in the first row.
void TstPrintCardWindow::printerChoiceKept_data()
{
    QTest::addColumn<bool>("stillInstalled");
    QTest::addColumn<bool>("defaultPrinter"); // another printer is installed as the default
    QTest::addColumn<bool>("operatorChooses");
    QTest::newRow("the card printer") << true << true << false;
    QTest::newRow("gone, a default printer, another chosen") << false << true << true;
    QTest::newRow("gone, a default printer, set-up cancelled") << false << true << false;
    QTest::newRow("gone, no printer left, another chosen") << false << false << true;
    QTest::newRow("gone, no printer left, set-up cancelled") << false << false << false;
}

// A card printer that is not the default, chosen under "Принтер", is the
// printer of the next opening. One gone since is named at "Печать" and the
// operator chooses another; the pass never goes to the default unasked.
void TstPrintCardWindow::printerChoiceKept()
{
    QFETCH(bool, stillInstalled);
    QFETCH(bool, defaultPrinter);
    QFETCH(bool, operatorChooses);
    Fixture f;
    f.printer.onSetup = {QStringLiteral("Evolis Primacy"), {}};
    // The window is a temporary and is gone at the end of this statement. The choice can reach the
    // next window only through the INI file, and it is written there by "Принтер" itself, without
    // a print.
    f.open(staffWithCard)->BBSetP->click();
    QCOMPARE(f.setting(QStringLiteral("Printer")), QStringLiteral("Evolis Primacy"));

    RecordingPassPrinter next; // as every opening makes it: the default
    next.present = defaultPrinter;
    next.printers = {QStringLiteral("Zebra ZC300")};
    next.onSetup = {QStringLiteral("Zebra ZC300"), {}};
    next.chooseOnSetup = operatorChooses;
    if (stillInstalled)
        next.printers << QStringLiteral("Evolis Primacy");
    TFPrintCard w({*f.database, f.messages, f.ini, next});
    w.setRequest(staffWithCard);
    w.QSchOpen();
    w.FormShow();
    QVERIFY(w.locate(First));
    // From here on only the messages of the click on "Печать" are counted.
    f.messages.clear();
    w.BBPrint->click();
    if (stillInstalled) {
        QVERIFY(next.choice() == (PrinterChoice{QStringLiteral("Evolis Primacy"), {}}));
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Печатать пропуск?")});
        QCOMPARE(next.jobs.size(), 1);
        QCOMPARE(next.setups, 0);
        return;
    }
    // The name of the missing printer is held until another one is chosen. That is why a cancelled
    // set-up leads to the same warning at the next click.
    QCOMPARE(w.gonePrinter(), operatorChooses ? QString() : QStringLiteral("Evolis Primacy"));
    const QString gone =
        QStringLiteral("Принтер \"Evolis Primacy\" не установлен. Выберите принтер для печати пропусков.");
    QCOMPARE(next.setups, 1);
    if (!operatorChooses) {
        QCOMPARE(f.messages.texts(), QStringList{gone});
        QVERIFY(next.jobs.isEmpty());
        // Cancelling leaves the kept name in the settings; neither the default printer nor an
        // empty value replaces it.
        QCOMPARE(f.setting(QStringLiteral("Printer")), QStringLiteral("Evolis Primacy"));
        QVERIFY(f.numSchem(1).isNull());
        // Asked again at the next "Печать".
        w.BBPrint->click();
        QCOMPARE(next.setups, 2);
        QVERIFY(next.jobs.isEmpty());
        return;
    }
    QCOMPARE(f.messages.texts(), (QStringList{gone, QStringLiteral("Печатать пропуск?")}));
    QCOMPARE(next.jobs.size(), 1);
    QVERIFY(next.choice() == (PrinterChoice{QStringLiteral("Zebra ZC300"), {}}));
    QCOMPARE(f.setting(QStringLiteral("Printer")), QStringLiteral("Zebra ZC300"));
    // The printer chosen is the printer from now on.
    f.messages.clear();
    w.BBPrint->click();
    // The choice cleared the missing name, so the second print goes straight to the question.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Печатать пропуск?")});
    QCOMPARE(next.jobs.size(), 2);
}

// Qt's printer: a PDF file chosen in the set-up dialog is where the next
// opening prints.
void TstPrintCardWindow::pdfFileChoiceKept()
{
    Fixture f;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Пропуск.pdf"));
    {
        QtPassPrinter chosen;
        chosen.execSetup = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return int(QDialog::Accepted);
        };
        TFPrintCard w({*f.database, f.messages, f.ini, chosen});
        // "Принтер" works without the opening steps: choosing a printer needs neither a request
        // nor a layout.
        w.BBSetP->click();
    }
    QCOMPARE(f.setting(QStringLiteral("PrinterFile")), pdf);

    QtPassPrinter next;
    // Any dialog opened from here on is cancelled, so the file name can come only from the
    // settings.
    next.execSetup = [](QPrinter&, QWidget*) { return int(QDialog::Rejected); };
    TFPrintCard w({*f.database, f.messages, f.ini, next});
    w.setRequest(staffWithCard);
    w.QSchOpen();
    w.FormShow();
    QCOMPARE(next.choice().pdfFile, pdf);
    // A chosen PDF file counts as a printer, so printing needs no set-up even on a computer that
    // has none.
    QVERIFY(next.installed());
    QVERIFY(w.locate(First));
    w.BBPrint->click();
    // The first window never printed, so the file found here was written by the second one.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(5), QByteArray("%PDF-"));
    // A cancelled set-up dialog keeps the choice.
    w.BBSetP->click();
    QCOMPARE(f.setting(QStringLiteral("PrinterFile")), pdf);
}

void TstPrintCardWindow::refusedJobKeepsTheLayout()
{
    Fixture f;
    // A layout is remembered beforehand, and the test then prints a different one. If NUMSCHEM
    // were written before the job was accepted, it would read 1 at the end instead of 2.
    f.database->execute(QStringLiteral("update PERSONNEL set NUMSCHEM=2 where USER_ID=1"));
    f.printer.refuse = QStringLiteral("принтер \"Kyocera\" недоступен");
    auto w = f.open(staffWithCard);
    QVERIFY(w->locate(First));
    w->BBPrint->click();
    // The printer's reason comes without a full stop; the window puts its own words before it and
    // the stop after it. It is the last message because the print question came first.
    QCOMPARE(f.messages.last(), QStringLiteral("Пропуск не напечатан: принтер \"Kyocera\" недоступен."));
    QCOMPARE(f.messages.shown.last().kind, IMessages::Kind::Error);
    QCOMPARE(f.numSchem(1).toInt(), int(Second));
}

void TstPrintCardWindow::emptyAndBrokenLayouts()
{
    Fixture f;
    auto w = f.open(staffWithCard);
    QVERIFY(w->locate(First));
    const QImage shown = preview(*w);
    // A layout without items keeps the preview.
    QVERIFY(w->locate(Empty));
    QCOMPARE(preview(*w), shown);
    // An unreadable background: a message, the preview kept.
    QVERIFY(w->locate(Broken));
    QCOMPARE(f.messages.last(),
             QStringLiteral("Не удалось загрузить рисунок элемента \"Form\": это не BMP и не JPEG."));
    QCOMPARE(preview(*w), shown);
    f.messages.clear();
    // The empty layout prints an empty page and is remembered.
    QVERIFY(w->locate(Empty));
    w->BBPrint->click();
    QCOMPARE(f.printer.jobs.size(), 1);
    // With no items there is no surface to draw, so the job carries a null image. It still counts
    // as a successful print, and NUMSCHEM becomes 3.
    QVERIFY(f.printer.jobs.first().pass.isNull());
    QCOMPARE(f.numSchem(1).toInt(), int(Empty));
}

// Supplies main() with an application object, which widgets and pixmaps need. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstPrintCardWindow)
#include "tst_printcard_window.moc"
