/*
 * Reads the environment at each call, and an empty value counts as unset.
 */
#include "platform/system_root.h"

#include <cstdlib>

namespace tarvok {

std::string SystemRoot()
{
    const char* root = std::getenv("TARVOK_SYS_ROOT");
    return root != nullptr && *root != '\0' ? std::string(root) : std::string("/");
}

}  // namespace tarvok
