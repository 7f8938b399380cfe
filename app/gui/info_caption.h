#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tarvok::gui {

// Replaces each of the n bytes after a length-prefixed string's length byte n by 256 - b (mod 256).
// The length is clamped to the bytes that follow it.
void NegateBytes(std::span<std::uint8_t> lengthPrefixed);

// The caption of the second button on the "Info" page, kept in negated form.
std::string InfoCaption();

}  // namespace tarvok::gui
