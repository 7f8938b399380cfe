/*
 * Restores a caption from its stored form: InfoCaption lets NegateBytes work in place on a private
 * copy, then cuts the text out by the length byte, which the negation leaves alone.
 */
#include "app/gui/info_caption.h"

#include <algorithm>

namespace tarvok::gui {
namespace {

// One length byte of 29, then the 29 negated bytes of the caption.
constexpr std::array<std::uint8_t, 30> kNegatedCaption = {
    0x1D, 0xD8, 0x9D, 0xD7, 0xE0, 0xCE, 0xD0, 0xCE, 0xCA, 0xE0, 0xAC, 0x9F, 0x8E, 0x8A, 0x91,
    0x95, 0xD3, 0xBB, 0x92, 0x8C, 0x89, 0x97, 0x9D, 0x95, 0x94, 0x9B, 0x8E, 0xD2, 0xD2, 0xD2};

}  // namespace

void NegateBytes(std::span<std::uint8_t> lengthPrefixed)
{
    // On an empty span, size() - 1 below would wrap round to a huge count.
    if (lengthPrefixed.empty()) return;
    const std::size_t count = std::min<std::size_t>(lengthPrefixed[0], lengthPrefixed.size() - 1);
    // A byte of 1 becomes 255 and 255 becomes 1; 0 gives 256, which the cast brings back to 0.
    for (std::size_t i = 1; i <= count; ++i) lengthPrefixed[i] = static_cast<std::uint8_t>(256 - lengthPrefixed[i]);
}

std::string InfoCaption()
{
    std::array<std::uint8_t, kNegatedCaption.size()> copy = kNegatedCaption;
    NegateBytes(copy);
    return std::string(copy.begin() + 1, copy.begin() + 1 + copy[0]);
}

}  // namespace tarvok::gui
