#pragma once

#include "common/picture.h"

namespace tarvok {

// The image-processing workload's filters on 24-bit pictures of equal size. They work on the
// pixel bytes row by row in memory order (blue, green, red per pixel). Each throws
// std::invalid_argument for pictures that are not 24-bit or differ in size. The pixel-wise
// filters accept the same picture as source and destination.

// Each destination channel is the truncated mean of that channel over the source window
// [x - horizontalRadius, x + horizontalRadius] x [y - verticalRadius, y + verticalRadius],
// clipped at the edges. The window is summed afresh for every pixel: the brute-force cost is what
// the workload measures. Source and destination must be different pictures; radii not negative.
void BoxBlur(int horizontalRadius, int verticalRadius, const Picture& source, Picture& destination);
// The same for destination rows fromRow..toRow - 1 only (threads that share one picture each take
// a band of rows); the window still reads the source rows above and below the band.
void BoxBlurRows(int horizontalRadius, int verticalRadius, const Picture& source, Picture& destination, int fromRow, int toRow);

// Blurs the source with BoxBlur(radius, radius), then per byte:
// round((source - blurWeight x blurred) x contrast + blurWeight x 127), clamped to 0..255.
void HighPassFilter(int radius, const Picture& source, Picture& destination, double blurWeight, double contrast);

// Per byte: ((byte - low) x 255) / (high - low), truncating toward zero, clamped to 0..255.
// high must be above low.
void LevelStretch(int low, int high, const Picture& source, Picture& destination);

// Per pixel: g = round(greyPart x smallest channel); each channel becomes
// round((channel - g) x scale), clamped to 0..255.
void SaturationBoost(const Picture& source, Picture& destination, float scale, float greyPart);

// Per byte: ((100 - weight) x first + weight x second) / 100, weight a percentage 0..100.
void CrossFade(int weight, const Picture& first, const Picture& second, Picture& destination);

}  // namespace tarvok
