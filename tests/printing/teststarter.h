/*
 * Wraps a real headless office, passes calls through to it, and steps in when a workbook is added
 * or the office is released. The starter hands its mode and target path to each office at start,
 * so a test has to set them before the window starts one.
 */
#pragma once
// A headless office for the windows' export tests, with ways to fail, and
// keeping what the window made: on release the first workbook is saved to a
// file.

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"

#include <memory>

namespace testsupport
{

class TestSpreadsheet : public printing::Spreadsheet
{
public:
    TestSpreadsheet(std::unique_ptr<printing::Spreadsheet> inner, QString saveTo, bool brokenWorkbooks)
        : m_inner(std::move(inner)), m_saveTo(std::move(saveTo)), m_broken(brokenWorkbooks)
    {
    }
    // Saves and ends the office even if the window never released it.
    ~TestSpreadsheet() override { release(printing::ReleaseKind::ShowAndRelease); }
    bool headless() const override { return m_inner->headless(); }
    std::unique_ptr<printing::Workbook> addWorkbook() override
    {
        if (m_broken)
            throw printing::SpreadsheetError(QStringLiteral("книга не создаётся"));
        return m_inner->addWorkbook();
    }
    std::unique_ptr<printing::Workbook> open(const QString& path) override { return m_inner->open(path); }
    std::unique_ptr<printing::Workbook> openToRead(const QString& path) override
    {
        return m_inner->openToRead(path);
    }
    int workbookCount() const override { return m_inner->workbookCount(); }
    std::unique_ptr<printing::Workbook> workbook(int index) override { return m_inner->workbook(index); }
    void closeAll() override { m_inner->closeAll(); }
    bool visible() const override { return m_inner->visible(); }
    void setVisible(bool visible) override { m_inner->setVisible(visible); }
    bool release(printing::ReleaseKind kind) override
    {
        // The destructor releases again, so this keeps the workbook from being saved twice.
        if (m_inner->released())
            return false;
        if (!m_inner->answers())
            return m_inner->release(kind); // closed under the window: nothing to keep
        // Read before the inner release, while the office still answers.
        wasVisible = m_inner->visible();
        // Workbooks count from 1. An empty path or an office without workbooks skips the save.
        if (!m_saveTo.isEmpty() && m_inner->workbookCount() > 0)
            m_inner->workbook(1)->saveAs(m_saveTo);
        return m_inner->release(kind);
    }
    bool released() const override { return m_inner->released(); }
    bool answers() const override { return m_inner->answers(); }
    bool wasVisible = false;

private:
    std::unique_ptr<printing::Spreadsheet> m_inner;
    QString m_saveTo;
    bool m_broken;
};

class TestStarter : public printing::SpreadsheetStarter
{
public:
    enum Mode { Works, CannotStart, BrokenWorkbooks };
    Mode mode = Works;
    QString saveTo;
    int starts = 0;
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        // Counted before the mode is looked at, so a refused start counts too.
        ++starts;
        if (mode == CannotStart)
            throw printing::SpreadsheetError(QStringLiteral("нет приложения"));
        return std::make_unique<TestSpreadsheet>(printing::startHeadlessOffice(), saveTo,
                                                 mode == BrokenWorkbooks);
    }
};

} // namespace testsupport
