/*
 * Sets up one operator's desk for the card-issue tests and drives an issue through it. An Office
 * opens its own connection to the test database, office() wraps that connection and the scripted
 * parts into a CardDesk, and issue() hands the desk and the questions object to the issue code.
 * Answers are set on the Office's members before the call; what was asked and which cards were
 * announced is read back from them afterwards. The free functions write and read rows through a
 * given connection, apart from any Office.
 */
#pragma once
// Helpers of the card-issue tests: one workstation on a fixture database
// (its own connection, clock, messages and operator), scripted answers, and
// the rows the tests put in.

#include "core/coresupport.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "employees/cardeditor/cardissue.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <functional>
#include <memory>

namespace issuetest
{

// Answers of "Выдача карты" and "Ввод даты" from the test.
class ScriptedQuestions : public cardissue::IssueQuestions
{
public:
    std::optional<cardissue::GetCardAnswer> getCard(const cardissue::GetCardRequest& request) override
    {
        requests << request;
        // The hook runs after the request is recorded and before cancel and level are read, so it
        // can change rows behind the open question or still alter the answer.
        if (onGetCard)
            onGetCard();
        if (cancel)
            return std::nullopt;
        cardissue::GetCardAnswer a;
        a.date = request.date;
        // A request with level 5 gives 5 while level is 0, and 9 once the test sets 9.
        a.level = level > 0 ? level : request.level;
        return a;
    }
    QDate enterDate(const QString& label, const QDate& offered) override
    {
        dateLabels << label;
        offeredDates << offered;
        return typedDate.isValid() ? typedDate : offered;
    }

    bool cancel = false;
    int level = 0; // 0: the preset
    QDate typedDate;
    std::function<void()> onGetCard;
    QList<cardissue::GetCardRequest> requests;
    QStringList dateLabels;
    QList<QDate> offeredDates;
};

// Scripted messages that can act while a question is shown.
class HookedMessages : public ScriptedMessages
{
public:
    Answer ask(const QString& text) override
    {
        // Acting before the base class answers lets a hook change the database, or the scripted
        // answer, while the question is still open.
        if (onAsk)
            onAsk(text);
        return ScriptedMessages::ask(text);
    }
    std::function<void(const QString&)> onAsk;
};

// One workstation.
struct Office {
    Office(const testsupport::TestDb& t, const QDateTime& now) : clock(now)
    {
        session.OperFio = QStringLiteral("Петров П.П.");
        session.OperPriv = QStringLiteral("VZ");
        session.LocalHostName = QStringLiteral("PASS-01");
        session.ServerAddress = QStringLiteral("127.0.0.1/tavren_srv");
        session.HasUsrDoorAccess = false;
        dm = std::make_unique<TMainDM>(session, messages, launcher, clock);
        dm->connect(t.params());
        // Can be asked only once connected: the schema itself tells which door form the database
        // has, so one Office serves both.
        session.HasUsrDoorAccess = dm->database().relationExists(QStringLiteral("USRDOORACCESS"));
    }
    // Both callbacks keep a pointer to this Office, so it must stay in place and outlive the desk.
    CardDesk office()
    {
        return {dm->database(),
                session,
                messages,
                clock,
                [this](int n) {
                    // Recorded before the hook runs, so sent lists the card whatever the hook
                    // returns; without a hook the result is 1.
                    sent << n;
                    return send ? send(n) : 1;
                },
                [this](const db::Error& e) { return dm->handleLostConnection(e); }};
    }
    cardissue::IssueResult issue(const cardissue::IssuePerson& person, const cards::ReaderInput& reader)
    {
        CardDesk o = office();
        return cardissue::BBGetClick(o, questions, person, reader);
    }

    TOperatorSession session;
    HookedMessages messages;
    RecordingLauncher launcher;
    FixedClock clock;
    ScriptedQuestions questions;
    // Declared after the session, messages, launcher and clock it is built with, so it is
    // destroyed before them.
    std::unique_ptr<TMainDM> dm;
    std::function<int(int)> send;
    QList<int> sent;
};

inline void exec(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    d.execute(sql, params);
}

inline QVariant value(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params);
}

inline QList<QVariantList> rows(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::Transaction tr(d, db::Transaction::ReadOnly);
    tr.start();
    QList<QVariantList> out = db::selectAll(tr, sql, params);
    tr.commit();
    return out;
}

inline int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    // A null result turns into 0 and so looks like a count of zero.
    return value(d, sql, params).toInt();
}

// A free registered card.
inline void addCard(db::Database& d, int n, qint32 code)
{
    // F_NAME holds the state name in place of a holder's. NUM_KD is made by the same toHex as in
    // typed(), so the stored card and a typed one agree.
    exec(d,
         QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, LOST_KD, DATE_KD) "
                        "values (?, ?, ?, ?, 32, '0', '01.01.2000')"),
         {n, code, cardcode::toHex(code), CardStateName(CardState::Free)});
}

// A stored person of type cliKind without a card.
inline void addPerson(db::Database& d, int uid, const QString& indication, int cliKind, const QString& fName)
{
    exec(d,
         QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, CLI_KIND, TABN, "
                        "CARD_STS) values (?, ?, ?, 'Иван', 'Иванович', ?, ?, 0)"),
         {uid, indication, fName, cliKind, QStringLiteral("T%1").arg(uid)});
}

// The editor's view of a staff employee.
inline cardissue::IssuePerson staff(int uid, const QString& fName, int cliKind, int dep = 0, int prof = 0)
{
    // Names and TABN repeat what addPerson stores, T10007 for uid 10007 for instance. The view
    // matches the row only if addPerson got the same fName and type, and indication 1.
    cardissue::IssuePerson p;
    p.row.USER_ID = uid;
    p.row.INDICATION = QStringLiteral("1");
    p.row.F_NAME = fName;
    p.row.S_NAME = QStringLiteral("Иван");
    p.row.M_NAME = QStringLiteral("Иванович");
    p.row.TABN = QStringLiteral("T%1").arg(uid);
    p.row.CLI_KIND = cliKind;
    p.row.PLANT_ID = 1;
    if (dep > 0)
        p.row.DEPARTMENT_ID = dep;
    if (prof > 0)
        p.row.PROFESSION_ID = prof;
    p.storedType = cliKind;
    p.typeName = QStringLiteral("Сотрудник");
    p.firmId = 1;
    return p;
}

// The reader group with a card typed by hand.
inline cards::ReaderInput typed(qint32 code)
{
    return {QString(), true, false, cardcode::toHex(code), QString::number(code)};
}

} // namespace issuetest
