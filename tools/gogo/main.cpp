// gogo.exe: the MP3 encoder that the processor test runs. "-test" encodes a fixed synthesized
// piece with LAME into memory (the MP3 data is thrown away: only the work counts); "-silent" keeps
// it quiet. Anything else prints how to use it.
#include <lame/lame.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "test_signal.h"

namespace {

// Long enough for an encode of about five seconds on the reference machine.
constexpr int TestSeconds = 120;
constexpr int FramesPerChunk = 1152 * 8;

void PrintUsage()
{
    std::puts("gogo.exe - MP3 encoder test\n"
              "usage: gogo.exe -test [-silent]\n"
              "  -test    encode the built-in test signal (stereo, 44.1 kHz, 128 kbit/s)\n"
              "  -silent  print nothing");
}

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// Encodes the test signal; returns the number of MP3 bytes, or -1 when LAME fails.
long EncodeTestSignal()
{
    const std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) return -1;
    lame_set_num_channels(lame.get(), gogo::Channels);
    lame_set_in_samplerate(lame.get(), gogo::SampleRate);
    lame_set_brate(lame.get(), 128);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_quality(lame.get(), 2);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) return -1;

    gogo::TestSignal signal(TestSeconds);
    std::vector<short> pcm(static_cast<std::size_t>(FramesPerChunk) * gogo::Channels);
    std::vector<unsigned char> mp3(FramesPerChunk * 5 / 4 + 7200);
    long total = 0;
    for (;;) {
        const long frames = signal.Render(pcm);
        if (frames == 0) break;
        const int bytes = lame_encode_buffer_interleaved(lame.get(), pcm.data(), static_cast<int>(frames), mp3.data(),
                                                         static_cast<int>(mp3.size()));
        if (bytes < 0) return -1;
        total += bytes;
    }
    const int tail = lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size()));
    if (tail < 0) return -1;
    return total + tail;
}

}  // namespace

int main(int argc, char** argv)
{
    bool test = false;
    bool silent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "-test") {
            test = true;
        } else if (option == "-silent") {
            silent = true;
        } else {
            PrintUsage();
            return option == "-help" || option == "-h" || option == "--help" ? 0 : 1;
        }
    }
    if (!test) {
        if (!silent) PrintUsage();
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const long bytes = EncodeTestSignal();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (bytes < 0) {
        if (!silent) std::fputs("gogo.exe: the encoder failed\n", stderr);
        return 2;
    }
    if (!silent)
        std::printf("gogo.exe: %d s of test signal encoded to %ld bytes in %.2f s\n", TestSeconds, bytes,
                    elapsed.count());
    return 0;
}
