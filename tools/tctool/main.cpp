// tctool: looks inside, unpacks and packs "tc" archives.
//   tctool list ARCHIVE
//   tctool extract ARCHIVE DIR
//   tctool pack [--form whole|zlib|lzrw] [--block-size N] ARCHIVE (--dir NAME | --file NAME SOURCE)...
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "archive/archive_writer.h"
#include "archive/tcarc.h"
#include "archive/zlib_buffer.h"
#include "common/host.h"
#include "tools/tctool/usage_text.h"

namespace {

// Scripts can rely on these values: main returns 2 for a UsageError and 1 for every other
// std::exception. The usage text documents the same numbers, so change both together.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Marks a mistake in the command line rather than a failure of the work. Throwing it makes main
// print the usage text after the message, so errors about file contents should use another
// exception type.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Messages of the extractor go to the terminal.
class ConsoleHost : public tarvok::Host {
public:
    void ShowProgressForm(const std::string&) override {}
    void SetProgressCaption(const std::string&) override {}
    void HideProgressForm() override {}
    void FlushPendingInput() override {}
    void ShowPicture(const tarvok::Picture&) override {}
    // Messages go to stderr, which keeps them out of the listing that List prints on stdout.
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "tctool: %s\n", text.c_str()); }
    void ShowMessageBox(const std::string& caption, const std::string& text) override
    {
        std::fprintf(stderr, "tctool: %s: %s\n", caption.c_str(), text.c_str());
    }
    void ShowScore(tarvok::ResultButton, std::int32_t) override {}
    void RebuildReport(bool) override {}
    tarvok::GraphicsSettingsView& GraphicsSettings() override { return settings_; }
    void ShowGraphicsSettings() override {}

private:
    tarvok::GraphicsSettingsView settings_;
};

void PrintUsage(std::FILE* stream)
{
    std::fputs(kTctoolUsageText, stream);
}

// Loads the whole file into memory; an empty file gives an empty vector, not an error.
std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    // The braces keep this from being parsed as a function declaration, and still pick the
    // iterator-range constructor because stream iterators do not convert to bytes.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the single check below covers a failed open, a failed
    // write and a failed flush. Checking before the close would miss a disk that fills up at the
    // last moment.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path);
}

// Puts the archive's path in front of the two format errors, which main then reports with exit
// status 1. Errors from ReadFile pass through unchanged, since they already name the path.
tarvok::ArchiveListing CheckedListing(const std::string& archive)
{
    try {
        return tarvok::ListArchive(ReadFile(archive));
    } catch (const tarvok::EArchiveFormat& e) {
        throw std::runtime_error(archive + " is damaged: " + e.what());
    } catch (const tarvok::EDecompressionError&) {
        throw std::runtime_error(archive + " is damaged: corrupt or truncated zlib data");
    }
}

int List(const std::vector<std::string>& args)
{
    if (args.size() != 1) throw UsageError("list takes one archive");
    const tarvok::ArchiveListing listing = CheckedListing(args[0]);
    std::printf("%s form, %zu entries\n", listing.wholeArchive ? "whole-archive" : "per-entry", listing.entries.size());
    for (const tarvok::ArchiveEntryInfo& entry : listing.entries) {
        if (entry.type == tarvok::DirectoryEntry) {
            // The empty string is padded to 12 characters, so folder names line up with the file
            // names printed after a size.
            std::printf("folder %12s  %s\n", "", entry.name.c_str());
        } else if (listing.wholeArchive) {
            std::printf("file   %12llu  %s\n", static_cast<unsigned long long>(entry.size), entry.name.c_str());
        } else {
            std::printf("%-6s %12llu  %s  (%zu blocks)\n", entry.type == tarvok::LzrwFileEntry ? "lzrw" : "zlib",
                        static_cast<unsigned long long>(entry.size), entry.name.c_str(), entry.blocks);
        }
    }
    return 0;
}

int Extract(const std::vector<std::string>& args)
{
    if (args.size() != 2) throw UsageError("extract takes an archive and a folder");
    CheckedListing(args[0]);  // a damaged archive is reported with its reason before anything is written
    std::error_code ec;
    std::filesystem::create_directories(args[1], ec);  // the extractor itself makes only the archive's folders
    ConsoleHost host;
    tarvok::tcarc archive(host);
    archive.SetArchive(args[0]);
    archive.ExtractArchive(args[1]);
    // Failure is read from a flag after the call, so it is turned into an exception here to reach
    // main's error path.
    if (!archive.ExtractOk)
        throw std::runtime_error("extracting " + args[0] + " into " + args[1] +
                                 " failed (a file that cannot be written, or in the per-entry form a folder"
                                 " that already exists)");
    return 0;
}

// Takes its own copy to edit, turning "docs/a.txt" into "docs\a.txt". Pack applies it to names
// stored in the archive, not to source or output paths on disk.
std::string ArchiveName(std::string name)
{
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

int Pack(const std::vector<std::string>& args)
{
    std::string form = "whole";
    std::size_t blockSize = tarvok::MaxDecodedBlockLength;
    std::string output;
    std::vector<tarvok::ArchiveItem> items;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Advances the loop's own index, so an option's value is consumed and not parsed again as
        // an argument. The returned reference points into args and stays valid after the call.
        auto next = [&](const char* what) -> const std::string& {
            if (++i >= args.size()) throw UsageError(std::string("missing ") + what);
            return args[i];
        };
        const std::string& arg = args[i];
        if (arg == "--form") {
            form = next("form");
        } else if (arg == "--block-size") {
            const std::string& text = next("block size");
            // The whole text must be a number: "4096" ends exactly at the end of the text, while
            // "4096k" stops at the "k" and is rejected. A minus sign or an overflowing value sets
            // the error code.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), blockSize);
            if (error != std::errc() || end != text.data() + text.size()) throw UsageError("bad block size " + text);
        } else if (arg == "--dir") {
            items.push_back({ArchiveName(next("folder name")), true, {}});
        } else if (arg == "--file") {
            std::string name = ArchiveName(next("file name"));
            // The source is read during parsing, so one that cannot be opened ends the run before
            // the output file is touched.
            items.push_back({std::move(name), false, ReadFile(next("source file"))});
        } else if (output.empty() && arg.rfind("--", 0) != 0) {
            // The first bare word becomes the archive name; a second one, or an unknown option,
            // falls through to the error below.
            output = arg;
        } else {
            throw UsageError("unexpected argument " + arg);
        }
    }
    if (output.empty()) throw UsageError("pack needs an archive name");

    std::vector<std::uint8_t> archive;
    if (form == "whole")
        archive = tarvok::WriteWholeArchive(items);
    else if (form == "zlib")
        archive = tarvok::WritePerEntryArchive(items, tarvok::ZlibFileEntry, blockSize);
    else if (form == "lzrw")
        archive = tarvok::WritePerEntryArchive(items, tarvok::LzrwFileEntry, blockSize);
    else
        throw UsageError("unknown form " + form);
    // The archive is complete in memory before the output is truncated, so an exception while
    // building it leaves an existing file as it was.
    WriteFile(output, archive);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Skips the program name and the command. With argc 4 this copies the last two arguments; with
    // argc 1 both ends are argv + 1 and the list is empty.
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc >= 2 ? argv[1] : "";
    try {
        if (command == "list") return List(args);
        if (command == "extract") return Extract(args);
        if (command == "pack") return Pack(args);
        if (command == "--help" || command == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        throw UsageError(command.empty() ? "no command" : "unknown command " + command);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tctool: %s\n", e.what());
        PrintUsage(stderr);
        return ExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tctool: %s\n", e.what());
        return ExitFailure;
    }
}
