#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/bench_results.h"
#include "common/host.h"
#include "common/options.h"
#include "common/picture.h"

namespace tarvok {

// Path of a test picture below the work folder: "tv9/" + the chosen entry + ".bmp", found without
// regard to letter case. Only the two entries of the list are accepted (std::invalid_argument
// otherwise), so the option can never lead the file name out of the unpacked folder.
std::string TestPicturePath(const std::string& testPicture);

// Reads a 24-bit BMP test picture into a Picture; std::runtime_error when it cannot be read.
Picture LoadTestPicture(const std::string& path);

// Shows a picture in the progress window at most once every 40 ms; the first offer is shown.
class DisplayThrottle {
public:
    void Offer(Host& host, const Picture& picture);

private:
    std::optional<std::uint32_t> lastShown_;
};

// The four timed filters on a loaded picture; each returns what its score is made of.
// Animated blur for 5000 ms, shown frame by frame: the frames drawn while the strength was above 5.
std::uint32_t AnimateBlur(const Picture& source, Picture& work, Host& host);
// One high-pass pass (radius 8, weight 0.75, contrast 1.5): its ElapsedMs.
std::uint32_t TimeHighPass(const Picture& source, Picture& work);
// Cross-fade from the source to the work picture for 500 ms: the frames drawn.
std::uint32_t AnimateCrossFade(const Picture& source, const Picture& work, Picture& blend, Host& host, DisplayThrottle& display);
// 500 level-stretch passes of (-1, 254), brightening the work picture: their ElapsedMs.
std::uint32_t TimeBrightening(Picture& work, Host& host, DisplayThrottle& display);

// Runs the four filters in order on a loaded source picture (the untimed preparation and the
// 3000 ms pause between them included) and sets ImageFilterScores and ImageScore.
void RunImageFilters(BenchResults& results, Host& host, const Picture& source);

// The whole workload: loads the chosen test picture from the unpacked folder, shows it, lets
// pending input run, pauses 3000 ms, then RunImageFilters.
void RunImageWorkload(BenchResults& results, Host& host, const Options& options);

}  // namespace tarvok
