#pragma once
#include <string>

namespace tarvok {

// The values a benchmark driver reads from the main window, passed in rather than read from
// widgets, so the same drivers run in the window, in tests and headless.
struct Options {
    std::string WorkFolder;            // Edit1: where the processor test unpacks its data files
    std::string DiskVolume;            // DriveComboBox1: mount point of the volume for the disk test
    bool CpuStability = false;         // CheckBox1 "CPU"
    bool RamStability = false;         // CheckBox2 "RAM"
    bool DiskStability = false;        // CheckBox3 "Festplatte"
    int Precision = 3;                 // ScrollBar1: 1 "Schnell" .. 10 "Genau"
    std::string TestPicture = "Regenbogen";  // ComboBox1 item: "Regenbogen" or "Orion-Nebel"
};

}  // namespace tarvok
