#include "store/store_location.h"

#include <gtest/gtest.h>

#include <QDir>

namespace tarvok {
namespace {

TEST(StoreAddress, SqliteFilesAndTheirSpool)
{
    const StoreLocation standard = ParseStoreAddress("", "/home/anna/.local/share/tarvok");
    EXPECT_EQ(standard.kind, StoreLocation::Kind::Sqlite);
    EXPECT_EQ(standard.sqlitePath, "/home/anna/.local/share/tarvok/ergebnisse.sqlite");
    EXPECT_EQ(standard.spoolFolder, "/home/anna/.local/share/tarvok/ergebnisse.sqlite.warteschlange");

    const StoreLocation relative = ParseStoreAddress("messungen/labor.sqlite", "/daten");
    EXPECT_EQ(relative.sqlitePath, QDir::current().absoluteFilePath("messungen/labor.sqlite").toStdString());
    EXPECT_EQ(relative.spoolFolder, QDir::current().absoluteFilePath("messungen/labor.sqlite.warteschlange").toStdString());
    // Two files in one folder do not share a spool.
    EXPECT_NE(ParseStoreAddress("/x/a.sqlite", "/daten").spoolFolder, ParseStoreAddress("/x/a.db", "/daten").spoolFolder);
}

TEST(StoreAddress, AFolderIsNoStore)
{
    const std::string folder = QDir::tempPath().toStdString();
    for (const std::string& address : {folder, folder + "/", std::string("gibt/es/nicht/")}) {
        SCOPED_TRACE(address);
        try {
            ParseStoreAddress(address, "/daten");
            ADD_FAILURE() << "accepted";
        } catch (const StoreAddressError& error) {
            EXPECT_NE(std::string(error.what()).find("nennt einen Ordner"), std::string::npos) << error.what();
        }
    }
}

TEST(StoreAddress, PostgresAddresses)
{
    struct Case {
        const char* address;
        const char* user;
        const char* host;
        std::uint16_t port;
        const char* database;
        const char* spool;  // each database's runs wait in a folder of their own
    };
    for (const Case c : {Case{"postgresql://messung@labor.example:6543/tarvok", "messung", "labor.example", 6543, "tarvok",
                              "postgresql_labor.example_6543_tarvok.warteschlange"},
                         Case{"postgres://DB.example/ergebnisse_2", "", "db.example", 5432, "ergebnisse_2",
                              "postgresql_db.example_5432_ergebnisse%5F2.warteschlange"},
                         Case{"postgresql://u@[::1]:5433/t", "u", "::1", 5433, "t", "postgresql_%3A%3A1_5433_t.warteschlange"},
                         Case{"postgresql://h/m%C3%BCller", "", "h", 5432, "müller", "postgresql_h_5432_m%C3%BCller.warteschlange"}}) {
        SCOPED_TRACE(c.address);
        const StoreLocation location = ParseStoreAddress(c.address, "/daten");
        EXPECT_EQ(location.kind, StoreLocation::Kind::Postgres);
        EXPECT_EQ(location.user, c.user);
        EXPECT_EQ(location.host, c.host);
        EXPECT_EQ(location.port, c.port);
        EXPECT_EQ(location.database, c.database);
        EXPECT_EQ(location.spoolFolder, std::string("/daten/") + c.spool);
    }
    EXPECT_EQ(ParseStoreAddress("postgresql://m@h:7/d", "/x").Describe(), "postgresql://m@h:7/d");
}

TEST(StoreAddress, RefusedAddresses)
{
    for (const char* address : {"postgresql://anna:geheim@labor/tarvok", "postgresql://labor", "postgresql://labor/",
                                "postgresql://labor/a/b", "postgresql://labor:99999/t", "postgresql://labor/t?sslmode=disable",
                                "mysql://labor/t"}) {
        SCOPED_TRACE(address);
        try {
            ParseStoreAddress(address, "/daten");
            ADD_FAILURE() << "accepted";
        } catch (const StoreAddressError& error) {
            // The message never repeats a password.
            EXPECT_EQ(std::string(error.what()).find("geheim"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tarvok
