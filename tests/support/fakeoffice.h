#pragma once
// An office with no application behind it, for the template-report run: it
// starts or refuses, opens a workbook or fails, hands out sheets that refuse
// every write, and keeps what was done to it (starts, visibility, releases
// and their kind, workbooks closed).

#include "printing/spreadsheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace testsupport
{

// What the fake office was asked, shared by every office the starter made.
struct FakeOfficeLog {
    bool cannotStart = false;
    bool openFails = false;
    // Workbooks hand out sheets that read as empty and refuse every write;
    // otherwise they have no sheets.
    bool writesFail = false;
    int starts = 0;
    bool visible = false; // of the office started last
    QList<printing::ReleaseKind> releases;
    QStringList opened;
    int booksClosed = 0;
};

// An empty sheet whose every write throws, as an office that went away
// mid-report; a test sheet may take its writes in write() instead.
class RefusingSheet : public printing::Sheet
{
public:
    QString name() const override { return QStringLiteral("Лист1"); }
    void setCell(int, int, const QVariant&) override { write(); }
    QVariant cell(int, int) const override { return {}; }
    QString cellText(int, int) const override { return {}; }
    QList<QStringList> cellTexts(const QString&) const override { return {}; }
    QVariant typedCell(int, int) const override { return {}; }
    QList<QVariantList> typedValues(const QString&) const override { return {}; }
    void setValues(int, int, const QList<QVariantList>&) override { write(); }
    QList<QVariantList> values(const QString&) const override { return {}; }
    QList<std::pair<int, int>> errorCells(const QString&) const override { return {}; }
    int lastUsedRow() const override { return 0; }
    void setFormula(int, int, const QString&) override { write(); }
    QString formula(int, int) const override { return {}; }
    void copy(const QString&, const QString&) override { write(); }
    void deleteRows(int, int) override { write(); }
    void deleteColumns(int, int) override { write(); }
    void deleteCells(const QString&, printing::Shift) override { write(); }
    void clear(const QString&) override { write(); }
    void setBold(const QString&, bool) override { write(); }
    void setFontName(const QString&, const QString&) override { write(); }
    void setFontSize(const QString&, double) override { write(); }
    void setNumberFormat(const QString&, const QString&) override { write(); }
    void merge(const QString&) override { write(); }
    void setWrapText(const QString&, bool) override { write(); }
    void setHorizontalAlignment(const QString&, printing::HAlign) override { write(); }
    void setVerticalAlignment(const QString&, printing::VAlign) override { write(); }
    void setBorders(const QString&, printing::LineStyle, printing::BorderWeight,
                    printing::BorderEdge) override
    {
        write();
    }
    void setColumnWidth(const QString&, double) override { write(); }
    double columnWidth(int) const override { return 0; }
    void setRowHeight(const QString&, double) override { write(); }
    double rowHeight(int) const override { return 0; }
    void autoFitColumns(const QString&) override { write(); }
    void autoFitRows(const QString&) override { write(); }
    printing::CellFormat format(int, int) const override { return {}; }
    void activate() override {}
    void select(const QString&) override {}
    void setVisible(bool) override { write(); }
    bool isVisible() const override { return true; }
    void setOrientation(printing::Orientation) override { write(); }
    printing::Orientation orientation() const override { return printing::Orientation::Portrait; }
    void setMargins(const printing::Margins&) override { write(); }
    printing::Margins margins() const override { return {}; }
    void printOut(const QString&, const printing::PrintOptions&) override { write(); }

protected:
    // Every write comes here: it refuses.
    virtual void write() { throw printing::SpreadsheetError(QStringLiteral("ячейка не пишется")); }
};

// A sheet that keeps the writes a fill makes through the office's bulk
// calls, as lines ("setValues 6 1 250": top, left, rows; "copy A5:H5
// A6:H255"; "mergeEach 200": ranges; "deleteCells A6:E6"), and the ranges
// each bulk call got; the other writes refuse. onCall runs after each line
// is kept (a test asks for a stop there).
class RecordingSheet : public RefusingSheet
{
public:
    QStringList calls;
    QStringList merged;
    QStringList bordered;
    QStringList cleared;
    QStringList formatted;
    int rowsWritten = 0;
    std::function<void(const QString&)> onCall;

    void setCell(int row, int column, const QVariant&) override
    {
        keep(QStringLiteral("setCell %1 %2").arg(row).arg(column));
    }
    void setValues(int top, int left, const QList<QVariantList>& rows) override
    {
        rowsWritten += static_cast<int>(rows.size());
        keep(QStringLiteral("setValues %1 %2 %3").arg(top).arg(left).arg(rows.size()));
    }
    void copy(const QString& source, const QString& destination) override
    {
        keep(QStringLiteral("copy %1 %2").arg(source, destination));
    }
    void clearEach(const QStringList& addresses) override
    {
        cleared += addresses;
        keep(QStringLiteral("clearEach %1").arg(addresses.size()));
    }
    void mergeEach(const QStringList& addresses) override
    {
        merged += addresses;
        keep(QStringLiteral("mergeEach %1").arg(addresses.size()));
    }
    void setBordersEach(const QStringList& addresses, printing::LineStyle, printing::BorderWeight,
                        printing::BorderEdge) override
    {
        bordered += addresses;
        keep(QStringLiteral("setBordersEach %1").arg(addresses.size()));
    }
    void formatEach(const QStringList& addresses, const printing::FormatChange&) override
    {
        formatted += addresses;
        keep(QStringLiteral("formatEach %1").arg(addresses.size()));
    }
    void deleteCells(const QString& address, printing::Shift) override
    {
        keep(QStringLiteral("deleteCells %1").arg(address));
    }
    // The kept calls that begin with prefix.
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& c : calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    void keep(const QString& call)
    {
        calls << call;
        if (onCall)
            onCall(call);
    }
};

class FakeWorkbook : public printing::Workbook
{
public:
    FakeWorkbook(FakeOfficeLog& log, QString path) : m_log(log), m_path(std::move(path)) {}
    int sheetCount() const override { return m_log.writesFail ? 1 : 0; }
    std::unique_ptr<printing::Sheet> sheet(int) override { return refusing(); }
    std::unique_ptr<printing::Sheet> sheet(const QString&) override { return refusing(); }
    QString path() const override { return m_path; }
    bool isModified() const override { return false; }
    void save() override {}
    void saveAs(const QString&) override {}
    void printOut(const printing::PrintOptions&) override {}
    void close() override { ++m_log.booksClosed; }

private:
    std::unique_ptr<printing::Sheet> refusing() const
    {
        return m_log.writesFail ? std::make_unique<RefusingSheet>() : nullptr;
    }

    FakeOfficeLog& m_log;
    QString m_path;
};

class FakeOffice : public printing::Spreadsheet
{
public:
    explicit FakeOffice(FakeOfficeLog& log) : m_log(log) {}
    bool headless() const override { return true; }
    std::unique_ptr<printing::Workbook> addWorkbook() override
    {
        return std::make_unique<FakeWorkbook>(m_log, QString());
    }
    std::unique_ptr<printing::Workbook> open(const QString& path) override
    {
        if (m_log.openFails)
            throw printing::SpreadsheetError(QStringLiteral("файл не открывается"));
        m_log.opened << path;
        return std::make_unique<FakeWorkbook>(m_log, path);
    }
    std::unique_ptr<printing::Workbook> openToRead(const QString& path) override { return open(path); }
    int workbookCount() const override { return 0; }
    std::unique_ptr<printing::Workbook> workbook(int) override { return nullptr; }
    void closeAll() override {}
    bool visible() const override { return m_log.visible; }
    void setVisible(bool visible) override { m_log.visible = visible; }
    bool release(printing::ReleaseKind kind) override
    {
        if (m_released)
            return false;
        m_released = true;
        m_log.releases << kind;
        return false;
    }
    bool released() const override { return m_released; }

private:
    FakeOfficeLog& m_log;
    bool m_released = false;
};

class FakeOfficeStarter : public printing::SpreadsheetStarter
{
public:
    FakeOfficeLog log;
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        ++log.starts;
        if (log.cannotStart)
            throw printing::SpreadsheetError(QStringLiteral("нет приложения"));
        return std::make_unique<FakeOffice>(log);
    }
};

} // namespace testsupport
