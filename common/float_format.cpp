#include "common/float_format.h"

#include <cmath>
#include <cstdio>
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
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.14Le", value);
    const char* e = std::strchr(scientific, 'e');
    const int exponent = std::atoi(e + 1);

    std::string text;
    if (exponent >= 15 || exponent < -5) {
        std::string mantissa(scientific, static_cast<std::size_t>(e - scientific));
        DropTrailingZeros(mantissa);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%d", exponent);
        text = mantissa + tail;
    } else {
        char fixed[64];
        std::snprintf(fixed, sizeof fixed, "%.*Lf", 14 - exponent, value);
        text = fixed;
        DropTrailingZeros(text);
    }
    for (char& c : text) {
        if (c == '.') c = decimalSeparator;
    }
    return text;
}

}  // namespace tarvok
