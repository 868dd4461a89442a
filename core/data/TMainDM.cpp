/*
 * Holds the main database connection with its transactions, and the functions that write persons,
 * log edits and draw pass numbers. insertPerson and updatePerson both bind through bindPerson and,
 * like the edit log, work in the caller's transaction without committing it. Pass numbers are
 * drawn in short transactions of their own. A lost connection is told to the operator once, until
 * connect resets the notice.
 */
#include "core/data/TMainDM.h"

#include "core/data/cardcode.h"
#include "core/data/session.h"
#include "photo/pictops.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/keygenerators.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QThread>

#include <stdexcept>

namespace
{

// Deletes every occurrence of one character.
void DeleteAll(QString& s, QChar c)
{
    s.remove(c);
}

// Keeps one failing shutdown step from stopping those after it.
void ignoreErrors(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception&) {
    }
}

} // namespace

TMainDM::TMainDM(TOperatorSession& session, IMessages& messages, ILauncher& launcher, IClock& clock)
    : m_session(session), m_messages(messages), m_launcher(launcher), m_clock(clock)
{
    DataModuleCreate();
}

TMainDM::~TMainDM()
{
    DataModuleDestroy();
}

void TMainDM::connect(const db::ConnectParams& params)
{
    // Reset so that a loss of the new connection is told again.
    m_lost = {};
    pFIBDatabase1.connect(params);
}

void TMainDM::DataModuleCreate()
{
    // Built from the session's ExeDir, which must therefore be set before this module is
    // constructed.
    m_session.HelpFile = helpFile();
}

void TMainDM::DataModuleDestroy()
{
    // Open transactions are committed, but the person's writes: still open
    // here, they belong to an operation that never finished.
    auto commit = [](db::Transaction* t) {
        ignoreErrors([t] {
            if (t->active())
                t->commit();
        });
    };
    for (db::Transaction* t : {&pFIBTransactionSel, &pFIBTrSt})
        commit(t);
    ignoreErrors([this] {
        if (pFIBTrUser.active())
            pFIBTrUser.rollback();
    });
    for (db::Transaction* t : {&pFIBTrInsDb, &pFIBTrAlOrg})
        commit(t);
    // Last, because the commits and the rollback above need the connection.
    ignoreErrors([this] { pFIBDatabase1.disconnect(); });
}

void LostConnectionNotice::tell(IMessages& messages, const std::function<void()>& terminate)
{
    if (m_told)
        return;
    // Set before the message and terminate, so a second loss reported while either runs is not
    // told again.
    m_told = true;
    messages.error(QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу"));
    if (terminate)
        terminate();
}

void TMainDM::pFIBDatabase1LostConnect()
{
    m_lost.tell(m_messages, terminateApplication);
}

// False means the error is not a lost connection and is still the caller's to handle.
bool TMainDM::handleLostConnection(const db::Error& e)
{
    if (!e.isConnectionLost())
        return false;
    pFIBDatabase1LostConnect();
    return true;
}

void TMainDM::execAutoCommit(const QString& sql, const QVariantList& params)
{
    pFIBDatabase1.execute(sql, params);
}

int TMainDM::Hex2Dec(const QString& S)
{
    return cardcode::fromHex(S);
}

// Removes the characters Windows forbids in file names: "a:b/c?" becomes "abc".
QString TMainDM::DelForbidSimbol(const QString& SN)
{
    QString s = SN;
    for (QChar c : QStringLiteral("|/\\:*?\"<>"))
        DeleteAll(s, c);
    return s;
}

// The limit is 26 single letters plus 26 * 26 pairs, 702 in all; a number outside 1 to 702 gives
// an empty text.
QString TMainDM::ColumnName(int i)
{
    // Up to two letters: "ZZ" is the last.
    if (i < 1 || i > 702)
        return {};
    return printing::columnLetters(i);
}

// Pads at the front up to N characters: "7" with N 4 and "0" becomes "0007". A text already that
// long is left whole, never cut.
void TMainDM::AddSps(QString& S, int N, QChar C)
{
    while (S.size() < N)
        S.prepend(C);
}

void TMainDM::Bmp2Jpg(const QString& BMPname, const QString& JPGname)
{
    photo::writeFileWhole(JPGname, photo::encodeJpeg(photo::loadPicture(BMPname)));
}

// Indication "1" picks tabn, any other value num; the result is cut to 32 characters.
QString TMainDM::QFPersByCliCalcFields(const QString& indication, const QString& tabn, const QString& num)
{
    return (indication == QLatin1String("1") ? tabn : num).left(32);
}

void TMainDM::RegEditAction(db::Transaction& tr, int N, const QDateTime& DT)
{
    regEditAction(tr, m_clock, N, DT);
}

void regEditAction(db::Transaction& tr, const IClock& clock, int N, const QDateTime& DT)
{
    QString pobjText = QStringLiteral("Пользователь №");
    const QVariant number = db::scalar(tr, QStringLiteral("SELECT NUMBER_ FROM CLITAB WHERE N=?"), {N});
    // With no card row or a NULL number the object text stays as the bare prefix.
    if (!number.isNull())
        pobjText += number.toString();
    const QString evText =
        db::scalar(tr, QStringLiteral("SELECT RU_TEXT FROM CMDTAB WHERE N=131")).toString();
    // Only the insert is forgiven; an error in the two look-ups above goes on to the caller. A
    // lost connection is rethrown even here, since the card change cannot go on without it.
    try {
        db::Query q(tr, QString::fromUtf8(mdmsql::QRegEdit));
        q.exec({DT, 131, 0, 7, N, evText, QString(), pobjText, QStringLiteral("Оператор: Арвелит"),
                clock.now()});
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // A failed event-log row must not undo the card change that called
        // it: the failed statement is undone alone, the transaction goes on.
    }
}

// Each try has its own transaction, committed as soon as a number is drawn. The counter is thus
// held only briefly, and a number is not given back when the caller later rolls back. If no
// counter row exists for Tp, one is inserted and the number is 1.
int drawPassNumber(db::Database& database, int Tp)
{
    // A counter row made by another workstation meanwhile: raise that one.
    // A counter another workstation is raising right now: draw again once
    // its short transaction has ended. A number some other program left on
    // a card or person of the type above the counter is passed over.
    int busy = 0;
    for (int attempt = 0;; ++attempt) {
        db::Transaction tr(database);
        db::Query up(tr, QString::fromUtf8(mdmsql::QNumProp));
        try {
            keygen::raisePassCounter(tr, Tp);
            up.exec({Tp});
        } catch (const db::Error& e) {
            // A unique key: another workstation's raise made the row meanwhile.
            if (!(e.isLockConflict() || e.isUnique()) || ++busy > 500)
                throw;
            // 500 waits of 2 ms allow about one second of conflicts before the error is thrown.
            QThread::msleep(2);
            // Cancels the loop's increment, so attempt counts only failed inserts and waiting does
            // not use up the one retry allowed below.
            --attempt;
            continue;
        }
        if (up.rowsAffected() > 0 && up.next()) {
            const int drawn = up.value(0).toInt();
            up.close();
            tr.commit();
            return drawn;
        }
        up.close();
        try {
            db::Query ins(tr, QString::fromUtf8(mdmsql::QNumPropInsert));
            ins.exec({Tp});
            tr.commit();
            return 1;
        } catch (const db::Error& e) {
            // A first clash means another workstation has just made the row, so the next round can
            // raise it; a second clash is thrown.
            if (!e.isUnique() || attempt > 0)
                throw;
        }
    }
}

QString TMainDM::NewNumProp(int Tp)
{
    return newPassNumber(pFIBDatabase1, Tp);
}

// The prefix is read and its transaction ended before the draw, which may wait on other
// workstations. Prefix "A" and drawn number 42 give "A0042"; 12345 keeps all five digits. Without
// a prefix row the number stands alone.
QString newPassNumber(db::Database& database, int Tp)
{
    QString prefix;
    {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        db::Query q(tr, QString::fromUtf8(mdmsql::QPrefics));
        prefix = q.scalar({Tp}).toString().trimmed();
        tr.commit();
    }
    const int drawn = drawPassNumber(database, Tp);
    QString number = QString::number(drawn);
    TMainDM::AddSps(number, 4, QLatin1Char('0'));
    return prefix + number;
}

void TMainDM::insertAcsCommand(db::Transaction& tr, int n)
{
    db::Query(tr, QString::fromUtf8(mdmsql::QInsDb)).exec({n});
}

void TMainDM::resetCardInOut(db::Transaction& tr, int cliN)
{
    db::Query(tr, QString::fromUtf8(mdmsql::QPassB)).exec({cliN});
}

namespace
{

QVariant orNull(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant orNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Only a null QString becomes NULL; an empty but non-null one is stored as an empty text.
QVariant orNull(const QString& s)
{
    return s.isNull() ? QVariant() : QVariant(s);
}

} // namespace

// Values are bound by position, so the list must keep the parameter order of QInsUser and
// QUpdUser. An insert has USER_ID first and then 24 shared values, 25 in all; an update has the
// 24, then three more and USER_ID last, 28 in all. nullTexts decides whether null texts passed
// through typed become NULL; JOB, TABN and NUM do so regardless.
void bindPerson(db::Query& query, const PersonRow& r, bool update, bool nullTexts)
{
    auto typed = [nullTexts](const QString& s) { return nullTexts ? orNull(s) : QVariant(s); };
    // Lets a text held in r.kept under its column name take the place of the row's value.
    auto text = [&](const char* column, const QVariant& value) {
        return fieldtext::keptOr(r.kept, QLatin1String(column), value);
    };
    QVariantList v;
    if (!update)
        v << r.USER_ID;
    v << typed(r.INDICATION) << text("F_NAME", typed(r.F_NAME)) << text("S_NAME", typed(r.S_NAME))
      << text("M_NAME", typed(r.M_NAME)) << orNull(r.DEPARTMENT_ID) << orNull(r.PROFESSION_ID)
      << orNull(r.ORG_ID) << text("JOB", orNull(r.JOB)) << text("TABN", orNull(r.TABN))
      << text("NUM", orNull(r.NUM)) << orNull(r.CLI_KIND) << orNull(r.PLANT_ID)
      << text("W_PHONE", typed(r.W_PHONE)) << orNull(r.DATE_BRS) << text("H_ADDR", typed(r.H_ADDR))
      << text("H_PHONE", typed(r.H_PHONE)) << text("M_PHONE", typed(r.M_PHONE))
      << text("P_NUM", typed(r.P_NUM)) << text("P_ISSUED", typed(r.P_ISSUED)) << orNull(r.P_ISSUEDAY)
      << text("REGISTRATION", typed(r.REGISTRATION)) << orNull(r.CARD_STS) << typed(r.LOST_KD)
      << text("DECISION", typed(r.Decision));
    // CLI_N, GettingDATE and CELLPOSITION are bound for updates only; an insert does not carry
    // them.
    if (update)
        v << orNull(r.CLI_N) << orNull(r.GettingDATE) << text("CELLPOSITION", typed(r.CELLPOSITION))
          << r.USER_ID;
    for (int i = 0; i < v.size(); ++i)
        query.bind(i, v[i]);
}

void insertPerson(db::Transaction& tr, const PersonRow& row)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QInsUser));
    bindPerson(q, row, false);
    q.exec();
}

void updatePerson(db::Transaction& tr, const PersonRow& row)
{
    db::Query q(tr, QString::fromUtf8(mdmsql::QUpdUser));
    bindPerson(q, row, true);
    q.exec();
    // An update that matches no row is no SQL error, so it is raised here; otherwise the caller
    // could commit without anything having been saved.
    if (q.rowsAffected() == 0)
        throw db::Error(QStringLiteral("Запись сотрудника %1 не найдена").arg(row.USER_ID), {});
}

QString TMainDM::helpFile() const
{
    // ExeDir must end with a separator, as "help/" is appended directly.
    return m_session.ExeDir + QStringLiteral("help/");
}

// Command 0 with data 0 opens the contents page, command 1 the topic numbered data, so 12 opens
// 12.html; other combinations do nothing. The result and callHelp are false on every path, and
// failures show only as warnings.
bool TMainDM::HH(quint16 command, int data, bool& callHelp)
{
    callHelp = false;
    const QString folder = helpFile();
    if (command == 0 && data == 0) {
        const QString contents = folder + QStringLiteral("index.html");
        if (!QFileInfo::exists(contents))
            m_messages.warning(QStringLiteral("Файл помощи не найден!"));
        else if (!m_launcher.openDocument(contents))
            m_messages.warning(QStringLiteral("Help-файл не доступен!"));
    } else if (command == 1) {
        const QString topic = folder + QStringLiteral("%1.html").arg(data);
        if (!QFileInfo::exists(topic) || !m_launcher.openDocument(topic))
            m_messages.warning(QStringLiteral("Топик не найден!"));
    }
    return false;
}
