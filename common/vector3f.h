#pragma once

namespace tarvok {

// Three 32-bit floats: a point or a direction, as the GL calls take them.
struct Vector3f {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector3f&) const = default;
};

}  // namespace tarvok
