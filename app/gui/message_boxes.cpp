#include "app/gui/message_boxes.h"

#include <QMessageBox>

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
    box.exec();
}

void ShowErrorBox(QWidget* parent, const std::string& message) { ShowOkBox(parent, kApplicationTitle, message, true); }

}  // namespace tarvok::gui
