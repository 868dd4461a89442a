/*
 * Issues a paper pass in two stages: issueByRequest() checks what the request desk typed and packs
 * it into a Pass, and issue() turns a Pass into a journal row and a printed sheet. issue() opens
 * the working copy first, then writePass() draws the number and commits the rows, and only then
 * are the cells filled and printed. A failure before the commit therefore issues nothing, while
 * one after it leaves a numbered pass that was not printed. The returned Issued tells these apart:
 * empty, the number alone, or the number with true.
 */
#include "visitors/desk/paperpass.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/doormask.h"
#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/keygenerators.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/timefield.h"

#include <memory>

namespace guestpaper
{

QString templateName()
{
    return QStringLiteral("Template_GuestCard.xls");
}

QString templatePath(const QString& exeDir)
{
    return exeDir + templateName();
}

// exeDir must already end with a path separator, because the name is appended to it directly. Only
// the surname goes through DelForbidSimbol().
QString copyPrefix(const QString& exeDir, const QString& surname)
{
    return exeDir + QStringLiteral("Временный пропуск_") + TMainDM::DelForbidSimbol(surname);
}

QString issuedText()
{
    return QStringLiteral("Бумажный пропуск выдан.");
}

QString startTimeText()
{
    return QStringLiteral("Некорректно указано время начала срока действия!");
}

QString endTimeText()
{
    return QStringLiteral("Некорректно указано время окончания срока действия!");
}

QString periodText()
{
    return QStringLiteral("Некорректно задан период действия пропуска!");
}

QString blankQuestion()
{
    return QStringLiteral("Не указан номер бланка! Продолжить выдачу пропуска?");
}

QString blankDigitsText()
{
    return QStringLiteral("Номер бланка должен состоять только из цифр!");
}

// blank is reset before the checks, so a refusal leaves no earlier value in it. Spaces alone
// succeed with no value, " 007 " gives 7, "12a" fails the digit test, and "2147483648" passes that
// test but fails in toInt() because it exceeds int.
bool readBlank(const QString& typed, std::optional<int>* blank)
{
    const QString t = typed.trimmed();
    blank->reset();
    if (t.isEmpty())
        return true;
    // Only ASCII 0 to 9 count; without this loop toInt() would also take a sign, as in "-5".
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return false;
    *blank = n;
    return true;
}

// v.number must be filled in already, which issue() does after writePass(). The highest row used
// is 10 and the highest column 4, inside the range of printArea(); a cell added outside that range
// would be filled but not printed.
QList<Cell> cells(const PassView& v)
{
    const QString format = QStringLiteral("dd.MM.yyyy hh:mm");
    QList<Cell> out{{3, 2, QStringLiteral("Разовый пропуск № ") + v.number},
                    {5, 3, v.start.toString(format)},
                    {6, 3, v.end.toString(format)},
                    {7, 3, v.fio},
                    {9, 4, v.passport}};
    if (!v.destination.isEmpty())
        out.append({10, 3, v.destination});
    return out;
}

QString printArea()
{
    return QStringLiteral("A1:E16");
}

namespace
{

// The shown name of a request's destination: the department's (its full
// name when the departments show theirs) or the outside organisation's.
QString destinationName(db::Transaction& tr, const TOperatorSession& session,
                        const guestdesk::Request& request)
{
    const int code = request.APPDEPT.toInt();
    // An APPDEPT that does not read as a number also gives 0, so the pass then shows no
    // destination.
    if (code == 0)
        return {};
    if (!guestdesk::toDepartment(request))
        return db::scalar(tr, QString::fromUtf8(orgsql::QFNOrg), {code}).toString();
    const QList<QVariantList> dep = db::selectAll(tr, QString::fromUtf8(orgsql::QFNDep), {code});
    if (dep.isEmpty())
        return {};
    const QString full = dep[0].value(1).toString();
    // Column 1 is used only when the session asks for full names and the value is not empty;
    // otherwise column 0 is shown.
    return session.FullDepNames && !full.isEmpty() ? full : dep[0].value(0).toString();
}

// The pass's rows in one transaction; its number. The desk by request's
// destination comes from the request row (view.destination).
QString writePass(CardDesk& desk, const Pass& pass, PassView& view)
{
    db::Transaction tr(desk.database);
    int recordN = pass.recordN;
    guestdesk::Journal journal = pass.journal;
    std::optional<guestdesk::Request> request;
    if (pass.request) {
        request = guestdesk::useRequest(tr, *pass.request);
        recordN = request->N;
        guestdesk::requestJournal(tr, desk.session, *request, journal);
        view.destination = destinationName(tr, desk.session, *request);
    }
    // Runs after the request step, so its result wins if a Pass carries both. recordN is final
    // from here on; the photo and the log row below depend on it.
    if (pass.inTransaction)
        recordN = pass.inTransaction(tr);
    if (recordN != 0 && pass.photo.kind == guestdesk::Photo::Store)
        TDMBuro::storePhoto(tr, pass.photoTab, recordN, pass.photo.jpeg);
    // One clock reading serves both the log row and the request's use, so the two times agree.
    const QDateTime at = desk.clock.now();
    const int number = static_cast<int>(keygen::drawPastKeys(tr, QString::fromUtf8(guestdesk::sql::QNPaper)));
    guestdesk::LogRow row;
    row.dt = at;
    row.journal = journal;
    row.cardNum = QStringLiteral("NoCard");
    row.cardCode = number;
    row.reason = pass.reason;
    row.reasonId = recordN;
    row.nick = desk.session.OperNick;
    row.comp = desk.session.LocalHostName;
    guestdesk::insertLog(tr, row);
    if (request) {
        db::Query q(tr, QString::fromUtf8(guestdesk::sql::QUseReq));
        q.exec({at, request->N});
    }
    tr.commit();
    return QString::number(number);
}

} // namespace

Issued issue(CardDesk& desk, Printing& p, const Pass& pass)
{
    IMessages& messages = desk.messages;
    if (!pass.card.held()) {
        messages.error(guestdesk::noCardText());
        return {};
    }
    if (!papercopy::ready(messages, p, desk.session.ExeDir, templateName()))
        return {};
    papercopy::WorkingCopy copy;
    QString reason;
    const QString copyError = QStringLiteral("Ошибка при копировании шаблона пропуска:\r");
    if (!copy.reserve(copyPrefix(desk.session.ExeDir, pass.surname), &reason)) {
        messages.error(copyError + reason);
        return {};
    }
    try {
        printing::copyTemplate(templatePath(desk.session.ExeDir), copy.path);
    } catch (const std::exception& e) {
        messages.error(copyError + papercopy::what(e));
        return {};
    }
    // The sheet is opened before the database is touched, so a spreadsheet that fails to open uses
    // up no number and leaves no journal row.
    const std::unique_ptr<printing::Sheet> sheet = papercopy::open(messages, p, copy);
    if (!sheet)
        return {};
    // pass is const, so writePass() puts the destination into this copy, and the number joins it
    // afterwards.
    PassView view = pass.view;
    QString number;
    try {
        number = writePass(desk, pass, view);
    } catch (const Refusal& r) {
        messages.warning(r.text());
        return {};
    } catch (const db::Error& e) {
        // A true from lostConnection is taken as the error being dealt with, so no second message
        // follows.
        if (desk.lostConnection && desk.lostConnection(e))
            return {};
        // A row another desk holds (the record's photo): told as a card
        // operation is.
        if (e.isLockConflict())
            messages.warning(CardChange::busyText());
        else
            messages.error(QStringLiteral("Ошибка записи в архив! ") + e.text());
        return {};
    }
    // The rows are committed by now, so the failures below still return the number, only without
    // the true of a finished print.
    view.number = number;
    try {
        for (const Cell& c : cells(view))
            sheet->setCell(c.row, c.column, c.text);
    } catch (const std::exception& e) {
        papercopy::failed(messages, p, copy, e, QStringLiteral("Ошибка печати! ") + papercopy::what(e));
        return {number};
    }
    try {
        p.print(*sheet, printArea());
    } catch (const std::exception& e) {
        messages.error(QStringLiteral("Ошибка печати! ") + papercopy::what(e));
        return {number};
    }
    messages.information(issuedText());
    return {number, true};
}

Issued issueByRequest(CardDesk& desk, Printing& printing, const RequestPaper& in,
                      const blacklist::HitWindow& hits)
{
    IMessages& messages = desk.messages;
    const auto refuse = [&](const QString& text) {
        messages.error(text);
        return Issued{};
    };
    if (!in.card.held())
        return refuse(guestdesk::noCardText());
    if (!in.request)
        return refuse(guestdesk::noRequestText());
    const QString f = in.typed.f.trimmed(), s = in.typed.s.trimmed(), m = in.typed.m.trimmed();
    // The typed surname, and the organisation below, must equal the request's, letter case
    // included; only outer spaces in the typed text are ignored.
    if (f != in.request->F_NAME)
        return refuse(guestdesk::surnameText());
    if (in.typed.org.trimmed() != in.request->N_ORG)
        return refuse(guestdesk::orgText());
    if (const QString bad = guestdesk::textRefusal(in.typed, QStringLiteral("Паспорт.данные"), false);
        !bad.isEmpty())
        return refuse(bad);
    const QDateTime start = timefield::at(in.startDate, in.startTime);
    if (!start.isValid())
        return refuse(startTimeText());
    const QDateTime end = timefield::at(in.typed.endDate, in.typed.endTime);
    if (!end.isValid())
        return refuse(endTimeText());
    // A pass that ends exactly now is still accepted.
    if (desk.clock.now() > end)
        return refuse(guestdesk::expiredText());
    std::optional<int> blank;
    if (!readBlank(in.blank, &blank))
        return refuse(blankDigitsText());
    // The digit check has already passed, so the question comes up only for an empty box; a No
    // ends the issue without a message.
    if (in.blank.trimmed().isEmpty() && !messages.question(blankQuestion()))
        return {};
    QString comm = in.typed.comm.trimmed();
    bool hit = false;
    bool goOn = false;
    try {
        // The callback notes that rows were found and leaves the decision to hits, answering false
        // when there is no such function. hit is kept apart from goOn because goOn alone does not
        // tell an accepted match from no match, and only a match changes the comment.
        goOn = blacklist::check(desk.database, f, s, m, [&](const QList<TDMBuro::BlackListHit>& rows) {
            hit = true;
            return hits ? hits(rows) : false;
        });
    } catch (const db::Error& e) {
        if (!(desk.lostConnection && desk.lostConnection(e)))
            messages.error(e.text());
        return {};
    }
    if (!goOn)
        return {};
    if (hit)
        comm = guestdesk::blackListNote(comm);

    // The destination is not set here, since writePass() reads it from the request row; it also
    // replaces recordN with that row's N.
    Pass pass;
    pass.card = in.card;
    pass.reason = guestdesk::ReasonRequest;
    pass.recordN = in.request->N;
    pass.request = guestdesk::RequestUse{.n = in.request->N,
                                         .surname = f,
                                         .org = in.typed.org.trimmed(),
                                         .passport = in.typed.passport.trimmed(),
                                         .sName = s,
                                         .mName = m};
    pass.photo = in.photo;
    pass.journal.comm = comm;
    pass.journal.blank = blank;
    pass.view.start = start;
    pass.view.end = end;
    pass.view.fio = personName(f, s, m);
    pass.view.passport = in.typed.passport.trimmed();
    pass.surname = f;
    return issue(desk, printing, pass);
}

} // namespace guestpaper
