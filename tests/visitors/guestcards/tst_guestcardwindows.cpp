// "Гостевые карты" and "Редактирование гостевой карты" on the offscreen
// platform over a real database: the editor offered with D or W only,
// "Печать пропуска" opening the print window for the card chosen when the
// workstation's wiring opens the list, the search, marking lost, the editor
// filled, saved and re-read by the list, "Изменить" for a superadmin only,
// and the editor's withdrawal.

#include "../guestcardsupport.h"

#include "cards/TFFindCard.h"
#include "cards/TFNewNumP.h"
#include "core/base/appexception.h"
#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/scopedsql.h"
#include "core/mainwindow/TFMain.h"
#include "core/reader/cardreader.h"
#include "passprint/TFPrintCard.h"
#include "printing/spreadsheet.h"
#include "shared/errorreport.h"
#include "shared/launcher.h"
#include "shared/querymodel.h"
#include "shared/timefield.h"
#include "tests/photo/smallread.h"
#include "tests/support/commandtable.h"
#include "tests/support/filtervalues.h"
#include "visitors/TDMBuro.h"
#include "visitors/guestcards/TFEdGuest.h"
#include "visitors/guestcards/TFGCards.h"
#include "visitors/wiring.h"

#include <QApplication>
#include <QTimer>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace guesttest;

// Drives the list and the editor without anyone at the screen. The windows take a function in
// place of running a dialog: execEdit, execFind and execNewNum receive the finished dialog, fill
// it, press its buttons and return its result. The click that opens it therefore returns only when
// the checks inside are done, and the test goes on with what the list shows. Each test opens a
// list of its own over one shared database whose rows init() resets.
class TstGuestCardWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void editorOfferedWithDOrW_data();
    void editorOfferedWithDOrW();
    void passPrintingFromTheWiring();
    void search();
    void markLost();
    void editorFilledSavedAndReread();
    void editorStoredPhotoShownAfterASmallRead();
    void editorHostileText_data();
    void editorHostileText();
    void editorTimesWithoutLeadingZero();
    void editorUnchangedSaveKeepsTheRow_data();
    void editorUnchangedSaveKeepsTheRow();
    void numberButtonForSuperadminOnly_data();
    void numberButtonForSuperadminOnly();
    void editorWithdrawal();
    void listCommands_data();
    void listCommands();
    void editorCommands_data();
    void editorCommands();

private:
    // Opens the list as the operator of the current session, so rights have to be set before the
    // call. It gives nullptr when the list could not be read; callers verify the pointer before
    // using it.
    std::unique_ptr<TFGCards> list()
    {
        auto w = std::make_unique<TFGCards>(m_s->desk(), m_reader, m_errors, m_starter, m_plants);
        if (!w->openList())
            return nullptr;
        return w;
    }
    // The row a card has in the list now, or -1 if it is not there. Rows move when the list is
    // re-read, so it is asked anew and not kept.
    int rowOf(TFGCards& w, int cliN)
    {
        for (int r = 0; r < w.grid().rowCount(); ++r)
            if (w.grid().row(r).value(guestcards::cN).toInt() == cliN)
                return r;
        return -1;
    }

    std::unique_ptr<testsupport::TestDb> m_t;
    // Declared after the database, so the station working on it is destroyed first.
    std::unique_ptr<Station> m_s;
    NoCardReader m_reader;
    RecordingReporter m_errors;
    printing::NoOfficeStarter m_starter;
    ScopedStatement m_plants{opersql::QMyPlant(), 1};
};

// The schema is built once for the suite; the connection used to prepare it is closed again at the
// end of the statement.
void TstGuestCardWindows::initTestCase()
{
    m_t = coretest::schemaDb();
    prepare(*m_t->connect());
}

// Card 1 is free and without a firm, card 2 is issued and belongs to the operator's firm 5. Card 2
// also has a validity until 18:00 and doors 1 and 3 (0x05 = bits 0 and 2), which the editor tests
// expect to see and to find again after saving.
void TstGuestCardWindows::init()
{
    m_s = std::make_unique<Station>(*m_t);
    db::Database& d = *m_s->d;
    reset(d);
    addCard(d, 1, 3340101, 0);
    addCard(d, 2, 3340102, 5);
    issued(d, 2, 3340102, QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
    exec(d, QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (2, '2025-03-15 18:00')"));
    exec(d, QStringLiteral("insert into CLIDOORACCESS (CLI_N, DOORS) values (2, ?)"),
         {QByteArray(1, '\x05') + QByteArray(63, '\0')});
}

void TstGuestCardWindows::editorOfferedWithDOrW_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("offered");
    // The command disabled by the window: the double click runs it no more
    // than its key or its button.
    QTest::addColumn<bool>("disabled");
    // F alone allows other work with the card but not the editor; either D or W added to it is
    // enough.
    QTest::newRow("F") << "F" << false << false;
    QTest::newRow("FD") << "FD" << true << false;
    QTest::newRow("FW") << "FW" << true << false;
    QTest::newRow("FD, command disabled") << "FD" << true << true;
}

// The double click is a second way into the editor beside the command, so it has to respect the
// command's state and not only the operator's rights.
void TstGuestCardWindows::editorOfferedWithDOrW()
{
    QFETCH(QString, rights);
    QFETCH(bool, offered);
    QFETCH(bool, disabled);
    m_s->session.OperPriv = rights;
    auto w = list();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Гостевые карты"));
    QCOMPARE(w->grid().rowCount(), 2);
    int opened = 0;
    bool returnOffered = false;
    // Counts the openings instead of running the dialog. Nothing is shown here, so the button is
    // asked with isVisibleTo(): would it be seen if its window were? isVisible() would be false in
    // each case.
    w->execEdit = [&](TFEdGuest& e) {
        ++opened;
        returnOffered = e.BBReturn->isVisibleTo(&e);
        return int(QDialog::Rejected);
    };
    QCOMPARE(w->NEdit->isEnabled(), offered);
    if (disabled)
        w->NEdit->setEnabled(false);
    // The signal is emitted directly, which reaches the handler even where the command is
    // disabled; the handler itself has to hold back.
    emit w->DBGrid->doubleClicked(w->grid().index(0, 0));
    QCOMPARE(opened, offered && !disabled ? 1 : 0);
    QCOMPARE(returnOffered, offered && !disabled);
}

void TstGuestCardWindows::passPrintingFromTheWiring()
{
    // The workstation as the program wires it, on the suite's database.
    TOperatorSession session;
    session.TestMode = true;
    session.IsSuperAdmin = true;
    // All letters, so that no missing right hides the command whose wiring is tested.
    session.OperPriv = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    session.ExeDir = m_t->folder() + u'/';
    ScriptedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    TMainDM dm(session, messages, launcher, clock);
    // A second connection to the suite's database, so the list shows the cards init() has put
    // there.
    dm.connect(m_t->params());
    TDMFirm firm(dm);
    TDMOper oper(dm);
    TAppException handler(messages, &dm);
    printing::NoOfficeStarter office;
    TFMain main(dm, firm, oper, session, messages, launcher, clock, &handler);
    TDMBuro buro(dm);
    // Must come before the opening below: it registers the opener found under "NGCards" and gives
    // the list its pass printing.
    wireVisitors(main, office, buro);

    // The list: card 2 chosen, "Печать пропуска"; the print window: its card.
    QStringList opened;
    // The state of the walk. triggered keeps the command from being given twice while the print
    // window is still on its way; printed tells the second look at the list from the first.
    bool enabledBefore = true, enabled = false, triggered = false, printed = false;
    int printedCard = 0;
    QTimer closer;
    // open() blocks in the windows' own event loops, so the test acts from a timer that fires
    // inside them and looks at which modal window is on top. The steps are: list, choose card 2
    // and print; print window, note its card and close; list again, close.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* list = qobject_cast<TFGCards*>(w)) {
            if (printed) {
                opened << QStringLiteral("TFGCards");
                list->reject();
            } else if (!triggered) {
                triggered = true;
                opened << QStringLiteral("TFGCards");
                list->moveTo(0);
                // Already on the first row the command must be enabled, and there must be rows at
                // all; without the wiring the list does not offer it.
                enabledBefore = list->NPrint->isEnabled() && list->grid().rowCount() > 0;
                list->moveTo(rowOf(*list, 2));
                enabled = list->NPrint->isEnabled();
                // Queued, so that this slot returns before the print window opens. A direct
                // trigger would run that window's event loop inside the slot.
                QMetaObject::invokeMethod(list->NPrint, &QAction::trigger, Qt::QueuedConnection);
            }
        } else if (auto* print = qobject_cast<TFPrintCard*>(w)) {
            opened << QStringLiteral("TFPrintCard");
            printedCard = print->request().CLI_N;
            // The request names the card and carries no user number, as a guest pass is printed
            // for a card.
            QCOMPARE(print->request().UID, 0);
            printed = true;
            print->reject();
        }
    });
    // An interval of 0 fires whenever the event loop has nothing else to do. It has to run before
    // open(), which does not return until the list is closed.
    closer.start(0);
    main.openers().open(QStringLiteral("NGCards"), &main);
    closer.stop();
    // The list comes twice because closing the print window must lead back to it and not end it.
    QCOMPARE(opened, (QStringList{QStringLiteral("TFGCards"), QStringLiteral("TFPrintCard"),
                                  QStringLiteral("TFGCards")}));
    QVERIFY(enabledBefore);
    QVERIFY(enabled);
    QCOMPARE(printedCard, 2);
}

// Three searches in one open list, each through the find dialog: by the beginning of a name, by a
// name nobody has, by the decimal code.
void TstGuestCardWindows::search()
{
    auto w = list();
    QVERIFY(w);
    // From the first row, so that reaching card 2 proves the search has moved the selection.
    w->moveTo(0);
    w->execFind = [](TFFindCard& f) {
        f.ChFio->setChecked(true);
        f.EFio->setText(QStringLiteral("орл"));
        return int(QDialog::Accepted);
    };
    w->SBFindClick();
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cN).toInt(), 2);
    // Hostile text is an ordinary name that does not exist: the operator is told so, and no error
    // comes up.
    w->execFind = [](TFFindCard& f) {
        f.ChFio->setChecked(true);
        f.EFio->setText(testsupport::hostile::Injection);
        return int(QDialog::Accepted);
    };
    w->SBFindClick();
    QCOMPARE(m_s->messages.last(), QStringLiteral("Посетитель с такой фамилией не найден!"));
    // Card 1 stands above the card the first search stopped at, so the search must not merely go
    // on downwards.
    w->execFind = [](TFFindCard& f) {
        f.ChFio->setChecked(false);
        f.RBDec->setChecked(true);
        f.EDec->setText(QStringLiteral("3340101"));
        return int(QDialog::Accepted);
    };
    w->SBFindClick();
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cN).toInt(), 1);
}

void TstGuestCardWindows::markLost()
{
    auto w = list();
    QVERIFY(w);
    // The command works on the current row, so the card is chosen first.
    w->moveTo(rowOf(*w, 2));
    w->NLostPop->trigger();
    QCOMPARE(m_s->messages.texts(),
             QStringList{QStringLiteral("Отметить карту как утерянную (неисправную)?")});
    // The list has been re-read and the same card is still the current one, now with its new name
    // and level.
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cFName).toString(),
             QStringLiteral("Карта утеряна (неисправна)"));
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cLevel).toInt(), 32);
    QCOMPARE(m_s->sent, QList<int>{2});
}

// One pass through the editor: the fields as filled from the card, two of them changed, the
// saving, and then the list and the tables after it.
void TstGuestCardWindows::editorFilledSavedAndReread()
{
    auto w = list();
    QVERIFY(w);
    w->moveTo(rowOf(*w, 2));
    // The checks sit in a function the window calls. If the editor never opened they would be
    // skipped silently; this flag turns that into a failure.
    bool checked = false;
    w->execEdit = [&](TFEdGuest& e) {
        checked = true;
        // A failing QCOMPARE leaves its function with a plain return, which a function returning
        // int does not allow. The inner function without a result takes the checks, and the outer
        // one still returns the dialog's result.
        [&] {
            QCOMPARE(e.windowTitle(), QStringLiteral("Редактирование гостевой карты"));
            QCOMPARE(e.CliN, 2);
            QCOMPARE(e.CDec, 3340102);
            // The name a card goes by when nobody has it; editorWithdrawal() finds it in the list
            // after the card is taken back.
            QCOMPARE(e.NGuest, QStringLiteral("Гостевая"));
            QCOMPARE(e.ComboTp->currentText(), QStringLiteral("Гость"));
            QCOMPARE(e.ENumPr->text(), QStringLiteral("Г0002"));
            QCOMPARE(e.SpinLevel->value(), 5);
            QCOMPARE(e.SpinLevel->maximum(), 32);
            QCOMPARE(e.EF_Name->text(), QStringLiteral("Орлов"));
            QCOMPARE(e.ComboOrg->currentText(), QStringLiteral("Техсервис"));
            QCOMPARE(e.ComboPlant->currentText(), QStringLiteral("Завод"));
            QCOMPARE(e.METime->text(), QStringLiteral("18:00"));
            // The mask 0x05 read as ticks: doors 1 and 3 on, door 2 off.
            QCOMPARE(e.Doors->ticks(), (QList<bool>{true, false, true}));
            // A door of another firm is shown but locked.
            QVERIFY(!e.Doors->isEnabledDoor(2));
            QVERIFY(!e.BBNum->isVisibleTo(&e));
            e.EF_Name->setText(QStringLiteral("  иванов "));
            e.METime->setText(QStringLiteral("19:15"));
            // The slot is called directly, so the saving and its message are over when the next
            // line runs.
            e.BBSaveClick();
            // The field shows the tidied text that was stored, without the blanks and with a
            // capital, and FEdit records that the card was edited.
            QCOMPARE(e.EF_Name->text(), QStringLiteral("Иванов"));
            QVERIFY(e.FEdit);
        }();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QVERIFY(checked);
    QCOMPARE(m_s->messages.last(), QStringLiteral("Запись выполнена."));
    // The list has the new name although the dialog ended as Rejected: closing after a saving must
    // still lead to a re-read.
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cFName).toString(), QStringLiteral("Иванов"));
    QCOMPARE(value(*m_s->d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=2")).toDateTime(),
             QDateTime(QDate(2025, 3, 15), QTime(19, 15)));
    // Nothing was ticked, so the mask is the same to the byte, including the doors this operator
    // may not change.
    QCOMPARE(value(*m_s->d, QStringLiteral("select DOORS from CLIDOORACCESS where CLI_N=2")).toByteArray(),
             QByteArray(1, '\x05') + QByteArray(63, '\0'));
    QCOMPARE(m_s->sent, QList<int>{2});
}

// The card's stored photo of 1000 x 1000 shows in the editor after the
// chooser and the picture editor read a small one.
void TstGuestCardWindows::editorStoredPhotoShownAfterASmallRead()
{
    QVERIFY(testpictures::readSmallPhotoInChooserAndEditor());
    // The issued card holds a photo; the stored one made 1000 x 1000.
    exec(*m_s->d, QStringLiteral("update PHOTOS set PHOTO=? where CLI_N=2"),
         {testpictures::photoJpeg(1000, 1000)});
    auto w = list();
    QVERIFY(w);
    w->moveTo(rowOf(*w, 2));
    QImage shown;
    w->execEdit = [&](TFEdGuest& e) {
        // Taken out as an image of its own, since the editor and its label belong to the click and
        // are gone after it.
        shown = e.ImageF->pixmap().toImage();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QVERIFY(!shown.isNull());
    // the stored photo's flat colour
    const QColor c = shown.pixelColor(shown.rect().center());
    QVERIFY2(qAbs(c.red() - 70) < 8 && qAbs(c.green() - 120) < 8 && qAbs(c.blue() - 170) < 8,
             qPrintable(c.name()));
}

void TstGuestCardWindows::editorHostileText_data()
{
    // The field's title as the operator reads it; the test picks the input field and the table
    // column by it.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // the start of the message; empty: stored exactly
    const QString badName = QStringLiteral("Недопустимые символы в поле \"Фамилия\"");
    const QString badOrg = QStringLiteral("Недопустимые символы в поле \"Откуда\"");
    QTest::newRow("tab") << "Фамилия" << QStringLiteral("Ив\tанов") << badName;
    QTest::newRow("line feed") << "Фамилия" << QStringLiteral("Ив\nанов") << badName;
    QTest::newRow("ESC") << "Фамилия"
                         << QStringLiteral("Ив\x1b"
                                           "анов")
                         << badName;
    QTest::newRow("BEL") << "Откуда" << QStringLiteral("Тех\aсервис") << badOrg;
    QTest::newRow("DEL") << "Откуда"
                         << QStringLiteral("Тех\x7f"
                                           "сервис")
                         << badOrg;
    // No control character this time: a letter with an umlaut is refused in the same way, and not
    // replaced by a similar one.
    QTest::newRow("Müller") << "Фамилия" << QStringLiteral("Müller") << badName;
    // 1 + 63 = 64 characters, the longest that fits. It begins with a capital because saving
    // raises the first letter, and the stored text is compared with the typed one.
    QTest::newRow("name of 64") << "Фамилия" << QStringLiteral("И") + QString(63, u'и') << "";
    QTest::newRow("where from of 100")
        << "Откуда" << QString(100, u'о') << QStringLiteral("Текст в поле \"Откуда\" длиннее 64 символов");
    // One character over the limit and 64 two rows below: together they fix the border exactly.
    QTest::newRow("where from of 65")
        << "Откуда" << QString(65, u'о') << QStringLiteral("Текст в поле \"Откуда\" длиннее 64 символов");
    QTest::newRow("where from of 64") << "Откуда" << QString(64, u'о') << "";
}

// A text the card row cannot hold is refused naming its field: nothing
// cut, nothing written, no notice; one it can hold is stored exactly.
void TstGuestCardWindows::editorHostileText()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    db::Database& d = *m_s->d;
    // Taken before the window opens, so that neither opening the list nor the editor may write
    // anything either.
    const QStringList before = footprint(d);
    auto w = list();
    QVERIFY(w);
    w->moveTo(rowOf(*w, 2));
    bool checked = false;
    w->execEdit = [&](TFEdGuest& e) {
        checked = true;
        if (field == u"Фамилия")
            e.EF_Name->setText(text);
        else
            e.ComboOrg->setEditText(text);
        e.BBSaveClick();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QVERIFY(checked);
    if (refusal.isEmpty()) {
        QCOMPARE(m_s->messages.last(), QStringLiteral("Запись выполнена."));
        const char* column = field == u"Фамилия" ? "F_NAME" : "DEPAR";
        QCOMPARE(
            value(d, QStringLiteral("select %1 from CLITAB where N=2").arg(QLatin1String(column))).toString(),
            text);
        return;
    }
    QVERIFY2(m_s->messages.last().startsWith(refusal), qPrintable(m_s->messages.last()));
    // The last message is the refusal; this makes sure no notice of success came before it.
    QVERIFY(!m_s->messages.texts().contains(QStringLiteral("Запись выполнена.")));
    QCOMPARE(footprint(d), before);
    QCOMPARE(m_s->sent, QList<int>{});
}

void TstGuestCardWindows::editorUnchangedSaveKeepsTheRow_data()
{
    QTest::addColumn<QVariant>("sName");
    QTest::addColumn<QVariant>("mName");
    QTest::addColumn<QVariant>("depar");
    QTest::addColumn<QVariant>("number");
    // The two are different to the database: an invalid QVariant is bound as NULL, the other as a
    // text of length 0. A line edit shows both as empty, so the editor has to remember which it
    // was.
    const QVariant null;
    const QVariant empty(QStringLiteral(""));
    QTest::newRow("NULL") << null << null << null << null;
    QTest::newRow("empty") << empty << empty << empty << empty;
    QTest::newRow("NULL and empty") << null << empty << null << empty;
    QTest::newRow("texts") << QVariant(QStringLiteral("Денис")) << QVariant(QStringLiteral("Павлович"))
                           << QVariant(QStringLiteral("Техсервис")) << QVariant(QStringLiteral("Г0002"));
    // A one-line field cannot show the breaks as they are, so comparing the shown text with the
    // stored one would take an untouched field for a changed one.
    QTest::newRow("CR LF") << QVariant(QStringLiteral("Денис\r\nпетрович"))
                           << QVariant(QStringLiteral("Пав\r\nлович"))
                           << QVariant(QStringLiteral("Тех\r\n\r\nсервис"))
                           << QVariant(QStringLiteral("Г\r\n0002"));
    // Each text fills its column with the break counted in: 1 + 2 + 61 = 64 characters, 1 + 63 =
    // 64, and 1 + 2 + 29 = 32 for the number. Even one character added in saving would no longer
    // fit.
    QTest::newRow("columns filled") << QVariant(QStringLiteral("Д\r\n") + QString(61, u'д'))
                                    << QVariant(QStringLiteral("П") + QString(63, u'п'))
                                    << QVariant(QStringLiteral("Т\r\n") + QString(61, u'т'))
                                    << QVariant(QStringLiteral("Г\r\n") + QString(29, u'0'));
}

// A card opened and saved unchanged keeps its texts byte for byte: NULL
// stays NULL, '' stays '', line breaks a field shows as blanks as stored;
// a field retyped is written as typed.
void TstGuestCardWindows::editorUnchangedSaveKeepsTheRow()
{
    QFETCH(QVariant, sName);
    QFETCH(QVariant, mName);
    QFETCH(QVariant, depar);
    QFETCH(QVariant, number);
    db::Database& d = *m_s->d;
    exec(d, QStringLiteral("update CLITAB set S_NAME=?, M_NAME=?, DEPAR=?, NUMBER_=? where N=2"),
         {sName, mName, depar, number});
    // Columns 5 to 8 say 'null' or nothing for the four texts, so the difference between NULL and
    // '' does not depend on how a value arrives in a QVariant.
    const QString read = QStringLiteral("select F_NAME, S_NAME, M_NAME, DEPAR, NUMBER_, "
                                        "iif(S_NAME is null, 'null', ''), iif(M_NAME is null, 'null', ''), "
                                        "iif(DEPAR is null, 'null', ''), iif(NUMBER_ is null, 'null', '') "
                                        "from CLITAB where N=2");
    // A new transaction for each reading, so that what the editor has committed in between is
    // seen.
    const auto stored = [&] {
        db::Transaction tr(d, db::Transaction::ReadOnly);
        return db::selectAll(tr, read);
    };
    const QList<QVariantList> before = stored();
    auto w = list();
    QVERIFY(w);
    w->moveTo(rowOf(*w, 2));
    bool checked = false;
    w->execEdit = [&](TFEdGuest& e) {
        checked = true;
        e.BBSaveClick();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QVERIFY(checked);
    QCOMPARE(m_s->messages.last(), QStringLiteral("Запись выполнена."));
    QCOMPARE(stored(), before);

    // The second round, in the same list: one field is retyped and the other three are left alone.
    checked = false;
    w->execEdit = [&](TFEdGuest& e) {
        checked = true;
        e.ES_Name->setText(QStringLiteral("Олег"));
        e.BBSaveClick();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QVERIFY(checked);
    QCOMPARE(m_s->messages.last(), QStringLiteral("Запись выполнена."));
    QList<QVariantList> retyped = before;
    // Only two columns of the row may differ: S_NAME itself at 1, and its mark at 5, which becomes
    // empty because the text is no longer NULL.
    retyped[0][1] = QStringLiteral("Олег");
    retyped[0][5] = QStringLiteral("");
    QCOMPARE(stored(), retyped);
}

// The validity and the passages' period take "9:30"; a period time that is
// no time is told and reads nothing.
void TstGuestCardWindows::editorTimesWithoutLeadingZero()
{
    db::Database& d = *m_s->d;
    // Two entries on the same day, at 9:00 and 10:00; the period times below are chosen to let one
    // or the other through.
    for (int hour : {9, 10})
        exec(d,
             QStringLiteral(
                 "insert into LOGTAB (N, DT, EV_N, POBJ_N, CLI_N, CLI_TEXT) values (0, ?, 7, 1001, 2, "
                 "'Гость')"),
             {QDateTime(QDate(2025, 3, 15), QTime(hour, 0))});
    auto w = list();
    QVERIFY(w);
    w->moveTo(rowOf(*w, 2));
    bool checked = false;
    w->execEdit = [&](TFEdGuest& e) {
        checked = true;
        [&] {
            QCOMPARE(e.ME1->text(), QStringLiteral("00:00"));
            QCOMPARE(e.ME2->text(), QStringLiteral("23:59"));
            // 9:30 cuts off the entry at 9:00, which leaves the one at 10:00.
            e.ME1->setText(QStringLiteral("9:30"));
            e.BBEventsClick();
            QCOMPARE(e.GridMove->rowCount(), 1);
            QCOMPARE(e.GridMove->item(0, 0)->text(), QStringLiteral("15.03.2025 10:00"));

            // Cleared, so that the comparison below sees just the message of the next search.
            m_s->messages.clear();
            e.ME1->setText(QStringLiteral("00:00"));
            // 24:00 is no time of day; the last minute is 23:59. The grid keeps its row from the
            // search before, as nothing new is read.
            e.ME2->setText(QStringLiteral("24:00"));
            e.BBEventsClick();
            QCOMPARE(m_s->messages.texts(),
                     QStringList{QStringLiteral("Некорректно указано время окончания периода!")});
            QCOMPARE(e.GridMove->rowCount(), 1);
            // Read as 09:05, so the period from 00:00 contains the entry at 9:00 and not the one
            // at 10:00. A reading as 9:50 would give the same row; what counts is that one digit
            // is enough.
            e.ME2->setText(QStringLiteral("9:5"));
            e.BBEventsClick();
            QCOMPARE(e.GridMove->rowCount(), 1);
            QCOMPARE(e.GridMove->item(0, 0)->text(), QStringLiteral("15.03.2025 09:00"));

            e.METime->setText(QStringLiteral("9:30"));
            e.BBSaveClick();
        }();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QVERIFY(checked);
    QCOMPARE(m_s->messages.last(), QStringLiteral("Запись выполнена."));
    QCOMPARE(value(d, QStringLiteral("select EXPDATETIME from CLI_EXPIRE where CLI_N=2")).toDateTime(),
             QDateTime(QDate(2025, 3, 15), QTime(9, 30)));
}

void TstGuestCardWindows::numberButtonForSuperadminOnly_data()
{
    QTest::addColumn<bool>("superAdmin");
    QTest::newRow("superadmin") << true;
    QTest::newRow("operator") << false;
}

// The button is hidden from an ordinary operator, and the change behind it must be refused as
// well: the slot is called in both cases, and the number is then read from the table and the list.
void TstGuestCardWindows::numberButtonForSuperadminOnly()
{
    QFETCH(bool, superAdmin);
    m_s->session.IsSuperAdmin = superAdmin;
    auto w = list();
    QVERIFY(w);
    w->moveTo(rowOf(*w, 2));
    // Starts with the wrong value, so an editor that never opened fails the comparison instead of
    // passing it.
    bool visible = !superAdmin;
    w->execEdit = [&](TFEdGuest& e) {
        visible = e.BBNum->isVisibleTo(&e);
        // A dialog within a dialog: the editor asks for the new number through its own replaceable
        // function. It has to be set before BBNumClick(), which calls it.
        e.execNewNum = [](TFNewNumP& n) {
            n.ENumProp->setText(QStringLiteral("Г0010"));
            n.BBSaveClick();
            // The result the dialog gave itself when saving, so a refused number does not pass for
            // an accepted one.
            return n.result();
        };
        e.BBNumClick();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QCOMPARE(visible, superAdmin);
    QCOMPARE(value(*m_s->d, QStringLiteral("select NUMBER_ from CLITAB where N=2")).toString(),
             superAdmin ? QStringLiteral("Г0010") : QStringLiteral("Г0002"));
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cNumber).toString(),
             superAdmin ? QStringLiteral("Г0010") : QStringLiteral("Г0002"));
}

// The withdrawal asks one question and says nothing more. The card goes back to its neutral name
// on level 32, and its journal record is closed.
void TstGuestCardWindows::editorWithdrawal()
{
    auto w = list();
    QVERIFY(w);
    w->moveTo(rowOf(*w, 2));
    w->execEdit = [](TFEdGuest& e) {
        e.BBReturnClick();
        return int(QDialog::Rejected);
    };
    w->NEditClick();
    QCOMPARE(m_s->messages.texts(),
             QStringList{QStringLiteral("При изъятии гостевая карта будет заблокирована. "
                                        "Выполнить изъятие?")});
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cFName).toString(), QStringLiteral("Гостевая"));
    QCOMPARE(w->grid().row(w->currentRow()).value(guestcards::cLevel).toInt(), 32);
    // The station's clock stands still, so the time of return can be compared exactly.
    QCOMPARE(value(*m_s->d, QStringLiteral("select DT_RETURN from CARDLOG")).toDateTime(), m_s->clock.now());
    QCOMPARE(m_s->sentCommitted, QList<int>{1});
}

void TstGuestCardWindows::listCommands_data()
{
    // The common columns come first, then the suite's own. In each call below the first text names
    // the rows and the rest fills those columns, which is why the rights appear twice.
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("rights");
    // The editor only with D or W; the pass printing not offered here. The
    // tool bar takes the menu's items (its buttons follow on its next layout).
    for (const char* rights : {"FD", "F"})
        testsupport::addCommandRows({{"actFind", QKeySequence(Qt::CTRL | Qt::Key_F), "Поиск "},
                                     {"actEdit", {}, "Редактировать карту"},
                                     {"actExcel", {}, "Создать отчет в формате MSExcel"},
                                     {"actPrint", {}, "Печать пропуска"},
                                     {"actExit", {}, "Выход "},
                                     {"actLost", {}, "Отметить карту как утерянную (неисправную)"},
                                     {"actLostPop", {}, "Отметить карту как неисправную"}},
                                    rights, QString::fromLatin1(rights));
}

void TstGuestCardWindows::listCommands()
{
    QFETCH(QString, rights);
    m_s->session.OperPriv = rights;
    auto w = list();
    QVERIFY(w);
    // Really shown and activated, unlike in the other tests: key sequences reach their commands
    // only in an active window.
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Commands on a card need a chosen one; card 2 is issued and of the operator's firm.
    w->moveTo(rowOf(*w, 2));
    // Asking for D is enough here, as the data rows have either FD or F.
    QCOMPARE(w->NEdit->isEnabled(), rights.contains(QLatin1Char('D')));
    testsupport::checkCommandRow(w.get(), w->DBGrid, &m_s->messages);
    // The tool bar's buttons are the menu's items.
    for (QAction* item : {w->NExcel, w->NFind, w->NEdit, w->NPrint, w->NExit}) {
        auto* b = qobject_cast<QToolButton*>(w->ToolBar->widgetForAction(item));
        QVERIFY(b);
        QCOMPARE(b->defaultAction(), item);
    }
}

void TstGuestCardWindows::editorCommands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("superAdmin");
    // "Изъять" only with D or W, "Изменить" only for a superadmin.
    for (const auto& [mode, rights, superAdmin] :
         {std::tuple{"withdraws", "FD", false}, std::tuple{"superadmin", "F", true}})
        testsupport::addCommandRows({{"BBSave", Qt::Key_F9, "Записать", "BBSave"},
                                     {"BBClearPhoto", Qt::Key_F12, "Очистить фото", "BBClearPhoto"},
                                     {"BBReturn", Qt::Key_F6, "Изъять", "BBReturn"},
                                     {"BBEvents", Qt::Key_F5, "Выбрать события", "BBEvents"},
                                     {"BBNum", {}, "Изменить", "BBNum"}},
                                    mode, QString::fromLatin1(rights), superAdmin);
}

// The editor on its own, without a list behind it: the state of its buttons follows from the
// session given to it when it is built.
void TstGuestCardWindows::editorCommands()
{
    QFETCH(QString, rights);
    QFETCH(bool, superAdmin);
    m_s->session.OperPriv = rights;
    m_s->session.IsSuperAdmin = superAdmin;
    TFEdGuest e(m_s->desk(), {});
    e.show();
    e.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    // The window is on the screen, so isVisible() can be used directly. Again D alone decides
    // between the two data rows.
    QCOMPARE(e.BBReturn->isVisible(), rights.contains(QLatin1Char('D')));
    QCOMPARE(e.BBNum->isVisible(), superAdmin);
    // The surname field is handed over as the place for the keyboard focus, so the keys are tried
    // from where an operator would be typing.
    testsupport::checkCommandRow(&e, e.EF_Name, &m_s->messages);
}

QTEST_MAIN(TstGuestCardWindows)
#include "tst_guestcardwindows.moc"
