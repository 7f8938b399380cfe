/*
 * Turns the text of a store address into a StoreLocation: which kind of database, where it is, and
 * which local folder its waiting runs go to. The scheme decides the path: PostgreSQL addresses are
 * taken apart as URLs, any other scheme is refused, and the rest is a file path. Both paths end in
 * a spool folder name derived from the store itself, so the same store must come out spelled the
 * same way each time. An address that breaks a rule ends in a StoreAddressError.
 */
#include "store/store_location.h"

#include <QDir>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace tarvok {
namespace {

constexpr const char* kSqliteFile = "ergebnisse.sqlite";
constexpr const char* kSpoolSuffix = ".warteschlange";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A part of a folder name that stands for itself: letters, digits, "." and "-" as they are, every
// other byte as "%XX", so that "_" can join the parts and no two addresses share a name.
std::string NamePart(const QString& text)
{
    std::string part;
    // Goes over UTF-8 bytes, not characters; unsigned, because std::isalnum is undefined for
    // negative values. A "_" inside a name becomes "%5F" and so cannot be mistaken for a joint.
    for (const unsigned char c : text.toUtf8()) {
        if (std::isalnum(c) != 0 || c == '.' || c == '-') {
            part += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the closing NUL.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            part += escaped;
        }
    }
    return part;
}

StoreLocation ParsePostgres(const std::string& address, const std::string& dataFolder)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid()) throw StoreAddressError("Die Datenbank-Adresse ist ungültig: " + address);
    // Has to come before the checks below: their messages quote the address and would print the
    // password with it. This message leaves the address out for the same reason.
    if (!url.password().isEmpty()) {
        throw StoreAddressError("Die Datenbank-Adresse enthält ein Passwort. Es gehört nicht auf die Befehlszeile, wo "
                                "jeder Benutzer des Rechners es sieht; PGPASSWORD oder ~/.pgpass nehmen es auf.");
    }
    if (!url.query().isEmpty() || !url.fragment().isEmpty()) {
        throw StoreAddressError("Die Datenbank-Adresse darf keine Parameter haben: " + address);
    }
    StoreLocation location;
    location.kind = StoreLocation::Kind::Postgres;
    location.host = url.host().toStdString();
    location.user = url.userName().toStdString();
    QString name = url.path();
    // The path of ".../tarvok" is "/tarvok"; one leading slash goes, and a slash still left means
    // more than a database name and is refused below.
    if (name.startsWith(QChar('/'))) name.remove(0, 1);
    location.database = name.toStdString();
    if (location.host.empty() || location.database.empty() || name.contains(QChar('/'))) {
        throw StoreAddressError("Die Datenbank-Adresse braucht Rechner und Datenbank, etwa "
                                "postgresql://messung@labor.example:5432/tarvok: " + address);
    }
    // 5432 stands in only when the address names no port; a written ":0" reaches the check and is
    // refused.
    const int port = url.port(5432);
    if (port <= 0 || port > 65535) throw StoreAddressError("Der Port der Datenbank-Adresse ist ungültig: " + address);
    location.port = static_cast<std::uint16_t>(port);
    // The database's runs wait in a folder of their own; host names do not tell letter case apart.
    const std::string spool = "postgresql_" + NamePart(url.host().toLower()) + "_" + std::to_string(port) + "_" + NamePart(name) + kSpoolSuffix;
    location.spoolFolder = QDir(QString::fromStdString(dataFolder)).filePath(QString::fromStdString(spool)).toStdString();
    return location;
}

}  // namespace

// The port is written out even when the address left it to the default; without a user the "@"
// goes too.
std::string StoreLocation::Describe() const
{
    if (kind == Kind::Sqlite) return sqlitePath;
    return "postgresql://" + (user.empty() ? std::string() : user + "@") + host + ":" + std::to_string(port) + "/" + database;
}

std::string DefaultDataFolder()
{
    // Fixed names, so the folder does not depend on whether an application object exists yet.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("tarvok")).toStdString();
}

StoreLocation ParseStoreAddress(const std::string& address, const std::string& dataFolder)
{
    if (StartsWith(address, "postgresql://") || StartsWith(address, "postgres://")) return ParsePostgres(address, dataFolder);
    // Catches other schemes and mistyped ones, which would otherwise pass as relative file names.
    if (address.find("://") != std::string::npos) {
        throw StoreAddressError("Unbekannte Datenbank-Adresse (möglich: postgresql://... oder der Pfad einer SQLite-Datei): " +
                                address);
    }
    StoreLocation location;
    // Made absolute and cleaned, so that "a/../b.sqlite" and "b.sqlite" given in one folder lead
    // to the same file and the same spool folder.
    const QString file = address.empty() ? QDir(QString::fromStdString(dataFolder)).filePath(QString::fromLatin1(kSqliteFile))
                                          : QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(address)));
    std::error_code ec;
    // The trailing slash is looked for in the address because cleanPath has already dropped it
    // from file. With ec, a path that does not exist yet counts as no folder instead of throwing.
    if (address.ends_with('/') || std::filesystem::is_directory(file.toStdString(), ec)) {
        throw StoreAddressError("Die Datenbank-Adresse nennt einen Ordner, keine Datei: " + address);
    }
    location.sqlitePath = file.toStdString();
    location.spoolFolder = location.sqlitePath + kSpoolSuffix;
    return location;
}

}  // namespace tarvok
