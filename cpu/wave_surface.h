#pragma once
#include <cstdint>

#include "cpu/mystic_wave.h"

namespace tarvok {

// Walks a computed frame of size n as it is drawn: for every row r and column k from -h to h - 1
// one quad with the corners [r][k], [r + 1][k], [r + 1][k + 1], [r][k + 1] in this order, each
// corner given as its normal and its point (r / s, H[r][k] / s, k / s) with s = n / 20, so the
// surface spans -10..10 in x and z whatever n is. The sink offers BeginQuad(), Corner(normal, x,
// y, z) and EndQuad().
template <typename QuadSink>
void ForEachWaveQuad(std::int32_t n, QuadSink& sink)
{
    const int half = n / 2;
    const float s = static_cast<float>(n) / 20;
    const auto corner = [&sink, s](int r, int k) {
        sink.Corner(WaveNormals.At(r, k), static_cast<float>(r) / s, WaveHeights.At(r, k) / s, static_cast<float>(k) / s);
    };
    for (int r = -half; r < half; ++r) {
        for (int k = -half; k < half; ++k) {
            sink.BeginQuad();
            corner(r, k);
            corner(r + 1, k);
            corner(r + 1, k + 1);
            corner(r, k + 1);
            sink.EndQuad();
        }
    }
}

}  // namespace tarvok
