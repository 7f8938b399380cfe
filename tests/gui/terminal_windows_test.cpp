/*
 * Drives the terminal's progress display through creation, show, picture, caption and hide, and
 * checks each step on the real Qt widget, which it finds among the application's top-level
 * widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/gui/progress_window.h"
#include "app/gui/terminal_windows.h"
#include "common/picture.h"

namespace tarvok::gui {
namespace {

// The one top-level progress window there is.
ProgressWindow* OpenProgressWindow()
{
    // The match is by type, so the first ProgressWindow found wins; null means there is none, and
    // the test asserts against that before it uses the pointer.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* progress = dynamic_cast<ProgressWindow*>(widget)) return progress;
    }
    return nullptr;
}

TEST(TerminalWindows, TheTerminalsProgressWindowIsTheWindowsForm2)
{
    const auto display = MakeTerminalProgressWindow();
    ProgressWindow* progress = OpenProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->objectName(), QStringLiteral("Form2"));
    // Creating the display already creates the window, but it stays hidden until Show.
    EXPECT_FALSE(progress->isVisible());

    display->Show("CPU-Benchmark läuft...");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("CPU-Benchmark läuft..."));
    EXPECT_EQ(progress->size(), QSize(320, 240));
    Picture picture(2, 2, 24);
    picture.Fill(10, 20, 30);
    display->ShowPicture(picture);
    EXPECT_EQ(progress->CurrentPicture().pixelColor(1, 1), QColor(10, 20, 30));
    display->SetCaption("CPU-Stabilitätstest läuft...");
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("CPU-Stabilitätstest läuft..."));
    display->Hide();
    EXPECT_FALSE(progress->isVisible());
}

}  // namespace
}  // namespace tarvok::gui
