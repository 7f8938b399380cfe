// Starts and stops the one PostgreSQL server the test command's tests share (a CTest fixture):
//   tarvok_postgres_cluster start FOLDER   a fresh cluster on a free local port, left running; its
//                                          folder and port written to FOLDER/folder and FOLDER/port
//   tarvok_postgres_cluster stop FOLDER    stops that server and removes its cluster
// Where no server is installed, start writes nothing and the tests decide as without it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "postgres_server.h"

namespace {

namespace fs = std::filesystem;
using tarvok::testing::PostgresServer;

std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A server a run that was stopped midway left behind is stopped first.
void StopLeftOver(const fs::path& folder)
{
    const std::string cluster = ReadLine(folder / "folder");
    if (!cluster.empty()) PostgresServer::StopAndRemove(cluster);
    std::error_code ec;
    fs::remove(folder / "folder", ec);
    fs::remove(folder / "port", ec);
}

int Start(const fs::path& folder)
{
    fs::create_directories(folder);
    StopLeftOver(folder);
    if (!PostgresServer::Available()) {
        std::cout << "no PostgreSQL server installed: each test decides as without one\n";
        return 0;
    }
    PostgresServer server(PostgresServer::Ownership::Own);
    if (!server.Start()) {
        std::cerr << "PostgreSQL did not start: " << server.Error() << "\n";
        return 1;
    }
    // The port last: a test that reads it finds the folder written.
    std::ofstream(folder / "folder") << server.Folder() << "\n";
    std::ofstream(folder / "port.new") << server.Port() << "\n";
    fs::rename(folder / "port.new", folder / "port");
    server.Detach();
    std::cout << "PostgreSQL for the tests on port " << server.Port() << " in " << server.Folder() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "start") return Start(argv[2]);
    if (command == "stop") {
        StopLeftOver(argv[2]);
        return 0;
    }
    std::cerr << "usage: tarvok_postgres_cluster start|stop FOLDER\n";
    return 2;
}
