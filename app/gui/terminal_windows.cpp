/*
 * Gives the terminal front end a widgets application and a progress display that passes its calls
 * to a window of its own. The application must be made first and outlive the display, because Qt
 * allows no widget without a QApplication.
 */
#include "app/gui/terminal_windows.h"

#include <QApplication>

#include "app/gui/gui_main.h"
#include "app/gui/picture_image.h"
#include "app/gui/progress_window.h"

namespace tarvok::gui {
namespace {

// Shows, captions, hides and draws as the main window does with its Form2.
class ProgressWindowDisplay final : public ProgressDisplay {
public:
    void Show(const std::string& caption) override { window_.ShowWithCaption(QString::fromStdString(caption)); }
    void SetCaption(const std::string& caption) override { window_.setWindowTitle(QString::fromStdString(caption)); }
    void Hide() override { window_.hide(); }
    void ShowPicture(const Picture& picture) override { window_.ShowPicture(PictureToImage(picture)); }

private:
    ProgressWindow window_{nullptr};
};

}  // namespace

std::unique_ptr<QCoreApplication> MakeTerminalApplication(int& argc, char** argv)
{
    // QApplication keeps a reference to argc, so the caller's argc and argv must live as long as
    // the returned object.
    auto application = std::make_unique<QApplication>(argc, argv);
    SetUpApplicationLook();
    NoteDisplayServer();
    return application;
}

std::unique_ptr<ProgressDisplay> MakeTerminalProgressWindow() { return std::make_unique<ProgressWindowDisplay>(); }

}  // namespace tarvok::gui
