#pragma once
#include <QCoreApplication>

#include <memory>

#include "app/cli/progress_display.h"

namespace tarvok::gui {

// The widgets application with the window's look, for the terminal front end when it has a
// display: the progress window needs widgets.
std::unique_ptr<QCoreApplication> MakeTerminalApplication(int& argc, char** argv);

// The window's progress window Form2 on its own, for the terminal front end.
std::unique_ptr<ProgressDisplay> MakeTerminalProgressWindow();

}  // namespace tarvok::gui
