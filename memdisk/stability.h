#pragma once

namespace tarvok {

// The memory check shared by the CPU, RAM and disk stability tests, on TestBuffer:
// two fixed patterns (0x0F, then 0xF0) written and read back, where a difference sets
// RamFaultFlag; then, only while RamFaultFlag is clear, the seed-1300 pattern written once and
// replayed ten times, where a difference sets CpuFaultFlag. Sets flags, never clears them.
// Afterwards TestBuffer holds the seed-1300 pattern, or 0xF0 when the replay was skipped.
void MemoryPatternTest();

}  // namespace tarvok
