/*
 * Maps Qt key numbers to virtual-key codes without keeping state: ranges by arithmetic, single
 * keys by the switch.
 */
#include "gl/virtual_keys.h"

#include <Qt>

namespace tarvok {

int VirtualKeyFor(int qtKey)
{
    // Digits and letters share their codes with ASCII in both worlds.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
    // Qt numbers F1 to F24 consecutively, so the distance from F1 carries over: F5 gives 112 + 4 =
    // 116, F24 gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    // Qt tells the main Return key from the keypad's Enter; both become 13 here, so callers cannot
    // distinguish them.
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Negative, so it cannot collide with a real code; check for it before indexing by the result.
    default: return -1;
    }
}

}  // namespace tarvok
