#pragma once
// Pass layouts as the layout designer stores them (SCHEMS, SCHEMITEMS) and
// the pure rules of placing them: item kinds and their order, colours, font
// names, the card's size, millimetres to printer dots, the preview page and
// the fitting of a printed text. Layout pixels are screen pixels at 96 dpi;
// colours are Windows RGB values (0x00BBGGRR); millimetre values are a whole
// part and hundredths.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class IniFile;

namespace db
{
class Transaction;
}

namespace passprint
{

// A layout that cannot be built or printed; the text is for the operator.
class LayoutError : public std::runtime_error
{
public:
    explicit LayoutError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Item kinds in the order they are placed; later kinds cover earlier ones.
enum class ItemKind { Form, Image, Bevel, Line, FotoDb, Title, DBField, Other };
// The kind of an ITEMTYPE value, surrounding blanks removed.
ItemKind kindOf(const QString& itemType);

// One SCHEMITEMS row; null numbers read as 0 (colour black, style off)
// unless kept as optional.
struct SchemItem {
    QString type;
    ItemKind kind = ItemKind::Other;
    QRect rect; // ITEMLEFT, ITEMTOP, ITEMWIDTH, ITEMHEIGHT
    std::optional<int> color;
    std::optional<QString> text;
    QString field;
    std::optional<QByteArray> bitmap;
    QString fontName;
    std::optional<int> fontSize;
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<int> fontColor;
    bool transparent = false;
    int alignment = 0; // 0 left, 1 right, 2 centre
};

struct Layout {
    int code = 0;
    QString name;
};

// QSch: every layout, by name.
inline constexpr const char* SqlSchems = "select * from SCHEMS\norder by NAMESCHEM";
// QField: the items of layout :pCD, by kind as stored.
inline constexpr const char* SqlSchemItems =
    "select * from SCHEMITEMS\nwhere CODESCHEM = ?\norder by ITEMTYPE";

// The items of a layout in placing order: by kind, as the database returned
// them within a kind.
QList<SchemItem> readItems(db::Transaction& tr, int code);
QList<SchemItem> inKindOrder(QList<SchemItem> items);
// The first item of a kind, or none.
const SchemItem* firstOf(const QList<SchemItem>& items, ItemKind kind);

// The largest sizes a pass can show: a "Form" measured in pixels (ITEMTEXT
// null) of at most MaxFormSide on either side, a label's font of at most
// MaxFontPoints. Larger ones only stall the preview and the print.
inline constexpr int MaxFormSide = 1000;
inline constexpr int MaxFontPoints = 500;
// Throws LayoutError naming the first item beyond those sizes.
void checkSizes(const QList<SchemItem>& items);
// How a message names an item: its kind, with a label's text or field.
QString itemName(const SchemItem& item);

// A Windows RGB value (0x00BBGGRR) as a colour.
QColor windowsColor(int rgb);

// FONTNAME: the face before "#ch=" and the character set after it (0, the
// default, when absent or below 1). A suffix that is not a number throws
// LayoutError.
struct FontName {
    QString face;
    int charset = 0;
};
FontName parseFontName(const QString& fontName);

// Pixel height of a font of `points` on a 96-dpi surface (MulDiv(pt, 96, 72)).
int pixelsOfPoints(int points);
// round() of the Part: to the nearest integer, halves to the even one.
int roundEven(double v);

// The settings section "Печать пропуска".
struct PrintSettings {
    int schema = -1;
    int offsetX = 0, offsetX1 = 0;
    int offsetY = 0, offsetY1 = 0;
    int sizeX = 84, sizeX1 = 5;
    int sizeY = 53, sizeY1 = 3;
    bool stretch = true;

    double offsetXmm() const { return offsetX + offsetX1 / 100.0; }
    double offsetYmm() const { return offsetY + offsetY1 / 100.0; }
    double sizeXmm() const { return sizeX + sizeX1 / 100.0; }
    double sizeYmm() const { return sizeY + sizeY1 / 100.0; }
};
QString settingsSection();
PrintSettings readSettings(const IniFile& ini);
// Writes every key in one write; throws IniWriteError.
void writeSettings(IniFile& ini, const PrintSettings& s);

// The drawing surface's client size and the card's size (mm) from the
// "Form" item: pixels when ITEMTEXT is null ("Size X"/"Size Y" swapped for a
// landscape surface when the card is narrower than high), else tenths of a
// millimetre scaled into 600 x 450.
struct FormSize {
    QSize client;
    double cardWidth = 0;
    double cardHeight = 0;
};
FormSize formSize(const SchemItem& form, double sizeX, double sizeY);
// The card's size for printing: "Size X" along the layout's longer side.
QSizeF printCardSize(const SchemItem& form, double sizeX, double sizeY);

// trunc(mm x 0.03937 x dpi).
int mmToDots(double mm, int dpi);

// The preview: a button-face picture with the white page and the surface's
// picture at the offsets.
struct PreviewPlacement {
    QSize picture;
    QRect page;
    QPoint surface;
};
// pageMm: the printable area; none gives 200 x 290 mm.
QSizeF previewPage(const std::optional<QSizeF>& pageMm);
PreviewPlacement previewPlacement(QSize client, double cardWidth, double cardHeight, QSizeF pageMm,
                                  double offsetXmm, double offsetYmm);

// A printed text in its item: the size lowered point by point while the
// text is wider than the item, never below 1 point, and its x by the
// alignment (0 when it does not fit or is left aligned).
struct TextFit {
    int points = 0;
    int width = 0; // of the text at that size
    int x = 0;
};
TextFit fitText(int points, int itemWidth, int alignment, const std::function<int(int points)>& widthAt);

} // namespace passprint
