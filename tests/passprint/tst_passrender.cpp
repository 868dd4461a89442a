// Layouts from a fixture database drawn without a window: every kind
// overlapping, two photo items, NULL columns, Windows colours, BMP and JPEG
// blobs, a broken blob; the pass at 300 dpi; one pass printed into a PDF
// file and rasterised.

#include "passfixture.h"

#include "passprint/printer.h"
#include "passprint/render.h"
#include "photo/pictops.h"
#include "shared/db.h"
#include "tests/photo/smallread.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace passprint;

namespace
{
const cards::PrintCardRequest staffWithCard{100, 1, false, 1};
const QColor lightBlue(173, 216, 230);
const QString department = QStringLiteral("Цех \"Северный\"");

// The values are the layout codes in the database. The enum is unscoped, so they convert to int
// for the fixture and for build.
enum Layouts { Overlap = 1, BigPhoto = 2, Coloured = 3, Broken = 4, NoForm = 5, Empty = 6, BadFont = 7 };

// The font the expected widths are measured with. It is sized in pixels through pixelsOfPoints, so
// the widths do not depend on the screen's resolution.
QFont arial(int points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelsOfPoints(points));
    f.setBold(bold);
    return f;
}

// Counts the pixels of a rectangle that satisfy a test. The edges of a QRect are inclusive, hence
// the <= in both loops, and the rectangle must lie inside the image.
int inkIn(const QImage& image, const QRect& r, const std::function<bool(QRgb)>& ink)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ink(image.pixel(x, y)))
                ++n;
    return n;
}

// All three channels have to be low, so red text is not counted as dark.
bool dark(QRgb c)
{
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}

bool red(QRgb c)
{
    // The limit on green keeps yellow out and the limit on blue keeps out white and light blue.
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}
} // namespace

class TstPassRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyKindInItsPlace();
    void photoShrunkAndCentred();
    void unreadablePicturesStopTheBuild_data();
    void unreadablePicturesStopTheBuild();
    void brokenPhotoGivesTheNoPhotoPicture();
    void storedPhotoAfterASmallRead();
    void oversizedLayoutsRefused_data();
    void oversizedLayoutsRefused();
    void layoutsWithoutFormOrItems();
    void passAt300Dpi();
    void printedIntoPdf();

private:
    Surface build(int code, bool stretch = true);
    std::pair<QList<SchemItem>, PassData> read(int code);

    // The connection is declared after the database object so that it is destroyed before it.
    std::unique_ptr<testsupport::TestDb> m_t;
    std::unique_ptr<db::Database> m_db;
};

void TstPassRender::initTestCase()
{
    m_t = coretest::schemaDb();
    m_db = m_t->connect();
    db::Database& d = *m_db;
    passtest::addHolders(d);
    // Three cards give three cases: a photo smaller than its item, one larger than its item, and
    // bytes that are no picture.
    d.execute(QStringLiteral("insert into PHOTOS_BIG (CLI_N, PHOTO) values (100, ?)"),
              {passtest::encoded(passtest::fourColours({40, 40}), "JPEG")});
    d.execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (200, ?)"),
              {passtest::encoded(passtest::fourColours({160, 100}), "JPEG")});
    d.execute(QStringLiteral("insert into PHOTOS (CLI_N, PHOTO) values (300, ?)"),
              {QByteArray("not a photo")});

    using passtest::Item;
    passtest::addLayout(d, Overlap, QStringLiteral("Все элементы"));
    // The colour in a BMP survives exactly, which allows a tight tolerance for the background.
    const QByteArray bmp = passtest::encoded(passtest::solid({32, 20}, lightBlue), "BMP");
    const QByteArray jpeg = passtest::encoded(passtest::solid({30, 20}, Qt::green), "JPEG");
    const QString arialName = QStringLiteral("Arial#ch=204");
    // Stored in the order "order by ITEMTYPE" does not keep.
    Item title{QStringLiteral("Title"), QRect(80, 10, 110, 24)};
    title.color = 0xFFFFFF;
    title.text = QStringLiteral("ПРОПУСК");
    title.fontName = arialName;
    title.fontSize = 12;
    title.bold = 1;
    title.fontColor = 0;
    title.alignment = 2;
    passtest::addItem(d, Overlap, title);
    // Transparent and right-aligned, so the background has to show in the left part of the item.
    Item name{QStringLiteral("DBField"), QRect(80, 60, 130, 20)};
    name.field = QStringLiteral(" f_name ");
    name.fontName = QStringLiteral("Arial");
    name.fontSize = 10;
    name.fontColor = 0x0000FF; // red
    name.transparent = 1;
    name.alignment = 1;
    passtest::addItem(d, Overlap, name);
    // At 14 points the department's name is wider than these 60 pixels; the print test relies on
    // that to see the size lowered.
    Item dep{QStringLiteral("DBField"), QRect(80, 100, 60, 20)};
    dep.field = QStringLiteral("DEPAR");
    dep.fontName = QStringLiteral("Arial");
    dep.fontSize = 14;
    dep.color = 0xFFFFFF;
    passtest::addItem(d, Overlap, dep);
    passtest::addItem(d, Overlap, {QStringLiteral("Title")}); // every nullable column NULL
    Item line{QStringLiteral("Line"), QRect(0, 190, 320, 6)};
    line.color = 0x0000FF; // red
    passtest::addItem(d, Overlap, line);
    passtest::addItem(d, Overlap, {QStringLiteral("FotoDb"), QRect(220, 80, 80, 100)});
    // A second photo item over the whole surface. If it were drawn, it would cover the background
    // checked near the corners.
    passtest::addItem(d, Overlap, {QStringLiteral("FotoDb"), QRect(0, 0, 320, 200)});
    // The leading space checks that the type is trimmed when read, as does the trailing one in the
    // form's type below.
    passtest::addItem(d, Overlap, {QStringLiteral(" Bevel"), QRect(200, 10, 100, 60)});
    Item image{QStringLiteral("Image"), QRect(10, 10, 100, 60)};
    image.bitmap = jpeg;
    passtest::addItem(d, Overlap, image);
    // An image item without a picture must draw nothing, otherwise it would hide the background.
    passtest::addItem(d, Overlap, {QStringLiteral("Image"), QRect(0, 0, 320, 200)}); // no picture
    // Written last although it is drawn first, so a drawing that followed the order of insertion
    // would fail.
    Item form{QStringLiteral("Form "), QRect(0, 0, 320, 200)};
    form.bitmap = bmp;
    passtest::addItem(d, Overlap, form);

    passtest::addLayout(d, BigPhoto, QStringLiteral("Большое фото"));
    passtest::addItem(d, BigPhoto, {QStringLiteral("Form"), QRect(0, 0, 320, 200)});
    passtest::addItem(d, BigPhoto, {QStringLiteral("FotoDb"), QRect(220, 80, 80, 100)});

    passtest::addLayout(d, Coloured, QStringLiteral("Синяя"));
    Item blue{QStringLiteral("Form"), QRect(0, 0, 320, 200)};
    blue.color = 0xFF0000; // blue
    passtest::addItem(d, Coloured, blue);
    passtest::addItem(d, Coloured, {QStringLiteral("FotoDb"), QRect(120, 50, 80, 100)});

    passtest::addLayout(d, Broken, QStringLiteral("Испорченная"));
    Item brokenForm{QStringLiteral("Form"), QRect(0, 0, 320, 200)};
    // Begins with the BMP signature but cannot be decoded, so looking at the first two bytes is
    // not enough to accept it.
    brokenForm.bitmap = QByteArray("BMnot a bitmap");
    passtest::addItem(d, Broken, brokenForm);

    passtest::addLayout(d, NoForm, QStringLiteral("Без формы"));
    passtest::addItem(d, NoForm, line);

    passtest::addLayout(d, Empty, QStringLiteral("Пустая"));

    passtest::addLayout(d, BadFont, QStringLiteral("Плохой шрифт"));
    passtest::addItem(d, BadFont, {QStringLiteral("Form"), QRect(0, 0, 320, 200)});
    Item badFont = title;
    badFont.fontName = QStringLiteral("Arial#ch=кириллица");
    passtest::addItem(d, BadFont, badFont);
}

// Reads a layout and what it needs of the staff holder in one transaction. The items are read
// first because they decide which fields are fetched and whether the photo is.
std::pair<QList<SchemItem>, PassData> TstPassRender::read(int code)
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    QList<SchemItem> items = readItems(tr, code);
    PassData data = readPassData(tr, staffWithCard, items);
    return {items, data};
}

Surface TstPassRender::build(int code, bool stretch)
{
    // Reading ends before drawing starts; the surface is built from plain values with no
    // transaction open.
    const auto [items, data] = read(code);
    BuildOptions o;
    o.stretch = stretch;
    return buildSurface(items, data, o);
}

void TstPassRender::everyKindInItsPlace()
{
    const Surface s = build(Overlap);
    QVERIFY(s.built);
    QVERIFY(s.hasForm);
    const QImage& im = s.image;
    QCOMPARE(im.size(), QSize(320, 200));
    // The fixture gives no card size, so these are the default millimetres.
    QCOMPARE(s.cardWidth, 84.05);
    QCOMPARE(s.cardHeight, 53.03);
    // The background, stretched; the second photo item is not used.
    QVERIFY(passtest::near(im.pixel(5, 150), lightBlue, 8));
    QVERIFY(passtest::near(im.pixel(315, 185), lightBlue, 8));
    // The image over the background, the title's white over the image.
    QVERIFY(passtest::near(im.pixel(30, 30), Qt::green));
    // This point lies in both the title and the image, so white shows that the title was painted
    // later.
    QVERIFY(passtest::near(im.pixel(81, 31), Qt::white, 5));
    // The bevel, sunken.
    QCOMPARE(QColor(im.pixel(200, 10)), QColor(0x80, 0x80, 0x80));
    // A sunken frame is grey at the top and left and white at the bottom and right. The item
    // starts at 200, 10 and is 100 x 60, so 299, 69 is its last pixel.
    QCOMPARE(QColor(im.pixel(299, 69)), QColor(Qt::white));
    // Red stored as 0x0000FF.
    QCOMPARE(QColor(im.pixel(160, 193)), QColor(Qt::red));
    // The photo centred at its own size.
    QList<Placement> photos;
    for (const Placement& p : s.placements)
        if (p.kind == ItemKind::FotoDb)
            photos << p;
    QCOMPARE(photos.size(), 1);
    // The photo is 40 x 40 in an item of 80 x 100 at 220, 80. It is not enlarged, so 20 pixels are
    // free on each side and 30 above and below: 240, 110.
    QCOMPARE(photos.first().rect, QRect(240, 110, 40, 40));
    // The points lie 5 pixels inside each corner, away from the borders between quarters that JPEG
    // blurs.
    QVERIFY(passtest::near(im.pixel(245, 115), Qt::red));
    QVERIFY(passtest::near(im.pixel(275, 115), Qt::green));
    QVERIFY(passtest::near(im.pixel(245, 145), Qt::blue));
    QVERIFY(passtest::near(im.pixel(275, 145), Qt::yellow));

    // Labels: titles, then fields.
    QList<Placement> labels;
    for (const Placement& p : s.placements)
        if (p.kind == ItemKind::Title || p.kind == ItemKind::DBField)
            labels << p;
    // Two titles and two fields; the title with only NULL columns still gets an entry, without
    // text.
    QCOMPARE(labels.size(), 4);
    const Placement& t = labels[0];
    QCOMPARE(t.text, QStringLiteral("ПРОПУСК"));
    QCOMPARE(t.rect, QRect(80, 10, 110, 24));
    QCOMPARE(t.face, QStringLiteral("Arial"));
    QCOMPARE(t.points, 12);
    const int tw = QFontMetrics(arial(12, true)).horizontalAdvance(t.text);
    // The title is centred in its 110 pixels, measured with the bold font because the item is
    // bold.
    QCOMPARE(t.x, (110 - tw) / 2);
    QVERIFY(inkIn(im, t.rect, dark) > 20);
    QVERIFY(labels[1].text.isEmpty()); // all NULL
    QCOMPARE(labels[1].rect, QRect());
    const Placement& n = labels[2];
    QCOMPARE(n.text, QStringLiteral("Иванов"));
    QCOMPARE(n.x, 130 - QFontMetrics(arial(10)).horizontalAdvance(n.text));
    QVERIFY(n.transparent);
    QVERIFY(inkIn(im, n.rect, red) > 10);
    // Transparent: the background stays around the text.
    QVERIFY(passtest::near(im.pixel(115, 75), lightBlue, 8));
    QCOMPARE(labels[3].text, department);
    // No alignment is stored for this item, and NULL counts as left.
    QCOMPARE(labels[3].x, 0);
    // Nothing red is drawn outside the name's rectangle and the line.
    QCOMPARE(inkIn(im, QRect(0, 0, 320, 58), red), 0);

    // Not stretched: the 32 x 20 background from the corner, the form's
    // white beyond it.
    const Surface own = build(Overlap, false);
    QVERIFY(passtest::near(own.image.pixel(5, 15), lightBlue, 8));
    // Without stretching, this point is far below the 20 rows the background covers.
    QCOMPARE(QColor(own.image.pixel(5, 150)), QColor(Qt::white));
}

void TstPassRender::photoShrunkAndCentred()
{
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<SchemItem> items = readItems(tr, BigPhoto);
    // The guest's request is written out here because read works with the staff card only.
    const Surface s = buildSurface(items, readPassData(tr, {200, 0, false, 0}, items), {});
    QCOMPARE(s.placements.size(), 1);
    // 160 x 100 has to be halved to fit a width of 80, giving 80 x 50. The 50 rows left over are
    // split, so the top is 80 + 25 = 105.
    QCOMPARE(s.placements.first().rect, QRect(220, 105, 80, 50));
    QVERIFY(passtest::near(s.image.pixel(225, 110), Qt::red));
    QVERIFY(passtest::near(s.image.pixel(295, 150), Qt::yellow));
    // Inside the photo item but above the photo: the free part shows the form's white.
    QCOMPARE(QColor(s.image.pixel(260, 100)), QColor(Qt::white));
}

void TstPassRender::unreadablePicturesStopTheBuild_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("background") << int(Broken)
                                << "Не удалось загрузить рисунок элемента \"Form\": это не BMP и не JPEG.";
    QTest::newRow("font") << int(BadFont)
                          << "Шрифт \"Arial#ch=кириллица\": после \"#ch=\" должно быть число.";
}

void TstPassRender::unreadablePicturesStopTheBuild()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    try {
        build(code);
        QFAIL("built");
    } catch (const LayoutError& e) {
        QCOMPARE(e.text(), text);
    }
    // Bytes that start like a JPEG but do not decode are refused too. The space after \xD8 also
    // ends the escape, since the b that follows would be read as another hexadecimal digit.
    QVERIFY_THROWS_EXCEPTION(LayoutError,
                             decodePicture(QByteArray("\xFF\xD8 broken"), QStringLiteral("Image")));
}

void TstPassRender::oversizedLayoutsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size"); // the font's points, or the form's width
    QTest::addColumn<QString>("text");
    QTest::newRow("title of 20,000 points")
        << "Title" << 20000
        << "Элемент макета \"Title\" с текстом \"ПРОПУСК\": размер шрифта 20000 больше допустимого "
           "(не более 500). Исправьте макет.";
    QTest::newRow("field of 501 points")
        << "DBField" << 501
        << "Элемент макета \"DBField\" с полем \"F_NAME\": размер шрифта 501 больше допустимого "
           "(не более 500). Исправьте макет.";
    QTest::newRow("form of 60,000 x 37,857")
        << "Form" << 60000
        << "Элемент макета \"Form\": размер 60000 x 37857 точек больше допустимого (не более 1000 "
           "точек по каждой стороне). Исправьте макет.";
    // An empty message marks a size that must be accepted. The limits are inclusive: 500 points
    // and 1000 pixels pass, while 501 points do not.
    QTest::newRow("field of 500 points") << "DBField" << 500 << "";
    QTest::newRow("form of 1,000 x 1,000") << "Form" << 1000 << "";
}

// Sizes beyond what a pass can show are refused before anything is drawn,
// naming the item, in the preview and in the print alike.
void TstPassRender::oversizedLayoutsRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(QString, text);
    SchemItem form;
    form.type = QStringLiteral("Form");
    form.kind = ItemKind::Form;
    form.rect = QRect(0, 0, 320, 200);
    SchemItem label;
    // The type is stored with a trailing space, but the expected message shows it trimmed.
    label.type = kind == u"Title" ? QStringLiteral("Title ") : QStringLiteral("DBField");
    label.kind = kind == u"Title" ? ItemKind::Title : ItemKind::DBField;
    label.rect = QRect(10, 10, 200, 30);
    label.text = QStringLiteral("ПРОПУСК");
    label.field = QStringLiteral("F_NAME");
    label.fontName = QStringLiteral("Arial");
    label.fontSize = 12;
    if (kind == u"Form")
        form.rect = QRect(0, 0, size, size == 60000 ? 37857 : size);
    else
        label.fontSize = size;
    const QList<SchemItem> items{form, label};
    if (text.isEmpty()) {
        // The accepted rows end here; what follows is only for sizes that are refused.
        QVERIFY(buildSurface(items, {}, {}).built);
        return;
    }
    try {
        buildSurface(items, {}, {});
        QFAIL("built");
    } catch (const LayoutError& e) {
        QCOMPARE(e.text(), text);
    }
    try {
        // Printing is called directly, without a surface built before it, so it has to make the
        // same check on its own.
        printPass(items, {}, {}, 300, 300);
        QFAIL("printed");
    } catch (const LayoutError& e) {
        QCOMPARE(e.text(), text);
    }
    // A form sized in tenths of a millimetre is drawn at most 600 x 450.
    if (kind == u"Form") {
        // The null text turns the refused 60000 x 37857 from pixels into tenths of a millimetre.
        // Scaled to 600 across, the height is 378.57 and becomes 379.
        form.text = QString();
        QCOMPARE(buildSurface({form, label}, {}, {}).image.size(), QSize(600, 379));
    }
}

void TstPassRender::brokenPhotoGivesTheNoPhotoPicture()
{
    // Two QImages are equal only if their formats match as well, hence the conversion before
    // comparing.
    const QImage noPhoto = QImage::fromData(photo::noPhotoJpeg()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(photoPicture(QByteArray("not a photo")), noPhoto);
    QCOMPARE(photoPicture(std::nullopt), noPhoto);
    // Any readable picture is returned at its own size; shrinking is left to buildSurface.
    QCOMPARE(photoPicture(passtest::encoded(passtest::solid({3, 3}, Qt::red), "BMP")).size(), QSize(3, 3));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<SchemItem> items = readItems(tr, BigPhoto);
    const Surface s = buildSurface(items, readPassData(tr, {300, 0, false, 0}, items), {});
    // 151 x 168 shrunk into 80 x 100.
    QCOMPARE(s.placements.first().rect.height(), 89);
    // The width is the tighter limit: 80 / 151 is less than 100 / 168, and 168 x 80 / 151 gives
    // the height of 89.
    QCOMPARE(s.placements.first().rect.width(), 80);
}

// After the chooser and the editor read a small photo, a stored photo of
// 1000 x 1000 prints as itself, not as the no-photo picture.
void TstPassRender::storedPhotoAfterASmallRead()
{
    // This has to run first: the point is that reading a small photo leaves nothing behind that
    // affects the full read below.
    QVERIFY(testpictures::readSmallPhotoInChooserAndEditor());
    const QByteArray stored = testpictures::photoJpeg(1000, 1000);
    QCOMPARE(photoPicture(stored).size(), QSize(1000, 1000));
    db::Transaction tr(*m_db, db::Transaction::ReadOnly);
    const QList<SchemItem> items = readItems(tr, BigPhoto);
    // The photo is set by hand, so only decoding and drawing are tested and not the photo tables.
    PassData data;
    data.photo = stored;
    const Surface s = buildSurface(items, data, {});
    // Square, shrunk into 80 x 100 (the no-photo picture takes 80 x 89).
    QCOMPARE(s.placements.first().rect.size(), QSize(80, 80));
    // The centre pixel shows that it is the stored picture; 3 levels are left for JPEG and
    // scaling.
    QVERIFY(std::abs(qBlue(s.image.pixel(s.placements.first().rect.center())) - 170) <= 3);
}

void TstPassRender::layoutsWithoutFormOrItems()
{
    const Surface none = build(Empty);
    // A layout without items builds nothing, while one that only lacks its form still gives an
    // empty surface.
    QVERIFY(!none.built);
    const Surface noForm = build(NoForm);
    QVERIFY(noForm.built);
    QVERIFY(!noForm.hasForm);
    QCOMPARE(noForm.image.size(), EmptySurface);
    // The layout has a red line across this point. White shows that items are not drawn when the
    // form is missing.
    QCOMPARE(QColor(noForm.image.pixel(160, 193)), QColor(Qt::white));
    const auto [items, data] = read(NoForm);
    // Without a form nothing is printed either, and the result is a null image rather than an
    // error.
    QVERIFY(printPass(items, data, {}, 300, 300).pass.isNull());
}

void TstPassRender::passAt300Dpi()
{
    const auto [items, data] = read(Overlap);
    const PrintedPass p = printPass(items, data, {}, 300, 300);
    // 84.05 and 53.03 mm at 300 dpi, with the fractions cut off.
    QCOMPARE(p.pass.size(), QSize(992, 626));
    QCOMPARE(p.client, QSize(320, 200));
    // Dots for each surface pixel, 3.1 across and 3.13 down. They differ slightly, so each axis is
    // scaled by its own factor.
    const double sx = 992 / 320.0, sy = 626 / 200.0;
    // Surface parts, stretched.
    QVERIFY(passtest::near(p.pass.pixel(496, 600), Qt::red));
    QVERIFY(passtest::near(p.pass.pixel(15, 400), lightBlue, 10));
    QVERIFY(passtest::near(p.pass.pixel(int(255 * sx), int(125 * sy)), Qt::red));
    QVERIFY(passtest::near(p.pass.pixel(int(275 * sx), int(145 * sy)), Qt::yellow));

    // Texts are listed apart from the surface because they are set again at the printer's
    // resolution instead of being stretched with it.
    QCOMPARE(p.texts.size(), 4);
    const Placement& t = p.texts[0];
    // 80 x 3.1 is 248 and 110 x 3.1 is 341; 10 x 3.13 and 24 x 3.13 lose their fractions and give
    // 31 and 75.
    QCOMPARE(t.rect, QRect(248, 31, 341, 75));
    QCOMPARE(t.points, 38); // round(12 x 3.13)
    QCOMPARE(t.x, (341 - QFontMetrics(arial(38, true)).horizontalAdvance(t.text)) / 2);
    QVERIFY(inkIn(p.pass, t.rect, dark) > 200);
    const Placement& n = p.texts[2];
    // The top is 60 x 3.13 = 187.8 cut to 187, and the height 62.6 cut to 62. Rectangles are cut
    // while font sizes are rounded.
    QCOMPARE(n.rect, QRect(248, 187, 403, 62));
    QCOMPARE(n.points, 31); // round(10 x 3.13)
    QCOMPARE(n.x, 403 - QFontMetrics(arial(31)).horizontalAdvance(n.text));
    QVERIFY(inkIn(p.pass, n.rect, red) > 50);
    // Inside the field but left of its right-aligned text, so the background has to show through
    // in print as well.
    QVERIFY(passtest::near(p.pass.pixel(356, 234), lightBlue, 10));
    // The department is wider than its item at 44 points: lowered until it fits.
    const Placement& dp = p.texts[3];
    QCOMPARE(dp.text, department);
    QCOMPARE(dp.rect, QRect(248, 313, 186, 62));
    QVERIFY(dp.points < 44);
    QVERIFY(QFontMetrics(arial(dp.points)).horizontalAdvance(department) <= 186);
    // One point more would no longer fit, so the size found is the largest possible and not merely
    // a small enough one.
    QVERIFY(QFontMetrics(arial(dp.points + 1)).horizontalAdvance(department) > 186);
    QCOMPARE(dp.x, 0);
    // Nothing of the field's text outside its item.
    QCOMPARE(inkIn(p.pass, QRect(434, 313, 40, 62), dark), 0);
}

void TstPassRender::printedIntoPdf()
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pass.pdf"));
    QtPassPrinter printer(pdf, 300);
    QVERIFY(printer.installed());
    QCOMPARE(printer.dpi(), 300);
    // This layout is a plain blue form with a photo, so the pass stands out against the white
    // page.
    const auto [items, data] = read(Coloured);
    const PrintedPass p = printPass(items, data, {}, printer.dpi(), printer.dpi());
    const QPoint at(mmToDots(10.00, 300), mmToDots(20.50, 300));
    QCOMPARE(at, QPoint(118, 242));
    // An empty string means that printing succeeded; otherwise the comparison shows the text
    // returned.
    QCOMPARE(printer.print(p.pass, at), QString());

    QProcess run;
    // Rasterised at the printer's own 300 dpi, so one pixel of the page is one printed dot. With
    // -singlefile the output is page.png, without a page number.
    run.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // Offsets count from the corner of the printable area and not from the paper's edge, so this
    // corner is added to every expected position.
    const QPoint origin = printer.printer().pageLayout().paintRectPixels(300).topLeft();
    // The pass's top-left corner: the first blue dot.
    QPoint corner(-1, -1);
    // The break leaves only the inner loop; the condition on corner ends the outer one. The scan
    // goes row by row, so the first blue pixel found is the top-left one. Without any blue the
    // corner stays at -1, -1 and the checks below fail.
    for (int y = 0; y < page.height() && corner.x() < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (passtest::near(page.pixel(x, y), Qt::blue, 60)) {
                corner = QPoint(x, y);
                break;
            }
    // One dot of difference is allowed for rasterising.
    QVERIFY(std::abs(corner.x() - (origin.x() + 118)) <= 1);
    QVERIFY(std::abs(corner.y() - (origin.y() + 242)) <= 1);
    // The photo in place: its red quarter at (140, 80) of the surface.
    const QPoint photo = origin + at + QPoint(int(150 * 992 / 320.0), int(90 * 626 / 200.0));
    QVERIFY(passtest::near(page.pixel(photo), Qt::red, 60));
    // The 40 x 40 photo starts at 140, 80 of the surface, so 170, 110 lies in its bottom-right
    // quarter.
    const QPoint yellow = origin + at + QPoint(int(170 * 992 / 320.0), int(110 * 626 / 200.0));
    QVERIFY(passtest::near(page.pixel(yellow), Qt::yellow, 60));
}

QTEST_MAIN(TstPassRender)
#include "tst_passrender.moc"
