// The register windows on the offscreen platform over a real database: the
// card's type switch, enterprise lock, employee narrowing, photo fitting,
// save with its refusals, duplicate question and failed update; the filter
// dialog's couplings and warnings; the list's rights, scope, find, filter
// and cancel, delete, black-list entry, reload onto a row and the export's
// failures.

#include "../visitorsupport.h"
#include "tests/support/commandtable.h"
#include "tests/support/filtervalues.h"

#include "photo/pictops.h"
#include "tests/photo/smallread.h"
#include "tests/printing/officeprocesses.h"
#include "visitors/regulars/TFFiltrGuest.h"
#include "visitors/regulars/TFGuestCard.h"
#include "visitors/regulars/TFListGuest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace regulars;
using testsupport::TestStarter;

// Qt Test runs the private slots in declaration order, with initTestCase once at the start and
// init before each test or data row. A test sets the session and inserts its rows, then calls
// card() or list(), since both windows take lookups, rights and rows from the state at that
// moment. It drives the window through its handlers or actions and reads back the widgets, the
// recorded messages and the database. Dialogs are replaced by function members such as
// choosePhoto, chooseFilter and runCard, so nothing waits for a user. One row in REFUSE makes
// triggers reject updates and deletes of visitors, which gives database failures on demand.
class TstRegularWindows : public QObject, visitortest::WindowOffice
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cardUnchangedSaveKeepsNullAndEmpty_data();
    void cardUnchangedSaveKeepsNullAndEmpty();

    void longNamesFit();
    void cardTypeSwitch();
    void cardPlantLockedForBoundOperator();
    void cardDepartmentGivesPlantAndPeople();
    void cardPhotoIsFitted();
    void storedPhotoShownAfterASmallRead();
    void cardSaveRefusesAndCapitalises();
    void cardDuplicateQuestion();
    void cardFailedUpdateKeepsInput();
    void cardUnchangedSaveKeepsFullNames();
    void filterCouplingsAndWarnings();
    void listRights_data();
    void listRights();
    void listScope();
    void listFind();
    void listFilterAndCancel();
    void listAddAndEditMoveToTheRow();
    void listDoubleClickEdits_data();
    void listDoubleClickEdits();
    void listDelete();
    void listBlackListEntry();
    void exportCannotStart();
    void exportFailsMidway();
    void cardCommands();
    void listCommands_data();
    void listCommands();
    void filterCommands();

private:
    int insertVisitor(const QString& f, int plant = 3, const QString& org = QStringLiteral("Ромашка"));
    std::unique_ptr<TFGuestCard> card();
    std::unique_ptr<TFListGuest> list(const QString& letters = QStringLiteral("JX"));
    // Surnames in the grid's own row order, so a comparison with the result checks the sorting as
    // well as which rows were loaded.
    QStringList shown(TFListGuest& w)
    {
        QStringList out;
        for (int r = 0; r < w.grid().rowCount(); ++r)
            out << w.grid().value(r, "FAMNAME").toString();
        return out;
    }
    // Goes by the window's current row, so it tells where the cursor landed after a find, a reload
    // or a title click.
    QString currentName(TFListGuest& w) { return w.grid().value(w.currentRow(), "FAMNAME").toString(); }
};

// The people are spread so that each choice narrows to one of them: person 5 in department 10 of
// plant 3, person 6 in department 11 of plant 4, and person 8 in organisation 20 with no
// department and plant 0.
void TstRegularWindows::initTestCase()
{
    // Both triggers look into REFUSE when a visitor row is touched: with the table empty they do
    // nothing, with one row they raise E_NO_VIS and its text reaches the window's error message.
    // Inserts have no such trigger, so insertVisitor works in either state.
    open({
        "insert into PLANTS (PLANT_ID, NAME) values (4, 'Завод 4')",
        "insert into DEPARTMENT (CODE, NAME, PLANT_ID) values (11, 'Цех 11', 4)",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, PLANT_ID) "
        "values (5, 'Петров', 'Пётр', 'Петрович', '1', 10, 3)",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, DEPARTMENT_ID, PLANT_ID) "
        "values (6, 'Четверов', 'Чет', 'Четович', '1', 11, 4)",
        "insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME, INDICATION, ORG_ID, PLANT_ID) values "
        "(8, 'Сидоров', 'Сидор', 'Сидорович', '0', 20, 0)",
        "create exception E_NO_VIS 'запись запрещена'",
        "create trigger T_VIS_NODEL for VISITORS active before delete as begin "
        "if (exists(select 1 from REFUSE)) then exception E_NO_VIS; end",
        "create trigger T_VIS_NOUPD for VISITORS active before update as begin "
        "if (exists(select 1 from REFUSE)) then exception E_NO_VIS; end",
    });
}

// Starts from an unrestricted operator, no recorded messages, no queued answers and a working
// office starter. Tests that need a bound operator or a broken starter set that themselves and
// need not restore it.
void TstRegularWindows::init()
{
    m_messages.clear();
    m_messages.answers.clear();
    m_session.IsSuperAdmin = true;
    m_session.OperPlantId = 0;
    m_starter.mode = TestStarter::Works;
    // REFUSE has to be emptied first: a row left there by an earlier test would make the delete
    // trigger reject the clearing of VISITORS.
    for (const char* sql :
         {"delete from REFUSE", "delete from VISITORS", "delete from PHOTOTAB", "delete from BP_Black_List"})
        m_dm->database().execute(QString::fromLatin1(sql));
}

// Adds a visitor straight into the table, past the card, and returns its key. Only surname, plant
// and organisation vary; the other texts are fixed, and tests rely on them when they expect "Иван
// Иванович", "водитель" or "АА 1". No applier is given, so tests that need one write their own
// insert.
int TstRegularWindows::insertVisitor(const QString& f, int plant, const QString& org)
{
    const int n = static_cast<int>(m_dm->database().genId(QStringLiteral("GEN_BPReq")));
    m_dm->database().execute(
        QStringLiteral("insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, PASSPORT, "
                       "PLANT_ID, WHOLEDAY) values (?, ?, 'Иван', 'Иванович', ?, 'водитель', 'АА 1', ?, 1)"),
        {n, f, org, plant});
    return n;
}

// The lookups are read inside this call, so plants, people and session limits that a test depends
// on must be in place before it. The card comes back hidden; tests that ask isVisible() call
// show() first.
std::unique_ptr<TFGuestCard> TstRegularWindows::card()
{
    return std::make_unique<TFGuestCard>(
        TFGuestCard::Services{m_dm->database(), m_session, m_messages, *m_errors, nullptr},
        readLookups(m_dm->database(), *m_firm, *m_oper, false));
}

// The letters go into the session before the window is built, because it is the session that
// carries the operator's rights to it. openList() then loads the rows, so visitors inserted before
// this call are in the list at once.
std::unique_ptr<TFListGuest> TstRegularWindows::list(const QString& letters)
{
    m_session.OperPriv = letters;
    auto w = std::make_unique<TFListGuest>(TFListGuest::Services{m_dm->database(), *m_firm, *m_oper,
                                                                 m_session, m_clock, m_messages, *m_errors,
                                                                 m_starter, nullptr, nullptr});
    w->openList();
    return w;
}

void TstRegularWindows::cardTypeSwitch()
{
    auto w = card();
    // A child widget counts as visible only when its window is shown. Without this the positive
    // checks would fail and the negative ones below would pass without proving anything.
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Карточка постоянного посетителя"));
    QCOMPARE(w->ComboTp->currentIndex(), int(StaffEmployee));
    QVERIFY(w->ComboDep->isVisible());
    QVERIFY(w->ComboPlant->isVisible());
    QVERIFY(!w->ComboAlOrg->isVisible());
    // before a choice every employee is offered
    QCOMPARE(w->ComboFio->count(), 4);
    w->ComboTp->setCurrentIndex(OutsideEmployee);
    // The handler is called by hand after the index is set, so the switch is tested whichever
    // combo box signal the card listens to.
    w->ComboTpChange();
    QVERIFY(!w->ComboDep->isVisible());
    QVERIFY(!w->SBFind->isVisible());
    QVERIFY(!w->ComboPlant->isVisible());
    QVERIFY(w->ComboAlOrg->isVisible());
    QCOMPARE(w->LDep->text(), QStringLiteral("Организация:"));
    // The plant combo is hidden for an outside employee, and the form must then carry plant 0 and
    // not the plant that was last selected in it.
    QCOMPARE(w->form().plant.toInt(), 0);
    w->ComboAlOrg->setCurrentIndex(w->ComboAlOrg->findData(20));
    // Choosing organisation 20 leaves two items: a leading one at index 0 and person 8 at index 1.
    // The same layout holds for departments, which is why the tests look for a person at index 1.
    QCOMPARE(w->ComboFio->count(), 2);
    QCOMPARE(w->ComboFio->itemData(1).toInt(), 8);
}

// The lock needs an operator who is not a super administrator and is bound to a plant: the combo
// is then preset to plant 3 and disabled. The second card, built after the session is put back,
// shows that the state is decided for each card anew.
void TstRegularWindows::cardPlantLockedForBoundOperator()
{
    m_session.IsSuperAdmin = false;
    m_session.OperPlantId = 3;
    auto w = card();
    QVERIFY(!w->ComboPlant->isEnabled());
    QCOMPARE(w->ComboPlant->currentData().toInt(), 3);
    m_session.IsSuperAdmin = true;
    m_session.OperPlantId = 0;
    auto s = card();
    QVERIFY(s->ComboPlant->isEnabled());
}

// Goes to department 11 and back to 10, so that the second choice has to replace the plant and
// people of the first: 11 gives plant 4 and person 6, 10 gives plant 3 and person 5. The save then
// proves that these choices reach the row.
void TstRegularWindows::cardDepartmentGivesPlantAndPeople()
{
    auto w = card();
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(11));
    QCOMPARE(w->ComboPlant->currentData().toInt(), 4);
    QCOMPARE(w->ComboFio->count(), 2);
    QCOMPARE(w->ComboFio->itemData(1).toInt(), 6);
    w->ComboDep->setCurrentIndex(w->ComboDep->findData(10));
    QCOMPARE(w->ComboPlant->currentData().toInt(), 3);
    QCOMPARE(w->ComboFio->itemData(1).toInt(), 5);
    // Index 1 is person 5 here, since department 10 is the current one; the same index meant
    // person 6 a few lines earlier.
    w->ComboFio->setCurrentIndex(1);
    w->EF_Name->setText(QStringLiteral("Иванов"));
    w->ComboWT->setEditText(QString());
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    db::Transaction tr(m_dm->database(), db::Transaction::ReadOnly);
    // Applier 5 and department 10 come from the combos and plant 3 follows from the department.
    // WRPHONE is expected to be P even though ComboWT's text was emptied before the save.
    QCOMPARE(db::selectAll(tr,
                           QStringLiteral("select APPLIER, APPDEPT, ISHOST, PLANT_ID, WRPHONE from VISITORS "
                                          "where N=?"),
                           {w->CodVis()}),
             (QList<QVariantList>{{5, 10, 1, 3, QStringLiteral("P")}}));
}

// Follows one picture through the card: no photo, a photo just chosen, the save, and the stored
// photo on a second card. The label's geometry must match the fit for the picture's size at each
// stage.
void TstRegularWindows::cardPhotoIsFitted()
{
    auto w = card();
    QCOMPARE(w->ImageF->geometry(), ResizeImage({}, w->Panel1->size()));
    QImage landscape(400, 300, QImage::Format_RGB32);
    landscape.fill(Qt::darkGreen);
    // Takes the place of the photo dialog: it fills in the picture and returns 1, which the card
    // takes as a photo having been chosen.
    w->choosePhoto = [&landscape](QImage& picture) {
        picture = landscape;
        return 1;
    };
    w->BBPhotoClick();
    QVERIFY(w->FPhoto());
    QCOMPARE(w->ImageF->geometry(), ResizeImage({400, 300}, w->Panel1->size()));
    // The other geometry checks compare with ResizeImage itself and would agree with a wrong
    // result. This one fixes a plain number: a 400 x 300 picture starts 2 pixels from the panel's
    // left edge.
    QCOMPARE(w->ImageF->geometry().left(), 2);
    w->EF_Name->setText(QStringLiteral("Фотов"));
    w->BBSaveClick();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB where TAB_ID=1")), 1);
    // the stored photo comes back fitted on the next card
    auto again = card();
    again->setForm(fill(m_dm->database(), w->CodVis()));
    QCOMPARE(again->ImageF->geometry(), ResizeImage({400, 300}, again->Panel1->size()));
    // FPhoto marks a picture chosen on this card, not one loaded with the form. An opened and
    // untouched card must leave it false.
    QVERIFY(!again->FPhoto());
}

// A stored photo of 1000 x 1000 shows on the card after the chooser and
// the picture editor read a small one.
void TstRegularWindows::storedPhotoShownAfterASmallRead()
{
    // Has to come before the large photo is loaded: whatever these small reads leave set in the
    // process is then in force when the card decodes its picture.
    QVERIFY(testpictures::readSmallPhotoInChooserAndEditor());
    const int n = insertVisitor(QStringLiteral("Фотов"));
    {
        // The block commits and ends the transaction before the card is opened, so fill() finds a
        // stored photo.
        db::Transaction tr(m_dm->database());
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, testpictures::photoJpeg(1000, 1000));
        tr.commit();
    }
    auto w = card();
    w->setForm(fill(m_dm->database(), n));
    // The label keeps the picture in its full 1000 x 1000 size; only the label's geometry is
    // fitted to the panel.
    QCOMPARE(w->ImageF->pixmap().size(), QSize(1000, 1000));
    QCOMPARE(w->ImageF->geometry(), ResizeImage({1000, 1000}, w->Panel1->size()));
}

// The surname is checked before the applier type, and each refusal gives one message and leaves
// the card open. Spaces and letter case are put right before the type check: "  иВАНОВ" already
// reads "Иванов" in the field although the second save is refused as well.
void TstRegularWindows::cardSaveRefusesAndCapitalises()
{
    auto w = card();
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите фамилию посетителя!")});
    m_messages.clear();
    w->EF_Name->setText(QStringLiteral("  иВАНОВ"));
    w->ES_Name->setText(QStringLiteral("ИВАН"));
    w->ComboTp->setCurrentIndex(-1);
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите тип заявителя!")});
    QCOMPARE(w->EF_Name->text(), QStringLiteral("Иванов"));
    QCOMPARE(w->ES_Name->text(), QStringLiteral("Иван"));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 0);
    QVERIFY(w->result() != QDialog::Accepted);
}

// The new card names no organisation while the stored visitor belongs to one, and the question
// still comes: the same three names are enough to ask.
void TstRegularWindows::cardDuplicateQuestion()
{
    insertVisitor(QStringLiteral("Иванов"), 3, QStringLiteral("Лютик"));
    auto w = card();
    w->EF_Name->setText(QStringLiteral("Иванов"));
    w->ES_Name->setText(QStringLiteral("Иван"));
    w->EM_Name->setText(QStringLiteral("Иванович"));
    // The question is whether to cancel the record, so Yes gives up the save: still one row, and
    // the card has no key yet. The answer No further down stores the namesake as a second row from
    // the same open card.
    m_messages.answers = {IMessages::Answer::Yes};
    w->BBSaveClick();
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("В списке уже есть посетитель Иванов Иван Иванович из "
                                        "организации \"Лютик\". Отменить запись?")});
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 1);
    QCOMPARE(w->CodVis(), 0);
    m_messages.answers = {IMessages::Answer::No};
    w->BBSaveClick();
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 2);
    QCOMPARE(w->result(), int(QDialog::Accepted));
}

// The card is filled while updates still work and REFUSE gets its row only then, so it is the save
// that fails. The user must keep the typed surname, already capitalised, in an open card while the
// table still holds the old one.
void TstRegularWindows::cardFailedUpdateKeepsInput()
{
    const int n = insertVisitor(QStringLiteral("Иванов"));
    auto w = card();
    w->setForm(fill(m_dm->database(), n));
    QCOMPARE(w->ComboOrg->currentText(), QStringLiteral("Ромашка"));
    w->EF_Name->setText(QStringLiteral("сидоров"));
    m_dm->database().execute(QStringLiteral("insert into REFUSE values (1)"));
    w->BBSaveClick();
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.last().startsWith(QStringLiteral("Ошибка записи: ")));
    QCOMPARE(w->EF_Name->text(), QStringLiteral("Сидоров"));
    QVERIFY(w->result() != QDialog::Accepted);
    db::Transaction tr(m_dm->database(), db::Transaction::ReadOnly);
    QCOMPARE(db::selectAll(tr, QStringLiteral("select FAMNAME from VISITORS")).value(0).value(0).toString(),
             QStringLiteral("Иванов"));
}

// The names are 64 characters long, the organisation and job 100, the passport 128 and the comment
// 255. An input limit shorter than that would cut a text on loading or saving, and the comparison
// of whole rows would show it.
void TstRegularWindows::cardUnchangedSaveKeepsFullNames()
{
    const int n = static_cast<int>(m_dm->database().genId(QStringLiteral("GEN_BPReq")));
    // One capital followed by 63 small letters: the capitalising done at a save leaves such a name
    // as it is, so a difference afterwards can only be a real loss.
    const QString f = QStringLiteral("Ф") + QString(63, u'ф');
    const QString s = QStringLiteral("И") + QString(63, u'и');
    const QString m = QStringLiteral("О") + QString(63, u'о');
    m_dm->database().execute(
        QStringLiteral(
            "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, PASSPORT, "
            "COMM, WRPHONE, PLANT_ID, APPLIER, ISHOST, APPDEPT, WHOLEDAY) values (?, ?, ?, ?, ?, ?, "
            "?, ?, 'W', 3, 5, 1, 10, 1)"),
        {n, f, s, m, QString(100, u'Р'), QString(100, u'Д'), QString(128, u'7'), QString(255, u'п')});
    const QString all = QStringLiteral("select * from VISITORS");
    db::Transaction tr(m_dm->database(), db::Transaction::ReadOnly);
    const QList<QVariantList> before = db::selectAll(tr, all);
    // The first read is finished before the card saves, and the comparison below uses a
    // transaction of its own, so it sees the row as the save left it.
    tr.commit();
    auto w = card();
    w->setForm(fill(m_dm->database(), n));
    QCOMPARE(w->EF_Name->text(), f);
    QCOMPARE(w->ES_Name->text(), s);
    QCOMPARE(w->EM_Name->text(), m);
    w->BBSaveClick();
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    db::Transaction after(m_dm->database(), db::Transaction::ReadOnly);
    QCOMPARE(db::selectAll(after, all), before);
    after.commit();
}

// Each data row holds seven values in the order of the insert statement, between the key and the
// fixed columns. The test joins them behind the key, so a value added or moved here shifts the
// binding.
void TstRegularWindows::cardUnchangedSaveKeepsNullAndEmpty_data()
{
    // FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, PASSPORT, COMM as stored
    QTest::addColumn<QVariantList>("texts");
    // An invalid QVariant is bound as NULL, while the next one holds an empty but not null string
    // and is bound as ''. The pair lets one row carry both kinds.
    const QVariant null;
    const QVariant empty(QStringLiteral(""));
    const auto t = [](const QString& s) { return QVariant(s); };
    QTest::newRow("NULL and ''") << QVariantList{
        t(QStringLiteral("Иванов")), empty, null, null, empty, null, empty};
    QTest::newRow("CR LF in single-line texts") << QVariantList{t(QStringLiteral("Иванов\r\nпетров")),
                                                                t(QStringLiteral("Иван\r\nпетрович")),
                                                                null,
                                                                t(QStringLiteral("ООО\r\nРомашка")),
                                                                t(QStringLiteral("Инженер\r\n\r\nтехник")),
                                                                t(QStringLiteral("45 06\r\n123456")),
                                                                t(QStringLiteral("На склад\r\nи в цех"))};
    // CR LF counts as two characters, so the lengths add up to the limits: 4 + 60 = 64 for the
    // surname, 5 + 95 = 100 for the organisation, 4 + 124 = 128 for the passport and 3 + 252 = 255
    // for the comment. A save that wrote longer line breaks would overflow.
    QTest::newRow("texts filling their columns")
        << QVariantList{t(QStringLiteral("Ив\r\n") + QString(60, u'в')),
                        t(QStringLiteral("И") + QString(63, u'и')),
                        t(QStringLiteral("М") + QString(63, u'м')),
                        t(QStringLiteral("ООО\r\n") + QString(95, u'р')),
                        t(QString(100, u'ж')),
                        t(QStringLiteral("45\r\n") + QString(124, u'7')),
                        t(QStringLiteral("К\r\n") + QString(252, u'к'))};
}

// A card whose texts hold NULL, '' (and a patronymic of none), line breaks
// shown as blanks or fill their columns, opened and saved unchanged: the
// row stays byte for byte; the fields retyped are written as typed.
void TstRegularWindows::cardUnchangedSaveKeepsNullAndEmpty()
{
    QFETCH(QVariantList, texts);
    const int n = static_cast<int>(m_dm->database().genId(QStringLiteral("GEN_BPReq")));
    m_dm->database().execute(
        QStringLiteral(
            "insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, PASSPORT, "
            "COMM, WRPHONE, PLANT_ID, APPLIER, ISHOST, APPDEPT, WHOLEDAY) values (?, ?, ?, ?, ?, ?, ?, ?, "
            "'W', 3, 5, 1, 10, 1)"),
        QVariantList{n} + texts);
    // The "is null" columns are read beside the texts so that a NULL turned into '', or the
    // reverse, shows up even where the two values would compare as equal.
    const QString all = QStringLiteral("select v.*, MIDNAME is null, DEPTORENT is null, PASSPORT is null, "
                                       "GIVENNAME is null, NAMESPEC is null, COMM is null from VISITORS v "
                                       "where N=%1")
                            .arg(n);
    const auto read = [&] { return visitortest::read(m_dm->database(), all); };
    const QList<QVariantList> before = read();
    // The four columns that the second half of the test does not retype. They are read once before
    // any save and compared again at the very end, after two saves.
    const QString others = QStringLiteral("select GIVENNAME, GIVENNAME is null, MIDNAME, MIDNAME is null, "
                                          "DEPTORENT, DEPTORENT is null, PASSPORT, PASSPORT is null "
                                          "from VISITORS where N=%1")
                               .arg(n);
    const QList<QVariantList> keptBefore = visitortest::read(m_dm->database(), others);
    auto w = card();
    w->setForm(fill(m_dm->database(), n));
    w->BBSaveClick();
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'|')));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(read(), before);

    // A second card is filled from the row the first one saved. Three of its fields are changed,
    // which must not make the card rewrite the untouched ones in the form it displays them.
    auto retyped = card();
    retyped->setForm(fill(m_dm->database(), n));
    retyped->EF_Name->setText(QStringLiteral("Зайцев"));
    retyped->ComboJob->setEditText(QStringLiteral("Слесарь"));
    retyped->REComm->setText(QStringLiteral("К началу смены"));
    retyped->BBSaveClick();
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'|')));
    const QList<QVariantList> typed = visitortest::read(
        m_dm->database(), QStringLiteral("select FAMNAME, NAMESPEC, COMM from VISITORS where N=%1").arg(n));
    QCOMPARE(typed.value(0), (QVariantList{QStringLiteral("Зайцев"), QStringLiteral("Слесарь"),
                                           QStringLiteral("К началу смены")}));
    QCOMPARE(visitortest::read(m_dm->database(), others), keptBefore);
}

// A ticked box with nothing selected is refused with a warning of its own, and the dialog's result
// stays an empty filter. Each box is cleared before the next is tried, so a single warning is
// expected each time.
void TstRegularWindows::filterCouplingsAndWarnings()
{
    const QList<Choice> plants{{3, QStringLiteral("Завод 3"), 3}, {4, QStringLiteral("Завод 4"), 4}};
    TFFiltrGuest d(plants, {QStringLiteral("Лютик"), QStringLiteral("Ромашка")}, m_messages);
    d.ChOrg->setChecked(true);
    d.BBSetClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Выберите организацию!")});
    m_messages.clear();
    d.ChOrg->setChecked(false);
    d.ChPlant->setChecked(true);
    d.BBSetClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Выберите предприятие заявителя!")});
    QVERIFY(d.result() == Filter{});
    d.ChPlant->setChecked(false);
    d.ComboOrg->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand. Choosing an item ticks the box beside it.
    emit d.ComboOrg->activated(1);
    QVERIFY(d.ChOrg->isChecked());
    d.ComboPlant->setCurrentIndex(1);
    emit d.ComboPlant->activated(1);
    QVERIFY(d.ChPlant->isChecked());
    m_messages.clear();
    d.BBSetClick();
    QCOMPARE(m_messages.texts(), QStringList());
    // Index 1 is the second entry of the list passed in, with no blank item ahead of it: plant 4
    // in one combo and "Ромашка" in the other.
    QCOMPARE(d.result().plant.toInt(), 4);
    QCOMPARE(d.result().org, QStringLiteral("Ромашка"));
    QCOMPARE(d.result(),
             Filter({.byPlant = true, .plant = 4, .byOrg = true, .org = QStringLiteral("Ромашка")}));
}

// J opens the export and X the black list. The row with X alone shows that the two rights do not
// depend on each other.
void TstRegularWindows::listRights_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("black");
    QTest::newRow("J and X") << "JX" << true << true;
    QTest::newRow("none") << "" << false << false;
    QTest::newRow("X only") << "X" << false << true;
}

void TstRegularWindows::listRights()
{
    QFETCH(QString, letters);
    QFETCH(bool, excel);
    QFETCH(bool, black);
    insertVisitor(QStringLiteral("Иванов"));
    auto w = list(letters);
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Список постоянных посетителей"));
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QCOMPARE(w->SBExcel->isVisible(), excel);
    QCOMPARE(w->NExcel->isEnabled(), excel);
    // Without J the toolbar button disappears, but the menu item stays visible and is merely
    // disabled. Editing, checked below, needs a row and neither of the letters.
    QVERIFY(w->NExcel->isVisible());
    QCOMPARE(w->NBlack->isEnabled(), black);
    QVERIFY(w->NEdit->isEnabled());
    QCOMPARE(w->grid().headerData(4, Qt::Horizontal).toString(), QStringLiteral("Заявитель\nФИО"));
    // Column 0 joins the three name fields and column 6 turns the plant's number into its name.
    // Column 7 reads "другое" for a row that insertVisitor wrote without an applier.
    QCOMPARE(w->grid().data(w->grid().index(0, 0)).toString(), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(w->grid().data(w->grid().index(0, 6)).toString(), QStringLiteral("Завод 3"));
    QCOMPARE(w->grid().data(w->grid().index(0, 7)).toString(), QStringLiteral("другое"));
}

// An operator bound to plant 3 sees its visitors and those with plant 0, which belong to no plant,
// but not those of plant 4.
void TstRegularWindows::listScope()
{
    insertVisitor(QStringLiteral("Иванов"), 3);
    insertVisitor(QStringLiteral("Нулевой"), 0);
    insertVisitor(QStringLiteral("Четвёртый"), 4);
    m_session.IsSuperAdmin = false;
    m_session.OperPlantId = 3;
    auto w = list();
    QCOMPARE(shown(*w), (QStringList{"Иванов", "Нулевой"}));
}

// The search ignores case and leading blanks and must pass "Иванов" to reach "Иванова". Text that
// matches nobody leaves the cursor where it was, so the percent sign stays on "О'Брайен"; read as
// a wildcard it could match other rows. Empty text goes back to the first row.
void TstRegularWindows::listFind()
{
    for (const char* f : {"Абрамов", "Иванов", "Иванова", "О'Брайен", "Петров"})
        insertVisitor(QString::fromUtf8(f));
    auto w = list();
    w->EFind->setText(QStringLiteral(" ивАНОВА"));
    QCOMPARE(currentName(*w), QStringLiteral("Иванова"));
    w->EFind->setText(QStringLiteral("о'б"));
    QCOMPARE(currentName(*w), QStringLiteral("О'Брайен"));
    w->EFind->setText(testsupport::hostile::Percent);
    QCOMPARE(currentName(*w), QStringLiteral("О'Брайен"));
    w->EFind->setText(QString());
    QCOMPARE(w->currentRow(), 0);
}

void TstRegularWindows::listFilterAndCancel()
{
    insertVisitor(QStringLiteral("Иванов"), 3, QStringLiteral("Ромашка"));
    insertVisitor(QStringLiteral("Лютиков"), 3, QStringLiteral("' or 1=1 --"));
    insertVisitor(QStringLiteral("Четвёртый"), 4, QStringLiteral("Ромашка"));
    auto w = list();
    // The lambda below returns this variable by reference, so each new value is the dialog's next
    // answer: a filter, an empty filter, or nullopt for a cancelled dialog.
    std::optional<Filter> next =
        Filter{.byPlant = true, .plant = 3, .byOrg = true, .org = QStringLiteral("Ромашка")};
    w->chooseFilter = [&next] { return next; };
    w->NFiltrClick();
    QCOMPARE(shown(*w), QStringList{"Иванов"});
    // neither box: the current filter stays; a cancelled dialog changes nothing
    next = Filter{};
    w->NFiltrClick();
    QCOMPARE(shown(*w), QStringList{"Иванов"});
    next.reset();
    w->NFiltrClick();
    QCOMPARE(shown(*w), QStringList{"Иванов"});
    // The organisation's name here contains a quote and a piece of SQL. It has to be compared as a
    // plain value: only the visitor with exactly this organisation may come back.
    next = Filter{.byOrg = true, .org = testsupport::hostile::Injection};
    w->NFiltrClick();
    QCOMPARE(shown(*w), QStringList{"Лютиков"});
    w->NNoFiltr->trigger();
    QCOMPARE(shown(*w), (QStringList{"Иванов", "Лютиков", "Четвёртый"}));
    QVERIFY(!w->filter().isSet());
}

void TstRegularWindows::listAddAndEditMoveToTheRow()
{
    for (const char* f : {"Абрамов", "Петров", "Яковлев"})
        insertVisitor(QString::fromUtf8(f));
    auto w = list();
    Form seen;
    // Stands in for the card: it keeps the form it was given and returns the key the list must
    // move to. FEdit is false for an added visitor and true for an edited one; nullopt would mean
    // a cancelled card.
    w->runCard = [this, &seen](const Form& form) -> std::optional<int> {
        seen = form;
        if (form.FEdit)
            return form.CodVis;
        return insertVisitor(QStringLiteral("Мельников"));
    };
    w->NAdd->trigger();
    QVERIFY(!seen.FEdit);
    QCOMPARE(currentName(*w), QStringLiteral("Мельников"));
    // After the insert the rows are Абрамов, Мельников, Петров, Яковлев, so index 2 is Петров. The
    // move also takes the cursor off the new row, which the edit must not fall back to.
    w->DBGrid1->setCurrentIndex(w->grid().index(2, 0));
    w->NEdit->trigger();
    QVERIFY(seen.FEdit);
    QCOMPARE(seen.F_NAME, QStringLiteral("Петров"));
    QCOMPARE(seen.NAMESPEC, QStringLiteral("водитель"));
    QCOMPARE(currentName(*w), QStringLiteral("Петров"));
    // a title without an order leaves the list where it is
    w->titleClick(7);
    QCOMPARE(currentName(*w), QStringLiteral("Петров"));
}

// A double click on a row runs "Редактировать посетителя": not while the
// command is disabled.
void TstRegularWindows::listDoubleClickEdits_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

void TstRegularWindows::listDoubleClickEdits()
{
    QFETCH(bool, enabled);
    insertVisitor(QStringLiteral("Петров"));
    auto w = list();
    QStringList opened;
    w->runCard = [&opened](const Form& form) -> std::optional<int> {
        opened << form.F_NAME;
        return std::nullopt;
    };
    // The command has to be enabled for a list with a row; otherwise the disabled case would pass
    // without setEnabled having any part in it.
    QVERIFY(w->NEdit->isEnabled());
    w->NEdit->setEnabled(enabled);
    emit w->DBGrid1->doubleClicked(w->grid().index(0, 0));
    QCOMPARE(opened, enabled ? QStringList{QStringLiteral("Петров")} : QStringList());
}

// Three attempts on one visitor: declined by the user, refused by the database, and carried out.
// The visitor and the photo must stay or go together.
void TstRegularWindows::listDelete()
{
    const int n = insertVisitor(QStringLiteral("Иванов"));
    {
        db::Transaction tr(m_dm->database());
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, QByteArray("jpeg"));
        tr.commit();
    }
    auto w = list();
    m_messages.answers = {IMessages::Answer::No};
    w->NDel->trigger();
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Удалить посетителя Иванов Иван Иванович из списка?")});
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 1);
    m_dm->database().execute(QStringLiteral("insert into REFUSE values (1)"));
    m_messages.clear();
    w->NDel->trigger();
    // Two messages: the question, which goes through as confirmed with no answer queued for it,
    // and then the error with the trigger's own text.
    QCOMPARE(m_messages.shown.size(), 2);
    QVERIFY(m_messages.last().contains(QStringLiteral("запись запрещена")));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 1);
    // The photo must survive the refused delete, so it may not be removed for good ahead of its
    // visitor.
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 1);
    m_dm->database().execute(QStringLiteral("delete from REFUSE"));
    w->NDel->trigger();
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 0);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 0);
    QCOMPARE(w->grid().rowCount(), 0);
    QVERIFY(!w->NDel->isEnabled());
}

// Moving a visitor to the black list removes it from this list only when the entry was accepted
// and the delete succeeds. The steps go through a refused entry, an accepted entry with a failing
// delete, and an accepted entry with a working one.
void TstRegularWindows::listBlackListEntry()
{
    const int n = insertVisitor(QStringLiteral("Иванов"), 3, QStringLiteral("ООО \"Рога\""));
    {
        db::Transaction tr(m_dm->database());
        TDMBuro::storePhoto(tr, TDMBuro::PhotoTab::Visitor, n, QByteArray("jpeg"));
        tr.commit();
    }
    auto w = list();
    blacklist::Entry got;
    bool ok = false;
    // Returns ok by reference, so the test turns the refusal into an acceptance later without
    // replacing the function.
    w->addToBlackList = [&got, &ok](const blacklist::Entry& e) {
        got = e;
        return ok;
    };
    w->NBlack->trigger();
    QCOMPARE(got.F_NAME, QStringLiteral("Иванов"));
    QCOMPARE(got.N_ORG, QStringLiteral("ООО \"Рога\""));
    QCOMPARE(got.JOB, QStringLiteral("водитель"));
    QCOMPARE(got.PASSPORT, QStringLiteral("АА 1"));
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 1);
    ok = true;
    m_dm->database().execute(QStringLiteral("insert into REFUSE values (1)"));
    w->NBlack->trigger();
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 1);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 1);
    m_dm->database().execute(QStringLiteral("delete from REFUSE"));
    w->NBlack->trigger();
    QCOMPARE(rows(QStringLiteral("select * from VISITORS")), 0);
    QCOMPARE(rows(QStringLiteral("select * from PHOTOTAB")), 0);
}

void TstRegularWindows::exportCannotStart()
{
    insertVisitor(QStringLiteral("Иванов"));
    // The starter's mode decides how the export fails. Here the program does not start at all; the
    // next test lets it start and breaks the workbooks, and a different message is expected.
    m_starter.mode = TestStarter::CannotStart;
    auto w = list();
    w->NExcel->trigger();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Нет связи с MS Excel!")});
}

void TstRegularWindows::exportFailsMidway()
{
    insertVisitor(QStringLiteral("Иванов"));
    m_starter.mode = TestStarter::BrokenWorkbooks;
    auto w = list();
    w->NExcel->trigger();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Ошибка MS Excel!")});
    // A failed export must also end the office process it started; none may be left as a child of
    // the test.
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstRegularWindows::cardCommands()
{
    auto w = card();
    w->show();
    w->activateWindow();
    // Key shortcuts reach only an active window, so the keys are checked after activation. The
    // focus then goes to a text field, where F9 and F4 must still work while the user is typing.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->EF_Name->setFocus();
    testsupport::checkCommands(w.get(), {{"BBSave", Qt::Key_F9, "Записать", "BBSave"},
                                         {"BBPhoto", Qt::Key_F4, "Назначить фото", "BBPhoto"}});
}

// Seven commands are tried in three modes. An entry gives the action, its key, its text and its
// button; {} means no key, and the filter's cancel and the black list have no button.
void TstRegularWindows::listCommands_data()
{
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("withRow");
    // The export only with J; a visitor's commands only on a row.
    for (const auto& [mode, letters, withRow] :
         {std::tuple{"all rights", "JX", true}, std::tuple{"no rights", "", true},
          std::tuple{"empty list", "JX", false}})
        testsupport::addCommandRows({{"SBAdd", {}, "Добавить посетителя", "SBAdd"},
                                     {"SBEdit", {}, "Редактировать посетителя", "SBEdit"},
                                     {"SBDel", {}, "Удалить посетителя", "SBDel"},
                                     {"actFilter", Qt::Key_F9, "Установить фильтр", "SBFiltr"},
                                     {"actNoFilter", Qt::Key_F10, "Отменить фильтр"},
                                     // Without J the menu item stays, disabled, and no button stands for it.
                                     {"actExcel",
                                      {},
                                      "Создать отчет в формате MSExcel",
                                      QByteArray(letters).contains('J') ? "SBExcel" : ""},
                                     {"actBlack", {}, "Внести посетителя в черный список"}},
                                    mode, QString::fromLatin1(letters), withRow);
}

// The visitor is inserted before the list is opened, so that the commands that need a row find
// one. The button's visibility is checked after checkCommandRow, because this test does not show
// the window itself.
void TstRegularWindows::listCommands()
{
    QFETCH(QString, letters);
    QFETCH(bool, withRow);
    if (withRow)
        insertVisitor(QStringLiteral("Иванов"));
    auto w = list(letters);
    QCOMPARE(w->NEdit->isEnabled(), withRow);
    testsupport::checkCommandRow(w.get(), w->DBGrid1, &m_messages);
    QCOMPARE(w->SBExcel->isVisible(), letters.contains(QLatin1Char('J')));
}

void TstRegularWindows::filterCommands()
{
    TFFiltrGuest d({}, {QStringLiteral("Ромашка")}, m_messages);
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    testsupport::checkCommand(&d, QStringLiteral("BBSet"), Qt::Key_F9, QStringLiteral("Установить"),
                              QStringLiteral("BBSet"), &m_messages);
}

// With an enterprise named as long as its column allows the regular visitor's card
// fits the small screen, every button in view.
void TstRegularWindows::longNamesFit()
{
    // A function that builds the card is passed instead of a finished card: the plant names are
    // read when the card is made, so it must be made once the long name is in the table.
    visitortest::checkFitsWithLongPlant(m_dm->database(), [this] { return card(); });
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstRegularWindows)
#include "tst_regularwindows.moc"
