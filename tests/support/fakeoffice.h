#pragma once
// An office with no application behind it, for the template-report run: it
// starts or refuses, opens a workbook or fails, and keeps what was done to
// it (starts, visibility, releases and their kind, workbooks closed).

#include "printing/spreadsheet.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace testsupport
{

// What the fake office was asked, shared by every office the starter made.
struct FakeOfficeLog {
    bool cannotStart = false;
    bool openFails = false;
    int starts = 0;
    bool visible = false; // of the office started last
    QList<printing::ReleaseKind> releases;
    QStringList opened;
    int booksClosed = 0;
};

class FakeWorkbook : public printing::Workbook
{
public:
    FakeWorkbook(FakeOfficeLog& log, QString path) : m_log(log), m_path(std::move(path)) {}
    int sheetCount() const override { return 0; }
    std::unique_ptr<printing::Sheet> sheet(int) override { return nullptr; }
    std::unique_ptr<printing::Sheet> sheet(const QString&) override { return nullptr; }
    QString path() const override { return m_path; }
    bool isModified() const override { return false; }
    void save() override {}
    void saveAs(const QString&) override {}
    void printOut(const printing::PrintOptions&) override {}
    void close() override { ++m_log.booksClosed; }

private:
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
