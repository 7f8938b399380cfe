/*
 * Cuts kernel text into trimmed text, words and numbers, and gives an empty optional for what it
 * cannot use. The views from Trimmed and WordsOf point into the caller's text, which has to
 * outlive them; ReadTrimmed returns a copy because the text it read ends with the call.
 */
#include "conditions/kernel_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarvok {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> WordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos])) ++pos;
        // After trailing blanks start is already at the end, so no empty word is added.
        if (pos > start) words.push_back(text.substr(start, pos - start));
    }
    return words;
}

std::optional<std::uint64_t> UnsignedOf(std::string_view word)
{
    std::uint64_t value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character that is no digit, so the end pointer is compared to
    // refuse "12kB"; a number beyond 64 bits sets ec.
    if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<std::string> ReadTrimmed(const SystemFiles& files, const std::string& path)
{
    const std::optional<std::string> text = files.Read(path);
    if (!text) return std::nullopt;
    const std::string_view trimmed = Trimmed(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::vector<std::string> ProcessorFolders(const SystemFiles& files)
{
    const std::string base = "/sys/devices/system/cpu";
    std::vector<std::string> folders;
    for (const std::string& name : files.List(base)) {
        // The digits keep out neighbours such as "cpufreq"; the size test keeps out a bare "cpu",
        // since all_of is true for an empty range.
        const bool numbered = name.size() > 3 && name.starts_with("cpu") &&
                              std::all_of(name.begin() + 3, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        if (numbered) folders.push_back(base + "/" + name);
    }
    return folders;
}

}  // namespace tarvok
