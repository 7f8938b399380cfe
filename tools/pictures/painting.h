#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/picture.h"

// Small helpers for painting pictures in floating point.
namespace pictures {

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
};

inline Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Color operator*(Color a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Color Mix(Color a, Color b, double t) { return a * (1 - t) + b * t; }

inline double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Fully saturated colour of a hue from 0 (red) over 1/3 (green) to 2/3 (blue) and on to violet.
inline Color Hue(double h)
{
    auto channel = [&](double shift) {
        const double k = std::fmod(h * 6 + shift, 6.0);
        return 1 - std::clamp(std::min(k, 4 - k), 0.0, 1.0);
    };
    return {channel(5), channel(3), channel(1)};
}

// Writes a colour with channels 0..1 into a 24-bit picture (x to the right, y down from the top).
inline void SetPixel(tarvok::Picture& picture, int x, int y, Color c)
{
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
    pixel[0] = byte(c.b);
    pixel[1] = byte(c.g);
    pixel[2] = byte(c.r);
}

// Repeatable pseudo-random numbers, the same on every machine.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    double Next()
    {
        state_ = state_ * 134775813u + 1u;
        return static_cast<double>(state_ >> 8) / 16777216.0;
    }

private:
    std::uint32_t state_;
};

// Smooth value noise in 0..1 and its sum over octaves.
double ValueNoise(double x, double y, std::uint32_t seed);
double FractalNoise(double x, double y, int octaves, std::uint32_t seed);

}  // namespace pictures
