#pragma once
#include <QLabel>

namespace tarvok::gui {

// The short-lived " Tarvok wird geladen... " notice near the screen's centre while the machine is
// probed before the main window appears: black text on white, no frame.
class LoadingNotice {
public:
    LoadingNotice();
    ~LoadingNotice();
    LoadingNotice(const LoadingNotice&) = delete;
    LoadingNotice& operator=(const LoadingNotice&) = delete;

    void Close();

private:
    QLabel label_;
};

}  // namespace tarvok::gui
