#pragma once
#include <string>
#include <vector>

namespace tarvok {

// Qt's own command-line options as QGuiApplication and QApplication take them (-platform, -style,
// -geometry, ...), with their values. Qt also takes each of them with two dashes.
bool IsQtOption(const std::string& arg);

// Whether this Qt option takes the next argument as its value ("-platform wayland"); not when it
// carries it after "=" or takes none.
bool QtOptionTakesNextArgument(const std::string& arg);

// The first argument that starts with a dash and is no Qt option, skipping the options' values;
// empty when every option is Qt's.
std::string FirstNonQtOption(const std::vector<std::string>& args);

}  // namespace tarvok
