#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvok::testing {

// A PostgreSQL server of the tests' own: a fresh cluster in a scratch folder on a free local port,
// started by Start and stopped by Stop or when the object goes. Run through the postgres user when
// the tests run as root. Available() is false where no server is installed.
//
// The test command starts one server for all its tests (tarvok_postgres_cluster, before the first
// test that needs it and stopped after the last) and names its folder in TARVOK_TEST_POSTGRES: there
// Start uses that server instead of making one, which saves each test's process a cluster of its
// own, and every database made is still new and the test's alone. A test that stops its server
// makes its own (Ownership::Own).
class PostgresServer {
public:
    enum class Ownership { SharedWhenThere, Own };

    explicit PostgresServer(Ownership ownership = Ownership::SharedWhenThere);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    static bool Available();

    // Makes the cluster (once) and starts the server; false with the reason in Error().
    bool Start();
    // Stops a server of its own; the shared server is stopped by the test command alone.
    void Stop();

    // A new empty database on the server; its store address. On the shared server the name gets
    // the process id, as tests in other processes ask for the same names.
    std::string NewDatabase(const std::string& name);

    std::uint16_t Port() const { return port_; }
    const std::string& Error() const { return error_; }
    const std::string& Folder() const { return folder_; }

    // Leaves the server running and its folder in place when the object goes.
    void Detach() { detached_ = true; }
    // Stops the server of a cluster folder left running by Detach, and removes the folder.
    static bool StopAndRemove(const std::string& folder);

private:
    // The server left running in that folder, stopped and removed when the object goes.
    explicit PostgresServer(std::string runningIn);
    bool Run(const std::vector<std::string>& argv);

    std::string folder_;
    std::uint16_t port_ = 0;
    bool made_ = false;
    bool running_ = false;
    bool shared_ = false;
    bool detached_ = false;
    std::string error_;
};

}  // namespace tarvok::testing
