/*
 * Describes the machine and the moment of a run as plain strings, with Qt supplying host name,
 * kernel, hash and clock.
 */
#include "store/machine_identity.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>

namespace tarvok {

MachineIdentity ReadMachineIdentity(const std::string& machineIdFile)
{
    MachineIdentity identity;
    identity.hostName = QSysInfo::machineHostName().toStdString();
    identity.kernel = (QSysInfo::kernelType() + QStringLiteral(" ") + QSysInfo::kernelVersion()).toStdString();
    QFile file(QString::fromStdString(machineIdFile));
    QByteArray id;
    // A file that cannot be opened leaves id empty, as does one holding only whitespace; trimming
    // also keeps a trailing newline out of the hash.
    if (file.open(QIODevice::ReadOnly)) id = file.read(256).trimmed();
    if (id.isEmpty()) id = QByteArray::fromStdString("host:" + identity.hostName);
    identity.machineHash = QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(16).toStdString();
    return identity;
}

std::string UtcNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

}  // namespace tarvok
