/*
 * Drives the installed initdb, pg_ctl and createdb as child processes through Run, which keeps the
 * reason of a failure in error_. Start makes the cluster on its first success and sets running_;
 * Stop clears running_ but leaves made_ and port_, so that a later Start brings the same cluster
 * back at the same address. A shared server skips all this: its port comes from a file, and
 * NewDatabase is the call that reaches it.
 */
#include "postgres_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/process.h"

namespace tarvok::testing {
namespace {

namespace fs = std::filesystem;

// The database user that initdb creates; createdb and the returned store addresses must name the
// same one.
constexpr const char* kUser = "tarvok";

// The newest installed server's programs.
std::string BinaryFolder()
{
    std::string best;
    // With the error code a missing folder gives an empty walk instead of an exception, and the
    // empty result is what Available and Start test for.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "pg_ctl", ec) && bin.string() > best) best = bin.string();
    }
    return best;
}

// A port nobody listens on now: the kernel's choice for a socket bound to port 0.
std::uint16_t FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The cleared address asks for port 0; getsockname then writes the kernel's choice into the
    // same structure. If a call fails, 0 is returned.
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool RunningAsRoot() { return ::geteuid() == 0; }

// The port of the server the test command started for all its tests, from the file "port" in the
// folder TARVOK_TEST_POSTGRES names; 0 when there is none.
std::uint16_t SharedServerPort()
{
    const char* folder = std::getenv("TARVOK_TEST_POSTGRES");
    if (folder == nullptr || *folder == '\0') return 0;
    std::ifstream file(fs::path(folder) / "port");
    unsigned port = 0;
    // Text that is no number and values such as 0 or 70000 count as no shared server, so the
    // constructor falls back to a folder of its own.
    if (!(file >> port) || port == 0 || port > 65535) return 0;
    return static_cast<std::uint16_t>(port);
}

}  // namespace

PostgresServer::PostgresServer(Ownership ownership)
{
    if (ownership == Ownership::SharedWhenThere) {
        if (const std::uint16_t port = SharedServerPort(); port != 0) {
            shared_ = true;
            port_ = port;
            return;
        }
    }
    // mkdtemp writes the folder's real name over the X's, so this must be an array and not a
    // pointer to a literal. On failure folder_ stays empty and Start refuses.
    char pattern[] = "/tmp/tarvok-pg-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) folder_ = pattern;
}

PostgresServer::~PostgresServer()
{
    // Stop throws for a shared server, which would end the program from a destructor, so that case
    // has to leave first.
    if (shared_ || detached_) return;
    Stop();
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool PostgresServer::Available() { return !BinaryFolder().empty(); }

bool PostgresServer::Run(const std::vector<std::string>& argv)
{
    std::vector<std::string> command;
    // The server refuses to run as root.
    if (RunningAsRoot()) command = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    // The "--" before the command keeps runuser from taking options such as -D for its own.
    command.insert(command.end(), argv.begin(), argv.end());
    const ProcessEnd end = RunToEnd(command);
    if (end.way == ProcessEnd::Way::Exited && end.code == 0) return true;
    // error_ keeps the latest failure; a later success does not clear it, so callers go by the
    // returned bool.
    error_ = argv.front() + " ended with " + std::to_string(end.code) + " (log: " + folder_ + "/server.log)";
    return false;
}

bool PostgresServer::Start()
{
    if (running_ || shared_) return true;
    const std::string bin = BinaryFolder();
    if (bin.empty() || folder_.empty()) {
        error_ = "no PostgreSQL server installed";
        return false;
    }
    if (!made_) {
        // mkdtemp opens the folder to its owner alone, so as root it must change hands before
        // initdb runs as postgres.
        if (RunningAsRoot()) {
            const passwd* user = ::getpwnam("postgres");
            if (user == nullptr || ::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
                error_ = "cannot hand the scratch folder to the postgres user";
                return false;
            }
        }
        if (!Run({bin + "/initdb", "-D", folder_ + "/data", "-U", kUser, "-A", "trust", "-E", "UTF8", "--no-sync"})) return false;
        // Set only after initdb succeeded: a later Start then reuses the data folder, which initdb
        // would refuse to fill again.
        made_ = true;
    }
    // A restarted server keeps its address, as a lab's server does. A free port found for the first
    // start can be taken by another test's server before this one binds it: then another is tried.
    const bool portChosenHere = port_ == 0;
    for (int attempt = 0; attempt < (portChosenHere ? 5 : 1); ++attempt) {
        if (portChosenHere) port_ = FreePort();
        // The -k option puts the server's Unix socket into the scratch folder, apart from those of
        // other servers.
        const std::string options = "-p " + std::to_string(port_) + " -k " + folder_ + " -c listen_addresses=127.0.0.1 -c fsync=off";
        // With -w pg_ctl returns once the server is up, or gives up after 60 seconds, so
        // NewDatabase can follow a successful Start directly.
        if (Run({bin + "/pg_ctl", "-D", folder_ + "/data", "-l", folder_ + "/server.log", "-o", options, "-w", "-t", "60", "start"})) {
            running_ = true;
            return true;
        }
    }
    return false;
}

void PostgresServer::Stop()
{
    if (shared_) throw std::logic_error("the tests' shared PostgreSQL server is stopped by the test command alone");
    if (!running_) return;
    // The fast mode ends open connections instead of waiting for clients to leave. running_ is
    // cleared whatever the result; a failure shows in error_ alone.
    Run({BinaryFolder() + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "stop"});
    running_ = false;
}

std::string PostgresServer::NewDatabase(const std::string& name)
{
    const std::string database = shared_ ? name + "_p" + std::to_string(::getpid()) : name;
    // createdb fails on a name that exists already, so asking twice for one name throws.
    if (!Run({BinaryFolder() + "/createdb", "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", kUser, database})) {
        throw std::runtime_error(error_);
    }
    return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

bool PostgresServer::StopAndRemove(const std::string& folder)
{
    PostgresServer server(folder);
    server.Stop();
    // The result is worked out before the destructor removes the folder, so it tells of the stop
    // and not of the removal.
    return server.error_.empty();
}

// Both flags are set so that Stop acts on the folder; port_ stays 0, as pg_ctl finds the server
// through its data folder.
PostgresServer::PostgresServer(std::string runningIn) : folder_(std::move(runningIn)), made_(true), running_(true) {}

}  // namespace tarvok::testing
