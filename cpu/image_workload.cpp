/*
 * Loads a test picture and scores four filters on it, two by the frames finished in a fixed time
 * and two by the time a fixed amount of work takes. The steps share one work picture and depend on
 * their order: the high-pass result replaces the last blur frame, is restyled untimed, then serves
 * as the target of the cross-fade and finally as the picture that is brightened. The blur shows
 * every frame, while the fade and the brightening go through one shared throttle so that display
 * costs weigh less.
 */
#include "cpu/image_workload.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/elapsed.h"
#include "common/number_text.h"
#include "cpu/cpu_scores.h"
#include "cpu/image_filters.h"
#include "gl/bmp_file.h"
#include "platform/file_names.h"

namespace tarvok {
namespace {

constexpr std::uint32_t kBlurWindowMs = 5000;
constexpr std::uint32_t kFadeWindowMs = 500;
constexpr std::uint32_t kDisplayGapMs = 40;
constexpr std::uint32_t kPauseMs = 3000;
constexpr int kBrightenPasses = 500;

// round(strength x trig^4): both radii stay at or above 0.
int BlurRadius(float strength, long double trig)
{
    // Squaring twice makes the sign of the sine or cosine irrelevant. At phase 0.8 and strength
    // 20, sin^4 is about 0.265 and cos^4 about 0.236, so both radii round to 5.
    const long double square = trig * trig;
    return static_cast<int>(RoundHalfEven(static_cast<long double>(strength) * square * square));
}

}  // namespace

std::string TestPicturePath(const std::string& testPicture)
{
    if (testPicture != "Regenbogen" && testPicture != "Orion-Nebel") {
        throw std::invalid_argument("Unbekanntes Testbild \"" + testPicture + "\".");
    }
    return ResolvePathIgnoringCase("tv9/" + testPicture + ".bmp");
}

Picture LoadTestPicture(const std::string& path)
{
    const std::optional<BmpPicture> bmp = LoadBmpFile(path);
    const auto pixels = bmp ? static_cast<std::size_t>(bmp->width) * static_cast<std::size_t>(bmp->height) : 0;
    // The copy below reads width x height x 3 bytes, so a shorter buffer is refused along with a
    // missing picture or an empty size.
    if (!bmp || bmp->width <= 0 || bmp->height <= 0 || bmp->rgb.size() < pixels * 3) {
        throw std::runtime_error("Das Testbild " + path + " kann nicht gelesen werden.");
    }
    Picture picture(bmp->width, bmp->height, 24);
    // The file's rows run bottom-up without fill bytes, red first; the picture keeps blue first.
    const auto rowPixels = static_cast<std::size_t>(bmp->width);
    for (int row = 0; row < bmp->height; ++row) {
        const std::uint8_t* from = bmp->rgb.data() + static_cast<std::size_t>(row) * rowPixels * 3;
        std::uint8_t* to = picture.ScanLine(bmp->height - 1 - row);
        for (std::size_t x = 0; x < rowPixels; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return picture;
}

void DisplayThrottle::Offer(Host& host, const Picture& picture)
{
    const std::uint32_t now = TickCount();
    // The unsigned difference stays right when the tick counter wraps past zero. A gap of exactly
    // 40 ms is still held back.
    if (lastShown_ && now - *lastShown_ <= kDisplayGapMs) return;
    host.ShowPicture(picture);
    lastShown_ = now;
}

std::uint32_t AnimateBlur(const Picture& source, Picture& work, Host& host)
{
    const std::uint32_t start = TickCount();
    std::uint32_t frames = 0;
    do {
        const float phase = static_cast<float>(static_cast<long double>(TickCount() - start) / 300 + 0.8L);
        // The clock can pass 5000 ms between the loop's test and this reading; without the limit
        // the subtraction below would wrap to an enormous strength.
        const std::uint32_t sinceStart = std::min(TickCount() - start, kBlurWindowMs);
        const float strength = static_cast<float>(static_cast<long double>(kBlurWindowMs - sinceStart) / 250);
        const long double angle = phase;
        // Each frame blurs the untouched source, so blurs do not pile up. Sine and cosine trade
        // places as the phase moves, swinging the blur between horizontal and vertical.
        BoxBlur(BlurRadius(strength, std::sin(angle)), BlurRadius(strength, std::cos(angle)), source, work);
        host.ShowPicture(work);
        // Only the strong blur of the first 3750 ms counts.
        if (strength > 5.0f) ++frames;
    } while (TickCount() - start <= kBlurWindowMs);
    return frames;
}

std::uint32_t TimeHighPass(const Picture& source, Picture& work)
{
    const std::uint32_t start = TickCount();
    // The measured time includes creating the temporary blurred picture and summing up to 17 x 17
    // source pixels for each pixel.
    HighPassFilter(8, source, work, 0.75, 1.5);
    return ElapsedMs(start);
}

std::uint32_t AnimateCrossFade(const Picture& source, const Picture& work, Picture& blend, Host& host, DisplayThrottle& display)
{
    const std::uint32_t start = TickCount();
    std::uint32_t frames = 0;
    do {
        // One percent every 5 ms: 250 ms gives an even mix. The limit keeps a reading taken after
        // 500 ms within the range CrossFade accepts.
        const auto weight = static_cast<int>(std::min<std::uint32_t>((TickCount() - start) / 5, 100));
        CrossFade(weight, source, work, blend);
        display.Offer(host, blend);
        // Counts every computed blend, including those the throttle did not show.
        ++frames;
    } while (TickCount() - start <= kFadeWindowMs);
    return frames;
}

std::uint32_t TimeBrightening(Picture& work, Host& host, DisplayThrottle& display)
{
    const std::uint32_t start = TickCount();
    for (int pass = 0; pass < kBrightenPasses; ++pass) {
        // The range is 255, so this reduces to byte + 1, with 255 staying 255. Even black is white
        // after 255 passes; the remaining passes still do the full arithmetic.
        LevelStretch(-1, 254, work, work);
        display.Offer(host, work);
    }
    return ElapsedMs(start);
}

void RunImageFilters(BenchResults& results, Host& host, const Picture& source)
{
    Picture work(source.Width(), source.Height(), 24);
    Picture blend(source.Width(), source.Height(), 24);
    DisplayThrottle display;

    auto& scores = results.ImageFilterScores;
    scores[0] = BlurScoreFor(AnimateBlur(source, work, host));
    scores[1] = HighPassScoreFor(TimeHighPass(source, work));
    // Untimed: give the high-pass picture its final look before it is faded in.
    LevelStretch(110, 200, work, work);
    // Works in place on the stretched picture, so swapping these two steps would change the fade's
    // target.
    SaturationBoost(work, work, 1.2f, 0.2f);
    scores[2] = CrossFadeScoreFor(AnimateCrossFade(source, work, blend, host, display));
    SleepMs(kPauseMs);
    scores[3] = BrightenScoreFor(TimeBrightening(work, host, display));
    results.ImageScore = ImageScoreFor(scores);
}

void RunImageWorkload(BenchResults& results, Host& host, const Options& options)
{
    const Picture source = LoadTestPicture(TestPicturePath(options.TestPicture));
    host.ShowPicture(source);
    host.FlushPendingInput();
    SleepMs(kPauseMs);
    RunImageFilters(results, host, source);
}

}  // namespace tarvok
