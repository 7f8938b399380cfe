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
    EXPECT_EQ(standard.spoolFolder, "/home/anna/.local/share/tarvok/warteschlange");

    const StoreLocation relative = ParseStoreAddress("messungen/labor.sqlite", "/daten");
    EXPECT_EQ(relative.sqlitePath, QDir::current().absoluteFilePath("messungen/labor.sqlite").toStdString());
    EXPECT_EQ(relative.spoolFolder, QDir::current().absoluteFilePath("messungen/warteschlange").toStdString());
}

TEST(StoreAddress, PostgresAddresses)
{
    struct Case {
        const char* address;
        const char* user;
        const char* host;
        std::uint16_t port;
        const char* database;
    };
    for (const Case c : {Case{"postgresql://messung@labor.example:6543/tarvok", "messung", "labor.example", 6543, "tarvok"},
                         Case{"postgres://db.example/ergebnisse", "", "db.example", 5432, "ergebnisse"},
                         Case{"postgresql://u@[::1]:5433/t", "u", "::1", 5433, "t"}}) {
        SCOPED_TRACE(c.address);
        const StoreLocation location = ParseStoreAddress(c.address, "/daten");
        EXPECT_EQ(location.kind, StoreLocation::Kind::Postgres);
        EXPECT_EQ(location.user, c.user);
        EXPECT_EQ(location.host, c.host);
        EXPECT_EQ(location.port, c.port);
        EXPECT_EQ(location.database, c.database);
        EXPECT_EQ(location.spoolFolder, "/daten/warteschlange");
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
