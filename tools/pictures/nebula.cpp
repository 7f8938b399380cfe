#include <cmath>
#include <vector>

#include "painting.h"
#include "pictures.h"

namespace pictures {
namespace {

constexpr int Width = 320;
constexpr int Height = 240;

// Glowing gas: reddish-pink at its rim, turning teal and white towards the bright core.
Color Nebula(double x, double y)
{
    const double cx = 175;
    const double cy = 118;
    // Warp the coordinates with noise so the cloud looks wind-blown, not round.
    const double wx = x + 30 * (FractalNoise(x / 70, y / 70, 4, 101) - 0.5);
    const double wy = y + 30 * (FractalNoise(x / 70 + 9, y / 70 + 4, 4, 103) - 0.5);
    const double dx = (wx - cx) / 95;
    const double dy = (wy - cy) / 75;
    const double body = std::exp(-(dx * dx + dy * dy) * 1.6);
    const double wisps = FractalNoise(wx / 40, wy / 40, 6, 107);
    const double filaments = 1 - std::abs(2 * FractalNoise(wx / 25, wy / 25, 5, 109) - 1);
    const double gas = body * (0.15 + 1.2 * wisps * wisps + 0.5 * filaments * filaments * filaments);

    // A dark dust lane across the upper left of the cloud.
    const double lane = std::abs((wy - cy + 28) - 0.45 * (wx - cx)) / 14;
    const double dust = 1 - 0.75 * std::exp(-lane * lane) * SmoothStep(60, 140, wx);

    const double core = std::exp(-((x - 182) * (x - 182) + (y - 112) * (y - 112)) / 700);
    // A faint blue reflection cloud off to the lower right.
    const double rx = (wx - 245) / 45;
    const double ry = (wy - 175) / 35;
    const double reflection = std::exp(-(rx * rx + ry * ry)) * wisps;
    Color c = Color{0.95, 0.22, 0.45} * (gas * 0.85) + Color{0.35, 0.75, 0.85} * (gas * core * 0.9) +
              Color{1, 0.97, 0.92} * (core * core * 0.45) + Color{0.25, 0.4, 0.95} * (reflection * 0.5);
    return c * dust;
}

void AddStar(std::vector<Color>& light, double x, double y, double brightness, Color tint)
{
    const int radius = brightness > 1.5 ? 6 : 2;
    const double spread = 0.35 + 0.25 * brightness;
    for (int py = static_cast<int>(y) - radius; py <= static_cast<int>(y) + radius; ++py) {
        for (int px = static_cast<int>(x) - radius; px <= static_cast<int>(x) + radius; ++px) {
            if (px < 0 || py < 0 || px >= Width || py >= Height) continue;
            const double d2 = (px + 0.5 - x) * (px + 0.5 - x) + (py + 0.5 - y) * (py + 0.5 - y);
            Color& target = light[static_cast<std::size_t>(py * Width + px)];
            target = target + tint * (brightness * std::exp(-d2 / (spread * spread)));
        }
    }
}

}  // namespace

tarvok::Picture PaintNebula()
{
    std::vector<Color> light(static_cast<std::size_t>(Width * Height));
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Color background{0.005, 0.008, 0.03 + 0.02 * FractalNoise(x / 90.0, y / 90.0, 3, 97)};
            light[static_cast<std::size_t>(y * Width + x)] = background + Nebula(x, y);
        }
    }

    // The star field: many faint stars, a few bright ones, in white, blue and warm tints.
    Random random(1300);
    const Color tints[] = {{1, 1, 1}, {0.75, 0.85, 1}, {1, 0.9, 0.7}, {1, 0.8, 0.6}};
    for (int star = 0; star < 700; ++star) {
        const double x = random.Next() * Width;
        const double y = random.Next() * Height;
        const double brightness = 0.15 + 1.1 * std::pow(random.Next(), 6.0);
        const Color tint = tints[static_cast<int>(random.Next() * 4) % 4];
        AddStar(light, x, y, brightness, tint);
    }
    // Four bright young stars at the heart of the cloud.
    const double cluster[][2] = {{180, 110}, {186, 114}, {179, 117}, {188, 109}};
    for (const auto& position : cluster) AddStar(light, position[0], position[1], 2.2, {0.85, 0.92, 1});

    tarvok::Picture picture(Width, Height, 24);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Color c = light[static_cast<std::size_t>(y * Width + x)];
            // Film-like response: bright areas saturate softly instead of clipping.
            auto expose = [](double v) { return 1 - std::exp(-1.6 * v); };
            SetPixel(picture, x, y, {expose(c.r), expose(c.g), expose(c.b)});
        }
    }
    return picture;
}

}  // namespace pictures
