// The pure rules of pass layouts: millimetres to dots, the surface's and the
// card's size, the preview page, the fitting of printed text, colours, font
// names and the order of item kinds.

#include "passprint/layout.h"
#include "shared/inifile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace passprint;

// Checks computations that need neither a database nor a window. Each pair of slots is a table and
// its check: QtTest calls the slot ending in _data first and then runs the other once for every
// row.
class TstPassLayout : public QObject
{
    Q_OBJECT

private slots:
    void millimetresToDots_data();
    void millimetresToDots();
    void formSizes_data();
    void formSizes();
    void printSizeAlongTheLongerSide_data();
    void printSizeAlongTheLongerSide();
    void previewPlacement_data();
    void previewPlacement();
    void textFit_data();
    void textFit();
    void roundingHalvesToEven_data();
    void roundingHalvesToEven();
    void windowsColours();
    void fontNames_data();
    void fontNames();
    void kindsInPlacingOrder();
    void settingsDefaultsAndRoundTrip();
};

void TstPassLayout::millimetresToDots_data()
{
    // Dots are millimetres / 25.4 x dpi with the fraction cut off, not rounded.
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("dots");
    QTest::newRow("0 at 300") << 0.0 << 300 << 0;
    QTest::newRow("0 at 600") << 0.0 << 600 << 0;
    QTest::newRow("10.00 at 300") << 10.0 << 300 << 118;
    QTest::newRow("10.00 at 600") << 10.0 << 600 << 236;
    // 12.34 / 25.4 x 300 is 145.75 and gives 145; rounding would give 146.
    QTest::newRow("12.34 at 300") << 12.34 << 300 << 145;
    QTest::newRow("12.34 at 600") << 12.34 << 600 << 291;
    // 84.05 mm gives 992.72 and so 992 dots, the width of the printed pass in the render tests.
    QTest::newRow("84.05 at 300") << 84.05 << 300 << 992;
    QTest::newRow("84.05 at 600") << 84.05 << 600 << 1985;
    QTest::newRow("53.03 at 300") << 53.03 << 300 << 626;
    // 1252.68 becomes 1252, twice the 626 dots at 300 dpi. Doubling does not hold in general: 992
    // becomes 1985 in the row for 84.05.
    QTest::newRow("53.03 at 600") << 53.03 << 600 << 1252;
}

void TstPassLayout::millimetresToDots()
{
    QFETCH(double, mm);
    QFETCH(int, dpi);
    QFETCH(int, dots);
    QCOMPARE(mmToDots(mm, dpi), dots);
}

void TstPassLayout::formSizes_data()
{
    QTest::addColumn<QSize>("form");
    // A form's size is either in pixels, with the card's millimetres taken from sizeX and sizeY,
    // or in tenths of a millimetre, with the card's size following from the form itself.
    QTest::addColumn<bool>("tenths");
    QTest::addColumn<double>("sizeX");
    QTest::addColumn<double>("sizeY");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<double>("cardWidth");
    QTest::addColumn<double>("cardHeight");
    QTest::newRow("landscape pixels")
        << QSize(320, 200) << false << 84.05 << 53.03 << QSize(320, 200) << 84.05 << 53.03;
    // For a form wider than it is high the larger size goes to the width, whichever way round the
    // two are given.
    QTest::newRow("landscape pixels, sizes swapped")
        << QSize(320, 200) << false << 53.03 << 84.05 << QSize(320, 200) << 84.05 << 53.03;
    // A portrait form keeps the sizes as given, so the card's width stays 84.05 here. The print
    // size below is turned instead.
    QTest::newRow("portrait pixels") << QSize(200, 320) << false << 84.05 << 53.03 << QSize(200, 320) << 84.05
                                     << 53.03;
    // Equal sides do not count as landscape, so 53.03 stays the width.
    QTest::newRow("square pixels, no swap")
        << QSize(300, 300) << false << 53.03 << 84.05 << QSize(300, 300) << 53.03 << 84.05;
    // 856 tenths are 85.6 mm. The surface is scaled until a limit is met: 600 / 856 x 540 is
    // 378.5, which becomes 379.
    QTest::newRow("tenths landscape")
        << QSize(856, 540) << true << 0.0 << 0.0 << QSize(600, 379) << 85.6 << 54.0;
    QTest::newRow("tenths portrait") << QSize(540, 856) << true << 0.0 << 0.0 << QSize(379, 600) << 54.0
                                     << 85.6;
    // For a square the limit of 450 on the shorter side is met first, so the surface is 450 and
    // not 600 wide.
    QTest::newRow("tenths square") << QSize(500, 500) << true << 0.0 << 0.0 << QSize(450, 450) << 50.0
                                   << 50.0;
    // Small forms are enlarged as well: 200 x 100 grows threefold to 600 x 300.
    QTest::newRow("tenths small") << QSize(200, 100) << true << 0.0 << 0.0 << QSize(600, 300) << 20.0 << 10.0;
}

void TstPassLayout::formSizes()
{
    QFETCH(QSize, form);
    QFETCH(bool, tenths);
    QFETCH(double, sizeX);
    QFETCH(double, sizeY);
    QFETCH(QSize, client);
    QFETCH(double, cardWidth);
    QFETCH(double, cardHeight);
    SchemItem it;
    it.kind = ItemKind::Form;
    it.rect = QRect(QPoint(0, 0), form);
    // The unit is told by the form's text: a null string means tenths, while the text a new
    // SchemItem starts with means pixels.
    if (tenths)
        it.text = QString();
    const FormSize f = formSize(it, sizeX, sizeY);
    QCOMPARE(f.client, client);
    QCOMPARE(f.cardWidth, cardWidth);
    QCOMPARE(f.cardHeight, cardHeight);
    // The longer side is held to 600 and the shorter to 450, whichever way the form lies. The
    // pixel rows are within these limits as given.
    QVERIFY(std::max(f.client.width(), f.client.height()) <= 600);
    QVERIFY(std::min(f.client.width(), f.client.height()) <= 450);
}

void TstPassLayout::printSizeAlongTheLongerSide_data()
{
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QSizeF>("card");
    QTest::newRow("landscape") << QSize(320, 200) << QSizeF(84.05, 53.03);
    // For printing the longer millimetre size follows the longer pixel side, so a portrait form is
    // 53.03 wide.
    QTest::newRow("portrait") << QSize(200, 320) << QSizeF(53.03, 84.05);
    // Equal sides are treated like portrait: the smaller size becomes the width.
    QTest::newRow("square") << QSize(300, 300) << QSizeF(53.03, 84.05);
}

void TstPassLayout::printSizeAlongTheLongerSide()
{
    QFETCH(QSize, form);
    QFETCH(QSizeF, card);
    SchemItem it;
    it.rect = QRect(QPoint(0, 0), form);
    QCOMPARE(printCardSize(it, 84.05, 53.03), card);
}

void TstPassLayout::previewPlacement_data()
{
    // The page and the offsets are in millimetres; the expected picture, white page and surface
    // corner are in screen pixels.
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<double>("offsetX");
    QTest::addColumn<double>("offsetY");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("white");
    QTest::addColumn<QPoint>("surface");
    // The form's own scale sets the preview's: 320 / 84.05 across and 200 / 53.03 down. So 200 mm
    // become 761 pixels and 290 mm become 1094. A border of 4 on each side makes the picture 769 x
    // 1102, and the surface starts one pixel inside the page.
    QTest::newRow("no printer, no offset")
        << QSizeF(200, 290) << 0.0 << 0.0 << QSize(769, 1102) << QRect(4, 4, 761, 1094) << QPoint(5, 5);
    // 10 mm across are 38 pixels and 20.5 mm down are 77; added to the corner at 5 they give 43
    // and 82.
    QTest::newRow("no printer, offsets")
        << QSizeF(200, 290) << 10.0 << 20.5 << QSize(769, 1102) << QRect(4, 4, 761, 1094) << QPoint(43, 82);
    // Offsets equal to the card's own size move the surface by exactly its 320 x 200 pixels, from
    // 5, 5 to 325, 205.
    QTest::newRow("A4 printable area") << QSizeF(203.2, 289.4) << 84.05 << 53.03 << QSize(782, 1099)
                                       << QRect(4, 4, 774, 1091) << QPoint(325, 205);
}

void TstPassLayout::previewPlacement()
{
    QFETCH(QSizeF, page);
    QFETCH(double, offsetX);
    QFETCH(double, offsetY);
    QFETCH(QSize, picture);
    QFETCH(QRect, white);
    QFETCH(QPoint, surface);
    const PreviewPlacement p =
        passprint::previewPlacement(QSize(320, 200), 84.05, 53.03, page, offsetX, offsetY);
    QCOMPARE(p.picture, picture);
    QCOMPARE(p.page, white);
    QCOMPARE(p.surface, surface);
    // Without a printer to ask, the preview assumes a page of 200 x 290 mm.
    QCOMPARE(previewPage(std::nullopt), QSizeF(200, 290));
    QCOMPARE(previewPage(QSizeF(100, 50)), QSizeF(100, 50));
}

void TstPassLayout::textFit_data()
{
    // The text is 10 dots a point wide.
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("itemWidth");
    // Alignment 0 is left, 1 is right and 2 is centred.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("finalPoints");
    QTest::addColumn<int>("x");
    // 15 points are 150 dots wide, more than 95. The size goes down to 9, whose 90 dots are the
    // first to fit.
    QTest::newRow("wider shrinks to fit") << 15 << 95 << 0 << 9 << 0;
    // The free space is measured after shrinking: 95 - 90 leaves 5 in front of the text.
    QTest::newRow("wider shrinks to fit, right") << 15 << 95 << 1 << 9 << 5;
    // Shrinking stops at 1 point even if the text is still too wide. Its 10 dots do not fit into
    // 3, and x stays 0 instead of turning negative.
    QTest::newRow("wider down to the floor") << 5 << 3 << 2 << 1 << 0;
    QTest::newRow("size 0 starts at the floor") << 0 << 100 << 0 << 1 << 0;
    QTest::newRow("narrower left") << 5 << 100 << 0 << 5 << 0;
    QTest::newRow("narrower right") << 5 << 100 << 1 << 5 << 50;
    // An odd remainder is cut down: (101 - 50) / 2 gives 25.
    QTest::newRow("narrower centred") << 5 << 101 << 2 << 5 << 25;
    QTest::newRow("equal right") << 10 << 100 << 1 << 10 << 0;
    QTest::newRow("equal centred") << 10 << 100 << 2 << 10 << 0;
}

void TstPassLayout::textFit()
{
    QFETCH(int, points);
    QFETCH(int, itemWidth);
    QFETCH(int, alignment);
    QFETCH(int, finalPoints);
    QFETCH(int, x);
    // The measuring function is passed in, so a simple rule can replace real font metrics and the
    // result does not depend on installed fonts.
    const TextFit f = fitText(points, itemWidth, alignment, [](int pt) { return pt * 10; });
    QCOMPARE(f.points, finalPoints);
    QCOMPARE(f.width, finalPoints * 10);
    QCOMPARE(f.x, x);
}

void TstPassLayout::roundingHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    // An exact half goes to the even neighbour, so 12.5 goes down and 13.5 goes up. Anything past
    // the half rounds up as usual.
    QTest::newRow("12.5") << 12.5 << 12;
    QTest::newRow("13.5") << 13.5 << 14;
    QTest::newRow("12.51") << 12.51 << 13;
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("2.4") << 2.4 << 2;
}

void TstPassLayout::roundingHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(roundEven(value), rounded);
}

void TstPassLayout::windowsColours()
{
    QCOMPARE(windowsColor(0x0000FF), QColor(255, 0, 0));
    QCOMPARE(windowsColor(0x00FF00), QColor(0, 255, 0));
    QCOMPARE(windowsColor(0xFF0000), QColor(0, 0, 255));
    // The low byte is red and the high one blue, so 0x123456 has red 0x56, green 0x34 and blue
    // 0x12.
    QCOMPARE(windowsColor(0x123456), QColor(0x56, 0x34, 0x12));
    QCOMPARE(windowsColor(0), QColor(Qt::black));
    // Points become pixels at 96 to the inch: 12 x 96 / 72 is 16, and for 8 points 10.67 rounds to
    // 11.
    QCOMPARE(pixelsOfPoints(12), 16);
    QCOMPARE(pixelsOfPoints(8), 11);
    QCOMPARE(pixelsOfPoints(9), 12);
}

void TstPassLayout::fontNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<bool>("refused");
    QTest::newRow("face only") << "Times New Roman"
                               << "Times New Roman" << 0 << false;
    QTest::newRow("Cyrillic charset") << "Arial#ch=204"
                                      << "Arial" << 204 << false;
    // A charset below 1 is accepted and becomes 0, the same as a name without a charset.
    QTest::newRow("below 1") << "Arial#ch=0"
                             << "Arial" << 0 << false;
    QTest::newRow("negative") << "Arial#ch=-3"
                              << "Arial" << 0 << false;
    // In the refused rows the face and charset columns are only fillers, as the check ends in the
    // catch branch.
    QTest::newRow("not a number") << "Arial#ch=abc"
                                  << "" << 0 << true;
    QTest::newRow("nothing after") << "Arial#ch="
                                   << "" << 0 << true;
}

void TstPassLayout::fontNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, face);
    QFETCH(int, charset);
    QFETCH(bool, refused);
    try {
        const FontName f = parseFontName(stored);
        // Catches a name that was parsed although the row expects a refusal.
        QVERIFY(!refused);
        QCOMPARE(f.face, face);
        QCOMPARE(f.charset, charset);
    } catch (const LayoutError& e) {
        QVERIFY(refused);
        // The message has to contain the stored name, so the bad item can be found in the layout.
        QVERIFY(e.text().contains(stored));
    }
}

void TstPassLayout::kindsInPlacingOrder()
{
    // Surrounding spaces are dropped but case counts: "form" is not a form.
    QCOMPARE(kindOf(QStringLiteral("  FotoDb ")), ItemKind::FotoDb);
    QCOMPARE(kindOf(QStringLiteral("Form")), ItemKind::Form);
    QCOMPARE(kindOf(QStringLiteral("form")), ItemKind::Other);
    QList<SchemItem> items;
    // As "order by ITEMTYPE" returns them.
    for (const char* t : {"Bevel", "DBField", "DBField ", "Form", "FotoDb", "Image", "Line", "Title"}) {
        SchemItem it;
        it.type = QLatin1String(t);
        it.kind = kindOf(it.type);
        // The field carries the item's position in the input, so the expected list can show where
        // each item moved from.
        it.field = QString::number(items.size());
        items.append(it);
    }
    QStringList order;
    for (const SchemItem& it : inKindOrder(items))
        order << it.type.trimmed() + it.field;
    // The form goes first and the texts last, because later items are placed over earlier ones.
    // Two items of one kind keep their input order, as DBField1 and DBField2 show.
    QCOMPARE(order, (QStringList{"Form3", "Image5", "Bevel0", "Line6", "FotoDb4", "Title7", "DBField1",
                                 "DBField2"}));
}

void TstPassLayout::settingsDefaultsAndRoundTrip()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Velcora.INI")));
    // The directory is new, so this reads a file without any entries and gets the defaults.
    PrintSettings s = readSettings(ini);
    QCOMPARE(s.schema, -1);
    QCOMPARE(s.sizeXmm(), 84.05);
    QCOMPARE(s.sizeYmm(), 53.03);
    QCOMPARE(s.offsetXmm(), 0.0);
    QVERIFY(s.stretch);
    s.schema = 7;
    s.offsetX = 10;
    s.offsetY = 20;
    // The vertical offset is split in two entries: 20 whole millimetres and 50 hundredths make
    // 20.5.
    s.offsetY1 = 50;
    s.stretch = false;
    writeSettings(ini, s);
    const PrintSettings back = readSettings(ini);
    QCOMPARE(back.schema, 7);
    QCOMPARE(back.offsetXmm(), 10.0);
    QCOMPARE(back.offsetYmm(), 20.5);
    QVERIFY(!back.stretch);
    // Reads the raw entry as well, since a misspelt section or key used by both reading and
    // writing would still pass the round trip.
    QCOMPARE(ini.readString(QStringLiteral("Печать пропуска"), QStringLiteral("Смещение Y1")),
             QStringLiteral("50"));
}

QTEST_GUILESS_MAIN(TstPassLayout)
#include "tst_passlayout.moc"
