/*
 * Turns a failed database call's QSqlError into one German phrase for the user. For SQLite the
 * numeric code decides and the driver's text is only a fallback; for PostgreSQL the server's
 * message is the text and the code is appended to it. An error that carries neither gives an empty
 * string.
 */
#include "store/sql_error_text.h"

namespace tarvok {
namespace {

// SQLite's primary result codes (the low byte of an extended code).
std::string SqliteCodeText(int code)
{
    // Extended codes keep the primary one in the low byte: 2067, a violated UNIQUE constraint,
    // masks to 19. Unmasked it would match no case.
    switch (code & 0xFF) {
    case 3: return "keine Berechtigung für den Zugriff";
    case 5: return "die Datenbank ist von einem anderen Vorgang gesperrt";
    case 6: return "eine Tabelle der Datenbank ist gesperrt";
    case 7: return "kein Arbeitsspeicher mehr frei";
    case 8: return "die Datenbank lässt sich nur lesen";
    case 10: return "Ein-/Ausgabefehler beim Zugriff auf die Datei";
    case 11: return "die Datenbankdatei ist beschädigt";
    case 13: return "Kein Platz auf dem Datenträger";
    case 14: return "die Datenbankdatei lässt sich nicht öffnen";
    case 15: return "die Sperre der Datenbankdatei ist gestört";
    case 18: return "ein Wert ist zu groß für die Datenbank";
    case 19: return "eine Bedingung der Tabelle ist verletzt";
    case 23: return "der Zugriff ist nicht erlaubt";
    case 26: return "die Datei ist keine SQLite-Datenbank";
    default: break;
    }
    // Empty means "not listed"; the caller then falls back to the bare number.
    return {};
}

}  // namespace

std::string SqlErrorText(const QSqlError& error, bool sqlite)
{
    const std::string database = error.databaseText().trimmed().toStdString();
    const QString code = error.nativeErrorCode();
    if (sqlite) {
        bool number = false;
        // The flag tells a missing or non-numeric code from a real 0.
        const int value = code.toInt(&number);
        if (number) {
            const std::string known = SqliteCodeText(value);
            if (!known.empty()) return known;
            // Shows the unmasked value, so an extended code stays recognisable.
            return "SQLite-Fehler " + std::to_string(value) + (database.empty() ? "" : " (" + database + ")");
        }
        return database.empty() ? std::string() : "SQLite meldet: " + database;
    }
    if (database.empty()) return {};
    return "PostgreSQL meldet: " + database + (code.isEmpty() ? "" : " (SQLSTATE " + code.toStdString() + ")");
}

}  // namespace tarvok
