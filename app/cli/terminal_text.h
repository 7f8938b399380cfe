#pragma once
#include <string>
#include <string_view>

namespace tarvok {

// Text as the terminal may be given it: every control character but the line feed, and every byte
// that is not valid UTF-8, written out as an escape ("\x1B", "\x9B" for a stray byte, "\u009B"
// for a C1 character), so a record, a host name or a store cannot move the cursor, retitle the
// window or clear the screen. The rest is unchanged.
std::string EscapeControlCharacters(std::string_view utf8);

// EscapeControlCharacters, then in the user's character set.
std::string TerminalText(std::string_view utf8);

}  // namespace tarvok
