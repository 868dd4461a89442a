/*
 * Issues a paper vehicle pass: it prepares a spreadsheet copy, records the pass in the journal and
 * prints the filled sheet. issue drives the steps, with writeJournal drawing the number and
 * storing the row built by journalRow. Whatever can fail on the spreadsheet side before filling is
 * done first, so those failures use up no number. Once the row is committed, later failures still
 * return the number, but without the success flag.
 */
#include "vehicles/desk/paperpass.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"

namespace paperpass
{

TDMAuto::LogAuto journalRow(const Input& in, const QString& number, const TOperatorSession& session,
                            const QDateTime& now)
{
    TDMAuto::LogAuto log;
    log.number = number;
    log.dt = now;
    log.tp = QStringLiteral("0");
    log.num = in.plate;
    log.mark = in.mark;
    log.driver = desk::journalDriver(in.f, in.i, in.o);
    log.owner = in.owner;
    log.brutto = in.brutto;
    log.netto = in.netto;
    log.pack = in.pack;
    log.partner = in.partnerCode;
    log.trailer = in.trailer;
    log.purpose = in.purpose;
    log.dStart = in.start;
    log.dEnd = in.end;
    log.oper = session.OperFio;
    log.comp = session.LocalHostName;
    log.kpp = in.kpp;
    log.reason = in.reason;
    log.scheme = in.schemeName;
    // The form number is stored only when the whole trimmed text is an int: "0012" gives 12, while
    // empty, mixed or too large input leaves log.blank at its default.
    bool ok = false;
    const int blank = in.blank.trimmed().toInt(&ok);
    if (ok)
        log.blank = blank;
    log.comm = in.comment;
    log.plantId = in.plant;
    return log;
}

QString writeJournal(db::Database& database, const Input& in, const TOperatorSession& session,
                     const IClock& clock)
{
    // Number and row share one transaction; an exception leaves before commit, so no row remains.
    db::Transaction tr(database);
    const QString number = QString::number(TDMAuto::QGenBPCar(tr));
    TDMAuto::QLogAuto(tr, journalRow(in, number, session, clock.now()));
    tr.commit();
    return number;
}

QString templatePath(const QString& exeDir)
{
    // The folder and the name are joined as they are, so exeDir must already end with a separator.
    // copyPath relies on the same.
    return exeDir + QStringLiteral("Template_AutoCard.xls");
}

QString copyPath(const QString& exeDir, const QString& plate)
{
    // The plate becomes part of a file name, hence the pass through DelForbidSimbol. The same
    // plate gives the same path each time.
    return exeDir + QStringLiteral("Транспортный пропуск_") + TMainDM::DelForbidSimbol(plate) +
           QStringLiteral(".xls");
}

Issued issue(db::Database& database, const TOperatorSession& session, const IClock& clock,
             IMessages& messages, Printing& p, const Input& in, desk::PaperPassView view)
{
    if (!papercopy::ready(messages, p, session.ExeDir, QStringLiteral("Template_AutoCard.xls")))
        return {};
    // Declared before sheet, so on return the sheet is destroyed first and the copy after it.
    papercopy::WorkingCopy copy;
    copy.path = copyPath(session.ExeDir, in.plate);
    try {
        printing::copyTemplate(templatePath(session.ExeDir), copy.path);
    } catch (const std::exception&) {
        messages.error(QStringLiteral("Ошибка при копировании шаблона пропуска (Template_AutoCard.xls)!"));
        return {};
    }
    const std::unique_ptr<printing::Sheet> sheet = papercopy::open(messages, p, copy);
    if (!sheet)
        return {};
    // The row is written after the sheet is open and before the cells are filled, because the pass
    // shows the number drawn here.
    QString number;
    try {
        number = writeJournal(database, in, session, clock);
    } catch (const db::Error& e) {
        messages.error(QStringLiteral("Ошибка записи в архив! ") + e.text());
        return {};
    }
    view.number = number;
    try {
        for (const desk::Cell& c : desk::paperCells(view))
            sheet->setCell(c.row, c.column, c.text);
    } catch (const std::exception& e) {
        // The journal row is already committed at this point, so the number goes back to the
        // caller although nothing was printed.
        papercopy::failed(messages, p, copy, e, papercopy::what(e));
        return {number};
    }
    try {
        p.print(*sheet, desk::paperPrintArea());
    } catch (const std::exception& e) {
        messages.error(QStringLiteral("Ошибка печати! ") + papercopy::what(e));
        return {number};
    }
    messages.information(QStringLiteral("Бумажный пропуск выдан."));
    return {number, true};
}

} // namespace paperpass
