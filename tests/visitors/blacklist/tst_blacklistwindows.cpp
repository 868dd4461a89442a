// The black-list windows on a real database: the hit window, the kind
// chooser, the visitor's entry dialog, and the list with its find, sort,
// entries, edit, removal, refresh and export.

#include "core/coresupport.h"
#include "tests/support/commandtable.h"

#include "core/base/appexception.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/querymodel.h"
#include "tests/printing/officeprocesses.h"
#include "tests/printing/teststarter.h"
#include "tests/support/filtervalues.h"
#include "visitors/blacklist/TFAddVisBlack.h"
#include "visitors/blacklist/TFChTipBL.h"
#include "visitors/blacklist/TFFInBlack.h"
#include "visitors/blacklist/TFVisBlackL.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using testsupport::TestStarter;

// Each test builds a real window or dialog over one scratch database that is created once and
// shared, drives its widgets by code, and reads the tables back through separate transactions.
// Input normally passes through insert() for stored rows and list() for an opened window; rows()
// then gives the committed state for comparison. Modal dialogs opened by the list are replaced
// through its callbacks, messages are recorded instead of shown, and time is fixed. Since
// database, session, messages and office starter are common to the tests, init() has to put them
// back before each one.
class TstBlackListWindows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: initTestCase once before the tests, cleanupTestCase once
    // after them, init before each test function and again before each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void hitWindowGoesOnOrAbandons();
    void hitWindowCaptionIsTheCallers();
    void chooserTellsTheKind();

    void entryDialogListsAndCapitals();
    void entryDialogRefusesBlankSurname();
    void entryDialogKeepsInputOnWriteError();
    void entryDialogEditsAnEmployeeRow();
    // The _data suffix ties this slot to the test of the same name; it fills the table from which
    // QFETCH reads. Renaming one without the other breaks the link.
    void unchangedEditKeepsTheRow_data();
    void unchangedEditKeepsTheRow();

    void listShowsEveryRow();
    void reportNeedsItsRights_data();
    void reportNeedsItsRights();
    void findIsLiteral_data();
    void findIsLiteral();
    void sortByTitles();
    void addVisitorAndEmployee();
    void editMovesToTheRow();
    void deleteAsksAndRemoves();
    void refusedDeleteShowsTheReason();
    void refreshKeepsTheRow();
    void exportThroughOffice();
    void exportCannotStart();
    void exportFailsMidway();
    void listCommands_data();
    void listCommands();

private:
    // The letters are the operator's rights. The default "BJ" includes J, which is enough to make
    // the report command available.
    std::unique_ptr<TFVisBlackL> list(const QString& letters = QStringLiteral("BJ"));
    // Returns the N the database gave to the new row. A userId makes it an employee's row; without
    // one USER_ID stays NULL, which is how a visitor's row looks.
    int insert(const QString& f, const QString& s, const QString& m, const QVariant& userId = {},
               const QString& org = {});
    // Column 0 holds the full name, so this tells which person the list currently stands on. Tests
    // compare it rather than a row number, because numbers shift with sorting and new rows.
    QString shownFio(TFVisBlackL& w) { return w.grid().data(w.grid().index(w.currentRow(), 0)).toString(); }
    // Opens a new read-only transaction on every call, so the result reflects what has been
    // committed so far and not a snapshot from an earlier check.
    QList<QVariantList> rows(const QString& sql)
    {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        return db::selectAll(tr, sql);
    }

    // Members are destroyed in reverse order, so the connection in m_db is gone before the test
    // database it belongs to. Keep m_t declared first.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
    TOperatorSession m_session;
    ScriptedMessages m_messages;
    std::unique_ptr<TAppException> m_errors;
    // A constant time lets tests compare stored, displayed and exported dates exactly: 07.06.2024
    // 11:12:13 shows in the list as "07.06.2024 11:12".
    FixedClock m_clock{QDateTime(QDate(2024, 6, 7), QTime(11, 12, 13))};
    TestStarter m_starter;
    QTemporaryDir m_dir;
};

void TstBlackListWindows::initTestCase()
{
    // The database must exist before connect(), and the statements below run on that connection.
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    m_errors = std::make_unique<TAppException>(m_messages);
    // USER_ID 4 is the only employee here; tests use 4 wherever a black-list row must belong to an
    // employee.
    m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, S_NAME, M_NAME) values "
                                 "(4, 'Сидоров', 'Сидор', 'Сидорович')"));
    // These two visitors feed the entry dialog's lists: two different organisations, but only one
    // filled position, since the second NAMESPEC is blank.
    m_db->execute(QStringLiteral("insert into VISITORS (N, FAMNAME, DEPTORENT, NAMESPEC) values "
                                 "(1, 'Гость', 'Ромашка', 'водитель')"));
    m_db->execute(QStringLiteral("insert into VISITORS (N, FAMNAME, DEPTORENT, NAMESPEC) values "
                                 "(2, 'Гость', 'Лютик', '')"));
    // Its text must reach the operator, so the refusal tests look for it inside the displayed
    // message.
    m_db->execute(QStringLiteral("create exception E_NO_BL 'запись запрещена'"));
    // A switch for the triggers below: while the table holds a row, inserts into and deletes from
    // the black list fail. It is a table so that a test can turn refusal on in the middle of its
    // run.
    m_db->execute(QStringLiteral("create table REFUSE (ID integer)"));
    m_db->execute(QStringLiteral("create trigger T_BL_NOINS for BP_Black_List active before insert as begin "
                                 "if (exists(select 1 from REFUSE)) then exception E_NO_BL; end"));
    // The same switch blocks deletes, including the clean-up in init(), which therefore has to
    // empty REFUSE first.
    m_db->execute(QStringLiteral("create trigger T_BL_NODEL for BP_Black_List active before delete as begin "
                                 "if (exists(select 1 from REFUSE)) then exception E_NO_BL; end"));
    m_session.OperFio = QStringLiteral("Петров П.П.");
    m_session.OperNick = QStringLiteral("petrov");
}

void TstBlackListWindows::cleanupTestCase()
{
    // No test may leave an office process behind, whether its export succeeded, failed or never
    // started.
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstBlackListWindows::init()
{
    // Recorded messages and scripted answers are both reset, otherwise an unused answer or an old
    // text would leak into the next test's checks.
    m_messages.clear();
    m_messages.answers.clear();
    m_starter.mode = TestStarter::Works;
    m_starter.saveTo.clear();
    m_starter.starts = 0;
    // Has to come before the black list is emptied: with a row left in REFUSE the delete trigger
    // would raise its exception on the next statement.
    m_db->execute(QStringLiteral("delete from REFUSE"));
    m_db->execute(QStringLiteral("delete from BP_Black_List"));
    m_db->execute(QStringLiteral("delete from HIST_USER"));
    // The removal test sets this flag on the employee; it is reset so that tests do not depend on
    // their order.
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST=null"));
}

int TstBlackListWindows::insert(const QString& f, const QString& s, const QString& m, const QVariant& userId,
                                const QString& org)
{
    db::Transaction tr(*m_db);
    // RETURNING hands back the generated key, so callers can address the row without searching for
    // it.
    db::Query q(tr, QStringLiteral("insert into BP_Black_List (F_NAME, S_NAME, M_NAME, USER_ID, N_ORG, DT, "
                                   "NICKNAME) values (?, ?, ?, ?, ?, ?, 'petrov') returning N"));
    q.exec({f, s, m, userId, org, m_clock.now()});
    // The returned row must be fetched before value(0) can be read.
    q.next();
    const int n = q.value(0).toInt();
    q.close();
    // Without the commit the windows, which work in their own transactions, would not see the row.
    tr.commit();
    return n;
}

std::unique_ptr<TFVisBlackL> TstBlackListWindows::list(const QString& letters)
{
    // The letters go into the shared session before the window is built on it. They stay there
    // after the test, so tests that need a particular right have to pass it here.
    m_session.OperPriv = letters;
    auto w =
        std::make_unique<TFVisBlackL>(*m_db, m_session, m_messages, *m_errors, m_clock, m_starter, nullptr);
    // Construction alone is not enough: the rows are there for the tests only after openList().
    w->openList();
    return w;
}

void TstBlackListWindows::hitWindowGoesOnOrAbandons()
{
    // The first hit has no M_NAME and the second no DT, so the full name is checked both with and
    // without its third part: "Иванов Иван" must carry no trailing blank.
    const QList<TDMBuro::BlackListHit> hits{{.N = 1,
                                             .DT = QDateTime(QDate(2024, 3, 4), QTime(5, 6)),
                                             .F_NAME = QStringLiteral("Иванов"),
                                             .S_NAME = QStringLiteral("Иван"),
                                             .N_ORG = QStringLiteral("Ромашка"),
                                             .JOB = QStringLiteral("водитель"),
                                             .PASSPORT = QStringLiteral("АА 1"),
                                             .NICKNAME = QStringLiteral("petrov"),
                                             .COMMENT = QStringLiteral("кража")},
                                            {.N = 2,
                                             .F_NAME = QStringLiteral("Иванов"),
                                             .S_NAME = QStringLiteral("Иван"),
                                             .M_NAME = QStringLiteral("Ильич")}};
    TFFInBlack ok(hits);
    QCOMPARE(ok.windowTitle(), QStringLiteral("Проверка по \"чёрному списку\""));
    QCOMPARE(ok.Label1->text(), QStringLiteral("    Внимание! В чёрном списке найдены следующие данные:"));
    QAbstractItemModel* m = ok.DBGridEh1->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{QStringLiteral("ФИО"), QStringLiteral("Паспортные данные"),
                                  QStringLiteral("Организация"), QStringLiteral("Должность"),
                                  QStringLiteral("Причина"), QStringLiteral("Дата занесения"),
                                  QStringLiteral("Выполнил оператор")}));
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Иванов Иван"));
    // The hit window shows the day only: the 05:06 in DT is dropped, unlike in the list window,
    // which keeps hours and minutes.
    QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("04.03.2024"));
    QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Иванов Иван Ильич"));
    QCOMPARE(ok.BBOk->text(), QStringLiteral("Продолжить операцию"));
    QCOMPARE(ok.BBCancel->text(), QStringLiteral("Отменить операцию"));
    // Last moves from row 0 to row 1 of the two hits, and First has to come back to row 0.
    ok.NavLast->click();
    QCOMPARE(ok.DBGridEh1->currentIndex().row(), 1);
    ok.NavFirst->click();
    QCOMPARE(ok.DBGridEh1->currentIndex().row(), 0);
    ok.show();
    ok.BBOk->click();
    QCOMPARE(ok.result(), int(QDialog::Accepted));

    // A new window is needed because the first one has already been accepted. Escape must count as
    // abandoning the operation and close the window.
    TFFInBlack esc(hits);
    esc.show();
    QTest::keyClick(&esc, Qt::Key_Escape);
    QCOMPARE(esc.result(), int(QDialog::Rejected));
    QVERIFY(!esc.isVisible());

    // Enter alone does not go on.
    TFFInBlack enter(hits);
    // The window must be shown first, or the check that it is still visible after Return would
    // fail whatever the key did.
    enter.show();
    QTest::keyClick(&enter, Qt::Key_Return);
    QVERIFY(enter.isVisible());
}

void TstBlackListWindows::hitWindowCaptionIsTheCallers()
{
    const QList<TDMBuro::BlackListHit> hits{{.N = 1, .F_NAME = QStringLiteral("Иванов")}};
    // Both answers are run, because the caller continues or stops on the returned bool alone.
    for (const bool goOn : {true, false}) {
        QString caption;
        // asking() blocks in a modal loop until the window closes, so the click is queued
        // beforehand and runs from inside that loop. Queued after the call it would never get its
        // turn.
        QTimer::singleShot(0, this, [&caption, goOn] {
            auto* w = qobject_cast<TFFInBlack*>(QApplication::activeModalWidget());
            QVERIFY(w);
            caption = w->windowTitle();
            if (goOn)
                w->BBOk->click();
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        // asking() only builds a function with the parent and caption bound; the window opens when
        // that function is called with the hits. It yields true for the continue button and false
        // for Escape.
        QCOMPARE(TFFInBlack::asking(nullptr, QStringLiteral("Проверка водителя"))(hits), goOn);
        QCOMPARE(caption, QStringLiteral("Проверка водителя"));
    }
}

void TstBlackListWindows::chooserTellsTheKind()
{
    // Employee is the preselected kind, so pressing Next at once leaves TP false; choosing the
    // visitor button first makes it true.
    TFChTipBL employee;
    QCOMPARE(employee.windowTitle(), QStringLiteral("Добавление в черный список"));
    QVERIFY(employee.RBEmployee->isChecked());
    QCOMPARE(employee.BBNext->text(), QStringLiteral("Далее"));
    employee.BBNext->click();
    QCOMPARE(employee.result(), int(QDialog::Accepted));
    QVERIFY(!employee.TP);
    TFChTipBL visitor;
    visitor.RBVisitor->setChecked(true);
    visitor.BBNext->click();
    QVERIFY(visitor.TP);
}

void TstBlackListWindows::entryDialogListsAndCapitals()
{
    TFAddVisBlack d(*m_db, m_session, m_clock, m_messages, *m_errors, TFAddVisBlack::readOrgs(*m_db),
                    TFAddVisBlack::readJobs(*m_db), nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("Добавление посетителя в чёрный список"));
    QCOMPARE(d.ComboOrg->count(), 2);
    // "Лютик" was inserted after "Ромашка" yet comes first, so the organisations are offered in
    // alphabetical order.
    QCOMPARE(d.ComboOrg->itemText(0), QStringLiteral("Лютик"));
    // The blank position of the second visitor is not offered, which leaves only "водитель".
    QCOMPARE(d.ComboJob->count(), 1);
    QCOMPARE(d.EF_Name->maxLength(), 64);
    QCOMPARE(d.REPass->maxLength(), 128);
    // Names are trimmed and get one leading capital on saving: " сМИРНОВ " becomes "Смирнов" and
    // "ОЛЕГ" becomes "Олег".
    d.EF_Name->insert(QStringLiteral(" сМИРНОВ "));
    d.ES_Name->insert(QStringLiteral("ОЛЕГ"));
    d.ComboOrg->lineEdit()->insert(QStringLiteral("Новая "));
    // The reason is cut at 255 characters while it is being entered, so 300 letters leave 255 in
    // the field and the same length in the stored COMMENT.
    d.RERes->setPlainText(QString(300, u'р'));
    QCOMPARE(d.RERes->toPlainText().size(), 255);
    d.BBAdd->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // FN gives the caller the surname as stored, not as typed, so that it can be used to find the
    // new row. The field is rewritten to match.
    QCOMPARE(d.FN, QStringLiteral("Смирнов"));
    QCOMPARE(d.EF_Name->text(), QStringLiteral("Смирнов"));
    QCOMPARE(rows(QStringLiteral("select F_NAME, S_NAME, M_NAME, N_ORG, char_length(COMMENT), USER_ID "
                                 "from BP_Black_List")),
             (QList<QVariantList>{{QStringLiteral("Смирнов"), QStringLiteral("Олег"), QString(),
                                   QStringLiteral("Новая"), 255, QVariant()}}));
    // Adding a visitor also writes one history record, event 7, with the normalised name. Removal
    // is recorded as event 8.
    QCOMPARE(rows(QStringLiteral("select COD_EVENT, FIO_USER from HIST_USER")),
             (QList<QVariantList>{{7, QStringLiteral("Смирнов Олег")}}));
    QVERIFY(m_messages.shown.isEmpty());
}

void TstBlackListWindows::entryDialogRefusesBlankSurname()
{
    TFAddVisBlack d(*m_db, m_session, m_clock, m_messages, *m_errors, {}, {}, nullptr);
    d.show();
    // Three blanks count as no surname at all. The dialog must refuse before writing, stay open
    // and keep the other fields, so the operator only fills in what is missing.
    d.EF_Name->setText(QStringLiteral("   "));
    d.ES_Name->setText(QStringLiteral("Иван"));
    d.BBAdd->click();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Укажите фамилию посетителя!")});
    QVERIFY(d.isVisible());
    QCOMPARE(d.ES_Name->text(), QStringLiteral("Иван"));
    QVERIFY(rows(QStringLiteral("select * from BP_Black_List")).isEmpty());
}

void TstBlackListWindows::entryDialogKeepsInputOnWriteError()
{
    // Makes the insert trigger raise its exception, so the save fails in the database and not in
    // the dialog's own checks.
    m_db->execute(QStringLiteral("insert into REFUSE (ID) values (1)"));
    TFAddVisBlack d(*m_db, m_session, m_clock, m_messages, *m_errors, {}, {}, nullptr);
    d.show();
    d.EF_Name->setText(QStringLiteral("Ким"));
    d.REPass->setText(QStringLiteral("АА 7"));
    d.BBAdd->click();
    QVERIFY(d.isVisible());
    // Exactly one message is expected, with the dialog's prefix and the database's own reason in
    // it.
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.last().startsWith(QStringLiteral("Ошибка записи: ")));
    QVERIFY(m_messages.last().contains(QStringLiteral("запись запрещена")));
    QCOMPARE(d.REPass->text(), QStringLiteral("АА 7"));
    // A refused entry must leave no history record of an addition that never happened.
    QVERIFY(rows(QStringLiteral("select * from HIST_USER")).isEmpty());
}

void TstBlackListWindows::entryDialogEditsAnEmployeeRow()
{
    // Odd capitals on purpose: saving an existing entry must not run its untouched names through
    // the capitalisation used for new ones.
    const int n = insert(QStringLiteral("СИДОРОВ"), QStringLiteral("сидор"), QString(), 4);
    TFAddVisBlack d(*m_db, m_session, m_clock, m_messages, *m_errors, {}, {}, nullptr);
    // A row number in CD makes the save update that row instead of adding one; the single row
    // found afterwards confirms it.
    d.CD = n;
    d.setEntry({.F_NAME = QStringLiteral("СИДОРОВ"),
                .S_NAME = QStringLiteral("сидор"),
                .JOB = QStringLiteral("слесарь")});
    // An employee's name fields are disabled, leaving the other data, such as the position, open
    // to change.
    d.lockNames();
    QVERIFY(!d.EF_Name->isEnabled());
    QVERIFY(!d.ES_Name->isEnabled());
    QVERIFY(!d.EM_Name->isEnabled());
    d.ComboJob->setEditText(QStringLiteral(" токарь "));
    d.BBAdd->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The names keep their stored capitals, USER_ID is still 4, and only the retyped position
    // changes, trimmed to "токарь".
    QCOMPARE(rows(QStringLiteral("select F_NAME, S_NAME, JOB, USER_ID from BP_Black_List")),
             (QList<QVariantList>{
                 {QStringLiteral("СИДОРОВ"), QStringLiteral("сидор"), QStringLiteral("токарь"), 4}}));
    // Editing, unlike adding and removing, leaves no trace in the history.
    QVERIFY(rows(QStringLiteral("select * from HIST_USER")).isEmpty());
}

void TstBlackListWindows::unchangedEditKeepsTheRow_data()
{
    // F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, COMMENT as stored
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<QString>("job"); // typed over the position; empty: nothing typed
    // 23 characters, counting CR and LF, plus 232 letters make exactly 255, the dialog's limit for
    // the reason. One character lost or added by the line-break handling would show.
    const QString reason = QStringLiteral("причина\r\nвторая строка ") + QString(232, u'п');
    // Names are 64 long and the passport 8 + 120 = 128, the dialog's input limits, so a value that
    // just fits must survive. The second name's odd capitals must survive too.
    const QVariantList full{QString(64, u'Ф'),
                            QStringLiteral("иВАН") + QString(60, u'и'),
                            QString(64, u'О'),
                            QString(100, u'Р'),
                            QString(100, u'Д'),
                            QStringLiteral("паспорт ") + QString(120, u'7'),
                            reason};
    QTest::newRow("columns filled") << full << QString();
    // Untouched NULLs have to come back as they were; fields that merely look empty in the dialog
    // are no reason to rewrite the columns.
    QTest::newRow("NULLs") << QVariantList{QStringLiteral("Ким"), {}, {}, {}, {}, {}, {}} << QString();
    // Outer blanks would be trimmed in a new entry; here they must stay because nobody edited
    // those fields.
    QTest::newRow("blanks kept") << QVariantList{QStringLiteral(" ким "),
                                                 QStringLiteral("  "),
                                                 QString(),
                                                 QStringLiteral("Орг "),
                                                 {},
                                                 QStringLiteral(" 45 "),
                                                 QStringLiteral("a\r\n\r\nb\r\n")}
                                 << QString();
    // Only the position is retyped, so it alone is trimmed, while the neighbouring fields keep
    // every character.
    QTest::newRow("columns filled, position typed") << full << QStringLiteral(" токарь ");
    // Line breaks in fields edited on one line, an empty string beside filled columns, and a lone
    // CR in the reason. Reading the widgets back naively would alter such text, as a Qt text edit
    // returns its line breaks as LF.
    const QVariantList lines{QStringLiteral("Ким\r\nЛи"),
                             QStringLiteral("Ан\r\n"),
                             QStringLiteral(""),
                             QStringLiteral("ООО\r\n\r\nРога"),
                             QStringLiteral("токарь\r\nслесарь"),
                             QStringLiteral("45\r\n06"),
                             QStringLiteral("первая\rвторая")};
    QTest::newRow("CR LF in single-line fields, ''") << lines << QString();
    QTest::newRow("CR LF, position typed") << lines << QStringLiteral("токарь");
}

void TstBlackListWindows::unchangedEditKeepsTheRow()
{
    QFETCH(QVariantList, stored);
    QFETCH(QString, job);
    {
        // insert() fills only some of the columns, so this test writes all seven text values
        // itself. The block ends the transaction before the row is read back.
        db::Transaction tr(*m_db);
        db::Query q(tr, QStringLiteral("insert into BP_Black_List (F_NAME, S_NAME, M_NAME, N_ORG, JOB, "
                                       "PASSPORT, COMMENT, DT, NICKNAME) values (?, ?, ?, ?, ?, ?, ?, ?, "
                                       "'petrov')"));
        q.exec(stored + QVariantList{m_clock.now()});
        tr.commit();
    }
    const QString all = QStringLiteral("select * from BP_Black_List");
    // Taken from the database after the insert, so it includes N, DT and the columns the test
    // never sets, and the edit is checked against the whole row.
    QList<QVariantList> expected = rows(all);
    auto w = list();
    // The list's own edit, with the dialog saved instead of shown.
    w->editRow = [&](int n, const blacklist::Entry& entry, bool) {
        // The real dialog is filled from the entry the list passes in, so the whole path from list
        // to dialog to database is covered without a modal loop. The employee flag is ignored
        // because these rows have no USER_ID.
        TFAddVisBlack dialog(*m_db, m_session, m_clock, m_messages, *m_errors, TFAddVisBlack::readOrgs(*m_db),
                             TFAddVisBlack::readJobs(*m_db), nullptr);
        dialog.CD = n;
        dialog.setEntry(entry);
        if (!job.isEmpty())
            dialog.ComboJob->setEditText(job);
        dialog.BBAdd->click();
        // The list learns from this result whether the edit was saved.
        return dialog.result() == QDialog::Accepted;
    };
    w->SBEditClick();
    // On failure the texts of the unexpected messages are printed, joined by a bar.
    QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'|')));
    // A position typed over is stored trimmed; the rest stays as stored.
    if (!job.isEmpty())
        expected[0][6] = job.trimmed(); // N, DT, F_NAME, S_NAME, M_NAME, N_ORG, JOB
    QCOMPARE(rows(all), expected);
}

void TstBlackListWindows::listShowsEveryRow()
{
    // Inserted in reverse order, so that "Сидоров" in row 0 shows the list opens sorted by name.
    insert(QStringLiteral("Яковлев"), QStringLiteral("Яков"), QString());
    insert(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"), 4);
    // Both rows get a plant number and must still be listed: the list does not narrow by plant.
    m_db->execute(QStringLiteral("update BP_Black_List set PLANT_ID=99"));
    auto w = list();
    QCOMPARE(w->windowTitle(), QStringLiteral("Черный список"));
    QCOMPARE(help::helpContext(w.get()), 129);
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QStringList titles;
    for (int c = 0; c < w->grid().columnCount(); ++c)
        titles << w->grid().headerData(c, Qt::Horizontal).toString();
    QCOMPARE(
        titles,
        (QStringList{QStringLiteral("ФИО"), QStringLiteral("Паспортные данные"),
                     QStringLiteral("Организация"), QStringLiteral("Должность"),
                     QStringLiteral("Бывший сотрудник"), QStringLiteral("Причина занесения в черный список"),
                     QStringLiteral("Дата занесения в черный список"), QStringLiteral("Выполнил оператор")}));
    QCOMPARE(w->grid().rowCount(), 2);
    QCOMPARE(w->grid().index(0, 0).data().toString(), QStringLiteral("Сидоров Сидор Сидорович"));
    // The former-employee column is a check box driven by USER_ID: checked for the row with 4,
    // unchecked for the one without.
    QCOMPARE(w->grid().index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(w->grid().index(1, 0).data().toString(), QStringLiteral("Яковлев Яков"));
    QCOMPARE(w->grid().index(1, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(w->grid().index(1, 6).data().toString(), QStringLiteral("07.06.2024 11:12"));
    QCOMPARE(w->currentRow(), 0);
    QVERIFY(w->NEdit->isEnabled());
}

void TstBlackListWindows::reportNeedsItsRights_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("report");
    // One letter is enough, either J or R: B alone gives no report, while EJ and BR do.
    QTest::newRow("B") << "B" << false;
    QTest::newRow("EJ") << "EJ" << true;
    QTest::newRow("BR") << "BR" << true;
}

void TstBlackListWindows::reportNeedsItsRights()
{
    QFETCH(QString, letters);
    QFETCH(bool, report);
    auto w = list(letters);
    QCOMPARE(w->NPrint->isVisible(), report);
    QCOMPARE(w->NPrint->isEnabled(), report);
    // A button is visible only once its window is, so SBPrint can be checked only after show();
    // NPrint was already checked without it.
    w->show();
    QCOMPARE(w->SBPrint->isVisible(), report);
}

void TstBlackListWindows::findIsLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // the current row's FIO after the find
    QTest::newRow("apostrophe, lower-case beginning") << "о'бр"
                                                      << "О'Брайен Джон";
    // Found only as typed: O'Brien, else the row stays where it was.
    for (const auto& [name, value] : testsupport::hostileFilterValues()) {
        // These values must be compared as plain text, never as SQL or as patterns. Only the
        // apostrophe value begins a name in the list; for the others the current row stays on
        // "Яковлев Яков", where the test put it.
        QTest::newRow(name) << value
                            << (value == testsupport::hostile::Apostrophe ? "О'Брайен Джон" : "Яковлев Яков");
    }
    // Although "Абрамов" begins with that letter, the whole text has to match, so a text longer
    // than any name finds nothing and the row stays.
    QTest::newRow("300 times a first letter") << QString(300, u'А') << "Яковлев Яков";
    QTest::newRow("blanks around") << "  абр "
                                   << "Абрамов Абрам";
    // Clearing the field is not a failed search: it goes back to the first row.
    QTest::newRow("empty: first row") << ""
                                      << "Абрамов Абрам";
}

void TstBlackListWindows::findIsLiteral()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    insert(QStringLiteral("Абрамов"), QStringLiteral("Абрам"), QString());
    insert(QStringLiteral("О'Брайен"), QStringLiteral("Джон"), QString());
    insert(QStringLiteral("Яковлев"), QStringLiteral("Яков"), QString());
    auto w = list();
    // Kept to show that a find only moves the current row and never puts the typed text into the
    // query.
    const QString statement = w->statement();
    // Starts from the last row, so a find that fails (stays on "Яковлев") differs from one that
    // returns to the first row ("Абрамов").
    w->EFind->setText(QStringLiteral("як"));
    QCOMPARE(shownFio(*w), QStringLiteral("Яковлев Яков"));
    w->EFind->setText(text);
    QCOMPARE(shownFio(*w), found);
    QCOMPARE(w->statement(), statement);
    QCOMPARE(w->grid().source()->sql(), statement);
}

void TstBlackListWindows::sortByTitles()
{
    // The organisations run against the names: "Арбуз" belongs to "Яковлев", so sorting by either
    // column gives a different first row.
    insert(QStringLiteral("Абрамов"), QStringLiteral("Абрам"), QString(), {}, QStringLiteral("Яблоко"));
    insert(QStringLiteral("Яковлев"), QStringLiteral("Яков"), QString(), {}, QStringLiteral("Арбуз"));
    auto w = list();
    // The clicked column leads and the names break ties, which keeps people of one organisation in
    // name order.
    w->titleClick(2); // Организация
    QVERIFY(w->statement().endsWith(QStringLiteral("\norder by N_ORG, F_NAME, S_NAME")));
    QCOMPARE(w->grid().index(0, 0).data().toString(), QStringLiteral("Яковлев Яков"));
    const QString before = w->statement();
    // The former-employee column cannot be sorted; a click on it leaves the current order in
    // place.
    w->titleClick(4); // Бывший сотрудник
    QCOMPARE(w->statement(), before);
    // Sorting by the full name uses its two columns alone, without repeating them as tie-breakers.
    w->titleClick(0);
    QVERIFY(w->statement().endsWith(QStringLiteral("\norder by F_NAME, S_NAME")));
    QCOMPARE(w->grid().index(0, 0).data().toString(), QStringLiteral("Абрамов Абрам"));
}

void TstBlackListWindows::addVisitorAndEmployee()
{
    for (const char* name : {"Борисов", "Васильев", "Григорьев"})
        insert(QString::fromUtf8(name), QStringLiteral("Иван"), QString());
    auto w = list();
    // The chooser's answers in order, visitor first and then employee. Each call takes one, so a
    // further call with this chooser would find the list empty.
    QList<bool> kinds{true, false};
    // The kind goes back through the reference, while the returned bool tells whether the operator
    // went on or cancelled.
    w->chooseKind = [&kinds](bool& visitor) {
        visitor = kinds.takeFirst();
        return true;
    };
    // Stands in for the entry dialog: it writes the row and returns the surname, by which the list
    // finds its new place. An empty optional means cancelled.
    w->addVisitor = [this]() -> std::optional<QString> {
        blacklist::enterVisitor(*m_db, m_session, m_clock,
                                {.F_NAME = QStringLiteral("Васильев"), .S_NAME = QStringLiteral("Пётр")});
        return QStringLiteral("Васильев");
    };
    // For an employee the USER_ID is returned instead, and the list moves to the row carrying it.
    w->addEmployee = [this]() -> std::optional<int> {
        insert(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QString(), 4);
        return 4;
    };
    w->SBAddClick();
    QCOMPARE(w->grid().rowCount(), 4);
    // Two rows now have this surname, so only the surname is checked; the search by surname does
    // not promise which of the two is current.
    QVERIFY(shownFio(*w).startsWith(QStringLiteral("Васильев ")));
    w->SBAddClick();
    QCOMPARE(w->grid().rowCount(), 5);
    QCOMPARE(shownFio(*w), QStringLiteral("Сидоров Сидор"));
    // A cancelled chooser or dialog changes nothing.
    w->chooseKind = [](bool&) { return false; };
    // With the chooser cancelled neither add callback may run; had one run, the row count checked
    // below would have grown.
    w->SBAddClick();
    w->addVisitor = [] { return std::optional<QString>(); };
    // Calls the visitor command directly, past the chooser, so that the cancelled dialog is tested
    // on its own.
    w->addVisitorClick();
    QCOMPARE(w->grid().rowCount(), 5);
}

void TstBlackListWindows::editMovesToTheRow()
{
    insert(QStringLiteral("Абрамов"), QStringLiteral("Абрам"), QString());
    const int employee = insert(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QString(), 4);
    auto w = list();
    // Moves off the first row, so that the edit is shown to use the current row and not simply row
    // 0.
    w->EFind->setText(QStringLiteral("сид"));
    int seenN = 0;
    bool seenEmployee = false;
    blacklist::Entry seen;
    // Captures what the list hands to the dialog, namely the row number, its data and whether it
    // is an employee, and then saves a changed organisation in the dialog's place.
    w->editRow = [&](int n, const blacklist::Entry& e, bool isEmployee) {
        seenN = n;
        seen = e;
        seenEmployee = isEmployee;
        blacklist::updateEntry(
            *m_db, n,
            blacklist::normalised({.F_NAME = e.F_NAME, .S_NAME = e.S_NAME, .N_ORG = QStringLiteral("Ааа")},
                                  true));
        return true;
    };
    w->SBEditClick();
    QCOMPARE(seenN, employee);
    QVERIFY(seenEmployee);
    QCOMPARE(seen.F_NAME, QStringLiteral("Сидоров"));
    // Re-sorting by the edited column may move the row; the list must still stand on the same
    // person and show the new organisation.
    w->titleClick(2);
    QCOMPARE(shownFio(*w), QStringLiteral("Сидоров Сидор"));
    QCOMPARE(w->grid().index(w->currentRow(), 2).data().toString(), QStringLiteral("Ааа"));
}

void TstBlackListWindows::deleteAsksAndRemoves()
{
    // Marks the employee as black-listed beforehand, so that clearing the mark on removal can be
    // observed.
    m_db->execute(QStringLiteral("update PERSONNEL set BLACK_LIST='1' where USER_ID=4"));
    insert(QStringLiteral("Абрамов"), QStringLiteral("Абрам"), QString());
    insert(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"), 4);
    // A second row for the same employee: removing one has to remove them all.
    insert(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"), 4);
    auto w = list();
    w->EFind->setText(QStringLiteral("Сид"));
    // With No nothing may change, so all three rows remain after the question.
    m_messages.answers = {IMessages::Answer::No};
    w->SBDelClick();
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Удалить посетителя Сидоров Сидор Сидорович из черного списка?")});
    QCOMPARE(w->grid().rowCount(), 3);
    m_messages.answers = {IMessages::Answer::Yes};
    w->SBDelClick();
    // One confirmed removal takes both rows of employee 4, so three rows become one. The mark in
    // PERSONNEL goes back to NULL and the history gets one record, not two.
    QCOMPARE(w->grid().rowCount(), 1);
    QCOMPARE(rows(QStringLiteral("select BLACK_LIST from PERSONNEL where USER_ID=4")),
             (QList<QVariantList>{{QVariant()}}));
    QCOMPARE(rows(QStringLiteral("select COD_EVENT, USER_ID from HIST_USER")), (QList<QVariantList>{{8, 4}}));
    // The current row is now the remaining visitor, who is removed the same way but with no
    // employee to unmark.
    m_messages.answers = {IMessages::Answer::Yes};
    w->SBDelClick();
    QCOMPARE(w->grid().rowCount(), 0);
    // With no row left there is nothing to delete, so the command must switch off.
    QVERIFY(!w->NDel->isEnabled());
    // The visitor's record has a NULL USER_ID. Ordering by CODE makes the comparison of the two
    // records stable.
    QCOMPARE(rows(QStringLiteral("select COD_EVENT, USER_ID from HIST_USER order by CODE")),
             (QList<QVariantList>{{8, 4}, {8, QVariant()}}));
}

void TstBlackListWindows::refusedDeleteShowsTheReason()
{
    insert(QStringLiteral("Абрамов"), QStringLiteral("Абрам"), QString());
    auto w = list();
    // Refusal is switched on only after the row has been inserted and listed, because the same
    // switch would also block the insert.
    m_db->execute(QStringLiteral("insert into REFUSE (ID) values (1)"));
    w->SBDelClick();
    // The question and then the error. No answer is scripted, and the delete still goes ahead, as
    // the second message shows.
    QCOMPARE(m_messages.shown.size(), 2);
    QVERIFY(m_messages.last().startsWith(QStringLiteral("Ошибка при удалении из черного списка: ")));
    QVERIFY(m_messages.last().contains(QStringLiteral("запись запрещена")));
    // A refused removal must leave everything as it was: the row stays in the table and in the
    // list, and no history record remains.
    QCOMPARE(rows(QStringLiteral("select count(*) from BP_Black_List")), (QList<QVariantList>{{1}}));
    QVERIFY(rows(QStringLiteral("select * from HIST_USER")).isEmpty());
    QCOMPARE(w->grid().rowCount(), 1);
}

void TstBlackListWindows::refreshKeepsTheRow()
{
    insert(QStringLiteral("Абрамов"), QStringLiteral("Абрам"), QString());
    insert(QStringLiteral("Яковлев"), QStringLiteral("Яков"), QString());
    auto w = list();
    w->EFind->setText(QStringLiteral("Я"));
    // Added behind the window's back, and sorted between the two others: "Яковлев" moves from row
    // 1 to row 2, so keeping the old row number would land on "Борисов".
    insert(QStringLiteral("Борисов"), QStringLiteral("Борис"), QString());
    w->SBRefrClick();
    QCOMPARE(w->grid().rowCount(), 3);
    QCOMPARE(shownFio(*w), QStringLiteral("Яковлев Яков"));
}

void TstBlackListWindows::exportThroughOffice()
{
    // As in the sorting test, organisations and names run in opposite order, so the file shows
    // which order was exported.
    insert(QStringLiteral("Абрамов"), QStringLiteral("Абрам"), QString(), {}, QStringLiteral("Яблоко"));
    insert(QStringLiteral("Яковлев"), QStringLiteral("Яков"), QString(), {}, QStringLiteral("Арбуз"));
    const QString saved = m_dir.filePath(QStringLiteral("черный список окна.xls"));
    // Set before the export, so that the workbook is left at this path and can be read back after
    // the window is gone.
    m_starter.saveTo = saved;
    {
        auto w = list(QStringLiteral("BR"));
        // The report must follow the order the operator sees, so the list is sorted by
        // organisation before exporting.
        w->titleClick(2);
        w->SBPrintClick();
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(m_starter.starts, 1);
        // The office stays with the window after an export, and closing the window has to end it;
        // the next check finds no process left.
        w->reject(); // closing lets the office go
        QCOMPARE(testsupport::childOffices(), QList<qint64>());
    }
    // A separate office reads the saved file, so the checks rest on what was written and not on
    // the exporting window's state.
    auto office = printing::startHeadlessOffice();
    auto sh = office->open(saved)->sheet(1);
    // People begin in sheet row 4, in list order: "Арбуз" sorts before "Яблоко", so "Яковлев"
    // comes first.
    QCOMPARE(sh->cell(4, 1), QVariant(QStringLiteral("Яковлев Яков")));
    QCOMPARE(sh->cell(5, 1), QVariant(QStringLiteral("Абрамов Абрам")));
    // The time of the report is read as a typed value, which shows that it was stored as a date
    // and not as text.
    QCOMPARE(sh->typedCell(7, 1), QVariant(m_clock.now()));
    // Ends this office too, or cleanupTestCase() would find it still running.
    office->release();
}

void TstBlackListWindows::exportCannotStart()
{
    // Failure to start has its own message, distinct from the one for an office that starts and
    // then fails.
    m_starter.mode = TestStarter::CannotStart;
    auto w = list();
    w->SBPrintClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Нет связи с MS Excel!")});
}

void TstBlackListWindows::exportFailsMidway()
{
    // Here the office does start and fails later, so the operator gets the general Excel error,
    // and the process already running must be ended.
    m_starter.mode = TestStarter::BrokenWorkbooks;
    auto w = list();
    w->SBPrintClick();
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("Ошибка MS Excel!")});
    QCOMPARE(testsupport::childOffices(), QList<qint64>());
}

void TstBlackListWindows::listCommands_data()
{
    // The common columns come first and the two own ones after them; each row's values have to
    // follow that order, with the letters and withRow last.
    testsupport::addCommandColumns();
    QTest::addColumn<QString>("letters");
    // False leaves the list empty, which is where the edit and delete commands must be switched
    // off.
    QTest::addColumn<bool>("withRow");
    // The report only with J or R; a row's commands only on a row.
    for (const auto& [mode, letters, withRow] :
         {std::tuple{"report", "BJ", true}, std::tuple{"no report", "B", true},
          std::tuple{"empty list", "BJ", false}})
        testsupport::addCommandRows({{"SBAdd", {}, "Добавить", "SBAdd"},
                                     {"SBEdit", {}, "Редактировать данные", "SBEdit"},
                                     {"SBDel", {}, "Удалить человека из черного списка", "SBDel"},
                                     {"SBRefr", {}, "Обновить данные", "SBRefr"},
                                     {"SBPrint", {}, "Создать отчет в формате MSExcel", "SBPrint"},
                                     {"actAddVisitor", {}, "Добавить посетителя в черный список"},
                                     {"actAddEmployee", {}, "Добавить сотрудника в черный список"}},
                                    mode, QString::fromLatin1(letters), withRow);
}

void TstBlackListWindows::listCommands()
{
    QFETCH(QString, letters);
    QFETCH(bool, withRow);
    if (withRow)
        insert(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"));
    auto w = list(letters);
    QCOMPARE(w->NEdit->isEnabled(), withRow);
    testsupport::checkCommandRow(w.get(), w->DBGridEh1, &m_messages);
    // The report depends on the rights alone, so its button stays visible on an empty list.
    // Testing for J is enough because no row here uses R.
    QCOMPARE(w->SBPrint->isVisible(), letters.contains(QLatin1Char('J')));
}

// Supplies main() with the application object that widgets need. The include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstBlackListWindows)
#include "tst_blacklistwindows.moc"
