#include "printing/officeclasses.h"
#include "printing/officeprocess.h"

#include <QFileInfo>

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <atomic>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

namespace printing::office
{

namespace
{

// The import filter the office took a document with; empty when unknown.
QString filterOf(const Reference<lang::XComponent>& component)
{
    Reference<frame::XModel> model(component, UNO_QUERY);
    if (!model.is())
        return {};
    OUString filter;
    for (const beans::PropertyValue& a : model->getArgs())
        if (a.Name == "FilterName")
            a.Value >>= filter;
    return qs(filter);
}

// A file the office could read only as text (its CSV and text import) is no
// workbook: random bytes, a cut file.
bool readAsText(const QString& filter)
{
    return filter.contains(QLatin1String("Text"), Qt::CaseInsensitive) ||
           filter.contains(QLatin1String("csv"), Qt::CaseInsensitive);
}

namespace io = ::com::sun::star::io;
namespace task = ::com::sun::star::task;

// The office's questions while a file is opened to read: each is answered
// with its abort, so no dialog ever waits; a password asked for is noted.
class ReadHandler final : public cppu::WeakImplHelper1<task::XInteractionHandler>
{
public:
    void SAL_CALL handle(const Reference<task::XInteractionRequest>& request) override
    {
        task::PasswordRequest password;
        if (request->getRequest() >>= password)
            m_passwordAsked = true;
        for (const Reference<task::XInteractionContinuation>& c : request->getContinuations())
            if (Reference<task::XInteractionAbort> abort(c, UNO_QUERY); abort.is()) {
                abort->select();
                return;
            }
    }

    bool passwordAsked() const { return m_passwordAsked; }

private:
    std::atomic<bool> m_passwordAsked = false;
};

class LoSpreadsheet final : public Spreadsheet
{
public:
    LoSpreadsheet(std::shared_ptr<Office> office, std::unique_ptr<OfficeProcess> process)
        : m_office(std::move(office)), m_process(std::move(process))
    {
    }

    ~LoSpreadsheet() override { release(ReleaseKind::ShowAndRelease); }

    bool headless() const override { return m_office->headless; }

    std::unique_ptr<Workbook> addWorkbook() override { return load(OUString("private:factory/scalc")); }

    std::unique_ptr<Workbook> open(const QString& path) override
    {
        m_office->check();
        if (!QFileInfo(path).isFile())
            throw SpreadsheetError(QStringLiteral("Файл не найден: %1").arg(path));
        return load(fileUrl(path));
    }

    std::unique_ptr<Workbook> openToRead(const QString& path) override
    {
        m_office->check();
        if (!QFileInfo(path).isFile())
            throw SpreadsheetError(QStringLiteral("Файл не найден: %1").arg(path));
        return load(fileUrl(path), path);
    }

    int workbookCount() const override
    {
        m_office->check();
        return call([&] { return static_cast<int>(spreadsheetDocuments(*m_office).size()); });
    }

    std::unique_ptr<Workbook> workbook(int index) override
    {
        m_office->check();
        return call([&] {
            const auto docs = spreadsheetDocuments(*m_office);
            if (index < 1 || index > static_cast<int>(docs.size()))
                throw SpreadsheetError(QStringLiteral("Нет открытой книги с номером %1").arg(index));
            return makeWorkbook(m_office, docs[static_cast<size_t>(index - 1)]);
        });
    }

    void closeAll() override
    {
        m_office->check();
        call([&] {
            for (const auto& doc : spreadsheetDocuments(*m_office))
                Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
        });
    }

    bool visible() const override
    {
        m_office->check();
        return m_office->visible;
    }

    void setVisible(bool visible) override
    {
        m_office->check();
        if (!m_office->headless)
            call([&] {
                for (const auto& doc : spreadsheetDocuments(*m_office))
                    showDocument(Reference<uno::XInterface>(doc, UNO_QUERY), visible);
            });
        m_office->visible = visible;
    }

    bool release(ReleaseKind kind) override
    {
        if (!m_office->alive)
            return false;
        bool shown = false;
        if (m_office->headless) {
            try {
                closeAll();
            } catch (const SpreadsheetError&) {
                // The office is ended all the same.
            }
            endOffice();
        } else {
            shown = handOver(kind);
        }
        m_office->alive = false;
        m_office->desktop.clear();
        m_office->context.clear();
        return shown;
    }

    bool released() const override { return !m_office->alive; }

    bool answers() const override
    {
        if (!m_office->alive)
            return false;
        try {
            m_office->desktop->getComponents();
            return true;
        } catch (const uno::Exception&) {
            // The bridge went down with the office.
            return false;
        }
    }

private:
    std::unique_ptr<Workbook> load(const OUString& url)
    {
        m_office->check();
        return call([&] {
            Reference<frame::XComponentLoader> loader(m_office->desktop, UNO_QUERY_THROW);
            const bool hidden = m_office->headless || !m_office->visible;
            Reference<lang::XComponent> component =
                loader->loadComponentFromURL(url, OUString("_blank"), 0, seq({prop("Hidden", Any(hidden))}));
            Reference<sheet::XSpreadsheetDocument> doc(component, UNO_QUERY);
            if (!doc.is()) {
                closeComponent(component);
                throw SpreadsheetError(notSpreadsheetText());
            }
            return makeWorkbook(m_office, doc);
        });
    }

    // The file at path opened read-only, taking no lock; the office's
    // questions answered by a ReadHandler.
    std::unique_ptr<Workbook> load(const OUString& url, const QString& path)
    {
        m_office->check();
        const rtl::Reference<ReadHandler> handler(new ReadHandler);
        try {
            return call([&] {
                Reference<frame::XComponentLoader> loader(m_office->desktop, UNO_QUERY_THROW);
                const bool hidden = m_office->headless || !m_office->visible;
                const Reference<task::XInteractionHandler> asked(handler.get());
                Reference<lang::XComponent> component;
                try {
                    component = loader->loadComponentFromURL(
                        url, OUString("_blank"), 0,
                        seq({prop("Hidden", Any(hidden)), prop("ReadOnly", Any(true)),
                             prop("InteractionHandler", Any(asked))}));
                } catch (const io::IOException&) {
                    // The office gave the file up (a question aborted): told below.
                } catch (const lang::IllegalArgumentException&) {
                    // The same, for a file no filter takes.
                }
                Reference<sheet::XSpreadsheetDocument> doc(component, UNO_QUERY);
                if (!doc.is() || readAsText(filterOf(component))) {
                    closeComponent(component);
                    throw SpreadsheetError(refusedText(path));
                }
                return makeWorkbook(m_office, doc);
            });
        } catch (const SpreadsheetError&) {
            if (handler->passwordAsked())
                throw SpreadsheetError(workbookPasswordText(path));
            throw;
        }
    }

    static void closeComponent(const Reference<lang::XComponent>& component)
    {
        Reference<util::XCloseable> closeable(component, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
    }

    // A file that begins as a workbook file but reads as none is cut or
    // damaged.
    static QString refusedText(const QString& path)
    {
        return hasWorkbookSignature(path) ? workbookDamagedText(path) : notSpreadsheetText();
    }

    bool askToQuit()
    {
        try {
            return m_office->desktop->terminate();
        } catch (const uno::Exception&) {
            // The bridge goes down with the office.
            return true;
        }
    }

    // A headless office ends with its release, by force when it must.
    void endOffice()
    {
        askToQuit();
        m_office->desktop.clear();
        m_office->context.clear();
        if (m_process)
            m_process->waitForEnd();
    }

    // The operator's office is left to him and never waited on: nothing
    // here may bring up one of the office's own questions. Show-and-release
    // leaves every open workbook with him, shown. Quit closes the workbooks
    // with nothing unsaved and ends an office left without any; one with
    // unsaved changes is shown and stays with him (he saves or drops it).
    // True when hidden workbooks were shown.
    bool handOver(ReleaseKind kind)
    {
        std::vector<Reference<sheet::XSpreadsheetDocument>> docs;
        try {
            docs = spreadsheetDocuments(*m_office);
        } catch (const uno::Exception&) {
            // The office is gone: nothing is left to hand over.
            return false;
        }
        if (kind == ReleaseKind::Quit) {
            std::vector<Reference<sheet::XSpreadsheetDocument>> unsaved;
            for (const auto& doc : docs) {
                try {
                    if (Reference<util::XModifiable>(doc, UNO_QUERY_THROW)->isModified())
                        unsaved.push_back(doc);
                    else
                        Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
                } catch (const uno::Exception&) {
                    // A workbook the operator closed meanwhile, or one that
                    // refuses to close: it stays as it is.
                }
            }
            docs = std::move(unsaved);
        }
        if (docs.empty()) {
            askToQuit();
            return false;
        }
        // Only a hidden application is shown, and only then is the caller's
        // program brought to the front.
        if (m_office->visible)
            return false;
        bool shown = false;
        for (const auto& doc : docs) {
            try {
                showDocument(Reference<uno::XInterface>(doc, UNO_QUERY), true);
                shown = true;
            } catch (const uno::Exception&) {
                // Closed by the operator meanwhile.
            }
        }
        m_office->visible = true;
        return shown;
    }

    std::shared_ptr<Office> m_office;
    std::unique_ptr<OfficeProcess> m_process;
};

} // namespace

std::unique_ptr<Spreadsheet> makeApplication(std::shared_ptr<Office> office,
                                             std::unique_ptr<OfficeProcess> process)
{
    return std::make_unique<LoSpreadsheet>(std::move(office), std::move(process));
}

} // namespace printing::office
