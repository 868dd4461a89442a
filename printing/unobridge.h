#pragma once
// What the office's classes share: text and URL conversions, property
// helpers, the conversion of office failures into SpreadsheetError, and the
// state of one running office. UNO is private to the printing library: only
// its own sources include this header.

#include "printing/officevalues.h"
#include "printing/spreadsheet.h"

#include <QString>

#include <rtl/ustring.hxx>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <initializer_list>
#include <vector>

// The office's namespaces, named here before their headers are included.
namespace com::sun::star
{
namespace awt
{
}
namespace style
{
}
namespace table
{
}
namespace text
{
}
namespace util
{
}
namespace view
{
}
} // namespace com::sun::star

namespace printing::office
{

namespace uno = ::com::sun::star::uno;
namespace beans = ::com::sun::star::beans;
namespace container = ::com::sun::star::container;
namespace frame = ::com::sun::star::frame;
namespace lang = ::com::sun::star::lang;
namespace sheet = ::com::sun::star::sheet;
namespace table = ::com::sun::star::table;
namespace util = ::com::sun::star::util;
namespace awt = ::com::sun::star::awt;
namespace view = ::com::sun::star::view;
namespace style = ::com::sun::star::style;
namespace text = ::com::sun::star::text;

using rtl::OUString;

using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

OUString ou(const QString& s);
QString qs(const OUString& s);
OUString fileUrl(const QString& path);
// The local path of a file URL; empty for none.
QString localPath(const OUString& url);

template <class T> Sequence<T> seq(std::initializer_list<T> items)
{
    return Sequence<T>(items.begin(), static_cast<sal_Int32>(items.size()));
}

beans::PropertyValue prop(const char* name, const Any& value);
Reference<beans::XPropertySet> props(const Reference<uno::XInterface>& object);

SpreadsheetError unoError(const uno::Exception& e);

// Runs a call into the office, turning its exceptions into ours.
template <class F> auto call(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const lang::DisposedException&) {
        throw SpreadsheetError(QStringLiteral("Нет связи с приложением электронных таблиц"));
    } catch (const uno::Exception& e) {
        throw unoError(e);
    }
}

// Shared by the application and the workbooks and sheets it handed out.
struct Office {
    Reference<uno::XComponentContext> context;
    Reference<frame::XDesktop2> desktop;
    bool headless = true;
    bool visible = false;
    bool alive = true;

    void check() const
    {
        if (!alive)
            throw SpreadsheetError(QStringLiteral("Приложение электронных таблиц закрыто"));
    }
};

std::vector<Reference<sheet::XSpreadsheetDocument>> spreadsheetDocuments(const Office& office);
// Shows or hides a document's window (and brings a shown one to the front).
void showDocument(const Reference<uno::XInterface>& document, bool visible);

constexpr sal_Int32 AllCellFlags = sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME |
                                   sheet::CellFlags::STRING | sheet::CellFlags::ANNOTATION |
                                   sheet::CellFlags::FORMULA | sheet::CellFlags::HARDATTR |
                                   sheet::CellFlags::STYLES | sheet::CellFlags::OBJECTS |
                                   sheet::CellFlags::EDITATTR | sheet::CellFlags::FORMATTED;
constexpr sal_Int32 ContentFlags = sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME |
                                   sheet::CellFlags::STRING | sheet::CellFlags::FORMULA;

// Value of one array element for a block write, and of one read back.
Any anyOf(const QVariant& value);
QVariant variantOf(const Any& value);

} // namespace printing::office
