/*
 * Turns one employee's passages over a period into a text list or a workbook. A request is checked
 * first; one that passes is read in a single read-only transaction, first the cards held, then the
 * passages of those cards. Both exports work from the list that run returns and read nothing from
 * the database themselves. They share the title, the period line and the event texts, so a wording
 * changed in one place changes in both outputs.
 */
#include "reports/travel/travel.h"

#include "core/data/TMainDM.h"
#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/messages.h"
#include "shared/termination.h"

namespace travel
{

QStringList checks(const Request& r)
{
    // The employee and the period are checked apart, so one run can report two errors. The order
    // of the dates is compared once both are valid; equal dates pass as a period of one day.
    QStringList failed;
    if (r.userId <= 0)
        failed << QStringLiteral("Выберите сотрудника!");
    if (!r.to.isValid() || !r.from.isValid())
        failed << QStringLiteral("Задайте период!");
    else if (r.to < r.from)
        failed << QStringLiteral("Задан некорректный период!");
    return failed;
}

std::optional<QList<passages::Passage>> run(db::Database& database, const Request& r, IMessages& messages)
{
    const QStringList refused = checks(r);
    for (const QString& text : refused)
        messages.error(text);
    if (!refused.isEmpty())
        return std::nullopt;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    tr.start();
    const passages::Period period = passages::days(r.from, r.to);
    const QList<passages::Holding> held = passages::cardsHeld(tr, r.userId, period);
    // No card held gives nullopt, while a card held but never used gives an empty list that can
    // still be exported. The transaction ends before the message, so it is not left open while the
    // operator reads.
    if (held.isEmpty()) {
        tr.commit();
        messages.information(QStringLiteral("В указанный период сотруднику не была выдана карта."));
        return std::nullopt;
    }
    QList<passages::Passage> moves = passages::read(tr, held, period, r.permitted);
    tr.commit();
    return moves;
}

QString VV(int event)
{
    switch (event) {
    case passages::Entry:
        // The trailing space makes this as long as "выход", five characters.
        return QStringLiteral("вход ");
    case passages::Exit:
        return QStringLiteral("выход");
    case passages::PermittedEntry:
        return QStringLiteral("разрешен вход");
    case passages::PermittedExit:
        return QStringLiteral("разрешен выход");
    case passages::VehicleEntry:
        return QStringLiteral("въезд");
    case passages::VehicleExit:
        return QStringLiteral("выезд");
    default:
        return {};
    }
}

QString title(const QString& fio)
{
    return QStringLiteral("Информация о входах-выходах сотрудника ") + fio;
}

QString periodText(const QString& fromText, const QString& toText)
{
    return QStringLiteral("за период с ") + fromText + QStringLiteral(" по ") + toText;
}

QStringList textLines(const QString& fio, const QString& fromText, const QString& toText,
                      const QList<passages::Passage>& moves, const QDate& today, const QLocale& locale)
{
    QStringList lines{title(fio),
                      periodText(fromText, toText),
                      QString(),
                      QString(),
                      QStringLiteral("ДАТА          ВРЕМЯ     ВХОД/ВЫХОД        ТУРНИКЕТ"),
                      QString()};
    // The widths repeat those of the heading line: date 10 + 4 spaces, time 5 + 5, event 14 + 4,
    // so the columns start at characters 0, 14, 24 and 42. The longest event text, "разрешен
    // выход", is exactly 14; a longer one would not be cut but would push the last column right.
    for (const passages::Passage& p : moves)
        lines << p.dt.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("    ") +
                     p.dt.toString(QStringLiteral("hh:mm")) + QStringLiteral("     ") +
                     VV(p.event).leftJustified(14, QLatin1Char(' ')) + QStringLiteral("    ") + p.pobjText;
    lines << QString() << locale.toString(today, QLocale::ShortFormat);
    return lines;
}

QString textPath(const QString& exeDir, const QString& fio)
{
    // No separator is put between the two parts, so exeDir must end with one. The name holds no
    // period: lists of the same employee share one path.
    return exeDir + TMainDM::DelForbidSimbol(title(fio)) + QStringLiteral(".txt");
}

std::unique_ptr<printing::Workbook> toWorkbook(printing::Spreadsheet& excel, const QString& fio,
                                               const QString& fromText, const QString& toText,
                                               const QList<passages::Passage>& moves)
{
    return officerun::addAndFill(excel, [&](printing::Sheet& sheet) {
        sheet.setValues(4, 1,
                        {{QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Вход/Выход"),
                          QStringLiteral("Турникет")}});
        QList<QVariantList> rows;
        // The time is rebuilt from hour and minute, which drops the seconds: 08:15:42 becomes
        // 08:15:00.
        for (const passages::Passage& p : moves)
            rows.append(
                {p.dt.date(), QTime(p.dt.time().hour(), p.dt.time().minute()), VV(p.event), p.pobjText});
        officerun::setRows(sheet, 5, 1, rows);
        // Each look of a long list is a long call: a stop is asked before each.
        stopIfRequested();
        // Last row in use: three passages end at row 7, none leaves r at 4, the heading row.
        const int r = 4 + static_cast<int>(rows.size());
        sheet.setBold(QStringLiteral("A1:D2"));
        sheet.setBold(QStringLiteral("A4:D4"));
        sheet.setHorizontalAlignment(QStringLiteral("A4:D4"), printing::HAlign::Center);
        sheet.setVerticalAlignment(QStringLiteral("A4:D4"), printing::VAlign::Center);
        sheet.setBorders(QStringLiteral("A4:D4"), printing::LineStyle::Continuous,
                         printing::BorderWeight::Medium);
        stopIfRequested();
        sheet.autoFitColumns(QStringLiteral("A4:D%1").arg(r));
        stopIfRequested();
        // The office fits whole columns: the heading comes after, over the columns.
        sheet.setCell(1, 1, title(fio));
        sheet.setCell(2, 1, periodText(fromText, toText));
        // Without passages the range would be A5:D4, which turns back onto the heading row and
        // would replace its borders.
        if (r > 4) {
            const QString data = QStringLiteral("A5:D%1").arg(r);
            sheet.setHorizontalAlignment(data, printing::HAlign::Center);
            stopIfRequested();
            sheet.setBorders(data, printing::LineStyle::Continuous, printing::BorderWeight::Thin);
        }
    });
}

} // namespace travel
