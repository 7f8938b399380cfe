#pragma once
#include <string>

#include "app/cli/cli_request.h"
#include "app/cli/cli_run.h"
#include "store/stored_run.h"

namespace tarvok {

// tarvok --import FILE...: --json records of any machine into the store, each under the machine it
// names and marked as imported. A run stored already (the same run id, machine and record) is
// skipped and named; a record whose run id belongs to a stored run of another machine or with
// other content is refused and the stored run stays as it is; a record that does not name its
// machine, names an impossible time or holds values or totals no run produces is refused with the
// reason. Every file is read before anything is stored. Exit status 0, 1 when a record was refused,
// 2 when a file cannot be read (nothing is stored then) or the store cannot be written.
int RunImport(const CliRequest& request, CliEnvironment& environment);

// The name --export gives a run's record: "tarvok-HOST-HASH6-RUNID.json", the host name cut to 24
// characters and everything but letters, digits, ".", "_" and "-" in it and in the run id as "_".
std::string ExportFileName(const StoredRun& run);

// tarvok --export FOLDER [--machine TEXT] [--limit N]: the stored runs as --json records named by
// ExportFileName in the folder (made when missing), each naming its machine, so that --report-from
// and --import read them. Files are made new (WriteOwnFile): an own file of the same name is left
// as it is when it holds the same record and replaced otherwise, each named; a link, FIFO or
// another user's file under the name is passed over and named. Exit status 0, 1 when a file was
// passed over or could not be written, 2 when the store cannot be read.
int RunExport(const CliRequest& request, CliEnvironment& environment);

}  // namespace tarvok
