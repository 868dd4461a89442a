#pragma once
// A headless office for the child processes of the stop tests: it prints
// "workbook added" when a new workbook is added, "workbook opened" when one
// is opened, and "office released, N open" when it is released (N the
// workbooks it held then, -1 when it did not answer), each on a line of
// its own on standard output.

#include "printing/libreoffice.h"
#include "printing/spreadsheet.h"

#include <QByteArray>

#include <cstdio>
#include <memory>

namespace testsupport
{

inline void sayLine(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

class TellingOffice : public printing::Spreadsheet
{
public:
    explicit TellingOffice(std::unique_ptr<printing::Spreadsheet> inner) : m_inner(std::move(inner)) {}
    ~TellingOffice() override { TellingOffice::release(printing::ReleaseKind::ShowAndRelease); }
    bool headless() const override { return m_inner->headless(); }
    std::unique_ptr<printing::Workbook> addWorkbook() override
    {
        sayLine("workbook added");
        return m_inner->addWorkbook();
    }
    std::unique_ptr<printing::Workbook> open(const QString& path) override
    {
        sayLine("workbook opened");
        return m_inner->open(path);
    }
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
        if (m_inner->released())
            return false;
        int open = -1;
        try {
            open = m_inner->workbookCount();
        } catch (const std::exception&) {
            // Told as -1: the office did not answer.
        }
        sayLine("office released, " + QByteArray::number(open) + " open");
        return m_inner->release(kind);
    }
    bool released() const override { return m_inner->released(); }

private:
    std::unique_ptr<printing::Spreadsheet> m_inner;
};

class TellingStarter : public printing::SpreadsheetStarter
{
public:
    std::unique_ptr<printing::Spreadsheet> start() override
    {
        return std::make_unique<TellingOffice>(printing::startHeadlessOffice());
    }
};

} // namespace testsupport
