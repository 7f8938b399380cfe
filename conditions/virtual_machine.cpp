// A virtual machine, by the processor's flags, the kernel's hypervisor type or the firmware.
#include <algorithm>
#include <array>

#include "conditions/condition_checks.h"
#include "conditions/kernel_text.h"

namespace tarvok {
namespace {

// Makers and models the firmware of common virtual machines gives.
constexpr std::array<std::string_view, 14> kVirtualMachineNames = {
    "QEMU", "KVM", "VMware", "VirtualBox", "innotek", "Xen", "Bochs", "Parallels", "Virtual Machine", "BHYVE",
    "Google Compute Engine", "Amazon EC2", "OpenStack", "Standard PC ("};

// Walks the text line by line and decides on the first line that starts with "flags"; the lines of
// further processors are not looked at. Text without such a line, empty text included, gives
// false.
bool HasHypervisorFlag(const std::string& cpuinfo)
{
    std::size_t pos = 0;
    while (pos < cpuinfo.size()) {
        // find gives npos for a last line without a newline; the minimum turns that into the end
        // of the text, and pos then moves past it and ends the loop.
        const std::size_t end = std::min(cpuinfo.find('\n', pos), cpuinfo.size());
        const std::string_view line = std::string_view(cpuinfo).substr(pos, end - pos);
        if (line.starts_with("flags")) {
            const std::vector<std::string_view> words = WordsOf(line);
            return std::find(words.begin(), words.end(), "hypervisor") != words.end();
        }
        pos = end + 1;
    }
    return false;
}

// Joins maker and model with a blank, so that a match in either one counts; if only one can be
// read it stands alone, and if neither can the result is empty.
std::string FirmwareName(const SystemFiles& files)
{
    const auto vendor = ReadTrimmed(files, "/sys/class/dmi/id/sys_vendor");
    const auto product = ReadTrimmed(files, "/sys/class/dmi/id/product_name");
    if (vendor && product) return *vendor + " " + *product;
    return vendor ? *vendor : product.value_or("");
}

bool NamesVirtualMachine(const std::string& firmware)
{
    // The match is case-sensitive and finds a name anywhere: "QEMU Standard PC (Q35)" matches
    // twice over.
    return std::any_of(kVirtualMachineNames.begin(), kVirtualMachineNames.end(),
                       [&](std::string_view name) { return firmware.find(name) != std::string::npos; });
}

}  // namespace

std::optional<Finding> VirtualMachineFinding(const SystemFiles& files)
{
    const std::string firmware = FirmwareName(files);
    const auto hypervisor = ReadTrimmed(files, "/sys/hypervisor/type");
    const bool flagged = HasHypervisorFlag(files.Read("/proc/cpuinfo").value_or(""));
    if (!flagged && !hypervisor && !NamesVirtualMachine(firmware)) return std::nullopt;
    // The firmware's name goes before the hypervisor type. It stays empty when the processor flag
    // is the only source, and the message then has no parentheses.
    std::string which;
    if (!firmware.empty()) {
        which = " (" + firmware + ")";
    } else if (hypervisor) {
        which = " (" + *hypervisor + ")";
    }
    return Finding{"virtual-machine", Severity::Hint,
                   "Der Rechner ist eine virtuelle Maschine" + which +
                       ": Die Ergebnisse schwanken stärker als auf echter Hardware und hängen von den übrigen "
                       "Gästen des Wirts ab."};
}

}  // namespace tarvok
