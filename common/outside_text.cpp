/*
 * Checks text for characters that act on a display instead of being shown, and rewrites such text
 * for showing. The checker and the cleaner both walk the bytes with NextUtf8 and use the same
 * control and format tests. The checker stops at its first finding; the cleaner re-encodes what it
 * keeps and holds blanks back until another character follows.
 */
#include "common/outside_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/utf8_step.h"

namespace tarvok {
namespace {

// The format characters (Unicode's category Cf) and the line and paragraph separators (Zl, Zp),
// as of Unicode 15; the application test compares them with Qt's character data.
constexpr std::array<std::pair<char32_t, char32_t>, 21> kFormatRanges = {{
    {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},
    {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

bool IsFormatCharacter(char32_t character)
{
    return std::any_of(kFormatRanges.begin(), kFormatRanges.end(),
                       [character](const auto& range) { return character >= range.first && character <= range.second; });
}

// Picks the sequence length by the size of the code point: U+20AC lies below 0x10000 and becomes
// the three bytes E2 82 AC. Surrogates and values past U+10FFFF are not checked for, so the caller
// must not pass them.
void AppendUtf8(std::string& text, char32_t character)
{
    const auto put = [&text](std::uint32_t byte) { text.push_back(static_cast<char>(byte)); };
    const auto c = static_cast<std::uint32_t>(character);
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool IsHiddenCharacter(char32_t character)
{
    return IsControlCharacter(character) || IsFormatCharacter(character);
}

bool HasHiddenCharacters(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = NextUtf8(text, at);
        if (!step.valid || IsHiddenCharacter(step.character)) return true;
        at += step.length;
    }
    return false;
}

std::string CleanOutsideText(std::string_view text, std::size_t maxCharacters)
{
    std::string clean;
    std::size_t characters = 0;
    bool blankPending = false;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = NextUtf8(text, at);
        at += step.length;
        char32_t character = step.valid ? step.character : U'\uFFFD';
        // The two separators are also in kFormatRanges, so they must turn into a blank before the
        // format test, which would drop them and join the words around them.
        const bool separator = character == 0x2028 || character == 0x2029;
        if (IsControlCharacter(character) || separator) character = U' ';
        if (IsFormatCharacter(character)) continue;
        if (character == U' ') {
            // A blank is only noted here, and only once something has been written. Runs thus
            // shrink to one, and blanks at either end never reach the result.
            blankPending = characters > 0;
            continue;
        }
        // A pending blank counts towards the limit: with a limit of 3, "ab c" gives "ab…". The
        // ellipsis itself is not counted, so "abcd" gives "abc…", four characters.
        if (characters + (blankPending ? 1 : 0) >= maxCharacters) {
            clean += "…";
            return clean;
        }
        if (blankPending) {
            clean += ' ';
            ++characters;
            blankPending = false;
        }
        AppendUtf8(clean, character);
        ++characters;
    }
    return clean;
}

}  // namespace tarvok
