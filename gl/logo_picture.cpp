#include "gl/logo_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstring>

namespace tarvok {
namespace {

constexpr int kSide = 256;
constexpr int kTextLeft = 30;
constexpr int kTextTop = 92;
// 40 points at 96 dots per inch: an em of 40 × 96 ÷ 72 = 53 pixels, on every screen alike.
constexpr int kEmPixels = 53;

QFont LogoFont()
{
    QFont font;
    // Liberation Sans has Arial's metrics; where Arial itself is installed it is as good.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kEmPixels);
    return font;
}

}  // namespace

Picture MakeLogoPicture()
{
    QImage image(kSide, kSide, QImage::Format_RGB888);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::white);
        const QFont font = LogoFont();
        painter.setFont(font);
        // The text cell's top is the ascent above the baseline.
        painter.drawText(QPoint(kTextLeft, kTextTop + QFontMetrics(font).ascent()), QStringLiteral("OpenGL"));
    }
    Picture picture(kSide, kSide, 24);
    for (int y = 0; y < kSide; ++y) {
        const uchar* from = image.constScanLine(y);
        std::uint8_t* to = picture.ScanLine(y);
        for (int x = 0; x < kSide; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return picture;
}

}  // namespace tarvok
