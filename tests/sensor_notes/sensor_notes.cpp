// Prints what the sensors found below TARVOK_SYS_ROOT could not read, a note a line: the sensor
// tests run it as another user to see a counter that only root may read.
#include <iostream>

#include "platform/system_files.h"
#include "platform/system_root.h"
#include "sensors/sensor_map.h"

int main()
{
    const tarvok::RootedSystemFiles files(tarvok::SystemRoot());
    for (const std::string& note : tarvok::FindSensors(files).notes) std::cout << note << "\n";
    return 0;
}
