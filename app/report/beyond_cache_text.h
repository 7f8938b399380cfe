#pragma once
#include <string>

#include "common/beyond_cache.h"

namespace tarvok {

// The figures beyond the caches as one line, on the terminal after the RAM test and on the HTML
// page: "Speicher jenseits der Caches (2 × 384 MB, mindestens viermal der größte Cache von 96 MB):
// Kopieren 12345,7 MB/s, Zugriffszeit 95,3 ns". Empty when they were not measured.
std::string BeyondCacheLine(const BeyondCacheFigures& figures, char decimalSeparator);

}  // namespace tarvok
