/*
 * Checks the small parts of the window apart from it: pictures turned into Qt images, the stored
 * info caption, message texts and the button's caption position. Each test feeds in bytes or text
 * made by hand and compares exact results.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "app/gui/gradient_button.h"
#include "app/gui/info_caption.h"
#include "app/gui/message_boxes.h"
#include "app/gui/picture_image.h"

namespace tarvok::gui {
namespace {

TEST(PictureImage, KeepsColoursAndTheTopRowOnTop)
{
    for (const int bits : {24, 32}) {
        Picture picture(3, 2, bits);
        picture.Fill(0, 0, 0);
        // Blue, green, red bytes; the top row is ScanLine(0).
        std::uint8_t* top = picture.ScanLine(0) + 2 * (bits / 8);
        // The pointer stands at pixel 2 of the top row: byte 6 with 24 bits, byte 8 with 32.
        top[0] = 30, top[1] = 20, top[2] = 10;
        const QImage image = PictureToImage(picture);
        ASSERT_EQ(image.size(), QSize(3, 2)) << bits;
        EXPECT_EQ(image.pixelColor(2, 0), QColor(10, 20, 30)) << bits;
        EXPECT_EQ(image.pixelColor(2, 1), QColor(0, 0, 0)) << bits;
    }
}

TEST(PictureImage, EightBitPicturesGoThroughThePalette)
{
    Picture picture(2, 1, 8);
    // Palette entries hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    picture.Palette()[7] = 0x00A0B0C0;
    picture.ScanLine(0)[1] = 7;
    const QImage image = PictureToImage(picture);
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0xA0, 0xB0, 0xC0));
    EXPECT_TRUE(PictureToImage(Picture()).isNull());
}

TEST(InfoCaption, NegatingTwiceGivesTheBytesBack)
{
    // The first byte is the length, so three bytes are negated modulo 256: 0x41 becomes 0x100 -
    // 0x41 = 0xBF, 0x00 stays, 0xFF becomes 0x01.
    std::array<std::uint8_t, 5> bytes = {3, 0x41, 0x00, 0xFF, 0x77};
    NegateBytes(bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 5>{3, 0xBF, 0x00, 0x01, 0x77}));  // bytes beyond the length stay
    NegateBytes(bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 5>{3, 0x41, 0x00, 0xFF, 0x77}));

    // A length beyond the bytes present stops at the end.
    std::array<std::uint8_t, 2> shortString = {9, 0x10};
    NegateBytes(shortString);
    EXPECT_EQ(shortString[1], 0xF0);
}

TEST(InfoCaption, IsTheStoredTwentyNineCharacters)
{
    const std::string caption = InfoCaption();
    EXPECT_EQ(caption.size(), 29u);
    EXPECT_EQ(caption.rfind("(c) ", 0), 0u);
}

TEST(MessageText, CarriageReturnsBreakLines)
{
    EXPECT_EQ(MessageText("Zeile 1\rZeile 2\r\rEnde"), QStringLiteral("Zeile 1\nZeile 2\n\nEnde"));
}

TEST(GradientButton, TrailingBlanksMoveTheCaptionLeft)
{
    GradientButton button(QStringLiteral("Probe"), QStringLiteral("400"), Qt::blue, nullptr);
    button.resize(200, 36);
    // The position without blanks is the yardstick, taken at the same button size.
    const int centred = button.CaptionLeft();
    button.setText(QStringLiteral("400          "));
    EXPECT_LT(button.CaptionLeft(), centred);
}

}  // namespace
}  // namespace tarvok::gui
