#pragma once
#include "app/cli/cli_request.h"
#include "app/cli/cli_run.h"

namespace tarvok {

// tarvok --import FILE...: --json records of any machine into the store, each under the machine it
// names. A run stored already (the same run id) is skipped and named; a file that cannot be read or
// does not name its machine is refused with the reason. Exit status 0, 1 when a file was refused,
// 2 when the store cannot be written.
int RunImport(const CliRequest& request, CliEnvironment& environment);

// tarvok --export FOLDER [--machine TEXT] [--limit N]: the stored runs as --json records
// "tarvok-lauf-ID.json" in the folder (made when missing), each naming its machine, so that
// --report-from and --import read them. Exit status 0, 1 when a file could not be written, 2 when
// the store cannot be read.
int RunExport(const CliRequest& request, CliEnvironment& environment);

}  // namespace tarvok
