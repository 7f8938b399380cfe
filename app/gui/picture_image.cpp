/*
 * Copies a picture into a new QImage whose format follows the bits per pixel, with BGR888 for all
 * depths but 8 and 32.
 */
#include "app/gui/picture_image.h"

#include <cstring>

namespace tarvok::gui {

QImage PictureToImage(const Picture& picture)
{
    if (picture.Empty()) return {};
    QImage::Format format = QImage::Format_BGR888;
    if (picture.BitsPerPixel() == 8) format = QImage::Format_Indexed8;
    if (picture.BitsPerPixel() == 32) format = QImage::Format_RGB32;  // bytes blue, green, red, unused
    QImage image(picture.Width(), picture.Height(), format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours;
        for (const std::uint32_t entry : picture.Palette()) colours.push_back(qRgb((entry >> 16) & 0xFF, (entry >> 8) & 0xFF, entry & 0xFF));
        image.setColorTable(colours);
    }
    // QImage pads its lines to four bytes, so rows are copied singly: 5 pixels of 24 bits are 15
    // bytes in a line of 16.
    const auto bytesPerLine = static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.BitsPerPixel() / 8);
    for (int y = 0; y < picture.Height(); ++y) std::memcpy(image.scanLine(y), picture.ScanLine(y), bytesPerLine);
    return image;
}

}  // namespace tarvok::gui
