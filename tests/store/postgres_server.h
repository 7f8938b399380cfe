#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvok::testing {

// A PostgreSQL server of the tests' own: a fresh cluster in a scratch folder on a free local port,
// started by Start and stopped by Stop or when the object goes. Run through the postgres user when
// the tests run as root. Available() is false where no server is installed.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    static bool Available();

    // Makes the cluster (once) and starts the server; false with the reason in Error().
    bool Start();
    void Stop();

    // A new empty database on the server; its store address.
    std::string NewDatabase(const std::string& name);

    std::uint16_t Port() const { return port_; }
    const std::string& Error() const { return error_; }

private:
    bool Run(const std::vector<std::string>& argv);

    std::string folder_;
    std::uint16_t port_ = 0;
    bool made_ = false;
    bool running_ = false;
    std::string error_;
};

}  // namespace tarvok::testing
