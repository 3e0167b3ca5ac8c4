/*
 * Paints the launcher's icons at run time, in two ways. The calendar, notepad, gears and door are
 * lambdas of painter calls on a 48 by 48 square, which Draw runs once for each scale; the book
 * comes from the compiled-in SVG, which DrawBook renders at the sizes asked for. Both ways give a
 * QIcon holding several pixmaps, from which Qt picks one to suit the place and the screen. Pixmaps
 * need the GUI application object, so an icon can be made only after that exists.
 */
#include "launcher/LauncherPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>
#include <QtMath>
#include <functional>
#include <initializer_list>

// The resources of a static library are linked in only when something calls for them.
static void LoadBookResource() { Q_INIT_RESOURCE(LauncherPictures); }

namespace LauncherPictures {
namespace {

constexpr int kSide = 48;

// The lambda runs twice and must draw the same each time. It works in units of 0 to 48 at both
// scales: on the 96-pixel pixmap the ratio of 2 makes the painter double every coordinate.
QIcon Draw(const std::function<void(QPainter&)>& paint) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(kSide * scale, kSide * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The book is the program's icon as well: one drawing, kept as the SVG file that is installed
// as the application icon and compiled into the program.
// Each side in pixels, and each at the device pixel ratios given, from the one drawing.
QIcon DrawBook(std::initializer_list<int> sides, std::initializer_list<int> scales) {
    // A static is initialised once, so the resource is registered at the first book drawn, before
    // the renderer looks for it. The helper stands outside the namespace because Q_INIT_RESOURCE
    // does not work inside one.
    static const bool loaded = (LoadBookResource(), true);
    (void)loaded;
    QSvgRenderer book(QStringLiteral(":/launcher/book.svg"));
    QIcon icon;
    for (int side : sides)
        for (int scale : scales) {
            QPixmap pixmap(side * scale, side * scale);
            pixmap.setDevicePixelRatio(scale);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            // The target is given in logical units, side and not side * scale, since the painter
            // already applies the pixmap's ratio.
            book.render(&p, QRectF(0, 0, side, side));
            icon.addPixmap(pixmap);
        }
    return icon;
}

QPen Outline(qreal width = 2.0) {
    return QPen(QColor(40, 40, 40), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

QIcon Book() { return DrawBook({kSide}, {1, 2}); }

QIcon ProgramIcon() { return DrawBook({16, 22, 24, 32, 48, 64, 128, 256}, {1}); }

QIcon Calendar() {
    return Draw([](QPainter& p) {
        p.setPen(Outline());
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(6, 9, 36, 33), 3, 3);
        p.setBrush(QColor(200, 40, 40));
        p.drawRoundedRect(QRectF(6, 9, 36, 10), 3, 3);
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(14, 5, 3, 8));
        p.drawRect(QRectF(31, 5, 3, 8));
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                p.setBrush(row == 1 && col == 2 ? QColor(200, 40, 40) : QColor(120, 120, 120));
                // The last cell starts at x = 11 + 3 * 7.5 = 33.5 and y = 23 + 2 * 6 = 35, so the
                // grid ends at (38, 38.5), inside the page's edge at 42.
                p.drawRect(QRectF(11 + col * 7.5, 23 + row * 6, 4.5, 3.5));
            }
    });
}

QIcon Notepad() {
    return Draw([](QPainter& p) {
        p.setPen(Outline());
        p.setBrush(QColor(255, 250, 200));
        p.drawRect(QRectF(9, 7, 28, 36));
        p.setPen(QPen(QColor(90, 130, 200), 1.2));
        for (int y = 15; y <= 37; y += 5) p.drawLine(QPointF(13, y), QPointF(33, y));
        // A pencil across the page.
        p.save();
        // The origin moves first, so that the turn is about (34, 30). The pencil is then drawn
        // upright in its own coordinates, and its point (1, 10) lands near (42, 36), beyond the
        // page's right edge.
        p.translate(34, 30);
        p.rotate(-50);
        p.setPen(Outline(1.5));
        p.setBrush(QColor(240, 180, 40));
        p.drawRect(QRectF(-2, -16, 6, 20));
        p.setBrush(QColor(240, 210, 170));
        QPolygonF tip;
        tip << QPointF(-2, 4) << QPointF(4, 4) << QPointF(1, 10);
        p.drawPolygon(tip);
        p.restore();
    });
}

QIcon Gears() {
    return Draw([](QPainter& p) {
        auto gear = [&p](QPointF c, qreal r, int teeth, QColor color) {
            QPainterPath path;
            // Each tooth takes two steps, one at the full radius and one at 0.78 of it. With 8
            // teeth a step is 22.5 degrees, and the radius 14 alternates with 10.92; the line from
            // one step's end to the next step's start makes the tooth's flank.
            for (int i = 0; i < teeth * 2; ++i) {
                const qreal a0 = M_PI * i / teeth;
                const qreal a1 = M_PI * (i + 1) / teeth;
                const qreal rr = (i % 2 == 0) ? r : r * 0.78;
                const QPointF p0 = c + QPointF(rr * qCos(a0), rr * qSin(a0));
                const QPointF p1 = c + QPointF(rr * qCos(a1), rr * qSin(a1));
                if (i == 0)
                    path.moveTo(p0);
                else
                    path.lineTo(p0);
                path.lineTo(p1);
            }
            path.closeSubpath();
            // Under the path's default odd-even fill, this inner circle stays an open hole.
            path.addEllipse(c, r * 0.3, r * 0.3);
            p.setPen(Outline(1.5));
            p.setBrush(color);
            p.drawPath(path);
        };
        gear(QPointF(19, 20), 14, 8, QColor(150, 160, 175));
        gear(QPointF(34, 34), 10, 6, QColor(200, 150, 60));
    });
}

QIcon Door() {
    return Draw([](QPainter& p) {
        p.setPen(Outline());
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(10, 5, 26, 38));
        // The door standing open, and an arrow leaving through it.
        QPolygonF leaf;
        // The leaf's lowest corner is at 47, and half the 2-unit pen brings it just to the
        // picture's edge at 48.
        leaf << QPointF(10, 5) << QPointF(24, 10) << QPointF(24, 47) << QPointF(10, 43);
        p.setBrush(QColor(150, 95, 45));
        p.drawPolygon(leaf);
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QPointF(21, 27), 1.6, 1.6);
        p.setPen(QPen(QColor(0, 120, 0), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(28, 24), QPointF(44, 24));
        p.drawLine(QPointF(38, 18), QPointF(44, 24));
        p.drawLine(QPointF(38, 30), QPointF(44, 24));
    });
}

}  // namespace LauncherPictures
