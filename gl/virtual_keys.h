#pragma once

namespace tarvok {

// The window layer keeps key states by the classic virtual-key codes (Escape 27, Enter 13, blank
// 32, arrows 37 to 40, digits and capital letters by their ASCII codes, F1 112 ...). Returns the
// code of a Qt key, or -1 for keys without one.
int VirtualKeyFor(int qtKey);

}  // namespace tarvok
