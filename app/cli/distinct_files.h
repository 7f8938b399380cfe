#pragma once
#include <optional>

#include "app/cli/cli_request.h"
#include "store/store_location.h"

namespace tarvok {

// Throws UsageError when two of the files a command line reads and writes are one and the same, so
// that no output overwrites the record it is made from, another output or the results store
// (an SQLite file): --report-from, --json, --report, --html and the store. Files are told apart by
// what they are, not how they are written: an existing file by its device and inode (a link, "./x"
// and "../d/x" all name it), one still to be made by its folder's device and inode and its name.
// Devices and pipes such as /dev/null are written in place, never replaced, and not compared.
void CheckDistinctFiles(const CliRequest& request, const std::optional<StoreLocation>& store);

}  // namespace tarvok
