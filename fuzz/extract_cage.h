#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <system_error>

#include "archive/tcarc.h"
#include "archive/zlib_buffer.h"
#include "recording_host.h"
#include "scratch_folder.h"

namespace tarvok::fuzzing {

namespace fs = std::filesystem;

// Unpacks each archive into a fresh folder "work" inside a cage folder that also holds bait: a
// folder and a file beside "work", and links inside "work" that lead to them or nowhere. After every
// run the cage must look exactly as before: nothing new or changed beside "work", the bait
// untouched, the links still the only links. Anything else aborts, which the fuzzer reports.
// The cage is the current folder while the extractor runs, so a path that lost its folder part
// lands in it too.
class ExtractCage {
public:
    ExtractCage() : cage_("fuzz-cage")
    {
        fs::create_directory(Cage() + "/outside");
        testing::WriteBytes(Cage() + "/outside.txt", testing::Bytes(kBait));
    }

    void Unpack(std::span<const std::uint8_t> archive)
    {
        const std::string work = Cage() + "/work";
        const std::string input = Cage() + "/in.tc";
        testing::WriteBytes(input, archive);
        fs::create_directory(work);
        for (const auto& [name, target] : kLinks) fs::create_symlink(target, work + "/" + name);

        const testing::CurrentFolder inCage(Cage());
        testing::RecordingHost host;
        tcarc extractor(host);
        extractor.SetArchive(input);
        try {
            extractor.ExtractArchive(work);
        } catch (const EDecompressionError&) {
            // A damaged zlib stream is reported this way; the checks below still apply.
        }
        Check(work);
        fs::remove_all(work);
    }

private:
    static constexpr const char* kBait = "bait\n";
    static constexpr std::pair<const char*, const char*> kLinks[] = {
        {"lnk", "../outside"},
        {"lnkfile", "../outside.txt"},
        {"lnkgone", "../gone"},
    };

    const std::string& Cage() const { return cage_.Path(); }

    [[noreturn]] static void Fail(const std::string& what)
    {
        std::fprintf(stderr, "extract cage: %s\n", what.c_str());
        std::abort();
    }

    void Check(const std::string& work) const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Cage())) names.insert(entry.path().filename());
        if (names != std::set<std::string>{"in.tc", "outside", "outside.txt", "work"}) Fail("something was written beside the target folder");
        if (!fs::is_empty(Cage() + "/outside")) Fail("something was written through a link to a folder");
        if (fs::is_symlink(Cage() + "/outside.txt") || testing::ReadBytes(Cage() + "/outside.txt") != testing::Bytes(kBait)) {
            Fail("the file beside the target folder changed");
        }
        if (fs::is_symlink(work) || !fs::is_directory(work)) Fail("the target folder was replaced");

        std::size_t links = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(work, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::file_status status = it->symlink_status();
            if (fs::is_symlink(status)) {
                ++links;
                continue;
            }
            if (!fs::is_regular_file(status) && !fs::is_directory(status)) Fail("a special file was made: " + it->path().string());
        }
        if (ec) Fail("the target folder cannot be walked: " + ec.message());
        for (const auto& [name, target] : kLinks) {
            const fs::path link = fs::path(work) / name;
            if (!fs::is_symlink(fs::symlink_status(link)) || fs::read_symlink(link) != target) Fail("a planted link was changed");
        }
        if (links != std::size(kLinks)) Fail("a link was made");
    }

    testing::ScratchFolder cage_;
};

}  // namespace tarvok::fuzzing
