#pragma once
#include <string>

namespace tarvok {

// General float format: at most 15 significant digits, trailing zeros dropped, no separator for
// whole values, no digit grouping; fixed notation from 0.00001 up to 15 integer digits,
// scientific notation outside ("1,5E20", "1E-6"); the given decimal separator.
std::string FormatGeneral(long double value, char decimalSeparator);

}  // namespace tarvok
