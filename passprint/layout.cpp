/*
 * Turns stored layout rows into typed items and does the arithmetic that places them on a card, a
 * printed page and a preview. readItems yields the items in kind order; checkSizes can then refuse
 * oversized ones, and formSize derives the drawing surface from the form item. The other functions
 * convert colours, fonts, lengths and settings and keep no state. A form's text being absent or
 * present changes how its rectangle is read, so NULL and empty text must stay distinct.
 */
#include "passprint/layout.h"

#include "shared/db.h"
#include "shared/inifile.h"

#include <algorithm>
#include <cmath>

namespace passprint
{

// The comparison ignores surrounding spaces but not case: " Image " is an Image, while "image"
// falls to Other, as any unknown type does.
ItemKind kindOf(const QString& itemType)
{
    static const struct {
        const char* name;
        ItemKind kind;
    } kinds[] = {{"Form", ItemKind::Form},      {"Image", ItemKind::Image},   {"Bevel", ItemKind::Bevel},
                 {"Line", ItemKind::Line},      {"FotoDb", ItemKind::FotoDb}, {"Title", ItemKind::Title},
                 {"DBField", ItemKind::DBField}};
    const QString t = itemType.trimmed();
    for (const auto& k : kinds)
        if (t == QLatin1String(k.name))
            return k.kind;
    return ItemKind::Other;
}

namespace
{

// Keeps NULL apart from 0, which matters for colours: 0 is black, whereas NULL means that no
// colour was stored.
std::optional<int> optionalInt(const db::Query& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

int intOrZero(const db::Query& q, const char* column)
{
    return optionalInt(q, column).value_or(0);
}

} // namespace

QList<SchemItem> readItems(db::Transaction& tr, int code)
{
    db::Query q(tr, QString::fromLatin1(SqlSchemItems));
    // Set before exec so that it is in force when the BITMAP column is read.
    q.setRawBlobs(true);
    q.exec({code});
    QList<SchemItem> items;
    while (q.next()) {
        SchemItem it;
        it.type = q.value(QStringLiteral("ITEMTYPE")).toString();
        it.kind = kindOf(it.type);
        it.rect = QRect(intOrZero(q, "ITEMLEFT"), intOrZero(q, "ITEMTOP"), intOrZero(q, "ITEMWIDTH"),
                        intOrZero(q, "ITEMHEIGHT"));
        it.color = optionalInt(q, "ITEMCOLOR");
        // A NULL text leaves the optional empty, while an empty string fills it. formSize and
        // checkSizes test exactly this on the form item.
        const QVariant text = q.value(QStringLiteral("ITEMTEXT"));
        if (!text.isNull())
            it.text = text.toString();
        it.field = q.value(QStringLiteral("ITEMFIELD")).toString();
        const QVariant bitmap = q.value(QStringLiteral("BITMAP"));
        if (!bitmap.isNull())
            it.bitmap = bitmap.toByteArray();
        it.fontName = q.value(QStringLiteral("FONTNAME")).toString();
        it.fontSize = optionalInt(q, "FONTSIZE");
        // The style flags are on only for the value 1; NULL, 0 and any other number leave them
        // off.
        it.italic = intOrZero(q, "FONTITALIC") == 1;
        it.bold = intOrZero(q, "FONTBOLD") == 1;
        it.underline = intOrZero(q, "FONTUNDER") == 1;
        it.strikeOut = intOrZero(q, "FONTSTRIKE") == 1;
        it.fontColor = optionalInt(q, "FONTCOLOR");
        it.transparent = intOrZero(q, "TRANSPARENT") == 1;
        it.alignment = intOrZero(q, "ITEMALLIGMENT");
        items.append(std::move(it));
    }
    return inKindOrder(std::move(items));
}

// The order of the ItemKind enumerators decides the result, so rearranging them reorders the
// items. The sort is stable: items of one kind keep the order in which they were read.
QList<SchemItem> inKindOrder(QList<SchemItem> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const SchemItem& a, const SchemItem& b) { return a.kind < b.kind; });
    return items;
}

// The pointer refers into the caller's list and is valid only while that list lives unchanged.
const SchemItem* firstOf(const QList<SchemItem>& items, ItemKind kind)
{
    for (const SchemItem& it : items)
        if (it.kind == kind)
            return &it;
    return nullptr;
}

// Red is in the lowest byte, the reverse of the usual RRGGBB: 0xFF8000 gives red 0, green 128,
// blue 255. Bits above the third byte are ignored.
QColor windowsColor(int rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// "Arial#ch=204" splits into "Arial" and 204; a name without the marker gets charset 0, and so
// does a number below 1. A marker followed by nothing or by other text throws.
FontName parseFontName(const QString& fontName)
{
    const QString marker = QStringLiteral("#ch=");
    const qsizetype at = fontName.indexOf(marker);
    if (at < 0)
        return {fontName, 0};
    FontName f{fontName.left(at), 0};
    const QString number = fontName.mid(at + marker.size()).trimmed();
    bool ok = false;
    const int charset = number.toInt(&ok);
    if (!ok)
        throw LayoutError(QStringLiteral("Шрифт \"%1\": после \"#ch=\" должно быть число.").arg(fontName));
    f.charset = charset < 1 ? 0 : charset;
    return f;
}

QString itemName(const SchemItem& item)
{
    QString name = QStringLiteral("\"%1\"").arg(item.type.trimmed());
    if (item.kind == ItemKind::Title)
        name += QStringLiteral(" с текстом \"%1\"").arg(item.text.value_or(QString()));
    else if (item.kind == ItemKind::DBField)
        name += QStringLiteral(" с полем \"%1\"").arg(item.field.trimmed());
    return name;
}

void checkSizes(const QList<SchemItem>& items)
{
    // Only a form without text has its sides in pixels and needs this limit. With text they are
    // tenths of a millimetre, which formSize scales to at most 600 pixels.
    if (const SchemItem* form = firstOf(items, ItemKind::Form);
        form && !form->text && (form->rect.width() > MaxFormSide || form->rect.height() > MaxFormSide))
        throw LayoutError(QStringLiteral("Элемент макета %1: размер %2 x %3 точек больше допустимого "
                                         "(не более %4 точек по каждой стороне). Исправьте макет.")
                              .arg(itemName(*form))
                              .arg(form->rect.width())
                              .arg(form->rect.height())
                              .arg(MaxFormSide));
    for (const SchemItem& it : items)
        if ((it.kind == ItemKind::Title || it.kind == ItemKind::DBField) && it.fontSize &&
            *it.fontSize > MaxFontPoints)
            throw LayoutError(QStringLiteral("Элемент макета %1: размер шрифта %2 больше допустимого "
                                             "(не более %3). Исправьте макет.")
                                  .arg(itemName(it))
                                  .arg(*it.fontSize)
                                  .arg(MaxFontPoints));
}

// Converts at 96 pixels to 72 points: 10 points are 13.33 and give 13, and -10 gives -13.
int pixelsOfPoints(int points)
{
    // MulDiv rounds halves away from zero.
    const double v = points * 96.0 / 72.0;
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

QString settingsSection()
{
    return QStringLiteral("Печать пропуска");
}

namespace
{

struct Key {
    const char16_t* name;
    int PrintSettings::*value;
};

// Reading and writing both walk this table, so a number added here is loaded and saved under the
// same key.
const Key numberKeys[] = {
    {u"Схема", &PrintSettings::schema},         {u"Смещение X", &PrintSettings::offsetX},
    {u"Смещение X1", &PrintSettings::offsetX1}, {u"Смещение Y", &PrintSettings::offsetY},
    {u"Смещение Y1", &PrintSettings::offsetY1}, {u"Size X", &PrintSettings::sizeX},
    {u"Size X1", &PrintSettings::sizeX1},       {u"Size Y", &PrintSettings::sizeY},
    {u"Size Y1", &PrintSettings::sizeY1},
};

} // namespace

// Each member's initial value serves as the default for its key, so a missing key leaves
// PrintSettings' own value.
PrintSettings readSettings(const IniFile& ini)
{
    PrintSettings s;
    const QString section = settingsSection();
    for (const Key& k : numberKeys)
        s.*k.value = ini.readInteger(section, QString::fromUtf16(k.name), s.*k.value);
    s.stretch = ini.readBool(section, QStringLiteral("Stretch"), s.stretch);
    return s;
}

void writeSettings(IniFile& ini, const PrintSettings& s)
{
    QList<QPair<QString, QString>> values;
    for (const Key& k : numberKeys)
        values.append({QString::fromUtf16(k.name), QString::number(s.*k.value)});
    values.append({QStringLiteral("Stretch"), s.stretch ? QStringLiteral("1") : QStringLiteral("0")});
    ini.writeStrings(settingsSection(), values);
}

FormSize formSize(const SchemItem& form, double sizeX, double sizeY)
{
    FormSize f;
    const int w = form.rect.width();
    const int h = form.rect.height();
    if (!form.text) {
        f.client = QSize(w, h);
        f.cardWidth = sizeX;
        f.cardHeight = sizeY;
        // Only a wide form with a tall card size is turned: a 600 x 400 form with sizes 54 and 86
        // gives a card of 86 x 54. A tall form keeps the sizes as given.
        if (w > h && f.cardWidth < f.cardHeight)
            std::swap(f.cardWidth, f.cardHeight);
        return f;
    }
    f.cardWidth = w / 10.0;
    f.cardHeight = h / 10.0;
    const double shorter = std::min(f.cardWidth, f.cardHeight);
    const double longer = std::max(f.cardWidth, f.cardHeight);
    // Leaves before the division below when a side is zero or negative.
    if (shorter <= 0)
        return f;
    // The smaller ratio fits the card into 45 by 60 in either orientation. For a 900 x 600 form
    // the card is 90 x 60 mm, the ratios are 0.75 and 0.667, and the client becomes 600 x 400.
    const double s = std::min(45.0 / shorter, 60.0 / longer);
    f.client = QSize(roundEven(f.cardWidth * s * 10), roundEven(f.cardHeight * s * 10));
    return f;
}

// Only a form wider than it is high keeps the order; a square one is swapped like a tall one.
QSizeF printCardSize(const SchemItem& form, double sizeX, double sizeY)
{
    if (form.rect.height() < form.rect.width())
        return {sizeX, sizeY};
    return {sizeY, sizeX};
}

// Cuts the fraction instead of rounding: 10 mm at 300 dpi is 118.11 and gives 118, and 25.4 mm
// gives 299, because the factor is slightly below an exact inch.
int mmToDots(double mm, int dpi)
{
    return int(std::trunc(mm * 0.03937 * dpi));
}

QSizeF previewPage(const std::optional<QSizeF>& pageMm)
{
    return pageMm.value_or(QSizeF(200, 290));
}

// Scales the page so that the card on it keeps the client's pixel size. A 600 x 400 client for a
// 90 x 60 card on a 210 x 297 page gives a page of 1400 x 1980 inside a 4-pixel margin; an offset
// of 3 mm is 20 pixels, so the surface starts at x 25. A zero size gives 0 instead of a division
// by zero.
PreviewPlacement previewPlacement(QSize client, double cardWidth, double cardHeight, QSizeF pageMm,
                                  double offsetXmm, double offsetYmm)
{
    const int w = cardWidth > 0 ? roundEven(client.width() * pageMm.width() / cardWidth) : 0;
    const int h = cardHeight > 0 ? roundEven(client.height() * pageMm.height() / cardHeight) : 0;
    PreviewPlacement p;
    p.picture = QSize(w + 8, h + 8);
    p.page = QRect(4, 4, w, h);
    const int x = pageMm.width() > 0 ? roundEven(w * offsetXmm / pageMm.width()) : 0;
    const int y = pageMm.height() > 0 ? roundEven(h * offsetYmm / pageMm.height()) : 0;
    p.surface = QPoint(x + 5, y + 5);
    return p;
}

// Shrinks the font a point at a time until the text fits. With 10 pixels a point and an item 95
// wide, 12 points go down to 9, width 90; alignment 1 then gives x 5 and alignment 2 gives 2. Text
// still too wide at 1 point is not shifted.
TextFit fitText(int points, int itemWidth, int alignment, const std::function<int(int points)>& widthAt)
{
    TextFit f;
    f.points = std::max(points, 1);
    f.width = widthAt(f.points);
    while (f.width > itemWidth && f.points > 1) {
        --f.points;
        f.width = widthAt(f.points);
    }
    if (f.width < itemWidth) {
        if (alignment == 1)
            f.x = itemWidth - f.width;
        else if (alignment == 2)
            f.x = (itemWidth - f.width) / 2;
    }
    return f;
}

} // namespace passprint
