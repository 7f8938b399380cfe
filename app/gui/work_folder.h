#pragma once
#include <string>

namespace tarvok::gui {

// The default work folder of the processor test: a folder of this user's own below the temporary
// folder ($TMPDIR or /tmp), "tarvok-<user name>", made with owner-only rights when it is missing.
// A name that is taken by something else (another user's folder, a link, a file) gives a freshly
// made "tarvok-XXXXXX" folder instead. The text ends without a slash.
std::string DefaultWorkFolder();

}  // namespace tarvok::gui
