#pragma once
#include <string>

#include "postgres_server.h"
#include "store/stored_run.h"

namespace tarvok::testing {

// The tests' PostgreSQL server, started by the first test that asks for it and stopped when the
// test program ends. Null where no server is installed (the test is then skipped, or failed when
// TARVOK_REQUIRE_POSTGRES is set, as the test command does).
PostgresServer* SharedPostgres();

// A run with every field set, the texts with umlauts and quotes, and a run id of its own.
StoredRun SampleRun(const std::string& host, std::uint32_t cpuScore);

// A fresh scratch folder below the temporary folder, removed when the test program ends.
std::string StoreScratchFolder();

}  // namespace tarvok::testing
