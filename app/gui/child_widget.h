#pragma once
#include <memory>
#include <utility>

namespace tarvok::gui {

// Makes a widget that is handed to its parent at once: the parent (one of the arguments) owns and
// deletes it, the returned pointer only refers to it.
template <typename T, typename... Args>
T* MakeChild(Args&&... args)
{
    return std::make_unique<T>(std::forward<Args>(args)...).release();
}

}  // namespace tarvok::gui
