#pragma once
#include <QGuiApplication>
#include <QLatin1String>
#include <memory>

namespace tarvok::testing {

// Ends a test program's application object. Under Qt's Wayland platform it is left to the end of
// the process instead: Qt 6.4's Wayland client can wait forever for its event thread while the
// application is destroyed (seen once in the headless weston of the test command, after every test
// had passed), and the end of the process closes the connection just as well.
template <typename Application>
void EndApplication(std::unique_ptr<Application>& application)
{
    if (application && QGuiApplication::platformName() == QLatin1String("wayland")) {
        static_cast<void>(application.release());
        return;
    }
    application.reset();
}

}  // namespace tarvok::testing
