/*
 * Holds one process-wide pointer that scoped objects swap and put back, so nested scopes have to
 * end in reverse order.
 */
#include "common/workload_marks.h"

namespace tarvok {
namespace {

WorkloadMarks* installed = nullptr;

}  // namespace

WorkloadMarks* InstalledWorkloadMarks() { return installed; }

ScopedWorkloadMarks::ScopedWorkloadMarks(WorkloadMarks& marks) : previous_(installed) { installed = &marks; }

ScopedWorkloadMarks::~ScopedWorkloadMarks() { installed = previous_; }

}  // namespace tarvok
