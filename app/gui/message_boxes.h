#pragma once
#include <QString>
#include <string>

class QWidget;

namespace tarvok::gui {

// Caption of the application's own boxes (plain warnings and the standard error box).
inline constexpr const char* kApplicationTitle = "Tarvok";

// Turns a message's carriage returns into line breaks.
QString MessageText(const std::string& text);

// Modal box with a caption, the text and one OK button; an error icon when asked.
void ShowOkBox(QWidget* parent, const std::string& caption, const std::string& text, bool errorIcon = false);

// The application's standard error box: its title, the error's message, the error icon.
void ShowErrorBox(QWidget* parent, const std::string& message);

}  // namespace tarvok::gui
