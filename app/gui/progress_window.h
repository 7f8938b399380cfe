#pragma once
#include <QImage>
#include <QWidget>

namespace tarvok::gui {

// The progress window Form2: a 320 x 240 client area in a dialog frame without title-bar buttons,
// no controls, never modal. Drivers put it up with a caption and may draw pictures on it.
class ProgressWindow : public QWidget {
public:
    explicit ProgressWindow(QWidget* parent);

    // Sets the caption, forgets any picture drawn before and puts the window up, centred.
    void ShowWithCaption(const QString& caption);

    // Draws the picture at the client area's top-left corner at once.
    void ShowPicture(const QImage& image);

    const QImage& CurrentPicture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

}  // namespace tarvok::gui
