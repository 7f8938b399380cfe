#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvok {

// Texts the program did not write itself (a record from outside, a name or label the kernel's
// files give) before they reach the terminal, the record or the page.

// A character a terminal or a browser acts on instead of showing it, or that is not drawn but
// changes what is around it: a control character (C0, DEL, C1), a format character (bidirectional
// controls such as U+202E, zero-width characters such as U+200B, the soft hyphen, the byte order
// mark) or the line and paragraph separators.
bool IsHiddenCharacter(char32_t character);

// Whether the text holds a hidden character or bytes that are no UTF-8.
bool HasHiddenCharacters(std::string_view text);

// The text as it may be shown: control characters and separators become a blank, format
// characters are dropped, bytes that are no UTF-8 become U+FFFD, runs of blanks one blank, no
// blank at either end; longer than maxCharacters, it is cut there and ends in "…".
std::string CleanOutsideText(std::string_view text, std::size_t maxCharacters);

}  // namespace tarvok
