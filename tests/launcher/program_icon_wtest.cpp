// The program's icon and the launcher's vocabulary button are one drawing: the SVG file that
// is installed as the application icon.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QToolButton>

#include "launcher/LauncherPictures.h"
#include "launcher/TolvaneU.h"
#include "support/ProgramFixture.h"

namespace {

class ProgramIcon : public ProgramFixture {};

QImage Picture(const QIcon& icon, int side) {
    QImage image =
        icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

TEST_F(ProgramIcon, IsTheInstalledSvgAndTheLaunchersBook) {
    // The file the install rules put into the hicolor theme, beside this test in the sources.
    QFile installed(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                    QStringLiteral("/../../data/icons/tolvane.svg"));
    QFile compiled(QStringLiteral(":/launcher/book.svg"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly)) << "the book is not compiled into the program";
    EXPECT_EQ(compiled.readAll(), installed.readAll());

    WriteQuietStartFiles();
    StartProgram();
    EXPECT_EQ(Picture(Control<QToolButton>(Tolvane, "Dictionary")->icon(), 48),
              Picture(LauncherPictures::ProgramIcon(), 48))
        << "the launcher's book and the program's icon differ";
    EndProgram();
}

TEST_F(ProgramIcon, ShowsTheBookAtEverySizeOfADesktop) {
    const QIcon icon = LauncherPictures::ProgramIcon();
    // At 16 pixels the ribbon is one pixel wide and only partly covers any: from 32 up each
    // part of the book covers whole pixels.
    EXPECT_FALSE(Picture(icon, 16).isNull());
    for (const int side : {32, 48, 64, 256}) {
        SCOPED_TRACE(side);
        const QImage picture = Picture(icon, side);
        ASSERT_EQ(picture.size(), QSize(side, side)) << "drawn at this size, not scaled";
        // The open pages in the middle of each half, the red ribbon below the spine, and the
        // transparent corners around the book.
        const auto at = [&](double x, double y) {
            return QColor(picture.pixel(int(x * side / 48), int(y * side / 48)));
        };
        EXPECT_EQ(at(14, 30).rgb(), QColor(0xfa, 0xf6, 0xe6).rgb());
        EXPECT_EQ(at(34, 30).rgb(), QColor(0xfa, 0xf6, 0xe6).rgb());
        EXPECT_EQ(at(24, 43.5).rgb(), QColor(0xaa, 0x1e, 0x1e).rgb());
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(picture.pixel(side - 1, side - 1)), 0);
    }
}

}  // namespace
