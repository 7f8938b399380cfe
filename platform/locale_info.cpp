/*
 * Reads two facts about the user's system, the decimal separator and the processor's name, each
 * with a fallback when the source gives none.
 */
#include "platform/locale_info.h"

#include <fstream>
#include <langinfo.h>
#include <locale.h>

namespace tarvok {

char LocaleDecimalSeparator()
{
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    // Fails when the environment names a locale that is not installed.
    if (user == static_cast<locale_t>(nullptr)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // Copied before freelocale, since radix points into the locale's data. A separator of several
    // bytes does not fit a char and becomes '.'.
    const char separator = (radix && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
    freelocale(user);
    return separator;
}

std::string ReadCpuName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(colon + 1);
        const auto first = name.find_first_not_of(" \t");
        return first == std::string::npos ? std::string() : name.substr(first);
    }
    return {};
}

}  // namespace tarvok
