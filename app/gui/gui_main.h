#pragma once

namespace tarvok {

// Starts the application with its main window and runs the message loop until it closes.
int RunGui(int argc, char** argv);

namespace gui {

// The application-wide look of the windows: style, palette and default font. Needs the
// application object.
void SetUpApplicationLook();

// Notes the display server the windows go through, so that the wait readings keep its drawing
// apart from other programs' work. Needs the application object.
void NoteDisplayServer();

}  // namespace gui

}  // namespace tarvok
