/*
 * Puts the measured copy rate and access time of memory beyond the caches into one German line of
 * text, or an empty string without a measurement.
 */
#include "app/report/beyond_cache_text.h"

#include "app/compare/score_comparison.h"
#include "common/amount_text.h"

namespace tarvok {

std::string BeyondCacheLine(const BeyondCacheFigures& figures, char decimalSeparator)
{
    if (!figures.Measured()) return {};
    // A size of 0 stands for no known cache, so no multiple is claimed.
    const std::string sized = figures.largestCacheBytes > 0 ? "mindestens viermal der größte Cache von " + AmountText(figures.largestCacheBytes)
                                                            : "kein Cache bekannt";
    return "Speicher jenseits der Caches (2 × " + AmountText(figures.bufferBytes) + ", " + sized + "): Kopieren " +
           DecimalText(figures.copyMBs, 1, decimalSeparator, false) + " MB/s, Zugriffszeit " + DecimalText(figures.chaseNs, 1, decimalSeparator, false) +
           " ns";
}

}  // namespace tarvok
