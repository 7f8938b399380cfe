#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/terminal_host.h"
#include "fake_tick_source.h"
#include "memdisk/disk_benchmark.h"
#include "platform/disk_io.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

// A disk that takes every block at once and keeps nothing: a long disk run in no time.
class StandInFile final : public TestFile {
public:
    IoOutcome Append(std::span<const std::uint8_t> block) override { return {block.size(), 0}; }
    IoOutcome ReadAt(std::uint64_t, std::span<std::uint8_t> into) override { return {into.size(), 0}; }
    void DropCachedPages() override {}
    bool UsesDirectIo() const override { return false; }
    const std::string& Path() const override { return path_; }

private:
    std::string path_ = "stand-in";
};

class StandInDisk final : public DiskIo {
public:
    TestFileCreation CreateTestFile(const std::string&) override { return {std::make_unique<StandInFile>(), 0}; }
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Not a terminal: a run of 1000 disk blocks leaves one caption per tenth of the blocks.
TEST(TerminalProgress, LogOfALongDiskRunStaysShort)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    testing::FakeTickSource ticks(0, 100);
    const ScopedTickSource scopedTicks(ticks);
    StandInDisk disk;
    const ScopedDiskIo scopedDisk(disk);
    BenchResults results;
    results.PhysMemMB = 24576;  // more than the 1000 blocks the rate table holds
    Options options;
    options.DiskVolume = fs::temp_directory_path().string();
    options.Precision = 1;  // no read phase

    std::ostringstream log;
    {
        TerminalHost host(log);
        host.BeginTest("Festplatte");
        RunDiskBenchmark(results, host, options);
        host.EndTest();
    }
    std::vector<std::string> expected = {"HDD-Schreiben..."};
    for (int block = 1; block <= 1000; block += 100) expected.push_back(DiskWriteCaption(block));
    expected.push_back("HDD-Zugriffszeit...");
    expected.push_back("Festplatte: " + std::to_string(results.DiskScore) + " Punkte");
    EXPECT_EQ(Lines(log.str()), expected);
    EXPECT_EQ(log.str().find('\r'), std::string::npos);
}

// The steps of a counted step without captions of their own go into the log as lines, once per
// tenth; steps of fixed time once each.
TEST(TerminalProgress, LogNamesStepsWithoutCaptions)
{
    std::ostringstream log;
    {
        TerminalProgress progress(log, TerminalSettings{});
        progress.BeginTest("Prozessor");
        progress.Caption("CPU-Benchmark läuft...");
        progress.Step({.what = "Quicksort", .done = 0, .total = 6});
        progress.Step({.what = "ZIP", .done = 1, .total = 6});
        progress.Step({.what = "Radial-Blur", .lengthMs = 15000});
        for (int pass = 0; pass < 40; ++pass) progress.Step({.what = "Latenz", .done = pass, .total = 40});
        progress.Caption("RAM-Stabilitätstest läuft...");
        progress.Line("Warnung\rzweite Zeile");
    }
    std::vector<std::string> expected = {"CPU-Benchmark läuft...", "Quicksort (1 von 6)", "ZIP (2 von 6)", "Radial-Blur (15 s)"};
    for (int pass = 1; pass <= 40; pass += 4) expected.push_back("Latenz (" + std::to_string(pass) + " von 40)");
    expected.insert(expected.end(), {"RAM-Stabilitätstest läuft...", "Warnung", "zweite Zeile"});
    EXPECT_EQ(Lines(log.str()), expected);
}

// The screen of a terminal after the bytes written to it: carriage return, line feed, erase to the
// line's end; colour codes take no room.
std::vector<std::string> Screen(const std::string& bytes)
{
    std::vector<std::string> screen(1);
    std::size_t column = 0;  // in characters
    const auto cut = [](const std::string& line, std::size_t characters) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
            if (seen++ == characters) return line.substr(0, i);
        }
        return line;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            screen.emplace_back();
            column = 0;
        } else if (c == '\033') {
            const std::size_t end = bytes.find_first_of("mK", i);
            if (bytes[end] == 'K') screen.back() = cut(screen.back(), column);
            i = end;
        } else {
            // Overwrites the character under the cursor (whole UTF-8 sequences).
            std::size_t length = 1;
            while (i + length < bytes.size() && (static_cast<unsigned char>(bytes[i + length]) & 0xC0) == 0x80) ++length;
            std::string& line = screen.back();
            const std::string before = cut(line, column);
            const std::string after = line.size() > before.size() ? cut(line, column + 1) : before;
            line = before + bytes.substr(i, length) + line.substr(after.size());
            ++column;
            i += length - 1;
        }
    }
    for (std::string& line : screen) line.erase(line.find_last_not_of(' ') + 1);
    while (!screen.empty() && screen.back().empty()) screen.pop_back();
    return screen;
}

struct TerminalCase {
    const char* name;
    const char* term;
    bool noColor;
    bool colourCodes;
    bool eraseCodes;
};

class TerminalProgressOnAPty : public ::testing::TestWithParam<TerminalCase> {};

// Through a real pseudo-terminal of 80 columns: a disk run's blocks and a message in between leave
// the message on lines of its own and one status line, rewritten in place.
TEST_P(TerminalProgressOnAPty, OneStatusLineRewrittenInPlace)
{
    const TerminalCase& param = GetParam();
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0) {
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TERM", param.term, 1);
        if (param.noColor) {
            setenv("NO_COLOR", "1", 1);
        } else {
            unsetenv("NO_COLOR");
        }
        {
            // The calls the disk test makes for its write phase; the run stops at block 60 of 100.
            TerminalHost host(std::cerr, {}, nullptr, TerminalSettingsFor(STDERR_FILENO));
            host.ShowMessage("Vorher");
            host.BeginTest("Festplatte");
            host.ShowProgressForm(kDiskWriteCaption);
            for (int block = 1; block <= 60; ++block) {
                host.ShowStepProgress({.done = block - 1, .total = 100});
                host.SetProgressCaption(DiskWriteCaption(block));
                if (block == 30) host.ShowMessage("Ein Hinweis\rin zwei Zeilen");
            }
            std::cerr << std::flush;
            _exit(0);
        }
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has gone
        }
    }
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::vector<std::string> screen = Screen(bytes);
    ASSERT_EQ(screen.size(), 4u) << bytes;
    EXPECT_EQ(screen[0], "Vorher");
    EXPECT_EQ(screen[1], "Ein Hinweis");
    EXPECT_EQ(screen[2], "in zwei Zeilen");
    EXPECT_EQ(screen[3].rfind("Festplatte: HDD-Schreiben (600 MB)  [###########---------]  59 %", 0), 0u) << screen[3];
    EXPECT_LE(screen[3].size(), 79u);
    // Only the three message lines end with a line feed (the terminal makes it CR LF).
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3);
    // Drawn once per block (a step without a name is drawn with its caption), a few more around the
    // message.
    EXPECT_GE(std::count(bytes.begin(), bytes.end(), '\r'), 62);
    EXPECT_LE(std::count(bytes.begin(), bytes.end(), '\r'), 70);
    EXPECT_EQ(bytes.find("\033[3") != std::string::npos, param.colourCodes);
    EXPECT_EQ(bytes.find("\033[K") != std::string::npos, param.eraseCodes);
    if (!param.eraseCodes) {
        EXPECT_EQ(bytes.find('\033'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalProgressOnAPty,
                         ::testing::Values(TerminalCase{"Xterm", "xterm-256color", false, true, true},
                                           TerminalCase{"XtermWithNoColor", "xterm-256color", true, false, true},
                                           TerminalCase{"Dumb", "dumb", false, false, false}),
                         [](const ::testing::TestParamInfo<TerminalCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarvok
