#pragma once
// Test starters over one headless office that serves a whole test.

#include "printing/spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace testsupport
{

// A template source saved as target by the office. The source is copied
// first: suites run at once, and an office locks the file it opens.
inline void saveTemplateCopy(printing::Spreadsheet& office, const QString& source, const QString& target)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QFileInfo(source).fileName());
    if (!QFile::copy(source, copy))
        throw printing::SpreadsheetError(QStringLiteral("cannot copy ") + source);
    auto wb = office.open(copy);
    wb->saveAs(target);
    wb->close();
}

// What the printed pages of a workbook show: the workbook saved as PDF and
// read back with pdftotext, page after page.
inline QString printedText(printing::Workbook& book)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    book.saveAs(pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        throw printing::SpreadsheetError(QStringLiteral("pdftotext failed on ") + pdf);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// An application that is always the same headless office, never released
// by the window or report: the test reads back what it wrote.
class SharedOffice : public printing::Spreadsheet
{
public:
    explicit SharedOffice(printing::Spreadsheet& office, bool failOpen = false)
        : m_office(office), m_failOpen(failOpen)
    {
    }
    bool headless() const override { return true; }
    std::unique_ptr<printing::Workbook> addWorkbook() override { return m_office.addWorkbook(); }
    std::unique_ptr<printing::Workbook> open(const QString& path) override
    {
        if (m_failOpen)
            throw printing::SpreadsheetError(QStringLiteral("the file is damaged"));
        return m_office.open(path);
    }
    std::unique_ptr<printing::Workbook> openToRead(const QString& path) override
    {
        return m_office.openToRead(path);
    }
    int workbookCount() const override { return m_office.workbookCount(); }
    std::unique_ptr<printing::Workbook> workbook(int index) override { return m_office.workbook(index); }
    void closeAll() override { m_office.closeAll(); }
    bool visible() const override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool release(printing::ReleaseKind) override
    {
        m_released = true;
        return false;
    }
    bool released() const override { return m_released; }

private:
    printing::Spreadsheet& m_office;
    bool m_failOpen = false;
    bool m_visible = false;
    bool m_released = false;
};

// Starts SharedOffices over one office; counts the starts; fails to start
// or to open a workbook when told.
class SharedStarter : public printing::SpreadsheetStarter
{
public:
    explicit SharedStarter(printing::Spreadsheet& office) : m_office(office) {}
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        if (fail)
            throw printing::SpreadsheetError(QStringLiteral("no office"));
        ++starts;
        auto s = std::make_unique<SharedOffice>(m_office, failOpen);
        last = s.get();
        return s;
    }
    bool fail = false;
    bool failOpen = false;
    int starts = 0;
    SharedOffice* last = nullptr;

private:
    printing::Spreadsheet& m_office;
};

} // namespace testsupport
