#include <cmath>

#include "painting.h"
#include "pictures.h"

namespace pictures {

tarvok::Picture PaintSpark()
{
    constexpr int size = 256;
    constexpr double centre = (size - 1) / 2.0;
    tarvok::Picture picture(size, size, 24);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - centre, y - centre) / (size / 2.0);  // 1 at the edge's middle
            // A bright core in a wide halo, faded to exactly black before the edge.
            const double fade = SmoothStep(1.0, 0.55, r);
            const double core = std::exp(-r * r * 30);
            const double halo = std::exp(-r * r * 6);
            const double glow = (0.55 * core + 0.45 * halo) * fade;
            // White where it is brightest, blue towards the rim.
            const Color c{std::pow(glow, 1.6), std::pow(glow, 1.25), std::pow(glow, 0.8)};
            SetPixel(picture, x, y, c);
        }
    }
    return picture;
}

}  // namespace pictures
