#include "vehicles/journal/autoreport.h"

#include "core/officerun.h"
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
    if (s.isEmpty())
        return {};
    return s.startsWith(u'\'') ? QVariant(u'\'' + s) : QVariant(s);
}

QVariant moment(const QDateTime& t)
{
    return t.isNull() ? QVariant() : QVariant(t);
}

} // namespace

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
        QString vehicle = r.num + QStringLiteral(" - ") + r.mark;
        if (!r.trailer.isEmpty())
            vehicle += QStringLiteral(" прицеп ") + r.trailer;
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
    if (rows.isEmpty())
        return;
    const int last = FirstRow + int(rows.size()) - 1;
    const QString range = QStringLiteral("A%1:S%2").arg(FirstRow).arg(last);
    if (rows.size() > 1)
        sheet.copy(QStringLiteral("A6:S6"), range);
    officerun::setRows(sheet, FirstRow, 1, rows);
}

std::unique_ptr<printing::Workbook> make(const QString& exeDir, const QDate& today,
                                         printing::ExcelTemplateReport& excel, const QString& sentence,
                                         const QList<autojournal::Row>& rows, IMessages& messages,
                                         const Progress& progress)
{
    const QString templatePath = QDir(exeDir).filePath(QString::fromUtf8(TemplateName));
    if (!QFileInfo::exists(templatePath)) {
        messages.error(QStringLiteral("Шаблон отчета (Template_RepAutoCard.xls) не найден!"));
        return nullptr;
    }
    const QString name = outputName(today);
    const QString output = QDir(exeDir).filePath(name);
    if (progress.start)
        progress.start(QStringLiteral("Копирование шаблона"), 1);
    try {
        printing::copyTemplate(templatePath, output);
    } catch (const printing::SpreadsheetError& e) {
        messages.error(QStringLiteral("Ошибка при создании файла ") + name + QStringLiteral(":\n") +
                       e.text());
        return nullptr;
    }
    stepOrStop(progress.step);
    if (!excel.renew()) {
        messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return nullptr;
    }
    try {
        std::unique_ptr<printing::Workbook> book = officerun::openAndFill(
            excel, output, [&](printing::Workbook& b) { fill(*b.sheet(1), sentence, cells(rows)); });
        excel.Excel().setVisible(true);
        return book;
    } catch (const printing::SpreadsheetError&) {
        excel.ReleaseExcel();
        messages.error(QStringLiteral("Ошибка MS Excel!"));
        return nullptr;
    }
}

} // namespace autoreport
