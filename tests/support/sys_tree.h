#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.h"

namespace tarvok::testing {

// A small tree of the kernel's files written by the test itself, read through RootedSystemFiles
// as the program reads the real ones below TARVOK_SYS_ROOT.
class SysTree {
public:
    SysTree() : folder_("sensors") {}

    const std::string& Root() const { return folder_.Path(); }

    // Writes (or rewrites) a file below the root, making its folders.
    void Write(const std::string& path, const std::string& text) const
    {
        const std::filesystem::path file = folder_.Path() + path;
        std::filesystem::create_directories(file.parent_path());
        // Whole or not at all, as the kernel's files are: the sampler may read at any moment.
        const std::filesystem::path part = file.string() + ".part";
        std::ofstream(part, std::ios::trunc) << text << "\n";
        std::filesystem::rename(part, file);
    }

    // A processor with its current clock in kilohertz.
    void Clock(int processor, int kHz) const
    {
        Write("/sys/devices/system/cpu/cpu" + std::to_string(processor) + "/cpufreq/scaling_cur_freq", std::to_string(kHz));
    }

    // /proc/stat with the given busy and idle ticks over two processors.
    void ProcessorTicks(unsigned long busy, unsigned long idle) const
    {
        Write("/proc/stat", "cpu  " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " 0 0 0 0 0 0\ncpu0 0 0 0 0\ncpu1 0 0 0 0");
    }

    // The laptop that throttles at 95 °C: a coretemp chip with its package at `milliC`, an ACPI zone
    // and a battery that is charging.
    void Laptop(int milliC) const
    {
        Write("/sys/class/hwmon/hwmon3/name", "coretemp");
        Write("/sys/class/hwmon/hwmon3/temp1_label", "Package id 0");
        Write("/sys/class/hwmon/hwmon3/temp1_input", std::to_string(milliC));
        Write("/sys/class/hwmon/hwmon3/temp1_max", "95000");
        Write("/sys/class/hwmon/hwmon3/temp1_crit", "100000");
        Write("/sys/class/thermal/thermal_zone0/type", "acpitz");
        Write("/sys/class/thermal/thermal_zone0/temp", "45000");
        Write("/sys/class/power_supply/BAT0/type", "Battery");
        Write("/sys/class/power_supply/BAT0/status", "Charging");
        Write("/sys/class/power_supply/BAT0/power_now", "12000000");
    }

private:
    ScratchFolder folder_;
};

}  // namespace tarvok::testing
