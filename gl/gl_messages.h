#pragma once
#include <functional>
#include <string>

namespace tarvok {

// Every box of the GL runtime goes through one sink. The application installs one that shows a
// modal message box; tests install a recorder; without one the boxes go to standard error.
enum class BoxIcon { None, Error };

using GlMessageSink = std::function<void(const std::string& caption, const std::string& text, BoxIcon icon)>;

// Installs the sink; an empty function puts back the standard-error default.
void SetGlMessageSink(GlMessageSink sink);

// Modal box with a caption, the text and one OK button, no icon.
void GlMessageBox(const std::string& caption, const std::string& text);

// Box of the window layer: caption "Error", error icon, one OK button.
void GlErrorBox(const std::string& text);

}  // namespace tarvok
