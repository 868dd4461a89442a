/*
 * Manages the database connection and the module's long-lived transactions, with services around
 * them: single statements, pass numbers, text and picture helpers and help pages. Construction
 * only sets the help path; connect opens the database, and the destructor settles the transactions
 * before it disconnects. A lost connection goes through handleLostConnection, which tells the
 * operator once per connection and asks the application to end. Statements sent through
 * execAutoCommit take no transaction from the caller.
 */
#include "core/TMainDM.h"

#include "core/cardmodel.h"
#include "core/session.h"
#include "photo/pictops.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <stdexcept>

namespace
{

// Deletes every occurrence of one character.
void DeleteAll(QString& s, QChar c)
{
    s.remove(c);
}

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
    m_lost = false;
    pFIBDatabase1.connect(params);
}

void TMainDM::DataModuleCreate()
{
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
    // Each step ignores its own errors, so one failing transaction does not keep the others, or
    // the disconnect at the end, from being tried.
    for (db::Transaction* t : {&pFIBTransactionSel, &pFIBTrSt})
        commit(t);
    ignoreErrors([this] {
        if (pFIBTrUser.active())
            pFIBTrUser.rollback();
    });
    for (db::Transaction* t : {&pFIBTrInsDb, &pFIBTrAlOrg})
        commit(t);
    ignoreErrors([this] { pFIBDatabase1.disconnect(); });
}

void TMainDM::pFIBDatabase1LostConnect()
{
    if (m_lost)
        return;
    // Set before the message, so a further call made while it is open returns at the test above;
    // connect clears it.
    m_lost = true;
    m_messages.error(QStringLiteral("Потеряна связь с БД! Приложение завершит свою работу"));
    if (terminateApplication)
        terminateApplication();
}

// True means the loss has been reported here and the caller need show nothing; false leaves the
// error to the caller.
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

// Removes the characters Windows does not allow in file names: "A/B:1" becomes "AB1". A text made
// only of them becomes empty.
QString TMainDM::DelForbidSimbol(const QString& SN)
{
    QString s = SN;
    for (QChar c : QStringLiteral("|/\\:*?\"<>"))
        DeleteAll(s, c);
    return s;
}

// 26 one-letter and 26 * 26 two-letter names make 702; a number outside 1 to 702 gives an empty
// string.
QString TMainDM::ColumnName(int i)
{
    // Up to two letters: "ZZ" is the last.
    if (i < 1 || i > 702)
        return {};
    return printing::columnLetters(i);
}

void TMainDM::AddSps(QString& S, int N, QChar C)
{
    while (S.size() < N)
        S.prepend(C);
}

void TMainDM::Bmp2Jpg(const QString& BMPname, const QString& JPGname)
{
    QImageReader reader(BMPname);
    QImage image = reader.read();
    // Thrown before JPGname is written, so an unreadable picture leaves an existing file as it
    // was.
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Не удалось прочитать рисунок %1: %2")
                                     .arg(BMPname, reader.errorString())
                                     .toStdString());
    photo::writeFileWhole(JPGname, photo::encodeJpeg(image));
}

QString TMainDM::QFPersByCliCalcFields(const QString& indication, const QString& tabn, const QString& num)
{
    return (indication == QLatin1String("1") ? tabn : num).left(32);
}

void TMainDM::RegEditAction(int N, const QDateTime& DT)
{
    QString pobjText = QStringLiteral("Пользователь №");
    QString evText;
    {
        db::Transaction tr(pFIBDatabase1, db::Transaction::ReadOnly);
        db::Query q(tr, QStringLiteral("SELECT NUMBER_ FROM CLITAB WHERE N=?"));
        const QVariant number = q.scalar({N});
        if (!number.isNull())
            pobjText += number.toString();
        q.setSql(QStringLiteral("SELECT RU_TEXT FROM CMDTAB WHERE N=131"));
        evText = q.scalar().toString();
        tr.commit();
    }
    // A failed event-log row must not undo the card change that called it.
    try {
        execAutoCommit(QString::fromUtf8(mdmsql::QRegEdit),
                       {DT, 131, 0, 7, N, evText, QString(), pobjText, QStringLiteral("Оператор: Арвелит"),
                        m_clock.now()});
    } catch (const db::Error&) {
    }
}

// Raises the type's counter, or makes its row when there is none. Each attempt has its own
// transaction, so the second can find a row committed by another workstation. Say A and B both
// find no row: A inserts it and gets 1, B's insert fails as a duplicate, and B's second pass
// raises A's row.
int drawPassNumber(db::Database& database, int Tp)
{
    // A counter row made by another workstation meanwhile: raise that one.
    for (int attempt = 0;; ++attempt) {
        db::Transaction tr(database);
        db::Query up(tr, QString::fromUtf8(mdmsql::QNumProp));
        up.exec({Tp});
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
            // Only the first duplicate is retried; a second one, or another error, goes to the
            // caller, so there are at most two passes.
            if (!e.isUnique() || attempt > 0)
                throw;
        }
    }
}

// The prefix is read first, so a failure there uses up no number. The drawn number is already
// committed when this returns and is not given back here. With prefix "7", 37 gives "70037" and
// 12345 gives "712345", since AddSps pads to four digits but does not cut.
QString TMainDM::NewNumProp(int Tp)
{
    QString prefix;
    {
        db::Transaction tr(pFIBDatabase1, db::Transaction::ReadOnly);
        db::Query q(tr, QString::fromUtf8(mdmsql::QPrefics));
        prefix = q.scalar({Tp}).toString().trimmed();
        tr.commit();
    }
    const int drawn = drawPassNumber(pFIBDatabase1, Tp);
    QString number = QString::number(drawn);
    AddSps(number, 4, QLatin1Char('0'));
    return prefix + number;
}

void TMainDM::insertAcsCommand(int n)
{
    execAutoCommit(QString::fromUtf8(mdmsql::QInsDb), {n});
}

void TMainDM::setCardLevel(int n, int level)
{
    execAutoCommit(QString::fromUtf8(mdmsql::QLevel), {level, n});
}

void TMainDM::resetCardInOut(int cliN)
{
    execAutoCommit(QString::fromUtf8(mdmsql::QPassB), {cliN});
}

QString TMainDM::helpFile() const
{
    return m_session.ExeDir + QStringLiteral("help/");
}

// callHelp becomes false and the result is false in every case; failures show only as warnings.
// Command 0 with data 0 opens the contents, command 1 with data 12 opens 12.html, and other pairs
// open nothing.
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
