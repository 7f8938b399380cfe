#pragma once

namespace tarvok {

// Stability faults found by comparisons that must come out equal. They never change a score and
// are never reported; each test shows its own warning.
inline bool CpuFaultFlag = false;
inline bool RamFaultFlag = false;
inline bool DiskFaultFlag = false;

}  // namespace tarvok
