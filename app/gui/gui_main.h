#pragma once

namespace tarvok {

// Starts the application with its main window and runs the message loop until it closes.
int RunGui(int argc, char** argv);

namespace gui {

// The application-wide look of the windows: style, palette and default font. Needs the
// application object.
void SetUpApplicationLook();

}  // namespace gui

}  // namespace tarvok
