// The operators book and the password change on a real database, with the
// windows under the offscreen platform: add, edit, delete, the rights
// boxes, the save rules and the sorting of the list.

#include "coresupport.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/operators/TFAttrOper.h"
#include "core/operators/TFOper.h"
#include "core/operators/TFPassw.h"
#include "core/operators/login.h"
#include "core/operators/operators.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/codec.h"
#include "shared/fieldtext.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "support/commandtable.h"
#include "support/secondpath.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using coretest::exec;

namespace
{

// Expected message texts are compared whole with what the scripted message double collected, so a
// change of a single letter or punctuation mark on either side fails the tests that use them.
const QString kNoNick = QStringLiteral("Не задано имя в системе! Сохранение невозможно.");
const QString kNotConfirmed = QStringLiteral("Пароль не подтверждён! Сохранение невозможно.");
const QString kUnique =
    QStringLiteral("Нарушено ограничение уникальности. Запись с такими реквизитами уже существует!");

} // namespace

// All tests share one database and one TMainDM, built once. What keeps them apart is init(), which
// Qt Test runs before each test function and again before each data row, so a test may count on
// finding operator 1 alone in TabOper and must add whatever else it needs. Most tests drive a
// dialog through its widgets and then read the row back with stored(), past the dialog's own
// state.
class TstOperators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that one adds. The two names must be changed together.
    void unchangedSaveKeepsTheRow_data();
    void unchangedSaveKeepsTheRow();

    void passwordChange_data();
    void passwordChange();

    void rightsLetters_data();
    void rightsLetters();
    void addOperator();
    void namesTrimmedOnInsertOnly();
    void refusedSaves_data();
    void refusedSaves();
    void textRuleNamesTheField_data();
    void textRuleNamesTheField();
    void duplicateNickname();
    void editRoundTrip();
    void doubleClickEditsOnlyWhileEditIsOn_data();
    void doubleClickEditsOnlyWhileEditIsOn();
    void blackListPairs();
    void administratorAlwaysSuperAdminWithN();
    void superAdminHasNoEnterprise();
    void nickTakesSurname();
    void listColumnsAndSorting();
    void navigator();
    void deleteOperator();
    void editorBoxes();
    void editorCommands();

private:
    // One TabOper row in readable form: passw and priv are already decoded, so tests compare plain
    // text. Text columns go through toString(), which makes NULL and '' look alike;
    // unchangedSaveKeepsTheRow() reads the raw columns for that reason.
    struct Stored {
        QString f, s, m, nick, passw, priv, sa;
        QVariant plant;
    };
    // For an operator that does not exist the result is an empty Stored, whose plant converts to
    // 0. An expectation of empty text or plant 0 therefore does not prove that the row is there.
    Stored stored(int operId);
    void addRow(int id, const QString& nick, int plant, const QString& sa = QStringLiteral("0"),
                const QString& letters = {});
    // Dereferences m_dm, so it can be used only after initTestCase(). The message double is shared
    // by every editor, and texts from an earlier editor stay in it until the test clears them.
    std::unique_ptr<TFAttrOper> editor() { return std::make_unique<TFAttrOper>(*m_dm, m_messages); }

    // The editor for a new operator, or for operator 7 ("старый") added
    // first; `closed` takes its result when it closes.
    std::unique_ptr<TFAttrOper> editorFor(bool insMod, int& closed)
    {
        auto e = editor();
        // The lambda keeps a reference to the caller's variable, so that variable must outlive the
        // editor. Callers declare it before the returned pointer, which makes it the later of the
        // two to be destroyed.
        connect(e.get(), &QDialog::finished, [&closed](int r) { closed = r; });
        if (insMod) {
            e->InsMod = true;
        } else {
            addRow(7, QStringLiteral("старый"), 0);
            // last() has to be operator 7, which relies on the table holding only operator 1
            // before this call.
            e->fill(login::readOperators(m_dm->database()).last());
        }
        return e;
    }

    // Members are destroyed in reverse order of declaration. m_dm, declared last, goes first,
    // while the session, messages, launcher and clock handed to it and the database it is
    // connected to still exist.
    std::unique_ptr<testsupport::TestDb> m_t;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    RecordingLauncher m_launcher;
    FixedClock m_clock;
    std::unique_ptr<TMainDM> m_dm;
};

void TstOperators::initTestCase()
{
    // The database must exist before m_dm can connect with its parameters, and the connection must
    // be open before the first exec().
    m_t = coretest::schemaDb();
    m_dm = std::make_unique<TMainDM>(m_session, m_messages, m_launcher, m_clock);
    m_dm->connect(m_t->params());
    // The two enterprises stay for the whole run, as init() leaves PLANTS alone. Their order by
    // number (3 "Завод", 5 "Архив") is the opposite of their order by name, which lets
    // listColumnsAndSorting() tell the two sortings apart.
    exec(m_dm->database(),
         QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (3, 'Завод', 1)"));
    exec(m_dm->database(),
         QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (5, 'Архив', 1)"));
}

void TstOperators::init()
{
    // Operator 1 is kept and reset by the update below, not deleted and added again, so tests can
    // address it by its fixed number.
    exec(m_dm->database(), QStringLiteral("delete from TabOper where OPER_ID<>1"));
    // Undoes what a test may have saved to operator 1, for example the rights cut down to "N" by
    // administratorAlwaysSuperAdminWithN(). PRIV holds encoded text, so the letters pass through
    // XorEncodeText() before they are bound; they are the same 32 letters as in the "all" row of
    // rightsLetters_data().
    exec(m_dm->database(),
         QStringLiteral("update TabOper set F_NAME=null, NICKNAME='admin', PASSW='', SA='1', "
                        "PLANT_ID=0, PRIV=? where OPER_ID=1"),
         {XorEncodeText(QStringLiteral("NKPUAVZRSIBEFQLWDJCGHOYTXMЧЖЗУДЛ"))});
    m_messages.clear();
    // Emptied as well, so that an answer scripted but not used by one test cannot decide a
    // question in the next.
    m_messages.answers.clear();
}

TstOperators::Stored TstOperators::stored(int operId)
{
    db::Transaction tr(m_dm->database(), db::Transaction::ReadOnly);
    const QList<QVariantList> rows = db::selectAll(
        tr,
        QStringLiteral("select F_NAME, S_NAME, M_NAME, NICKNAME, PASSW, PRIV, SA, PLANT_ID from TabOper "
                       "where OPER_ID=?"),
        {operId});
    // The rows are already copied into the list, so the transaction can end before they are looked
    // at, and the early return below leaves nothing open.
    tr.commit();
    if (rows.isEmpty())
        return {};
    const QVariantList& r = rows.first();
    // The values are matched by position three times over: the select list, the indexes here and
    // the field order of Stored. A column added to one must be added to the other two at the same
    // place.
    return {r[0].toString(),
            r[1].toString(),
            r[2].toString(),
            r[3].toString(),
            XorDecodeText(r[4].toString()),
            XorDecodeText(r[5].toString()),
            r[6].toString(),
            r[7]};
}

// Writes past the editor, so none of its save rules apply and a test can set up any state. The
// letters are given plain and encoded here, in the order they should be stored; the password is
// always '' and needs a separate update when a test wants one.
void TstOperators::addRow(int id, const QString& nick, int plant, const QString& sa, const QString& letters)
{
    exec(m_dm->database(),
         QStringLiteral(
             "insert into TabOper (OPER_ID, F_NAME, S_NAME, M_NAME, NICKNAME, PRIV, PASSW, SA, PLANT_ID) "
             "values (?, 'Ф', 'И', 'О', ?, ?, '', ?, ?)"),
         {id, nick, XorEncodeText(letters), sa, plant});
}

// An empty message means the change is expected to succeed. Refused rows expect "старый", the
// password set before the dialog opens.
void TstOperators::passwordChange_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("pass2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << ""
                           << ""
                           << "Пароль не может быть пустым! Сохранение невозможно."
                           << "старый";
    // Blanks alone count as an empty password, although the "blank kept" row shows that a leading
    // blank is stored as part of the password. The test for emptiness must therefore not alter the
    // value that is saved.
    QTest::newRow("blanks") << "   "
                            << "   "
                            << "Пароль не может быть пустым! Сохранение невозможно."
                            << "старый";
    QTest::newRow("mismatch") << "новый"
                              << "новый1" << kNotConfirmed << "старый";
    QTest::newRow("blank kept") << " a"
                                << " a"
                                << ""
                                << " a";
    QTest::newRow("cyrillic") << "Пароль20"
                              << "Пароль20"
                              << ""
                              << "Пароль20";
}

void TstOperators::passwordChange()
{
    QFETCH(QString, pass);
    QFETCH(QString, pass2);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    addRow(7, QStringLiteral("петров"), 0);
    exec(m_dm->database(), QStringLiteral("update TabOper set PASSW=? where OPER_ID=7"),
         {XorEncodeText(QStringLiteral("старый"))});
    // The dialog takes the operator whose password it changes from the session. init() does not
    // put this back, so later tests find 7 here and must set it themselves if it matters to them.
    m_session.OperId = 7;
    TFPassw dialog(*m_dm, m_session, m_messages);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Смена пароля"));
    QCOMPARE(dialog.EPass->maxLength(), 20);
    // The value -1 is neither Accepted nor Rejected, so it stands for a dialog that has not
    // closed.
    int closed = -1;
    connect(&dialog, &QDialog::finished, [&](int r) { closed = r; });
    dialog.EPass->setText(pass);
    dialog.EPass2->setText(pass2);
    dialog.BBSave->click();
    QCOMPARE(m_messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(closed, int(QDialog::Accepted)); // closes whatever came of it
    // The fetched column is a local variable named stored and hides the method, hence this->.
    QCOMPARE(this->stored(7).passw, stored);
    QCOMPARE(this->stored(1).passw, QString()); // nobody else's
}

// Each expected string gives the letters in the fixed storage order, whatever the order of
// ticking: "ЛДXGBAN" becomes "NABGXДЛ". Operator 1 gets "N" even with nothing ticked, which is the
// rule that keeps the administrator's rights in administratorAlwaysSuperAdminWithN().
void TstOperators::rightsLetters_data()
{
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<int>("operId");
    QTest::addColumn<QString>("letters");
    QTest::newRow("none") << "" << 7 << "";
    QTest::newRow("operator 1 none") << "" << 1 << "N";
    QTest::newRow("fixed order") << "ЛДXGBAN" << 7 << "NABGXДЛ";
    QTest::newRow("all") << "ЛДУЗЖЧMXTYOHGCJDWLQFEBISRZVAUPKN" << 7 << "NKPUAVZRSIBEFQLWDJCGHOYTXMЧЖЗУДЛ";
}

void TstOperators::rightsLetters()
{
    QFETCH(QString, ticked);
    QFETCH(int, operId);
    QFETCH(QString, letters);
    // A QSet has no order of its own, so the order of the result can only come from
    // operators::rightsLetters().
    QSet<QChar> set;
    for (const QChar c : ticked)
        set.insert(c);
    QCOMPARE(operators::rightsLetters(set, operId), letters);
}

void TstOperators::addOperator()
{
    TFOper list(*m_dm, m_messages);
    bool insMod = false;
    int page = -1, plantIndex = 0;
    // The list calls execEditor where it would otherwise run the editor, so the test can act as
    // the user without a modal loop. The lambda must return the editor's result, because that is
    // what the list gets back.
    list.execEditor = [&](TFAttrOper& e) {
        // The starting state is copied out before any field is filled, and checked only after the
        // click. A failing QCOMPARE returns from the enclosing function, which a lambda returning
        // int could not do.
        insMod = e.InsMod;
        page = e.Pages->currentIndex();
        plantIndex = e.ComboPlant->currentIndex();
        e.EF_Name->setText(QStringLiteral("Петров"));
        e.ES_Name->setText(QStringLiteral("Иван"));
        e.ENick->setText(QStringLiteral("петров"));
        e.EPass->setText(QStringLiteral("пароль"));
        e.EPass2->setText(QStringLiteral("пароль"));
        e.setPlant(3);
        e.box(QStringLiteral("ChR"))->setChecked(true);
        e.box(QStringLiteral("ChBlock"))->setChecked(true);
        e.BBSave->click();
        return e.result();
    };
    list.SBInsert->click();
    QVERIFY(insMod);
    QCOMPARE(page, 0);
    // A new operator starts with no enterprise selected at all, not with the first entry of the
    // box.
    QCOMPARE(plantIndex, -1);
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(list.rows().size(), 2);
    // After the insert the current row is expected to be the new operator, so its number is taken
    // from there and not from a fixed position.
    const int row = list.currentRow();
    QCOMPARE(list.rows()[row].NICKNAME, QStringLiteral("петров"));
    const int id = list.rows()[row].OPER_ID;
    QVERIFY(id > 2); // from GEN_TabOper
    const Stored s = stored(id);
    QCOMPARE(s.f, QStringLiteral("Петров"));
    QCOMPARE(s.passw, QStringLiteral("пароль"));
    // ChR gives "R" and ChBlock gives "Ч", stored in the fixed order of the letters.
    QCOMPARE(s.priv, QStringLiteral("RЧ"));
    QCOMPARE(s.plant.toInt(), 3);
    QCOMPARE(s.sa, QStringLiteral("0"));
}

// An operator opened and saved unchanged: the row stays byte for byte, NULL
// and '' in the names alike, a line break a name field shows as a blank, a
// name filling its column; the name retyped is written as typed.
void TstOperators::unchangedSaveKeepsTheRow_data()
{
    // The columns are QVariant and not QString so that an empty variant is bound as NULL and an
    // empty string as '', the difference the first two rows are about.
    QTest::addColumn<QVariant>("fName");
    QTest::addColumn<QVariant>("sName");
    QTest::addColumn<QVariant>("mName");
    const QVariant petrov(QStringLiteral("Петров"));
    QTest::newRow("NULL and ''") << petrov << QVariant() << QVariant(QStringLiteral(""));
    QTest::newRow("'' and NULL") << petrov << QVariant(QStringLiteral("")) << QVariant();
    QTest::newRow("CR LF in a name") << QVariant(QStringLiteral("Петров\r\nВодкин")) << QVariant()
                                     << QVariant(QStringLiteral("Ильич\r\n"));
    // Each name is 64 characters long, the limit of the name fields. In the second, "Ива", CR, LF
    // and "н" make 6 and the 58 that follow make 64, so a line break counts as two characters of
    // the column even where the field shows it differently.
    QTest::newRow("names filling their columns")
        << QVariant(QString(64, u'ф')) << QVariant(QStringLiteral("Ива\r\nн") + QString(58, u'и'))
        << QVariant(QString(64, u'о'));
}

void TstOperators::unchangedSaveKeepsTheRow()
{
    QFETCH(QVariant, fName);
    QFETCH(QVariant, sName);
    QFETCH(QVariant, mName);
    // Inserted directly, as addRow() has fixed names and could not store NULL or line breaks.
    exec(m_dm->database(),
         QStringLiteral("insert into TabOper (OPER_ID, F_NAME, S_NAME, M_NAME, NICKNAME, PRIV, PASSW, SA, "
                        "PLANT_ID) values (9, ?, ?, ?, 'petrov', ?, '', '0', 5)"),
         {fName, sName, mName, XorEncodeText(QStringLiteral("V"))});
    // PASSW and PRIV are compared as stored, without decoding. The "is null" columns make a change
    // from NULL to '' or back visible even if the two text values compare as equal.
    const QString raw = QStringLiteral("select F_NAME, S_NAME, S_NAME is null, M_NAME, M_NAME is null, "
                                       "NICKNAME, PASSW, PRIV, SA, PLANT_ID from TabOper where OPER_ID=9");
    const auto read = [&] {
        db::Transaction tr(m_dm->database(), db::Transaction::ReadOnly);
        const QList<QVariantList> rows = db::selectAll(tr, raw);
        tr.commit();
        return rows;
    };
    const QList<QVariantList> before = read();
    auto e = editor();
    // Picks the operator by number, so the test does not depend on where readOperators() puts it.
    for (const login::OperatorRow& r : login::readOperators(m_dm->database()))
        if (r.OPER_ID == 9)
            e->fill(r);
    e->BBSave->click();
    QCOMPARE(e->result(), int(QDialog::Accepted));
    // Rewriting a name from what its field shows would lose the line break or turn NULL into '',
    // so a save has to leave alone whatever the user did not change.
    QCOMPARE(read(), before);

    auto changed = editor();
    for (const login::OperatorRow& r : login::readOperators(m_dm->database()))
        if (r.OPER_ID == 9)
            changed->fill(r);
    // In the "CR LF in a name" row the stored value is "Ильич" with a line break after it. Typing
    // the name without the break counts as a change and must reach the database.
    changed->EM_Name->setText(QStringLiteral("Ильич"));
    changed->EF_Name->setText(QStringLiteral("Петрова"));
    changed->BBSave->click();
    QCOMPARE(stored(9).m, QStringLiteral("Ильич"));
    QCOMPARE(stored(9).f, QStringLiteral("Петрова"));
}

void TstOperators::namesTrimmedOnInsertOnly()
{
    auto e = editor();
    e->InsMod = true;
    e->EF_Name->setText(QStringLiteral("  Петров "));
    e->ENick->setText(QStringLiteral(" петров "));
    e->BBSave->click();
    QCOMPARE(e->result(), int(QDialog::Accepted));
    // After a successful insert CdOper holds the number of the new operator, which is how the test
    // finds the row.
    const int id = e->CdOper;
    QCOMPARE(stored(id).f, QStringLiteral("Петров"));
    QCOMPARE(stored(id).nick, QStringLiteral("петров"));

    auto edit = editor();
    // The editor is filled twice; the second fill, with the operator just added, replaces the
    // first, and the save below goes to that operator.
    edit->fill(*login::readOperators(m_dm->database()).begin());
    for (const login::OperatorRow& r : login::readOperators(m_dm->database()))
        if (r.OPER_ID == id)
            edit->fill(r);
    // The same texts as in the insert above, now expected with their blanks: trimming belongs to
    // adding an operator and must not spread to editing one.
    edit->EF_Name->setText(QStringLiteral("  Петров "));
    edit->ENick->setText(QStringLiteral(" петров "));
    edit->BBSave->click();
    QCOMPARE(edit->result(), int(QDialog::Accepted));
    QCOMPARE(stored(id).f, QStringLiteral("  Петров "));
    QCOMPARE(stored(id).nick, QStringLiteral(" петров "));
}

// Blanks are treated differently in the two rules: a nickname made only of blanks counts as
// missing, while "a" and "a " are different passwords, so the confirmation is compared without
// trimming.
void TstOperators::refusedSaves_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("pass2");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty nickname") << ""
                                    << ""
                                    << "" << kNoNick;
    QTest::newRow("nickname of blanks") << "   "
                                        << ""
                                        << "" << kNoNick;
    QTest::newRow("passwords differ") << "петров"
                                      << "a"
                                      << "b" << kNotConfirmed;
    QTest::newRow("trailing blank differs") << "петров"
                                            << "a"
                                            << "a " << kNotConfirmed;
}

void TstOperators::refusedSaves()
{
    QFETCH(QString, nick);
    QFETCH(QString, pass);
    QFETCH(QString, pass2);
    QFETCH(QString, message);
    // Each row is tried on a new operator and on an existing one, since both ways of saving must
    // refuse the same input.
    for (bool insMod : {true, false}) {
        m_messages.clear();
        int closed = -1;
        auto e = editorFor(insMod, closed);
        e->EF_Name->setText(QStringLiteral("Петров"));
        e->ENick->setText(nick);
        e->EPass->setText(pass);
        e->EPass2->setText(pass2);
        e->BBSave->click();
        QCOMPARE(m_messages.texts(), QStringList{message});
        QCOMPARE(closed, -1); // stays open with the input
        QCOMPARE(e->ENick->text(), nick);
        QCOMPARE(e->EF_Name->text(), QStringLiteral("Петров"));
        const QVariant count = db::scalar(m_dm->database(), QStringLiteral("select count(*) from TabOper"));
        // With a new operator only operator 1 may be in the table; when editing, operator 7 from
        // editorFor() is there too.
        QCOMPARE(count.toInt(), insMod ? 1 : 2);
        if (!insMod)
            QCOMPARE(stored(7).nick, QStringLiteral("старый"));
        // init() does not run between the two passes of the loop, so the table is brought back to
        // operator 1 here. The counts above and the last() in editorFor() depend on that.
        exec(m_dm->database(), QStringLiteral("delete from TabOper where OPER_ID<>1"));
    }
}

// A name or nickname the database cannot hold (a tab, ESC, a letter outside
// the code page) is refused naming the field; nothing is written.
void TstOperators::textRuleNamesTheField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("bad");
    // Pairs the object name used to find the field with the caption expected in the message. The
    // names are plain Latin, while the captions are UTF-8 and need fromUtf8() below.
    const std::pair<const char*, const char*> fields[] = {
        {"EF_Name", "Фамилия"}, {"ES_Name", "Имя"}, {"EM_Name", "Отчество"}, {"ENick", "Имя в системе"}};
    // Three rows for each of the four fields make twelve. The bad column holds just the character
    // to be reported: for "Müller" only "ü", as the other letters are acceptable.
    for (const auto& [field, caption] : fields) {
        const QString name = QString::fromLatin1(field);
        QTest::newRow(qPrintable(name + QStringLiteral(" tab")))
            << name << QString::fromUtf8(caption) << QStringLiteral("Пет\tров") << QStringLiteral("\t");
        QTest::newRow(qPrintable(name + QStringLiteral(" ESC")))
            << name << QString::fromUtf8(caption)
            << QStringLiteral("Пет") + QChar(0x1B) + QStringLiteral("ров") << QString(QChar(0x1B));
        QTest::newRow(qPrintable(name + QStringLiteral(" Müller")))
            << name << QString::fromUtf8(caption) << QStringLiteral("Müller") << QStringLiteral("ü");
    }
}

void TstOperators::textRuleNamesTheField()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, bad);
    for (bool insMod : {true, false}) {
        m_messages.clear();
        int closed = -1;
        auto e = editorFor(insMod, closed);
        // A valid nickname comes first, so that the save is not refused for a missing one before
        // it gets to the name fields. The typed text has to follow it, because in the ENick rows
        // it goes into this same field.
        e->ENick->setText(QStringLiteral("петров"));
        e->findChild<QLineEdit*>(field)->setText(typed);
        e->BBSave->click();
        // The expected text is built with the shared function from the caption and the character,
        // so this checks which field and character are named, not the wording itself.
        QCOMPARE(m_messages.texts(), QStringList{fieldtext::badCharactersText(caption, bad)});
        QCOMPARE(closed, -1);
        QCOMPARE(db::scalar(m_dm->database(), QStringLiteral("select count(*) from TabOper")).toInt(),
                 insMod ? 1 : 2);
        if (!insMod)
            QCOMPARE(stored(7).nick, QStringLiteral("старый"));
        exec(m_dm->database(), QStringLiteral("delete from TabOper where OPER_ID<>1"));
    }
}

void TstOperators::duplicateNickname()
{
    addRow(7, QStringLiteral("петров"), 0);
    auto e = editor();
    int closed = -1;
    connect(e.get(), &QDialog::finished, [&](int r) { closed = r; });
    e->InsMod = true;
    e->ENick->setText(QStringLiteral("петров"));
    e->BBSave->click();
    QCOMPARE(m_messages.texts(), QStringList{kUnique});
    QCOMPARE(closed, -1);
    // Operators 1 and 7 only: the refused insert must leave no third row.
    QCOMPARE(db::scalar(m_dm->database(), QStringLiteral("select count(*) from TabOper")).toInt(), 2);
    // Changing another operator's nickname to it is refused the same way.
    m_messages.clear();
    auto admin = editor();
    // first() is expected to be the administrator; the check of CdOper below stops the test if the
    // order is ever different.
    admin->fill(login::readOperators(m_dm->database()).first());
    QCOMPARE(admin->CdOper, 1);
    admin->ENick->setText(QStringLiteral("петров"));
    admin->BBSave->click();
    QCOMPARE(m_messages.texts(), QStringList{kUnique});
    QCOMPARE(stored(1).nick, QStringLiteral("admin"));
}

void TstOperators::editRoundTrip()
{
    addRow(7, QStringLiteral("петров"), 5, QStringLiteral("0"), QStringLiteral("KPЖЗД"));
    // The blank inside the password shows that it is carried through the editor whole.
    exec(m_dm->database(), QStringLiteral("update TabOper set PASSW=? where OPER_ID=7"),
         {XorEncodeText(QStringLiteral("п 1"))});
    TFOper list(*m_dm, m_messages);
    // ticked is filled in the order of rightBoxes(), not in the order of the stored letters, and
    // the expected list further down follows that order.
    QStringList ticked, seen;
    list.execEditor = [&](TFAttrOper& e) {
        // QString::number() turns each flag into "0" or "1", so all values fit one string list and
        // are compared at once after the editor has closed.
        seen << QString::number(e.CdOper) << QString::number(e.InsMod) << e.EPass->text() << e.EPass2->text()
             << e.ComboPlant->currentText() << QString::number(e.ChSAdm->isChecked());
        for (const TFAttrOper::RightBox& b : TFAttrOper::rightBoxes())
            if (e.box(QString::fromLatin1(b.name))->isChecked())
                ticked << QString::fromLatin1(b.name);
        e.box(QStringLiteral("ChK"))->setChecked(false);
        e.box(QStringLiteral("ChM"))->setChecked(true);
        e.BBSave->click();
        return e.result();
    };
    list.DBGridEh1->setCurrentIndex(list.DBGridEh1->model()->index(1, 0)); // admin, петров
    // Makes sure the selected row really is operator 7 before the edit, so that a changed default
    // order fails here and not in the values below.
    QCOMPARE(list.rows()[1].OPER_ID, 7);
    list.SBEdit->click();
    // Both password fields come filled with the stored password, so an edit that does not touch
    // them passes the confirmation check.
    QCOMPARE(seen, (QStringList{QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("п 1"),
                                QStringLiteral("п 1"), QStringLiteral("Архив"), QStringLiteral("0")}));
    QCOMPARE(ticked, (QStringList{QStringLiteral("ChState"), QStringLiteral("ChK"), QStringLiteral("ChTest"),
                                  QStringLiteral("ChNumPr"), QStringLiteral("ChP")}));
    // From "KPЖЗД" the K is dropped and M added. M goes between P and Ж, its place in the fixed
    // order, and not to the end.
    QCOMPARE(stored(7).priv, QStringLiteral("PMЖЗД"));
    QCOMPARE(stored(7).passw, QStringLiteral("п 1"));
    QCOMPARE(stored(7).plant.toInt(), 5);
    QCOMPARE(list.rows()[list.currentRow()].OPER_ID, 7);
}

void TstOperators::doubleClickEditsOnlyWhileEditIsOn_data()
{
    // Supplies the values of the "off" column fetched below. An empty value means the command is
    // left on.
    testsupport::addOffRows();
}

void TstOperators::doubleClickEditsOnlyWhileEditIsOn()
{
    QFETCH(QString, off);
    TFOper list(*m_dm, m_messages);
    int opened = 0;
    // Counts the call and returns Rejected, so the list is told that nothing was saved.
    list.execEditor = [&opened](TFAttrOper&) { return ++opened, int(QDialog::Rejected); };
    testsupport::switchOff(buttonAction(list.SBEdit), off);
    const QModelIndex at = list.DBGridEh1->model()->index(0, 0);
    list.DBGridEh1->setCurrentIndex(at);
    // Emitting the signal reaches the list's handler without depending on where the row is drawn.
    // As this also passes by any disabling of the button, the handler itself has to respect the
    // state of the action.
    emit list.DBGridEh1->doubleClicked(at);
    QCOMPARE(opened, off.isEmpty() ? 1 : 0);
}

// Some letters have two boxes, for example ChB and ChB1 for "B". Ticking either one must store the
// letter, and reading the letter back must tick both.
void TstOperators::blackListPairs()
{
    addRow(7, QStringLiteral("петров"), 0);
    for (const char* name : {"ChB", "ChB1", "ChE1"}) {
        auto e = editor();
        e->fill(login::readOperators(m_dm->database()).last());
        // All boxes are cleared first, because the letter saved in the previous pass is loaded
        // with the row and would otherwise be stored along with the new one.
        for (const TFAttrOper::RightBox& b : TFAttrOper::rightBoxes())
            e->box(QString::fromLatin1(b.name))->setChecked(false);
        e->box(QString::fromLatin1(name))->setChecked(true);
        e->BBSave->click();
        // Skips "Ch" and takes one character, so "ChB" and "ChB1" both give "B" and "ChE1" gives
        // "E". The pair is then found again by adding "Ch" in front and, for the second box, "1"
        // behind.
        const QString letter = QString::fromLatin1(name).mid(2, 1);
        QCOMPARE(stored(7).priv, letter);
        auto again = editor();
        again->fill(login::readOperators(m_dm->database()).last());
        QVERIFY(again->box(QStringLiteral("Ch") + letter)->isChecked());
        QVERIFY(again->box(QStringLiteral("Ch") + letter + QLatin1Char('1'))->isChecked());
    }
    // Both boxes of a pair: the letter once.
    auto e = editor();
    e->fill(login::readOperators(m_dm->database()).last());
    e->box(QStringLiteral("ChB"))->setChecked(true);
    e->box(QStringLiteral("ChB1"))->setChecked(true);
    // The last pass of the loop left "E" in the row, so both of its boxes come up ticked. Clearing
    // only one would keep the letter, since either box is enough to store it.
    e->box(QStringLiteral("ChE"))->setChecked(false);
    e->box(QStringLiteral("ChE1"))->setChecked(false);
    e->BBSave->click();
    QCOMPARE(stored(7).priv, QStringLiteral("B"));
}

void TstOperators::administratorAlwaysSuperAdminWithN()
{
    auto e = editor();
    e->fill(login::readOperators(m_dm->database()).first());
    QCOMPARE(e->CdOper, 1);
    // The test tries to take everything from operator 1: all rights, the super administrator mark
    // and its freedom from an enterprise. The save is accepted, yet the row keeps "N", SA "1" and
    // enterprise 0.
    for (const TFAttrOper::RightBox& b : TFAttrOper::rightBoxes())
        e->box(QString::fromLatin1(b.name))->setChecked(false);
    e->ChSAdm->setChecked(false);
    e->setPlant(3);
    e->BBSave->click();
    QCOMPARE(e->result(), int(QDialog::Accepted));
    const Stored s = stored(1);
    QCOMPARE(s.priv, QStringLiteral("N"));
    QCOMPARE(s.sa, QStringLiteral("1"));
    QCOMPARE(s.plant.toInt(), 0);
}

void TstOperators::superAdminHasNoEnterprise()
{
    auto e = editor();
    e->InsMod = true;
    e->ENick->setText(QStringLiteral("главный"));
    e->ChSAdm->setChecked(true);
    e->setPlant(3);
    e->BBSave->click();
    // The mark wins over the chosen enterprise: 3 was set, 0 is stored. The rights stay empty, so
    // the "N" added without ticking belongs to operator 1 and not to every super administrator.
    QCOMPARE(stored(e->CdOper).sa, QStringLiteral("1"));
    QCOMPARE(stored(e->CdOper).plant.toInt(), 0);
    QCOMPARE(stored(e->CdOper).priv, QString());
}

void TstOperators::nickTakesSurname()
{
    auto e = editor();
    e->show();
    // The window has to be on screen before focus can be moved between its fields, and entering
    // ENick is what triggers the copying of the surname.
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    e->EF_Name->setFocus();
    e->ENickEnter(); // surname empty: nothing
    QCOMPARE(e->ENick->text(), QString());
    e->EF_Name->setText(QStringLiteral("Петров"));
    e->ENick->setFocus();
    // Focus changes may be handled only when events are processed, so the comparison is repeated
    // until it holds or times out.
    QTRY_COMPARE(e->ENick->text(), QStringLiteral("Петров"));
    // Once there is a nickname, entering the field again must not replace it with the surname.
    e->ENick->setText(QStringLiteral("пет"));
    e->EF_Name->setFocus();
    e->ENick->setFocus();
    QCOMPARE(e->ENick->text(), QStringLiteral("пет"));
}

void TstOperators::listColumnsAndSorting()
{
    // The rows are chosen so that each sorting gives a different order: by nickname альфа, бета,
    // гамма; by enterprise бета comes last; by the super administrator mark admin moves down next
    // to гамма.
    addRow(7, QStringLiteral("бета"), 5);
    addRow(8, QStringLiteral("альфа"), 3);
    addRow(9, QStringLiteral("гамма"), 3, QStringLiteral("1"));
    TFOper list(*m_dm, m_messages);
    QCOMPARE(list.windowTitle(), QStringLiteral("Операторы"));
    const QAbstractItemModel* model = list.DBGridEh1->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                  QStringLiteral("Отчество"), QStringLiteral("Имя в системе"),
                                  QStringLiteral("Предприятие"), QStringLiteral("Супер админ")}));
    // Reads the rows anew at each call, so one lambda serves for checking the order after every
    // sorting.
    auto nicks = [&] {
        QStringList n;
        for (const login::OperatorRow& r : list.rows())
            n << r.NICKNAME;
        return n;
    };
    QCOMPARE(nicks(), (QStringList{QStringLiteral("admin"), QStringLiteral("альфа"), QStringLiteral("бета"),
                                   QStringLiteral("гамма")}));
    // Row 2 is бета with enterprise 5, and the cell shows its name and not its number.
    QCOMPARE(model->index(2, 4).data().toString(), QStringLiteral("Архив"));
    QCOMPARE(model->index(3, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->index(2, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The mark is shown as a check box but must not be changeable in the list; changing it is left
    // to the editor.
    QVERIFY(!(model->flags(model->index(3, 5)) & Qt::ItemIsUserCheckable));

    // "Предприятие" sorts by PLANT_ID (not by name), then nickname.
    list.DBGridEh1->horizontalHeader()->sectionClicked(4);
    QCOMPARE(list.statementLines().last(), QStringLiteral("order by PLANT_ID, Nickname"));
    // The keys are admin 0, альфа 3, гамма 3, бета 5, with the two equal ones ordered by nickname.
    // By name "Архив" would come before "Завод" and put бета ahead of альфа.
    QCOMPARE(nicks(), (QStringList{QStringLiteral("admin"), QStringLiteral("альфа"), QStringLiteral("гамма"),
                                   QStringLiteral("бета")}));
    list.DBGridEh1TitleBtnClick(QStringLiteral("SA"));
    QCOMPARE(list.statementLines().last(), QStringLiteral("order by SA, Nickname"));
    // Rows with "0" come first (альфа, бета), then those with "1" (admin, гамма), each group by
    // nickname.
    QCOMPARE(nicks(), (QStringList{QStringLiteral("альфа"), QStringLiteral("бета"), QStringLiteral("admin"),
                                   QStringLiteral("гамма")}));
    list.DBGridEh1TitleBtnClick(QStringLiteral("Nickname"));
    // Sorting by nickname leaves a single key; it must not be added a second time as the
    // tie-breaker.
    QCOMPARE(list.statementLines().last(), QStringLiteral("order by Nickname"));
    QVERIFY(m_messages.shown.isEmpty());
}

void TstOperators::navigator()
{
    addRow(7, QStringLiteral("бета"), 0);
    addRow(8, QStringLiteral("альфа"), 0);
    TFOper list(*m_dm, m_messages);
    // Three operators give rows 0 to 2, and a new list starts on the first.
    QCOMPARE(list.currentRow(), 0);
    list.NavLast->click();
    QCOMPARE(list.currentRow(), 2);
    // Already on the last row: the position must stay at 2 and not run past the end or wrap to 0.
    list.NavNext->click();
    QCOMPARE(list.currentRow(), 2);
    list.NavPrior->click();
    QCOMPARE(list.currentRow(), 1);
    list.NavFirst->click();
    QCOMPARE(list.currentRow(), 0);
}

void TstOperators::deleteOperator()
{
    addRow(7, QStringLiteral("петров"), 0);
    TFOper list(*m_dm, m_messages);
    // The administrator stays.
    list.SBDelete->click();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Администратор не может быть удалён!")});
    list.DBGridEh1->setCurrentIndex(list.DBGridEh1->model()->index(1, 0));
    // "No": nothing deleted.
    m_messages.clear();
    m_messages.answers = {IMessages::Answer::No};
    list.SBDelete->click();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Удалить оператора?")});
    QCOMPARE(list.rows().size(), 2);
    m_messages.clear();
    // No answer is scripted for this click, so the test relies on the earlier "No" being gone and
    // on the double's default counting as consent.
    list.SBDelete->click();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Удалить оператора?")});
    QCOMPARE(list.rows().size(), 1);
    // Counts in the database as well, since the list could drop the row without the delete having
    // been carried out.
    QCOMPARE(db::scalar(m_dm->database(), QStringLiteral("select count(*) from TabOper")).toInt(), 1);
}

void TstOperators::editorBoxes()
{
    auto e = editor();
    QCOMPARE(e->windowTitle(), QStringLiteral("Свойства оператора"));
    // Two more than the 32 letters in the "all" row of rightsLetters_data(), as B and E have two
    // boxes each. A new right changes both this count and that row.
    QCOMPARE(TFAttrOper::rightBoxes().size(), 34);
    QStringList pages;
    for (int i = 0; i < e->Pages->count(); ++i)
        pages << e->Pages->tabText(i);
    QCOMPARE(pages,
             (QStringList{QStringLiteral(" Общие атрибуты "), QStringLiteral(" Работа с сотрудниками "),
                          QStringLiteral(" Работа с посетителями "),
                          QStringLiteral(" Работа с автотранспортом")}));
    // A sample of boxes with at least one from each page; page is an index into the tab order
    // checked just above.
    const struct {
        const char* name;
        const char* caption;
        int page;
    } some[] = {
        {"ChState", "Настройки для подразделений и штатного расписания", 0},
        {"ChProto", "Просмотр протокола", 0},
        {"ChBlock", "Просмотр + блокирование карты", 1},
        {"ChC", "Визирование заявок", 2},
        {"ChE1", "Редактирование", 2},
        {"ChM", "Чёрный список автомобилей", 3},
    };
    for (const auto& s : some) {
        QCheckBox* b = e->box(QString::fromLatin1(s.name));
        // Ends the test with the name of the box if it is not found, before the pointer is used.
        QVERIFY2(b, s.name);
        QCOMPARE(b->text(), QString::fromUtf8(s.caption));
        // isAncestorOf() also accepts a box nested in a group or frame on the page, so the layout
        // may change as long as the box stays on its page.
        QVERIFY(e->Pages->widget(s.page)->isAncestorOf(b));
    }
    // The field limits keep over-long input from being typed; 64 is also the length of the names
    // in the "names filling their columns" row.
    QCOMPARE(e->ENick->maxLength(), 25);
    QCOMPARE(e->EF_Name->maxLength(), 64);
    QCOMPARE(e->EPass->echoMode(), QLineEdit::Password);
    QCOMPARE(e->ComboPlant->count(), 3); // "Не определено", 3 and 5
}

void TstOperators::editorCommands()
{
    auto e = editor();
    e->show();
    // Being shown is not enough here: keyboard input and shortcuts go to the active window, so the
    // test waits for activation and then sets the focus to a known field.
    QVERIFY(QTest::qWaitForWindowActive(e.get()));
    e->EF_Name->setFocus();
    testsupport::checkCommands(e.get(), {{"BBSave", {}, "Сохранить", "BBSave"}}, &m_messages);
    QVERIFY(m_messages.shown.isEmpty());
    // Checking the commands must leave the editor open.
    QVERIFY(e->isVisible());
}

QTEST_MAIN(TstOperators)
#include "tst_operators.moc"
