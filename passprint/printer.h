#pragma once
// The printer a pass goes to, over Qt PrintSupport: the default CUPS printer
// or the one chosen under "Принтер" (a PDF file included), at its native
// resolution, one dpi for X and Y, coordinates from the printable area's
// corner. Without an installed printer and none chosen, installed() is
// false: the print asks the operator to choose one first. The choice is kept in the settings file, so
// that a card printer that is not the default stays chosen.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class IniFile;
class QPrinter;
class QWidget;

namespace passprint
{

// What was chosen under "Принтер": a printer by its name, or a PDF file.
struct PrinterChoice {
    QString printer;
    QString pdfFile;
    bool isEmpty() const { return printer.isEmpty() && pdfFile.isEmpty(); }
    bool operator==(const PrinterChoice&) const = default;
};

// The choice kept in the pass printing window's section; empty when none.
PrinterChoice readPrinterChoice(const IniFile& ini);
// Throws IniWriteError.
void writePrinterChoice(IniFile& ini, const PrinterChoice& choice);

class IPassPrinter
{
public:
    virtual ~IPassPrinter() = default;
    virtual bool installed() const = 0;
    // The printable area in millimetres; none without a printer.
    virtual std::optional<QSizeF> pageMm() const = 0;
    // Dots per inch, for X and Y alike.
    virtual int dpi() const = 0;
    // The printer set-up dialog; true when the operator chose.
    virtual bool setup(QWidget* parent) = 0;
    // The printer chosen (by setup() or choose()); empty for the default.
    virtual PrinterChoice choice() const = 0;
    // Takes a kept choice; false, the printer left as it was, when that
    // printer is not installed any more.
    virtual bool choose(const PrinterChoice& choice) = 0;
    // One page with the picture at `at` (dots) in its own size. Returns the
    // reason when the job is refused, empty when printed.
    virtual QString print(const QImage& pass, QPoint at) = 0;
};

class QtPassPrinter : public IPassPrinter
{
public:
    // The default printer at its native resolution.
    QtPassPrinter();
    // A PDF file at a fixed resolution (tests and the demo's file choice).
    QtPassPrinter(const QString& pdfFile, int dpi);
    ~QtPassPrinter() override;

    bool installed() const override;
    std::optional<QSizeF> pageMm() const override;
    int dpi() const override;
    bool setup(QWidget* parent) override;
    PrinterChoice choice() const override;
    bool choose(const PrinterChoice& choice) override;
    QString print(const QImage& pass, QPoint at) override;

    QPrinter& printer() { return *m_printer; }
    // The set-up dialog's modal run; tests replace it.
    std::function<int(QPrinter&, QWidget*)> execSetup;
    // The printers installed on the computer; tests replace it.
    std::function<QStringList()> installedPrinters;

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_chosen = false;
};

// Test double: a printer that keeps its jobs; with `refuse` set it refuses
// them with that reason.
class RecordingPassPrinter : public IPassPrinter
{
public:
    struct Job {
        QImage pass;
        QPoint at;
    };
    bool present = true;
    QSizeF page{200, 287};
    int resolution = 300;
    QString refuse;
    bool chooseOnSetup = true;
    // The printer the set-up dialog chooses; the printers installed.
    PrinterChoice onSetup{QStringLiteral("Карточный принтер"), {}};
    QList<QString> printers{QStringLiteral("Карточный принтер")};
    PrinterChoice chosen;
    int setups = 0;
    QList<Job> jobs;

    bool installed() const override { return present; }
    std::optional<QSizeF> pageMm() const override
    {
        return present ? std::optional<QSizeF>(page) : std::nullopt;
    }
    int dpi() const override { return resolution; }
    bool setup(QWidget*) override
    {
        ++setups;
        present = present || chooseOnSetup;
        if (chooseOnSetup)
            chosen = onSetup;
        return chooseOnSetup;
    }
    PrinterChoice choice() const override { return chosen; }
    bool choose(const PrinterChoice& c) override
    {
        if (c.pdfFile.isEmpty() && !printers.contains(c.printer))
            return false;
        chosen = c;
        present = true;
        return true;
    }
    QString print(const QImage& pass, QPoint at) override
    {
        if (!refuse.isEmpty())
            return refuse;
        jobs.append({pass, at});
        return {};
    }
};

} // namespace passprint
