#pragma once
#include <string>

namespace tarvok {

// Who made a run: the host name, a hash that tells machines apart without giving away the machine
// id (the first 16 hex digits of its SHA-256), and the kernel.
struct MachineIdentity {
    std::string hostName;
    std::string machineHash;
    std::string kernel;
};

// Reads the identity of this machine; the machine id comes from the given file. Without a readable
// id the hash is made from the host name, so runs still group by machine.
MachineIdentity ReadMachineIdentity(const std::string& machineIdFile = "/etc/machine-id");

// The current time in UTC as ISO 8601 to the second, e.g. "2026-12-15T20:10:05Z".
std::string UtcNow();

}  // namespace tarvok
