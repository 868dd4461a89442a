/*
 * Drives one QPrinter that outputs a pass bitmap either to a real printer or to a PDF file, with
 * the output format deciding which. m_chosen records that a target was picked through the dialog,
 * a kept choice or the PDF constructor; until then choice() is empty and installed() relies on the
 * default printer. readPrinterChoice and writePrinterChoice carry a choice between runs through
 * the settings.
 */
#include "passprint/printer.h"

#include "passprint/layout.h"
#include "shared/inifile.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace passprint
{

QtPassPrinter::QtPassPrinter() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The dialog and the printer list are reached through these function members, so another
    // function can take their place without a real dialog or device.
    execSetup = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec();
    };
    installedPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
}

QtPassPrinter::QtPassPrinter(const QString& pdfFile, int dpi) : QtPassPrinter()
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdfFile);
    m_printer->setResolution(dpi);
    m_chosen = true;
}

QtPassPrinter::~QtPassPrinter() = default;

bool QtPassPrinter::installed() const
{
    // For PDF a file name is enough; whether the file can be written shows only in print.
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return !m_printer->outputFileName().isEmpty();
    return m_chosen ||
           (!m_printer->printerName().isEmpty() && installedPrinters().contains(m_printer->printerName()));
}

std::optional<QSizeF> QtPassPrinter::pageMm() const
{
    if (!installed())
        return std::nullopt;
    return m_printer->pageLayout().paintRect(QPageLayout::Millimeter).size();
}

int QtPassPrinter::dpi() const
{
    return m_printer->resolution();
}

bool QtPassPrinter::setup(QWidget* parent)
{
    if (execSetup(*m_printer, parent) != QDialog::Accepted)
        return false;
    m_chosen = true;
    return true;
}

PrinterChoice QtPassPrinter::choice() const
{
    if (!m_chosen)
        return {};
    // Only the file or only the printer name is filled in, which tells choose what to restore.
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return {{}, m_printer->outputFileName()};
    return {m_printer->printerName(), {}};
}

bool QtPassPrinter::choose(const PrinterChoice& choice)
{
    // A PDF file wins when both are given. The other branch sets the native format back, since an
    // earlier choice may have left PDF on; a failed choice changes nothing.
    if (!choice.pdfFile.isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(choice.pdfFile);
    } else if (!choice.printer.isEmpty() && installedPrinters().contains(choice.printer)) {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(choice.printer);
    } else {
        return false;
    }
    m_chosen = true;
    return true;
}

PrinterChoice readPrinterChoice(const IniFile& ini)
{
    return {ini.readString(settingsSection(), QStringLiteral("Printer")),
            ini.readString(settingsSection(), QStringLiteral("PrinterFile"))};
}

void writePrinterChoice(IniFile& ini, const PrinterChoice& choice)
{
    // Both keys are written together, so switching to a printer blanks an old file name that
    // choose would otherwise prefer.
    ini.writeStrings(settingsSection(), {{QStringLiteral("Printer"), choice.printer},
                                         {QStringLiteral("PrinterFile"), choice.pdfFile}});
}

QString QtPassPrinter::print(const QImage& pass, QPoint at)
{
    const bool toFile = m_printer->outputFormat() == QPrinter::PdfFormat;
    const QString target =
        toFile ? QFileInfo(m_printer->outputFileName()).fileName() : m_printer->printerName();
    const QString refused = toFile ? QStringLiteral("не удалось записать файл \"%1\"").arg(target)
                                   : QStringLiteral("принтер \"%1\" недоступен").arg(target);
    QPainter p;
    if (!p.begin(m_printer.get()))
        return refused;
    // A null picture still runs the job, with nothing drawn.
    if (!pass.isNull())
        p.drawImage(at, pass);
    // The output is completed in end(), so a failure can appear only here, after a successful
    // begin().
    if (!p.end() || m_printer->printerState() == QPrinter::Error)
        return refused;
    return {};
}

} // namespace passprint
