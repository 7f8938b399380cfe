#pragma once

namespace tarvok {

// Keeps Qt's English notice that XDG_RUNTIME_DIR is not set (Qt then takes a private folder of its
// own in the temporary folder, and nothing goes wrong) off the standard error; every other message
// of Qt goes where it went before. Installed once, at the start of main.
void QuietenRuntimeFolderNotice();

}  // namespace tarvok
