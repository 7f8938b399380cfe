#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarvok {

// A store address that cannot be used as written; the message says why.
class StoreAddressError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where runs are kept: an SQLite file, or a PostgreSQL database for a lab's machines. Runs that
// cannot be stored wait in the spool folder of that one store, which is always local.
struct StoreLocation {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    std::string sqlitePath;
    std::string host;
    std::uint16_t port = 5432;
    std::string user;
    std::string database;
    std::string spoolFolder;

    // For messages: the file, or "postgresql://user@host:port/name" (there is never a password).
    std::string Describe() const;
};

// The user's data folder for the program (~/.local/share/tarvok unless XDG_DATA_HOME says otherwise).
std::string DefaultDataFolder();

// Reads an address given with --db or TARVOK_DB: "postgresql://[user@]host[:port]/name" (also
// "postgres://"), or a path to an SQLite file. Empty means the SQLite file "ergebnisse.sqlite" in the
// data folder; a path that names a folder is refused. Each store has a spool folder of its own: for
// an SQLite file "NAME.warteschlange" beside it, for PostgreSQL one in the data folder named from
// host, port and database ("postgresql_labor.example_5432_tarvok.warteschlange"). A password in the address is refused: it would be visible to every user of the
// machine; libpq takes it from PGPASSWORD or ~/.pgpass. Throws StoreAddressError.
StoreLocation ParseStoreAddress(const std::string& address, const std::string& dataFolder);

}  // namespace tarvok
