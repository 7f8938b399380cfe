/*
 * Requests large pages for a region and reads back from the kernel's mapping list what became of
 * it. The reader walks the text line by line, and inside marks whether the fields belong to the
 * mapping that holds the address.
 */
#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvok {

bool AdviseLargePages(void* start, std::size_t bytes) { return madvise(start, bytes, MADV_HUGEPAGE) == 0; }

LargePageState LargePageStateAt(const void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    LargePageState state;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        // A mapping starts with its range, "low-high perms ..."; its fields follow as "Name: value".
        std::uintptr_t low = 0, high = 0;
        char dash = 0;
        std::istringstream range(line);
        // In a header the first space comes before any colon ("08:01" is the device); in a field
        // line the colon comes first.
        if (range >> std::hex >> low >> dash >> high && dash == '-' && line.find(':') > line.find(' ')) {
            // The next header ends the wanted mapping's fields.
            if (state.found) break;
            inside = low <= wanted && wanted < high;
            state.found = inside;
            continue;
        }
        if (!inside) continue;
        if (line.rfind("AnonHugePages:", 0) == 0) {
            std::size_t kib = 0;
            std::istringstream(line.substr(14)) >> kib;
            state.largePageBytes = kib * 1024;
        } else if (line.rfind("VmFlags:", 0) == 0) {
            // The added space lets "hg" match as a whole word at the line's end too.
            state.advised = (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return state;
}

}  // namespace tarvok
