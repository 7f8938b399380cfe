#include "app/gui/message_boxes.h"

#include <QMessageBox>
#include <QWindow>

#include "gl/gl_window.h"

namespace tarvok::gui {

QString MessageText(const std::string& text)
{
    QString result = QString::fromStdString(text);
    result.replace(QChar('\r'), QChar('\n'));
    return result;
}

void ShowOkBox(QWidget* parent, const std::string& caption, const std::string& text, bool errorIcon)
{
    QMessageBox box(errorIcon ? QMessageBox::Critical : QMessageBox::NoIcon, QString::fromStdString(caption),
                    MessageText(text), QMessageBox::Ok, parent);
    // While the full-screen GL window covers the screen, a box must stay above it, or a window
    // manager may keep it hidden behind and the test waits for an OK nobody can give.
    if (QWindow* glWindow = GlWindow.WindowHandle) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.winId();
        if (QWindow* handle = box.windowHandle()) handle->setTransientParent(glWindow);
    }
    box.exec();
}

void ShowErrorBox(QWidget* parent, const std::string& message) { ShowOkBox(parent, kApplicationTitle, message, true); }

}  // namespace tarvok::gui
