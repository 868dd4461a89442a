// Makes random card changes of every kind on an embedded database until it
// is killed: issue, replacement, annulment, loss, blocking, unblocking and
// the pass-number change, each by the functions the card editor calls.
// Prints "done" after each change that committed. Arguments: the database
// file and a seed. Used by the kill test of the card operations.
#include "cardissuesupport.h"

#include "employees/cardeditor/cardops.h"
#include "employees/cardeditor/cardreplace.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace
{

// Loops without end over random people, reads from the database what the chosen person holds, and
// makes one change that fits. A person without a card is issued one; a holder's change is drawn
// from the other kinds. No card state is carried from one round to the next, so a round starts
// from what is really stored. A finished change is reported on standard output, which is all that
// another process learns of the progress.
struct Held {
    int cliN = 0;
    int status = 0;
    QString hex;
    QString fName;
    QString pass;
    int lost = 0;
};

// The left join keeps the person's row even when the card is missing from CLITAB, leaving the hex
// code empty. An unknown person gives the defaults, and cliN 0 then reads as "holds no card".
Held held(db::Database& d, int uid)
{
    Held h;
    const QList<QVariantList> r = issuetest::rows(
        d,
        QStringLiteral(
            "select p.CLI_N, p.CARD_STS, c.NUM_KD, p.F_NAME, p.CELLPOSITION, p.LOST_KD from PERSONNEL p "
            "left join CLITAB c on c.N = p.CLI_N where p.USER_ID=?"),
        {uid});
    if (r.isEmpty())
        return h;
    h.cliN = r[0].value(0).toInt();
    h.status = r[0].value(1).toInt();
    h.hex = r[0].value(2).toString();
    h.fName = r[0].value(3).toString();
    h.pass = r[0].value(4).toString();
    h.lost = r[0].value(5).toInt();
    return h;
}

// A card nobody holds, by its code; 0 when there is none.
qint32 freeCode(db::Database& d, QRandomGenerator& random)
{
    const QList<QVariantList> r = issuetest::rows(
        d, QStringLiteral(
               "select CODE from CLITAB c where not exists (select 1 from PERSONNEL p where p.CLI_N = c.N) "
               "order by N"));
    // bounded(n) gives 0 to n - 1, so the empty list is dealt with before drawing.
    return r.isEmpty() ? 0 : r[random.bounded(static_cast<int>(r.size()))].value(0).toInt();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name is the first argument, so the database file and the seed make three.
    if (args.size() < 3)
        return 2;
    TOperatorSession session;
    session.OperFio = QStringLiteral("Петров П.П.");
    session.OperPriv = QStringLiteral("VZЗ");
    session.LocalHostName = QStringLiteral("PASS-01");
    ScriptedMessages messages;
    RecordingLauncher launcher;
    SystemClock clock;
    TMainDM dm(session, messages, launcher, clock);
    db::ConnectParams p;
    p.database = args.at(1);
    dm.connect(p);
    db::Database& d = dm.database();
    // The seed makes the sequence of draws repeatable.
    QRandomGenerator random(args.at(2).toUInt());
    issuetest::ScriptedQuestions questions;
    CardDesk office{dm.database(),
                    session,
                    messages,
                    clock,
                    [](int) { return 1; },
                    [&dm](const db::Error& e) { return dm.handleLostConnection(e); }};
    CardDesk& env = office;
    for (;;) {
        messages.clear();
        // bounded(10) gives 0 to 9, so the people are 1 to 10, and they have to exist in the
        // database beforehand.
        const int uid = 1 + random.bounded(10);
        const Held h = held(d, uid);
        // Counts only for a person who holds a card; without one the round issues, whatever was
        // drawn. Kinds 3 and 4 both lead to block(), so it comes up twice as often as any other.
        const int kind = random.bounded(6);
        bool done = false;
        cardissue::IssuePerson person = issuetest::staff(uid, h.fName, 1);
        if (h.cliN == 0) {
            const qint32 code = freeCode(d, random);
            if (code != 0)
                done = cardissue::BBGetClick(office, questions, person, issuetest::typed(code)).issued;
        } else if (kind == 0) {
            const qint32 code = freeCode(d, random);
            cardreplace::ReplacePerson rp{person, h.cliN, h.status, h.lost, QString()};
            rp.person.heldHex = h.hex;
            // With no free card nothing is attempted, done stays false and the round prints
            // nothing.
            if (code != 0)
                done = cardreplace::BBChangeClick(office, questions, rp, issuetest::typed(code)).replaced;
        } else {
            cardops::ShownCard s;
            s.uid = uid;
            s.cliN = h.cliN;
            s.status = h.status;
            s.hex = h.hex;
            s.fName = h.fName;
            s.cliKind = 1;
            s.typeName = QStringLiteral("Сотрудник");
            s.indication = QStringLiteral("1");
            s.firmId = 1;
            s.passNumber = h.pass;
            // Derived from the status just read, so the caption handed to block() matches the
            // stored state.
            s.blockCaption = cardops::StatusChange(h.status, {}, {}).caption;
            switch (kind) {
            case 1:
                done = cardops::annul(env, s).done();
                break;
            case 2:
                done = cardops::loss(env, s).done();
                break;
            case 3:
            case 4:
                done = cardops::block(env, s).done();
                break;
            default:
                done =
                    cardops::changeNumber(env, s, QStringLiteral("С9%1").arg(random.bounded(100000))).done();
                break;
            }
        }
        if (done) {
            std::printf("done\n");
            // Text still in the stdio buffer is lost when the process is killed, so each line is
            // flushed at once; otherwise committed changes would go unreported.
            std::fflush(stdout);
        }
    }
}
