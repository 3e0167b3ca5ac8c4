// Draws the application icon as a desktop draws the entry's icon from the hicolor theme, at 48
// and 256 pixels:  icon_shots ICON.svg DIR  writes DIR/icon-48.png and DIR/icon-256.png.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_shots ICON.svg DIR\n");
        return 2;
    }
    QSvgRenderer icon(QString::fromLocal8Bit(argv[1]));
    if (!icon.isValid()) {
        std::fprintf(stderr, "icon_shots: %s is no SVG picture\n", argv[1]);
        return 1;
    }
    for (const int side : {48, 256}) {
        QImage shot(side, side, QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        QPainter painter(&shot);
        icon.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        const QString file =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/icon-%1.png").arg(side);
        if (!shot.save(file)) {
            std::fprintf(stderr, "icon_shots: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
