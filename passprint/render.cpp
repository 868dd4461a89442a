/*
 * Paints a pass from its layout items, for the screen and for the printer. buildSurface() draws
 * the items in list order at the layout's own pixel size. printPass() calls it with labels off,
 * scales that picture to printer dots and then draws the texts afresh, so letters are rendered at
 * printer resolution and not enlarged as pixels. printedSurface() and previewPicture() bring
 * finished pictures back to screen size. No state is kept between calls; the placement lists
 * report what was drawn and where.
 */
#include "passprint/render.h"

#include "photo/pictops.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace passprint
{

namespace
{

// The size is set in pixels, so it does not depend on the resolution of the device painted on.
// setPixelSize() does not accept zero or less, hence the lower limit of 1.
QFont itemFont(const SchemItem& it, int points)
{
    QFont font(parseFontName(it.fontName).face.trimmed());
    font.setPixelSize(std::max(1, pixelsOfPoints(points)));
    font.setItalic(it.italic);
    font.setBold(it.bold);
    font.setUnderline(it.underline);
    font.setStrikeOut(it.strikeOut);
    return font;
}

// Builds the font anew for the given size, so that fitText() can measure trial sizes with the same
// font that is later drawn.
int textWidth(const SchemItem& it, int points, const QString& text)
{
    return QFontMetrics(itemFont(it, points)).horizontalAdvance(text);
}

// The text of a label item: the fixed text, or the field's data trimmed.
QString itemText(const SchemItem& it, const PassData& data)
{
    // Only a fixed text keeps its surrounding spaces; a null one becomes an empty text.
    if (it.kind == ItemKind::Title)
        return it.text.value_or(QString());
    return data.field(it.field).trimmed();
}

// Draws text in rect with its left at x (inside the rectangle) and its top
// at y, clipped to the rectangle.
void drawText(QPainter& p, const QRect& rect, const QFont& font, const QColor& color, int x, int y,
              const QString& text)
{
    // The clip, font and pen set here would otherwise stay on the painter and cut or restyle the
    // items drawn next.
    p.save();
    p.setClipRect(rect);
    p.setFont(font);
    p.setPen(color);
    // Drawing at a point places the baseline there, so the ascent is added to make y the top of
    // the text.
    p.drawText(QPointF(rect.left() + x, rect.top() + y + QFontMetrics(font).ascent()), text);
    p.restore();
}

// AddLabelItem: a label at its rectangle, not sized to its text.
Placement addLabelItem(QPainter& p, const SchemItem& it, const QString& text)
{
    Placement pl{it.kind, it.rect, text};
    pl.face = parseFontName(it.fontName).face;
    pl.points = it.fontSize.value_or(DefaultFontPoints);
    pl.transparent = it.transparent;
    const QFont font = itemFont(it, pl.points);
    const int w = QFontMetrics(font).horizontalAdvance(text);
    // 1 aligns right, 2 centres, and other values leave x at 0. A text wider than its rectangle
    // gets a negative x: 120 pixels in 100 give -20 or -10, and the clip in drawText() cuts what
    // sticks out.
    if (it.alignment == 1)
        pl.x = it.rect.width() - w;
    else if (it.alignment == 2)
        pl.x = (it.rect.width() - w) / 2;
    if (!it.transparent)
        p.fillRect(it.rect, windowsColor(it.color.value_or(0)));
    drawText(p, it.rect, font, windowsColor(it.fontColor.value_or(0)), pl.x, 0, text);
    return pl;
}

void drawBevel(QPainter& p, const QRect& r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // Both edges are inclusive: left 10 with width 5 ends at pixel 14.
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(r.left(), r.top(), right, r.top());
    p.drawLine(r.left(), r.top(), r.left(), bottom);
    // White comes second and so takes the two corners shared with the grey lines, bottom left and
    // top right.
    p.setPen(Qt::white);
    p.drawLine(r.left(), bottom, right, bottom);
    p.drawLine(right, r.top(), right, bottom);
}

// The picture centred in rect, shrunk proportionally when larger.
QRect photoRect(const QSize& picture, const QRect& rect)
{
    // A smaller picture keeps its size and is only centred. A larger one, say 400x300 in 200x200,
    // becomes 200x150 and starts 25 pixels below the top.
    QSize s = picture;
    if (s.width() > rect.width() || s.height() > rect.height())
        s = s.scaled(rect.size(), Qt::KeepAspectRatio);
    return QRect(rect.left() + (rect.width() - s.width()) / 2, rect.top() + (rect.height() - s.height()) / 2,
                 s.width(), s.height());
}

} // namespace

QImage decodePicture(const QByteArray& blob, const QString& kind)
{
    const QImage image = photo::decodePicture(blob);
    if (image.isNull())
        throw LayoutError(
            QStringLiteral("Не удалось загрузить рисунок элемента \"%1\": это не BMP и не JPEG.").arg(kind));
    return image;
}

QImage photoPicture(const std::optional<QByteArray>& bytes)
{
    // Missing bytes and undecodable bytes end in the same substitute, so a bad photo does not stop
    // the pass, while a bad background or image throws.
    if (bytes) {
        const QImage image = photo::decodePicture(*bytes);
        if (!image.isNull())
            return image;
    }
    return photo::decodePicture(photo::noPhotoJpeg());
}

Surface buildSurface(const QList<SchemItem>& items, const PassData& data, const BuildOptions& options)
{
    Surface s;
    // built stays false and the image null, which tells the caller that there is nothing to show.
    if (items.isEmpty())
        return s;
    checkSizes(items);
    s.built = true;
    const SchemItem* form = firstOf(items, ItemKind::Form);
    s.hasForm = form != nullptr;
    // Without a form the other items are not drawn at all: the result is a blank white picture
    // with no placements, and the card size comes straight from the options.
    if (!form) {
        s.image = QImage(EmptySurface, QImage::Format_RGB32);
        s.image.fill(Qt::white);
        s.cardWidth = options.sizeX;
        s.cardHeight = options.sizeY;
        return s;
    }
    const FormSize size = formSize(*form, options.sizeX, options.sizeY);
    s.cardWidth = size.cardWidth;
    s.cardHeight = size.cardHeight;
    s.image = QImage(size.client, QImage::Format_RGB32);
    s.image.fill(form->color ? windowsColor(*form->color) : QColor(Qt::white));
    // An empty size gives a null image, on which a painter cannot be opened. The card size is
    // already filled in by then.
    if (size.client.isEmpty())
        return s;

    QPainter p(&s.image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The background goes first so that the items lie over it. Unstretched, it starts at the
    // corner in its own size, and its placement may be larger than the surface.
    if (form->bitmap) {
        const QImage bg = decodePicture(*form->bitmap, form->type.trimmed());
        const QRect all(QPoint(0, 0), size.client);
        if (options.stretch)
            p.drawImage(all, bg);
        else
            p.drawImage(QPoint(0, 0), bg);
        s.placements.append({ItemKind::Form, options.stretch ? all : QRect(QPoint(0, 0), bg.size())});
    }
    bool photoPlaced = false;
    // List order is painting order: a later item covers an earlier one where they overlap.
    for (const SchemItem& it : items) {
        switch (it.kind) {
        case ItemKind::Image:
            if (it.bitmap) {
                p.drawImage(it.rect, decodePicture(*it.bitmap, it.type.trimmed()));
                s.placements.append({it.kind, it.rect});
            }
            break;
        case ItemKind::Bevel:
            drawBevel(p, it.rect);
            s.placements.append({it.kind, it.rect});
            break;
        case ItemKind::Line:
            p.fillRect(it.rect, windowsColor(it.color.value_or(0)));
            s.placements.append({it.kind, it.rect});
            break;
        case ItemKind::FotoDb: {
            // Only the first photo item is drawn; later ones leave no placement. This break leaves
            // the switch, not the loop.
            if (photoPlaced)
                break;
            photoPlaced = true;
            const QImage picture = photoPicture(data.photo);
            const QRect r = photoRect(picture.size(), it.rect);
            p.drawImage(r, picture);
            s.placements.append({it.kind, r});
            break;
        }
        case ItemKind::Title:
        case ItemKind::DBField:
            if (options.labels)
                s.placements.append(addLabelItem(p, it, itemText(it, data)));
            break;
        default:
            break;
        }
    }
    return s;
}

namespace
{

// PrintTextItem: one text at printer resolution on the pass picture.
Placement printTextItem(QPainter& p, const SchemItem& it, const QString& text, double sx, double sy)
{
    // Position and size are truncated separately, so an edge may fall a dot short: at scale 2.5,
    // left 3 and width 5 give 7 and 12, ending at 19 and not at 20.
    Placement pl{it.kind,
                 QRect(int(std::trunc(it.rect.left() * sx)), int(std::trunc(it.rect.top() * sy)),
                       int(std::trunc(it.rect.width() * sx)), int(std::trunc(it.rect.height() * sy))),
                 text};
    pl.face = parseFontName(it.fontName).face;
    pl.transparent = it.transparent;
    // Points grow with the vertical scale because itemFont() still counts them at the layout's
    // scale: 10 points at 3.125 give 31.25, rounded to 31.
    const int points = it.fontSize ? roundEven(*it.fontSize * sy) : DefaultFontPoints;
    const TextFit fit =
        fitText(points, pl.rect.width(), it.alignment, [&](int pt) { return textWidth(it, pt, text); });
    pl.points = fit.points;
    pl.x = fit.x;
    if (!it.transparent)
        p.fillRect(pl.rect, it.color ? windowsColor(*it.color) : QColor(Qt::white));
    drawText(p, pl.rect, itemFont(it, fit.points), windowsColor(it.fontColor.value_or(0)), fit.x, 1, text);
    return pl;
}

} // namespace

PrintedPass printPass(const QList<SchemItem>& items, const PassData& data, const BuildOptions& options,
                      int dpiX, int dpiY)
{
    PrintedPass printed;
    const SchemItem* form = firstOf(items, ItemKind::Form);
    if (!form)
        return printed;
    const QSizeF card = printCardSize(*form, options.sizeX, options.sizeY);
    const int pw = mmToDots(card.width(), dpiX);
    const int ph = mmToDots(card.height(), dpiY);
    // Labels drawn on the surface would be enlarged with it and then appear a second time under
    // the texts drawn below.
    BuildOptions noLabels = options;
    noLabels.labels = false;
    const Surface surface = buildSurface(items, data, noLabels);
    printed.client = surface.image.size();
    // client is filled in before this return, so a caller can get a surface size together with a
    // null pass.
    if (pw <= 0 || ph <= 0 || printed.client.isEmpty())
        return printed;
    // Each axis has its own factor, as the card and the surface may differ in proportions. 1000
    // dots over 320 pixels give 3.125.
    const double sx = double(pw) / printed.client.width();
    const double sy = double(ph) / printed.client.height();
    printed.pass = surface.image.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&printed.pass);
    // Titles are drawn before fields whatever their order in the list, so a field covers a title
    // where they overlap.
    for (ItemKind kind : {ItemKind::Title, ItemKind::DBField})
        for (const SchemItem& it : items)
            if (it.kind == kind)
                printed.texts.append(printTextItem(p, it, itemText(it, data), sx, sy));
    return printed;
}

QImage printedSurface(const QImage& pass, QSize client, bool stretch)
{
    QImage image(client, QImage::Format_RGB32);
    image.fill(Qt::white);
    // An empty client size returns a null image, a null pass a plain white one; neither reaches
    // the painter.
    if (pass.isNull() || client.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Unstretched, one printer dot takes one screen pixel, so a pass 1000 dots wide shows only its
    // first 320 on a client 320 wide.
    if (stretch)
        p.drawImage(QRect(QPoint(0, 0), client), pass);
    else
        p.drawImage(QPoint(0, 0), pass);
    return image;
}

QImage previewPicture(const QImage& surface, double cardWidth, double cardHeight, QSizeF pageMm,
                      double offsetXmm, double offsetYmm)
{
    const PreviewPlacement pl =
        previewPlacement(surface.size(), cardWidth, cardHeight, pageMm, offsetXmm, offsetYmm);
    QImage image(pl.picture, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    // The page must be filled before the surface is drawn, or it would cover it.
    p.fillRect(pl.page, Qt::white);
    p.drawImage(pl.surface, surface);
    return image;
}

} // namespace passprint
