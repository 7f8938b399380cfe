#pragma once

namespace tarvok {

// Starts the application with its main window and runs the message loop until it closes.
int RunGui(int argc, char** argv);

}  // namespace tarvok
