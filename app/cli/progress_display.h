#pragma once
#include <string>

namespace tarvok {

class Picture;

// The progress window as the terminal front end puts it up when there is a display: the same
// window the main window shows, so that the processor test draws the same pictures into it and
// times the same work as in the window.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // Puts the window up with a caption, forgetting any picture drawn before.
    virtual void Show(const std::string& caption) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void Hide() = 0;
    // Draws the picture at the client area's top-left corner at once.
    virtual void ShowPicture(const Picture& picture) = 0;
};

}  // namespace tarvok
