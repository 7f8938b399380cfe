#include "app/core/test_drivers.h"

namespace tarvok {

TestDrivers AvailableDrivers()
{
    TestDrivers drivers;
    return drivers;
}

}  // namespace tarvok
