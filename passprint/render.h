#pragma once
// The pass drawn without a window: the layout's items placed on a picture
// of the drawing surface's client size (white, or the "Form" colour), kind
// by kind, with a list of what went where for the tests and the print. Text
// sizes are points at the 96-dpi scale of the layouts. Pictures are decoded
// in memory, BMP first, then JPEG.

#include "passprint/layout.h"
#include "passprint/passdata.h"

#include <QImage>
#include <QList>

namespace passprint
{

// Font size of a text item whose FONTSIZE is null.
inline constexpr int DefaultFontPoints = 8;

// One item as placed. For text: the rectangle, the text, the final size in
// points and the text's x inside the rectangle; for the photo: where the
// picture went.
struct Placement {
    ItemKind kind = ItemKind::Other;
    QRect rect;
    QString text;
    QString face;
    int points = 0;
    int x = 0;
    bool transparent = false;
};

struct Surface {
    // False when the layout has no items: the preview keeps its picture.
    bool built = false;
    bool hasForm = false;
    QImage image;
    double cardWidth = 0;
    double cardHeight = 0;
    QList<Placement> placements;
};

struct BuildOptions {
    double sizeX = 84.05;
    double sizeY = 53.03;
    bool stretch = true;
    bool labels = true;
};

// Client size of a surface without a "Form" item.
inline constexpr QSize EmptySurface{320, 202};

// A blob of a "Form" or "Image" item; throws LayoutError naming the kind
// when it is neither BMP nor JPEG.
QImage decodePicture(const QByteArray& blob, const QString& kind);
// The holder's photo, or the no-photo picture when there is none or it
// cannot be decoded.
QImage photoPicture(const std::optional<QByteArray>& bytes);

// Steps of building: the surface with every item (labels when asked).
// Throws LayoutError for an unreadable background or image, or a bad font
// name.
Surface buildSurface(const QList<SchemItem>& items, const PassData& data, const BuildOptions& options);

// The pass picture at printer resolution: the surface without labels
// stretched to the card's size in dots, then each "Title" and "DBField"
// text drawn at that scale. A layout without a "Form" gives a null picture.
struct PrintedPass {
    QImage pass;
    QSize client;
    QList<Placement> texts;
};
PrintedPass printPass(const QList<SchemItem>& items, const PassData& data, const BuildOptions& options,
                      int dpiX, int dpiY);

// The surface after printing: the printed pass as its background, at the
// client size (stretched, or from the corner at its own size).
QImage printedSurface(const QImage& pass, QSize client, bool stretch);

// The preview picture of a surface on the page.
QImage previewPicture(const QImage& surface, double cardWidth, double cardHeight, QSizeF pageMm,
                      double offsetXmm, double offsetYmm);

} // namespace passprint
