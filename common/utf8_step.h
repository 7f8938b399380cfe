#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvok {

// One step through UTF-8 text: the character at a position and how many bytes it takes, or a
// byte that starts no valid sequence (an overlong form, a surrogate, a cut-off sequence, a stray
// continuation byte), which then counts as one byte on its own.
struct Utf8Step {
    char32_t character = 0;
    std::size_t length = 1;
    bool valid = false;
};

inline Utf8Step NextUtf8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t character = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, character = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, character = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, character = lead & 0x07u, least = 0x10000;
    } else {
        return {lead, 1, false};
    }
    if (at + length > text.size()) return {lead, 1, false};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return {lead, 1, false};
        character = (character << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    if (character < least || surrogate || character > 0x10FFFF) return {lead, 1, false};
    return {character, length, true};
}

// A control character: C0 (below a blank), DEL or C1 (U+0080 to U+009F). Terminals act on them,
// and XML allows only tab, line feed and carriage return among them.
inline bool IsControlCharacter(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

}  // namespace tarvok
