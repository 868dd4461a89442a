/*
 * Carries text, URLs, properties and cell values between Qt and UNO, and finds and shows the
 * desktop's documents. Values for a block write go through anyOf and come back through variantOf,
 * with ou and qs doing the text in each direction. Nothing here catches a UNO exception, so code
 * that reaches the office belongs inside call(), which words most failures through unoError.
 */
#include "printing/unobridge.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>

namespace printing::office
{

OUString ou(const QString& s)
{
    // Both sides hold UTF-16, so the units are copied as they are; the explicit length keeps
    // embedded nulls.
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), static_cast<sal_Int32>(s.size()));
}

QString qs(const OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

OUString fileUrl(const QString& path)
{
    // The path is made absolute first because a file URL has no current directory to resolve
    // against.
    return ou(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

QString localPath(const OUString& url)
{
    if (url.isEmpty())
        return {};
    return QUrl(qs(url)).toLocalFile();
}

beans::PropertyValue prop(const char* name, const Any& value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Reference<beans::XPropertySet> props(const Reference<uno::XInterface>& object)
{
    return Reference<beans::XPropertySet>(object, UNO_QUERY_THROW);
}

SpreadsheetError unoError(const uno::Exception& e)
{
    QString text = qs(e.Message).trimmed();
    // Some failures carry only the office's source position.
    static const QRegularExpression positionOnly(QStringLiteral("^at \\S+:\\d+$"));
    if (text.isEmpty() || positionOnly.match(text).hasMatch())
        text = QStringLiteral("ошибка приложения электронных таблиц");
    return SpreadsheetError(text);
}

std::vector<Reference<sheet::XSpreadsheetDocument>> spreadsheetDocuments(const Office& office)
{
    std::vector<Reference<sheet::XSpreadsheetDocument>> docs;
    Reference<container::XEnumeration> e = office.desktop->getComponents()->createEnumeration();
    while (e->hasMoreElements()) {
        // UNO_QUERY leaves the reference empty for a component of another kind, such as a text
        // document, so it is skipped instead of throwing.
        Reference<sheet::XSpreadsheetDocument> doc(e->nextElement(), UNO_QUERY);
        if (doc.is())
            docs.push_back(doc);
    }
    return docs;
}

void showDocument(const Reference<uno::XInterface>& document, bool visible)
{
    Reference<frame::XModel> model(document, UNO_QUERY);
    if (!model.is())
        return;
    Reference<frame::XController> controller = model->getCurrentController();
    if (!controller.is())
        return;
    Reference<frame::XFrame> fr = controller->getFrame();
    if (!fr.is())
        return;
    Reference<awt::XWindow> window = fr->getContainerWindow();
    if (!window.is())
        return;
    window->setVisible(visible);
    if (visible) {
        Reference<awt::XTopWindow> top(window, UNO_QUERY);
        if (top.is())
            top->toFront();
    }
}

Any anyOf(const QVariant& value)
{
    // Null is written as an empty string, which variantOf turns back into a null value.
    if (!value.isValid() || value.isNull())
        return Any(OUString());
    if (isNumber(value))
        return Any(value.toDouble());
    if (const DateKind k = dateKind(value); k != DateKind::None)
        return Any(serialOf(value, k));
    return Any(ou(textOf(value)));
}

QVariant variantOf(const Any& value)
{
    double d = 0;
    // The extraction also widens smaller integers and floats, so these numbers come back as
    // double; what is neither number nor text ends as a null value.
    if (value >>= d)
        return d;
    OUString s;
    if (value >>= s)
        return s.isEmpty() ? QVariant() : QVariant(qs(s));
    return {};
}

} // namespace printing::office
