#include "common/float_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tarvok {
namespace {

void DropTrailingZeros(std::string& digits)
{
    if (digits.find('.') == std::string::npos) return;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

}  // namespace

std::string FormatGeneral(long double value, char decimalSeparator)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // Round to 15 significant digits first; the exponent of the rounded value picks the notation.
    // to_chars always writes a point, whatever locale the process has set (Qt sets the user's).
    char scientific[64];
    const auto sciEnd = std::to_chars(scientific, scientific + sizeof scientific - 1, value,
                                      std::chars_format::scientific, 14).ptr;
    *sciEnd = '\0';
    const char* e = std::strchr(scientific, 'e');
    const int exponent = std::atoi(e + 1);

    std::string text;
    if (exponent >= 15 || exponent < -5) {
        std::string mantissa(scientific, static_cast<std::size_t>(e - scientific));
        DropTrailingZeros(mantissa);
        text = mantissa + "E" + std::to_string(exponent);
    } else {
        char fixed[128];
        const auto fixedEnd = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed, 14 - exponent).ptr;
        text.assign(fixed, fixedEnd);
        DropTrailingZeros(text);
    }
    for (char& c : text) {
        if (c == '.') c = decimalSeparator;
    }
    return text;
}

}  // namespace tarvok
