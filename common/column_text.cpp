/*
 * Measures, pads and cuts UTF-8 text by code points, counting the bytes that begin one.
 */
#include "common/column_text.h"

namespace tarvok {
namespace {

// Continuation bytes have the bit form 10xxxxxx, so the two bytes of "ü" count once.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::size_t ShownWidth(const std::string& text)
{
    std::size_t shown = 0;
    for (const char byte : text) shown += StartsCharacter(byte) ? 1 : 0;
    return shown;
}

std::string ColumnText(const std::string& text, std::size_t width, bool right)
{
    const std::size_t shown = ShownWidth(text);
    if (shown >= width) return text;
    const std::string fill(width - shown, ' ');
    return right ? fill + text : text + fill;
}

std::string FittedText(const std::string& text, std::size_t width)
{
    if (ShownWidth(text) <= width) return text;
    std::string cut;
    std::size_t shown = 0;
    for (const char byte : text) {
        // Stops only at a byte that begins a character, so none is split; one place is kept for
        // the ellipsis: "Quicksort" at width 5 becomes "Quic…".
        if (StartsCharacter(byte) && ++shown > width - 1) break;
        cut += byte;
    }
    return cut + "…";
}

}  // namespace tarvok
