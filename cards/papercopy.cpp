/*
 * Carries a paper pass from its template to the printer through a temporary workbook. The order is
 * ready, WorkingCopy::reserve, the pass's own copying of the template to that path, then open,
 * filling and printing. WorkingCopy owns both workbook and file, so leaving its scope cleans up on
 * success and failure alike.
 */
#include "cards/papercopy.h"

#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace papercopy
{

Printer defaultPrinter()
{
    return [](printing::Sheet& sheet, const QString& area) { sheet.printOut(area); };
}

QString what(const std::exception& e)
{
    if (const auto* s = dynamic_cast<const printing::SpreadsheetError*>(&e))
        return s->text();
    if (const auto* d = dynamic_cast<const db::Error*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

WorkingCopy::~WorkingCopy()
{
    // Closed before the file is removed, as Windows does not delete a file that is held open. An
    // exception must not leave a destructor, hence the catch.
    if (book)
        try {
            book->close();
        } catch (const std::exception&) {
            // The application may be gone: the file is still removed below.
        }
    if (!path.isEmpty())
        QFile::remove(path);
}

bool WorkingCopy::reserve(const QString& prefix, QString* error)
{
    QTemporaryFile file(prefix + QStringLiteral("_XXXXXX.xls"));
    // The file has to outlast this local object: it keeps the unique name taken until WorkingCopy
    // deletes it.
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    path = file.fileName();
    file.close();
    return true;
}

bool ready(IMessages& messages, Printing& printing, const QString& exeDir, const QString& templateName)
{
    if (printing.printerReady && !printing.printerReady())
        return false;
    // The two parts are joined without a separator, so exeDir must end with one.
    if (!QFileInfo::exists(exeDir + templateName)) {
        messages.error(QStringLiteral("Шаблон пропуска (") + templateName + QStringLiteral(") не найден!"));
        return false;
    }
    if (!printing.excel.ensureStarted()) {
        messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return false;
    }
    return true;
}

std::unique_ptr<printing::Sheet> open(IMessages& messages, Printing& printing, WorkingCopy& copy)
{
    try {
        copy.book = printing.excel.Excel().open(copy.path);
        return copy.book->sheet(1);
    } catch (const std::exception& e) {
        failed(messages, printing, copy, e, QStringLiteral("Ошибка MS Excel!"));
        return nullptr;
    }
}

void failed(IMessages& messages, Printing& printing, WorkingCopy& copy, const std::exception& e,
            const QString& text)
{
    const auto tell = [&] { messages.error(text); };
    // Any other error leaves the workbook open here; the destructor of WorkingCopy closes it
    // later.
    if (!dynamic_cast<const printing::SpreadsheetError*>(&e)) {
        tell();
        return;
    }
    if (copy.book) {
        try {
            copy.book->close();
        } catch (const std::exception&) {
            // The office is let go below all the same.
        }
        // Reset so that the destructor does not close the workbook a second time after the office
        // is let go.
        copy.book.reset();
    }
    officerun::failed(printing.excel, tell);
}

} // namespace papercopy
