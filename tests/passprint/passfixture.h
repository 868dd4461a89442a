/*
 * Fills a fixture database with layouts and holders and makes the small images whose colours the
 * tests later look for in drawn output. A layout is a code and a name; its items are separate rows
 * tied to it by that same code. Images travel from a plain QImage through an in-memory encoder
 * into an item's bitmap or a photo table. The holders are written under fixed keys, which the
 * requests in the tests repeat, so a key changed here has to change there too. Both test classes
 * that use the holders add them once, before their other slots run.
 */
#pragma once
// Pass layouts and holders in a fixture database with the pass-office
// tables: layouts and items written as the layout designer writes them,
// pictures as BMP or JPEG blobs, and the people and cards the passes show.

#include "core/coresupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QVariant>

namespace passtest
{

// One SCHEMITEMS row; unset columns stay NULL.
struct Item {
    QString type;
    QRect rect;
    // Colours are stored as Windows integers with red in the low byte, so 0x0000FF is red and
    // 0xFF0000 is blue.
    QVariant color, text, field, bitmap, fontName, fontSize, italic, bold, under, strike, fontColor,
        transparent, alignment;
};

inline void addLayout(db::Database& d, int code, const QString& name)
{
    d.execute(QStringLiteral("insert into SCHEMS (CODESCHEM, NAMESCHEM) values (?, ?)"), {code, name});
}

// The values are bound by position: the column list, the question marks and the value list must
// keep the same order and length. An item given only a type stores 0 for its left, top, width and
// height, because that is what a default QRect reports.
inline void addItem(db::Database& d, int code, const Item& it)
{
    d.execute(
        QStringLiteral("insert into SCHEMITEMS (CODESCHEM, ITEMTYPE, ITEMLEFT, ITEMTOP, ITEMWIDTH, "
                       "ITEMHEIGHT, ITEMCOLOR, ITEMTEXT, ITEMFIELD, BITMAP, FONTNAME, FONTSIZE, FONTITALIC, "
                       "FONTBOLD, FONTUNDER, FONTSTRIKE, FONTCOLOR, TRANSPARENT, ITEMALLIGMENT) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {code, it.type, it.rect.x(), it.rect.y(), it.rect.width(), it.rect.height(), it.color, it.text,
         it.field, it.bitmap, it.fontName, it.fontSize, it.italic, it.bold, it.under, it.strike, it.fontColor,
         it.transparent, it.alignment});
}

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    // The buffer writes straight into the array, so the array has to be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps JPEG colours close enough to the originals for the tolerance of the pixel
    // checks.
    image.save(&buffer, format, 95);
    return bytes;
}

inline QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Red, green, blue and yellow quarters (top-left, top-right, bottom-left,
// bottom-right).
inline QImage fourColours(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // The right and bottom quarters take the remainder, so an odd size is still covered: a width
    // of 5 gives 2 and 3. This matters because a new QImage has undefined pixels.
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, size.width() - w, h, Qt::green);
    p.fillRect(0, h, w, size.height() - h, Qt::blue);
    p.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

// Colours within a tolerance (JPEG and smoothing).
inline bool near(QRgb a, QColor b, int tolerance = 40)
{
    // Each channel is compared alone and alpha is ignored. With the default tolerance, (215, 40,
    // 0) still counts as red while (214, 0, 0) does not.
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The holders: staff employee 1 with card 100, outside employee 2 without a
// card, staff employee 3 without a card, guest card 200, vehicle card 300.
inline void addHolders(db::Database& d)
{
    // The department, profession and organisation come first because the people below refer to
    // them by the codes 10, 20 and 30.
    d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (10, 'Цех \"Северный\"')"));
    d.execute(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (20, 'Слесарь')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (30, 'ООО \"Ромашка\"')"));
    // NUM_KD is the CODE in eight hexadecimal digits: 12345 is 00003039. The guest's 777 and the
    // vehicle's 888 follow the same rule.
    d.execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, DEPAR, JOB, LEVEL_KD, "
                       "DATE_KD, OFF_KD) values (100, 12345, '00003039', 'Т-7', 'Иванов', 'Пётр', "
                       "'Цех \"Северный\"', 'Слесарь', 3, '2026-02-01', 'каб. 5')"));
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (100, '2027-03-31')"));
    // The word in NUM is a trap: staff passes show TABN, so a read of the wrong column would be
    // visible in the result. The outside employee below has the trap the other way round, in TABN.
    d.execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, DEPARTMENT_ID, "
                       "PROFESSION_ID, TABN, NUM) values (1, '1', 100, 'Иванов', 'Пётр', 10, 20, 'Т-7', "
                       "'неверно')"));
    d.execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, ORG_ID, JOB, "
                       "TABN, NUM, W_PHONE, H_PHONE, H_ADDR, P_NUM, P_ISSUED, P_ISSUEDAY, DATE_BRS) values "
                       "(2, '0', 'Петрова', 'Анна', 'Олеговна', 30, 'Курьер', 'неверно', 'Н-55', '1234', "
                       "'5678', 'ул. Лесная, 1', '4500 123456', 'ОВД', '2010-07-08', '1980-05-06')"));
    d.execute(
        QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, DEPARTMENT_ID, PROFESSION_ID, "
                       "TABN, NUM) values (3, '1', 'Сидоров', 10, 20, 'Т-9', 'неверно')"));
    d.execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, NUMBER_) values (200, 777, '00000309', "
                       "'Гость', 'Г-1')"));
    d.execute(
        QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, NUMBER_, DEPAR) values (300, 888, '00000378', "
                       "'А123ВС', 'Транспорт')"));
}

} // namespace passtest
