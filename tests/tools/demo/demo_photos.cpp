// The demo's photo folder: one small portrait a personnel number, written
// as "<number>.jpg" (or ".JPG" when the number ends with "!"), for the
// import tools' photo tab.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

// Draws a 151 by 168 portrait for each number argument and saves it as a JPEG in the folder given
// first, returning 2 on too few arguments and 1 at the first file that cannot be written, with the
// earlier files left in place.
int main(int argc, char* argv[])
{
    // Drawing text on a QImage needs the fonts a QGuiApplication sets up.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: velcora_demophotos FOLDER NUMBER...\n");
        return 2;
    }
    QDir().mkpath(args[1]);
    for (int i = 2; i < args.size(); ++i) {
        QString number = args[i];
        const bool upper = number.endsWith(QLatin1Char('!'));
        if (upper)
            number.chop(1);
        QImage image(151, 168, QImage::Format_RGB32);
        // The hue follows the argument's position: i = 2 gives 94, i = 10 gives 470 % 360 = 110.
        image.fill(QColor::fromHsv((i * 47) % 360, 40, 235));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 110));
        p.drawEllipse(QRect(20, 115, 111, 90));
        p.setBrush(QColor(235, 200, 170));
        p.drawEllipse(QRect(45, 30, 61, 78));
        p.setPen(Qt::black);
        p.drawText(QRect(0, 4, 151, 20), Qt::AlignCenter, number);
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString file =
            QDir(args[1]).filePath(number + (upper ? QStringLiteral(".JPG") : QStringLiteral(".jpg")));
        if (!image.save(file, "JPEG", 85)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
