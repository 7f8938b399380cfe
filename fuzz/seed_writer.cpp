// Writes the fuzz targets' seed corpora into one folder per target below the folder given:
//   tarvok_fuzz_seeds OUTPUT
// The archives are made from the program's own embedded archive (unpacked by the extractor, packed
// again by the archive writer in every form, with short files so that the fuzzer works on small
// inputs), the pictures by the program's own painter and BMP writer, the records by the record
// writer, and the command lines are the ones the help text and README show.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "archive/archive_writer.h"
#include "archive/embedded_archive.h"
#include "archive/entry_names.h"
#include "archive/tcarc.h"
#include "archive/zlib_buffer.h"
#include "app/record/results_json.h"
#include "consistent_newer_parts.h"
#include "rating_example.h"
#include "recording_host.h"
#include "scratch_folder.h"
#include "store/run_spool.h"
#include "tools/pictures/pictures.h"

namespace {

namespace fs = std::filesystem;
using tarvok::ArchiveItem;
using Bytes = std::vector<std::uint8_t>;

class SeedFolder {
public:
    SeedFolder(const fs::path& root, const std::string& target) : folder_(root / target)
    {
        fs::create_directories(folder_);
    }

    void Add(const std::string& name, std::span<const std::uint8_t> bytes) const
    {
        tarvok::testing::WriteBytes(folder_ / name, bytes);
    }
    void Add(const std::string& name, const std::string& text) const { Add(name, tarvok::testing::Bytes(text)); }
    fs::path operator/(const std::string& name) const { return folder_ / name; }

private:
    fs::path folder_;
};

// The embedded archive's entries as the extractor unpacks them.
std::vector<ArchiveItem> EmbeddedItems()
{
    const tarvok::testing::ScratchFolder scratch("fuzz-seeds");
    tarvok::SaveEmbeddedArchive(scratch / "tv9.tc");
    tarvok::testing::RecordingHost host;
    tarvok::tcarc extractor(host);
    extractor.SetArchive(scratch / "tv9.tc");
    extractor.ExtractArchive(scratch.Path());
    if (!extractor.ExtractOk) throw std::runtime_error("the embedded archive does not unpack");

    std::vector<ArchiveItem> items;
    for (const tarvok::ArchiveEntryInfo& entry : tarvok::ListArchive(tarvok::EmbeddedArchiveBytes()).entries) {
        ArchiveItem item{entry.name, entry.type == tarvok::DirectoryEntry, {}};
        if (!item.folder) item.content = tarvok::testing::ReadBytes(scratch / *tarvok::EntryRelativePath(entry.name));
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<ArchiveItem> Shortened(std::vector<ArchiveItem> items, std::size_t length)
{
    for (ArchiveItem& item : items) {
        if (item.content.size() > length) item.content.resize(length);
    }
    return items;
}

// Entries that aim at the links the extract targets plant in their target folder.
const std::vector<ArchiveItem>& LinkBait()
{
    static const std::vector<ArchiveItem> items{
        {"lnk\\x.bmp", false, {1, 2, 3}},
        {"lnkfile", false, {4, 5}},
        {"lnkgone", false, {6}},
        {"lnk\\sub", true, {}},
    };
    return items;
}

void WriteArchiveSeeds(const fs::path& root)
{
    const std::vector<ArchiveItem> embedded = EmbeddedItems();
    const std::vector<ArchiveItem> small = Shortened(embedded, 1500);

    const SeedFolder whole(root, "archive_whole");
    whole.Add("embedded.tc", tarvok::EmbeddedArchiveBytes());
    for (const auto& [name, items] : {std::pair{"short", small}, std::pair{"links", LinkBait()}}) {
        const Bytes archive = tarvok::WriteWholeArchive(items);
        whole.Add(std::string(name) + ".tc", archive);
        // The entry list alone: the target packs it into the zlib stream itself.
        whole.Add(std::string(name) + ".list", tarvok::InflateBuffer(std::span(archive).subspan(1), 0));
    }

    const SeedFolder entries(root, "archive_entries");
    const SeedFolder blocks(root, "lzrw1kh");
    for (const auto& [name, items] : {std::pair{"short", small}, std::pair{"links", LinkBait()}}) {
        entries.Add(std::string(name) + "-zlib.tc", tarvok::WritePerEntryArchive(items, tarvok::ZlibFileEntry, 512));
        entries.Add(std::string(name) + "-lzrw.tc", tarvok::WritePerEntryArchive(items, tarvok::LzrwFileEntry, 512));
    }

    // LZRW1-KH: stored blocks of the archive's files, and packed blocks with each kind of item.
    for (const ArchiveItem& item : small) {
        if (item.folder || item.content.empty()) continue;
        Bytes stored{tarvok::LzrwStoredBlockFlag};
        stored.insert(stored.end(), item.content.begin(), item.content.begin() + std::min<std::ptrdiff_t>(700, std::ssize(item.content)));
        std::string name = "stored-" + *tarvok::EntryRelativePath(item.name);
        std::replace(name.begin(), name.end(), '/', '-');
        blocks.Add(name, stored);
    }
    // Literals "abc", then a copy of 6 bytes from 3 back: "abcabcabc".
    blocks.Add("copy", Bytes{0x00, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33});
    // A run of 20 times "z".
    blocks.Add("run", Bytes{0x00, 0x80, 0x00, 0x00, 0x00, 0x04, 'z'});
    // Seventeen literals: the second control word follows the sixteenth.
    Bytes literals{0x00, 0x00, 0x00};
    for (std::uint8_t c = 'a'; c < 'a' + 16; ++c) literals.push_back(c);
    literals.insert(literals.end(), {0x00, 0x00, 'q'});
    blocks.Add("two-control-words", literals);
}

void WritePictureSeeds(const fs::path& root)
{
    const SeedFolder bmp(root, "bmp");
    const std::pair<const char*, tarvok::Picture> paintings[] = {
        {"rainbow", pictures::PaintRainbow()}, {"nebula", pictures::PaintNebula()}, {"spark", pictures::PaintSpark()}};
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {5, 5}, {17, 4}};
    for (const auto& [name, painting] : paintings) {
        for (const auto& [width, height] : sizes) {
            tarvok::Picture cut = painting;
            cut.SetSize(width, height);
            pictures::WriteBmp(cut, bmp / (std::string(name) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".bmp"));
        }
    }
}

tarvok::SavedRecord FullRecord()
{
    tarvok::SavedRecord record{tarvok::testing::WithRatingExample({}), "Test CPU @ 3 GHz"};
    record.results.ImageFilterScores = {1, 2, 3, 4294967295u};
    record.results.StdModeScores = {5, 6, 7};
    record.results.CurModeLabel = "16 Bit";
    record.results.VSyncOn = true;
    record.results.GpuRenderer = "llvmpipe \"quoted\" \xc3\xbc";
    record.results.GlLoadSeconds = 1.0L / 3.0L;
    record.results.AaShadesVert = -2147483647 - 1;
    record.results.MemStatus = {11, 12, 13, 14};
    return record;
}

// A record with the parts that came after the scores: the sensor series of two tests, the processor
// classes and the thread-scaling result, all as a run writes them, so the fuzzer starts from what
// the reader's checks of those parts take.
tarvok::SavedRecord NewerPartsRecord()
{
    tarvok::SavedRecord record = FullRecord();
    record.results.Series.Sensors["cpu"] = tarvok::testing::ConsistentSensors();
    tarvok::SensorSeries graphics = tarvok::testing::ConsistentSensors();
    graphics.GraphicsClocks = {{"amdgpu sclk", "/sys/class/hwmon/hwmon3/freq1_input", {300, 1800, 1850, 1900, 500}, std::nullopt, ""}};
    graphics.Workloads = {{"Radial Blur", 0.2, 3.9, 120.5}};
    record.results.Series.Sensors["gpu"] = graphics;
    record.results.Cores = tarvok::testing::ConsistentCores();
    tarvok::testing::AddConsistentProcessorClasses(record.results.Series);
    return record;
}

void WriteRecordSeeds(const fs::path& root)
{
    const SeedFolder json(root, "results_json");
    json.Add("empty.json", tarvok::ResultsToJson({}));
    json.Add("full.json", tarvok::ResultsToJson(FullRecord()));
    json.Add("sensors-and-cores.json", tarvok::ResultsToJson(NewerPartsRecord()));
    json.Add("plain-load-time.json", R"({"GlLoadSeconds": 0.5, "MemStatus": {"dwTotalPhys": 5}})");
}

// A waiting run as the spool folder holds it: the facts file, a zero byte, the record file.
void WriteStoredRunSeeds(const fs::path& root)
{
    const SeedFolder seeds(root, "stored_run");
    tarvok::StoredRun run;
    run.timeUtc = "2026-12-15T20:10:05Z";
    run.hostName = "labor-3";
    run.machineHash = "0123456789abcdef";
    run.cpuName = "Test CPU @ 3 GHz";
    run.renderer = "llvmpipe";
    run.kernel = "6.1.0";
    run.programVersion = "0.9.0";
    run.tests = "cpu,gpu,ram,disk";
    run.cpuScore = 1200;
    run.gpuScore = 340;
    run.ramScore = 5600;
    run.diskScore = 780;
    run.overallScore = 2100;
    run.revisions = "cpu=2,gpu=1,ram=1,disk=1";
    run.recordJson = tarvok::ResultsToJson(FullRecord());
    run.runId = "0b7e4f2a-3c1d-4e5f-8a9b-1c2d3e4f5a6b";
    for (const bool complete : {true, false}) {
        if (!complete) {
            run.tests = "cpu";
            run.overallScore.reset();
            run.repeatGroup = "2026-12-15T20:10:05Z-0123456789abcdef";
            run.recordJson = tarvok::ResultsToJson({});
        }
        const tarvok::testing::ScratchFolder scratch("fuzz-seeds");
        tarvok::RunSpool spool(scratch.Path());
        spool.Put(run);
        const std::string name = spool.Pending().at(0).name;
        std::vector<std::uint8_t> bytes = tarvok::testing::ReadBytes(scratch / (name + ".lauf"));
        bytes.push_back(0);
        const std::vector<std::uint8_t> record = tarvok::testing::ReadBytes(scratch / (name + ".json"));
        bytes.insert(bytes.end(), record.begin(), record.end());
        seeds.Add(complete ? "all-four.bin" : "processor-only.bin", bytes);
    }
}

void WriteCommandLineSeeds(const fs::path& root)
{
    const SeedFolder cli(root, "cli_request");
    const std::vector<std::vector<std::string>> lines{
        {"--run", "all", "--json", "ergebnis.json", "--report", "bericht.txt"},
        {"--report-from", "ergebnis.json"},
        {"--help"},
        {"--run", "disk,CPU", "--workdir=/tmp", "--drive", "/home", "--precision", "10", "--stability", "ram,disk",
         "--picture", "orion-nebel", "--json", "r.json", "--report", "r.txt"},
        {"-platform", "offscreen"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string bytes;
        for (const std::string& arg : lines[i]) bytes += arg + '\0';
        cli.Add("line-" + std::to_string(i), bytes);
    }
}

// Trees of the kernel's files in the sensor target's line form ("N:TEXT", see sensor_tree_fuzz.cpp):
// a desktop, a laptop on battery, and the garbage, FIFOs and names broken drivers and doctored
// copies give.
void WriteSensorTreeSeeds(const fs::path& root)
{
    const SeedFolder trees(root, "sensor_tree");
    trees.Add("desktop",
              "0:cpu  100 0 50 800 0 0 0 0 0 0\\ncpu0 1 0 0 0\\ncpu1 1 0 0 0\n2:4200000\n3:3900000\n4:k10temp\n5:71250\n6:Tctl\n"
              "8:100000\n9:145000000\n10:150000000\n11:180000000\n19:package-0\n20:261814478850\n21:262143328850\n22:125000000\n"
              "---\n20:671150000\n0:cpu  300 0 60 900 0 0 0 0 0 0\\ncpu0 1 0 0 0\\ncpu1 1 0 0 0\n");
    trees.Add("laptop",
              "1:processor\t: 0\\ncpu MHz\t\t: 2000.0\n15:x86_pkg_temp\n16:60000\n17:passive\n18:95000\n23:Battery\n24:Discharging\n"
              "26:11400000\n27:-1500000\n12:5000\n13:Esocket0\n---\n16:61000\n12:4000\n");
    trees.Add("garbage",
              "2:0\n3:99999999999999\n1:cpu MHz : -2000\n5:1e308\n7:-5\n16:0\n9:-5000000\n14:0\n20:5000000\n21:1048575000000\n"
              "---\n20:4000000\n5:0\n");
    trees.Add("special", "0:<fifo>\n5:<fifo>\n20:<geraet>\n16:<ordner>\n19:package-0\n---\n2:<fifo>\n");
    trees.Add("names", "4:gpu\xE2\x80\xAE" "exe\x1B[2J\n5:50000\n6:" + std::string(1500, 'L') + "\n28:evil\n15:acpi\x07tz\n16:40000\n");
}

// Trees of control group files in the control group target's line form ("N:TEXT", see
// control_group_fuzz.cpp): a container of cgroup v2, one of v1, and files that cannot be read.
void WriteControlGroupSeeds(const fs::path& root)
{
    const SeedFolder trees(root, "control_group");
    trees.Add("v2", "0:0::/job\n1:30 22 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n2:max 100000\n3:50000 100000\n"
                    "4:usage_usec 9\\nthrottled_usec 1500\n5:0-3,8\n6:629145600\n7:max\n8:104857600\n9:inactive_file 1048576\n"
                    "10:max\n17:cpu  1 0 1 1 0 0 0 0\\ncpu0 1 0 1 1\n");
    trees.Add("v1", "0:5:memory:/job\\n3:cpu,cpuacct:/job\\n4:cpuset:/job\n"
                    "1:31 25 0:27 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu,cpuacct\\n32 25 0:28 / /sys/fs/cgroup/memory rw - cgroup "
                    "cgroup rw,memory\\n33 25 0:29 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n"
                    "11:50000\n12:100000\n13:throttled_time 48000000\n14:9223372036854771712\n15:4096\n16:1\n");
    trees.Add("special", "0:0::/job\n1:30 22 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n3:<fifo>\n6:<ordner>\n8:-5\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: tarvok_fuzz_seeds OUTPUT\n", stderr);
        return 2;
    }
    try {
        const fs::path root = argv[1];
        WriteArchiveSeeds(root);
        WritePictureSeeds(root);
        WriteRecordSeeds(root);
        WriteStoredRunSeeds(root);
        WriteCommandLineSeeds(root);
        WriteSensorTreeSeeds(root);
        WriteControlGroupSeeds(root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvok_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
