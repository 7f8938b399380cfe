#pragma once
#include <string>

namespace tarvok {

// Decimal separator of the user's locale (LC_NUMERIC from the environment): ',' under a German
// locale, '.' under the C locale. Does not change the process's own locale.
char LocaleDecimalSeparator();

// The processor's name: the "model name" of the first processor in the kernel's processor
// description; empty where there is none.
std::string ReadCpuName();

}  // namespace tarvok
