#include "cpu/cores_workloads.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/bench_results.h"
#include "cpu/cpu_scores.h"
#include "cpu/fractal.h"
#include "cpu/image_filters.h"
#include "cpu/mp3_workload.h"
#include "cpu/mystic_wave.h"
#include "cpu/quicksort.h"
#include "cpu/wave_loop.h"
#include "cpu/zip_workload.h"

namespace tarvok {
namespace {

constexpr int kBlurRadius = 8;
constexpr int kBlurBandRows = 16;
constexpr int kWaveBandRows = 20;

// The milliseconds `units` take at the given rate, as the processor test's clock would count them.
std::uint32_t MsFor(double units, double unitsPerSecond)
{
    if (unitsPerSecond <= 0) return 0;
    const double ms = std::round(units * 1000.0 / unitsPerSecond);
    return static_cast<std::uint32_t>(std::clamp(ms, 5.0, 4.0e9));
}

class QuicksortCopy final : public CopyWork {
public:
    explicit QuicksortCopy(const QuicksortData& source) : source_(source) {}
    void RunUnit() override
    {
        for (int sort = 0; sort < kScalingSortsPerUnit; ++sort) {
            work_ = source_;
            QuickSortRange(work_.data(), 0, kQuicksortValues - 1);
            if (!std::is_sorted(work_.begin(), work_.end())) throw std::runtime_error("Quicksort: Die Werte sind nach dem Sortieren nicht geordnet.");
        }
    }

private:
    const QuicksortData source_;
    QuicksortData work_{};
};

class ZipCopy final : public CopyWork {
public:
    explicit ZipCopy(const std::vector<std::uint8_t>& sample) : sample_(sample), working_(sample) {}
    void RunUnit() override
    {
        working_ = ZipCycle(working_);
        if (working_ != sample_) throw std::runtime_error("ZIP: Der entpackte Block weicht vom gepackten ab.");
    }

private:
    const std::vector<std::uint8_t> sample_;
    std::vector<std::uint8_t> working_;
};

class BlurCopy final : public CopyWork {
public:
    explicit BlurCopy(const Picture& source) : source_(source), work_(source.Width(), source.Height(), 24) {}
    void RunUnit() override { BoxBlur(kBlurRadius, kBlurRadius, source_, work_); }

private:
    const Picture source_;
    Picture work_;
};

class BlurShared final : public SharedWork {
public:
    explicit BlurShared(const Picture& source) : source_(source), work_(source.Width(), source.Height(), 24) {}
    int Parts(int) const override { return (source_.Height() + kBlurBandRows - 1) / kBlurBandRows; }
    void RunPart(int, int part) override
    {
        const int from = part * kBlurBandRows;
        BoxBlurRows(kBlurRadius, kBlurRadius, source_, work_, from, std::min(from + kBlurBandRows, source_.Height()));
    }

private:
    const Picture source_;
    Picture work_;
};

// A fractal picture of its own, tiled as the processor test's and computed 16 columns a band by
// that test's code, so its cells are written as that test writes them (48 MB).
class OwnFractalPicture {
public:
    OwnFractalPicture() : tiles_(std::make_unique<FractalTileTable>()) { CreateFractalTilesIn(*tiles_); }
    void ComputeBand(int band) { ComputeFractalColumns(*tiles_, band * kFractalBandColumns, (band + 1) * kFractalBandColumns); }

private:
    std::unique_ptr<FractalTileTable> tiles_;
};

class FractalCopy final : public CopyWork {
public:
    void RunUnit() override
    {
        picture_.ComputeBand(next_);
        // Columns near the set cost many times those at the edge, and a step ends within its first
        // picture: taken in order, the cheap left edge made one thread 9 % faster than the whole
        // picture. A stride prime to the 128 bands spreads any run of units over the picture.
        next_ = (next_ + kBandStride) % kFractalBands;
    }

private:
    static constexpr int kBandStride = 45;
    OwnFractalPicture picture_;
    int next_ = 0;
};

class FractalShared final : public SharedWork {
public:
    int Parts(int) const override { return kFractalBands; }
    void RunPart(int, int part) override { picture_.ComputeBand(part); }

private:
    OwnFractalPicture picture_;
};

constexpr int kWaveHalf = kScalingWaveSize / 2;
constexpr int kWaveHeightRows = kScalingWaveSize + 2;  // -h..h + 1
constexpr int kWaveNormalRows = kScalingWaveSize + 1;  // -h..h

float WavePhase(std::uint64_t frame) { return static_cast<float>(frame % 1000) * 0.04f; }

class WaveCopy final : public CopyWork {
public:
    WaveCopy() : grids_(std::make_unique<WaveGrids>()) {}
    void RunUnit() override { ComputeWaveFrameIn(*grids_, kScalingWaveSize, WavePhase(frame_++)); }

private:
    std::unique_ptr<WaveGrids> grids_;
    std::uint64_t frame_ = 0;
};

class WaveShared final : public SharedWork {
public:
    WaveShared() : grids_(std::make_unique<WaveGrids>()) {}
    int Stages() const override { return 2; }
    int Parts(int stage) const override
    {
        const int rows = stage == 0 ? kWaveHeightRows : kWaveNormalRows;
        return (rows + kWaveBandRows - 1) / kWaveBandRows;
    }
    void RunPart(int stage, int part) override
    {
        const int from = -kWaveHalf + part * kWaveBandRows;
        if (stage == 0) {
            // One phase for every frame: the threads' bands of a frame must agree on it, and the
            // phase does not change the work.
            ComputeWaveHeightRows(kScalingWaveSize, 1.0f, grids_->heights, from,
                                  std::min(from + kWaveBandRows, -kWaveHalf + kWaveHeightRows));
        } else {
            ComputeWaveNormalRows(kScalingWaveSize, grids_->heights, grids_->normals, from,
                                  std::min(from + kWaveBandRows, -kWaveHalf + kWaveNormalRows));
        }
    }

private:
    std::unique_ptr<WaveGrids> grids_;
};

class EncoderCopy final : public CopyWork {
public:
    explicit EncoderCopy(std::vector<std::string> command) : command_(std::move(command)) {}
    void RunUnit() override
    {
        // The processor test's own run of the encoder, with its messages for an encoder that fails.
        BenchResults ignored;
        RunMp3WorkloadWith(ignored, command_);
    }

private:
    const std::vector<std::string> command_;
};

std::uint32_t QuicksortRateScore(double rate)
{
    const std::uint32_t ms = MsFor(static_cast<double>(kQuicksortRepeats) / kScalingSortsPerUnit, rate);
    return ms == 0 ? 0u : QuicksortScoreFor(ms);
}

std::uint32_t ZipRateScore(double rate)
{
    // A unit count beyond what 32 bits hold is no rate a processor reaches; kept in range so the
    // record's reader may feed it any rate.
    return ZipScoreFor(static_cast<std::uint32_t>(std::clamp(rate * kZipWindowMs / 1000.0, 0.0, 4.0e9)));
}

std::uint32_t BlurRateScore(double rate)
{
    const std::uint32_t ms = MsFor(1, rate);
    return ms == 0 ? 0u : HighPassScoreFor(ms);
}

std::uint32_t FractalRateScore(double rate)
{
    const std::uint32_t ms = MsFor(kFractalBands, rate);
    return ms == 0 ? 0u : FractalScoreFor(ms);
}

std::uint32_t WaveRateScore(double rate)
{
    if (rate <= 0) return 0u;
    // The computation grows with the square of the size; the demo grows the grid while a frame's
    // computation takes under 50 ms.
    const double frameMs = 1000.0 / rate;
    double size = kScalingWaveSize * std::sqrt(kWaveGrowBelowMs / frameMs);
    size = std::clamp(std::floor(size / kWaveSizeStep) * kWaveSizeStep, double{kWaveStartSize}, double{kWaveMaxSize});
    return MysticWaveScoreFor(static_cast<std::int32_t>(size));
}

std::uint32_t EncoderRateScore(double rate)
{
    const std::uint32_t ms = MsFor(1, rate);
    return ms == 0 ? 0u : Mp3ScoreFor(ms);
}

}  // namespace

const std::vector<ScalingFormula>& ScalingFormulas()
{
    static const std::vector<ScalingFormula> kFormulas = {
        {"Quicksort", 10, false, QuicksortRateScore},       {"ZIP", 15, false, ZipRateScore},
        {"Bildverarbeitung", 15, true, BlurRateScore},      {"Fraktal-Berechnung", 10, true, FractalRateScore},
        {"Wellen-Berechnung", 20, true, WaveRateScore},     {"MP3-Encoding", 30, false, EncoderRateScore},
    };
    return kFormulas;
}

std::vector<ScalingWorkload> StandardScalingWorkloads(const Picture& testPicture, const std::vector<std::string>& encoderCommand)
{
    // The data every copy starts from is made here, on one thread: the generator that makes it is
    // the program's one shared seed.
    const QuicksortData sortSource = BuildQuicksortSource();
    const std::vector<std::uint8_t> zipSample = BuildZipSample();
    const std::vector<ScalingFormula>& formulas = ScalingFormulas();
    const auto workload = [&formulas](std::size_t index, CopyWorkFactory copies, std::function<std::unique_ptr<SharedWork>()> shared) {
        const ScalingFormula& formula = formulas[index];
        return ScalingWorkload{formula.name, formula.weight, std::move(copies), std::move(shared), formula.score};
    };
    std::vector<ScalingWorkload> workloads;
    workloads.push_back(workload(0, [sortSource] { return std::make_unique<QuicksortCopy>(sortSource); }, {}));
    workloads.push_back(workload(1, [zipSample] { return std::make_unique<ZipCopy>(zipSample); }, {}));
    workloads.push_back(workload(2, [testPicture] { return std::make_unique<BlurCopy>(testPicture); },
                                 [testPicture] { return std::make_unique<BlurShared>(testPicture); }));
    workloads.push_back(workload(3, [] { return std::make_unique<FractalCopy>(); }, [] { return std::make_unique<FractalShared>(); }));
    workloads.push_back(workload(4, [] { return std::make_unique<WaveCopy>(); }, [] { return std::make_unique<WaveShared>(); }));
    workloads.push_back(workload(5, [encoderCommand] { return std::make_unique<EncoderCopy>(encoderCommand); }, {}));
    workloads.back().threadsDoTheWork = false;
    // A source and a work picture of 24 bits; the fractal's tiles; the wave's two grids.
    workloads[2].copyBytes = 2 * static_cast<std::uint64_t>(testPicture.Width()) * static_cast<std::uint64_t>(testPicture.Height()) * 3;
    workloads[3].copyBytes = kFractalPictureBytes;
    workloads[4].copyBytes = sizeof(WaveGrids);
    return workloads;
}

}  // namespace tarvok
