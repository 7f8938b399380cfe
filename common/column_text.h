#pragma once
#include <cstddef>
#include <string>

namespace tarvok {

// Terminal tables count characters, not bytes: names hold umlauts.
std::size_t ShownWidth(const std::string& text);

// The text filled with blanks to width characters, on the left when right-aligned.
std::string ColumnText(const std::string& text, std::size_t width, bool right);

// The text cut to at most width characters (at least 1), with "…" as the last one where it was cut.
std::string FittedText(const std::string& text, std::size_t width);

}  // namespace tarvok
