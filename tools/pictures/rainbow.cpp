#include <cmath>

#include "painting.h"
#include "pictures.h"

namespace pictures {

tarvok::Picture PaintRainbow()
{
    constexpr int width = 320;
    constexpr int height = 240;
    tarvok::Picture picture(width, height, 24);

    const Color skyTop{0.20, 0.42, 0.78};
    const Color skyHorizon{0.78, 0.88, 0.97};
    const Color sunLight{1.00, 0.96, 0.80};
    const Color grassNear{0.16, 0.42, 0.12};
    const Color grassFar{0.36, 0.62, 0.26};
    const Color hillShade{0.10, 0.30, 0.10};

    // The bow's centre lies below the picture, so it arcs across the sky.
    constexpr double bowX = 170;
    constexpr double bowY = 270;
    constexpr double bowInner = 150;
    constexpr double bowOuter = 200;

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = x;
            const double fy = y;
            Color c = Mix(skyTop, skyHorizon, SmoothStep(0, 190, fy));

            // Sun and its glow in the upper left.
            const double sun = std::hypot(fx - 48, fy - 42);
            c = Mix(c, sunLight, std::exp(-sun * sun / 2500) * 0.55 + (sun < 14 ? 0.45 : 0.45 * std::exp(-(sun - 14) * 0.6)));

            // Soft clouds drifting across the upper sky.
            const double cloud = FractalNoise(fx / 55, fy / 22, 5, 11);
            c = Mix(c, Color{1, 1, 1}, SmoothStep(0.55, 0.75, cloud) * SmoothStep(150, 40, fy) * 0.8);

            // The rainbow: red outside, violet inside, with soft edges.
            const double d = std::hypot(fx - bowX, fy - bowY);
            const double u = (bowOuter - d) / (bowOuter - bowInner);
            if (u > -0.1 && u < 1.1) {
                const double edge = SmoothStep(-0.1, 0.12, u) * SmoothStep(1.1, 0.85, u);
                c = Mix(c, Hue(std::clamp(u, 0.0, 1.0) * 0.78), 0.5 * edge);
            }
            // The sky inside the bow is a touch brighter.
            if (d < bowInner) c = Mix(c, Color{1, 1, 1}, 0.08 * SmoothStep(bowInner, bowInner - 30, d));

            // Two rows of rolling hills.
            const double farHill = 178 + 10 * std::sin(fx / 37) + 6 * std::sin(fx / 13 + 1.3);
            const double nearHill = 200 + 9 * std::sin(fx / 29 + 2.1) + 4 * std::sin(fx / 9 + 0.4);
            if (fy > farHill) {
                const double grass = FractalNoise(fx / 6, fy / 3, 3, 23);
                c = Mix(grassFar, hillShade, 0.25 * grass + 0.3 * SmoothStep(farHill, farHill + 40, fy));
            }
            if (fy > nearHill) {
                const double grass = FractalNoise(fx / 4, fy / 2, 3, 29);
                c = Mix(grassNear, hillShade, 0.35 * grass + 0.2 * SmoothStep(nearHill, height, fy));
                c = Mix(c, grassFar, 0.4 * SmoothStep(nearHill + 3, nearHill, fy));  // sunlit crest
            }
            SetPixel(picture, x, y, c);
        }
    }
    return picture;
}

}  // namespace pictures
