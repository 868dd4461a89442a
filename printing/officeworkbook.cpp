/*
 * Carries out the workbook interface on an office spreadsheet document through its UNO interfaces.
 * Operations first check that the office and the workbook can still be used, then make their
 * office calls inside call(). Sheets are made on request and receive the office, the document and
 * a shared open flag, so close() reaches sheets handed out earlier. Both ways of saving under a
 * name meet in store(), where the file extension picks the export filter.
 */
#include "printing/officeclasses.h"

#include <QFileInfo>

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

namespace printing::office
{

namespace
{

// m_doc stays set after close(), so the open flag and not the reference tells whether the document
// may still be used.
class LoWorkbook final : public Workbook
{
public:
    LoWorkbook(std::shared_ptr<Office> office, Reference<sheet::XSpreadsheetDocument> doc)
        : m_office(std::move(office)), m_doc(std::move(doc)), m_open(std::make_shared<bool>(true))
    {
    }

    int sheetCount() const override
    {
        check();
        return call([&] {
            return static_cast<int>(
                Reference<container::XIndexAccess>(m_doc->getSheets(), UNO_QUERY_THROW)->getCount());
        });
    }

    std::unique_ptr<Sheet> sheet(int index) override
    {
        check();
        return call([&] {
            Reference<container::XIndexAccess> sheets(m_doc->getSheets(), UNO_QUERY_THROW);
            // The interface counts sheets from 1 and the office container from 0: index 1 reads
            // element 0, and with three sheets 3 is the last index accepted.
            if (index < 1 || index > sheets->getCount())
                throw SpreadsheetError(QStringLiteral("Нет листа с номером %1").arg(index));
            Reference<sheet::XSpreadsheet> sh(sheets->getByIndex(index - 1), UNO_QUERY_THROW);
            return makeSheet(m_office, m_open, m_doc, sh);
        });
    }

    std::unique_ptr<Sheet> sheet(const QString& name) override
    {
        check();
        return call([&] {
            Reference<container::XNameAccess> sheets(m_doc->getSheets(), UNO_QUERY_THROW);
            // getByName() answers an unknown name with an exception of its own; asking first lets
            // the error carry the name.
            if (!sheets->hasByName(ou(name)))
                throw SpreadsheetError(QStringLiteral("Нет листа \"%1\"").arg(name));
            Reference<sheet::XSpreadsheet> sh(sheets->getByName(ou(name)), UNO_QUERY_THROW);
            return makeSheet(m_office, m_open, m_doc, sh);
        });
    }

    QString path() const override
    {
        check();
        return call(
            [&] { return localPath(Reference<frame::XStorable>(m_doc, UNO_QUERY_THROW)->getLocation()); });
    }

    bool isModified() const override
    {
        check();
        return call([&] { return Reference<util::XModifiable>(m_doc, UNO_QUERY_THROW)->isModified(); });
    }

    void save() override
    {
        check();
        call([&] {
            Reference<frame::XStorable> storable(m_doc, UNO_QUERY_THROW);
            // store() writes back to the workbook's own file, so a new workbook has to go through
            // saveAs() first.
            if (!storable->hasLocation())
                throw SpreadsheetError(QStringLiteral("Книга ещё не сохранялась в файл"));
            storable->store();
        });
    }

    // The empty password makes store() leave the file unprotected.
    void saveAs(const QString& path) override { store(path, {}); }

    void saveWithPassword(const QString& path, const QString& password) override { store(path, password); }

    // A password protects the file when not empty (not for ".pdf").
    void store(const QString& path, const QString& password)
    {
        check();
        // Only the part after the last dot counts, in either case: "Report.XLSX" gives "xlsx". The
        // filter is settled before the document is touched, so an unknown extension fails with
        // nothing written.
        const QString suffix = QFileInfo(path).suffix().toLower();
        OUString filter;
        if (suffix == u"xls")
            filter = OUString("MS Excel 97");
        else if (suffix == u"xlsx")
            filter = OUString("Calc MS Excel 2007 XML");
        else if (suffix == u"ods")
            filter = OUString("calc8");
        else if (suffix == u"pdf")
            filter = OUString("calc_pdf_Export");
        else
            throw SpreadsheetError(QStringLiteral("Неизвестный формат файла: %1").arg(path));
        call([&] {
            Reference<frame::XStorable> storable(m_doc, UNO_QUERY_THROW);
            auto args = seq({prop("FilterName", Any(filter)), prop("Overwrite", Any(true))});
            // The sequence starts with two entries; realloc(3) keeps them and the password takes
            // index 2.
            if (!password.isEmpty() && suffix != u"pdf") {
                args.realloc(3);
                args.getArray()[2] = prop("Password", Any(ou(password)));
            }
            // An export writes the file and leaves the workbook where it was.
            if (suffix == u"pdf")
                storable->storeToURL(fileUrl(path), args);
            else
                storable->storeAsURL(fileUrl(path), args);
        });
    }

    void printOut(const PrintOptions& options) override
    {
        check();
        call([&] { printDocument(*m_office, m_doc, options); });
    }

    void close() override
    {
        // A second close() throws here. The flag falls before the office is asked, so the workbook
        // counts as closed even when the office refuses.
        check();
        *m_open = false;
        // With true, a party that vetoes the close takes over the duty of closing the document
        // later.
        call([&] { Reference<util::XCloseable>(m_doc, UNO_QUERY_THROW)->close(true); });
    }

private:
    void check() const
    {
        // The office comes first, so its error takes precedence over the one for a closed
        // workbook.
        m_office->check();
        if (!*m_open)
            throw SpreadsheetError(QStringLiteral("Книга закрыта"));
    }

    std::shared_ptr<Office> m_office;
    Reference<sheet::XSpreadsheetDocument> m_doc;
    std::shared_ptr<bool> m_open;
};

} // namespace

// Each call creates a new open flag, so only sheets obtained from this very object learn of its
// close().
std::unique_ptr<Workbook> makeWorkbook(std::shared_ptr<Office> office,
                                       Reference<sheet::XSpreadsheetDocument> doc)
{
    return std::make_unique<LoWorkbook>(std::move(office), std::move(doc));
}

} // namespace printing::office
