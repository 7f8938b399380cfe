/*
 * Puts a filter in front of Qt's message handler that drops one warning and hands on the rest.
 */
#include "app/cli/qt_messages.h"

#include <QString>
#include <QtGlobal>

namespace tarvok {
namespace {

QtMessageHandler previousHandler = nullptr;

void PassOnAllButRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    previousHandler(type, context, message);
}

}  // namespace

void QuietenRuntimeFolderNotice()
{
    // A second installation would return the filter itself as the previous handler, and passing a
    // message on would never end.
    if (previousHandler == nullptr) previousHandler = qInstallMessageHandler(PassOnAllButRuntimeFolderNotice);
}

}  // namespace tarvok
