#pragma once

namespace tarvok {

// What else is read just before and just after each timed workload, where the speed reference is
// read and never inside the workload's timing: the energy counters. The program installs the
// sensors' recording during a test; without one installed nothing is read.
class WorkloadMarks {
public:
    virtual ~WorkloadMarks() = default;
    virtual void WorkloadBegins() = 0;
    virtual void WorkloadEnded() = 0;
};

// The installed marks; nullptr when there are none.
WorkloadMarks* InstalledWorkloadMarks();

// Installs marks for the lifetime of this object, then puts the previous ones back.
class ScopedWorkloadMarks {
public:
    explicit ScopedWorkloadMarks(WorkloadMarks& marks);
    ~ScopedWorkloadMarks();
    ScopedWorkloadMarks(const ScopedWorkloadMarks&) = delete;
    ScopedWorkloadMarks& operator=(const ScopedWorkloadMarks&) = delete;

private:
    WorkloadMarks* previous_;
};

}  // namespace tarvok
