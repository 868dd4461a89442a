/*
 * Fills the vehicle pass report into a copy of an Excel template. make hands templatereport::run
 * the fixed settings from report(), the two paths and a callback; the callback turns the rows into
 * cells and lets fill write them to the first sheet. The column order is set in cells() alone and
 * has to agree with the template's columns A to S.
 */
#include "vehicles/journal/autoreport.h"

#include "core/office/officerun.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QDir>
#include <QFileInfo>

namespace autoreport
{

namespace
{

// Text as text: empty stays empty, a leading apostrophe is kept.
QVariant text(const QString& s)
{
    // An empty QVariant leaves the cell blank. Excel takes one leading apostrophe as a text mark
    // and does not show it, so it is doubled: 'abc goes in as ''abc.
    if (s.isEmpty())
        return {};
    return s.startsWith(u'\'') ? QVariant(u'\'' + s) : QVariant(s);
}

QVariant moment(const QDateTime& t)
{
    return t.isNull() ? QVariant() : QVariant(t);
}

} // namespace

const templatereport::Report& report()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const templatereport::Report r{
        .templateName = TemplateName,
        .copyWording = templatereport::CopyWording::CreatingFileNameOnly,
        .startText = QString::fromUtf8(templatereport::NoLink),
        .release = printing::ReleaseKind::Quit,
        .start = templatereport::Start::Renew,
        .onFailure = templatereport::OnFailure::Release,
        .failureText = QStringLiteral("Ошибка MS Excel!"),
    };
    return r;
}

QString outputName(const QDate& today)
{
    return QStringLiteral("Отчет о выдаче транспортных пропусков_") +
           today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(".xls");
}

QList<QVariantList> cells(const QList<autojournal::Row>& rows)
{
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const autojournal::Row& r : rows) {
        // Number, make and trailer share one cell, column D: "123 - MAZ прицеп 456", or just "123
        // - MAZ" without a trailer.
        QString vehicle = r.num + QStringLiteral(" - ") + r.mark;
        if (!r.trailer.isEmpty())
            vehicle += QStringLiteral(" прицеп ") + r.trailer;
        // The position in this list is the column, from A for the number to S for the return
        // comment. A value added or moved here shifts those after it away from the template's
        // headings, and Columns and the ranges in fill() must follow.
        out << QVariantList{text(r.number),
                            text(autojournal::passTypeName(r.tp, autojournal::TypeNames::Report)),
                            r.cardCode.isNull() ? QVariant() : QVariant(r.cardCode.toLongLong()),
                            text(vehicle),
                            text(r.fioOwn),
                            text(r.fioDr),
                            moment(r.dt),
                            text(r.kpp),
                            text(r.fioOper),
                            text(r.reason),
                            moment(r.dtStart),
                            moment(r.dtEnd),
                            text(r.scheme),
                            moment(r.dtReturn),
                            text(r.fioOperReturn),
                            r.blank.isNull() ? QVariant() : QVariant(r.blank.toLongLong()),
                            text(r.purpose),
                            text(r.comm),
                            text(r.commReturn)};
    }
    return out;
}

void fill(printing::Sheet& sheet, const QString& sentence, const QList<QVariantList>& rows)
{
    if (!sentence.isEmpty())
        sheet.setCell(2, 1, sentence);
    // With no rows the last row would come out as 5 and the range as "A6:S5", so the template's
    // row is left alone.
    if (rows.isEmpty())
        return;
    // Three rows end at 6 + 3 - 1 = 8, which gives "A6:S8".
    const int last = FirstRow + int(rows.size()) - 1;
    const QString range = QStringLiteral("A%1:S%2").arg(FirstRow).arg(last);
    // The formats are copied before the values are written; done afterwards, the copy would put
    // the first pass over all the others. A single row already has the formats of row 6.
    if (rows.size() > 1)
        sheet.copy(QStringLiteral("A6:S6"), range);
    officerun::setRows(sheet, FirstRow, 1, rows);
}

std::unique_ptr<printing::Workbook> make(const QString& exeDir, const QDate& today,
                                         printing::ExcelTemplateReport& excel, const QString& sentence,
                                         const QList<autojournal::Row>& rows, IMessages& messages,
                                         const Progress& progress)
{
    templatereport::Steps steps;
    // The steps and the fill callback capture the arguments by reference, so they are good only
    // while make is running.
    steps.beforeCopy = [&] {
        progress.setCaption(QStringLiteral("Копирование шаблона"));
        progress.begin(1);
    };
    steps.afterCopy = [&] { stepOrStop(progress.step); };
    // The template is looked for and the finished report is put in the same folder, exeDir.
    const QDir folder(exeDir);
    return templatereport::run(
        report(), excel, folder.filePath(QString::fromUtf8(TemplateName)), folder.filePath(outputName(today)),
        messages,
        [&](printing::Workbook& b) {
            fill(*b.sheet(1), sentence, cells(rows));
            return true;
        },
        steps);
}

} // namespace autoreport
