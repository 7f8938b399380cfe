/*
 * Checks that a benchmark record survives being written as JSON text and read back, and that
 * malformed or implausible text is refused with a message naming the cause. Most tests build a
 * SavedRecord, often from Distinct(), pass it through ResultsToJson and ResultsFromJson, and
 * compare fields or the rewritten text. Others feed hand-written JSON to the reader and expect a
 * RecordFormatError. Two go through ReadResultsFile, which adds the opening of a file and a check
 * of value ranges. The tests share no state, and BuildReport serves to show which fields have no
 * influence on the printed report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/report/report.h"
#include "app/record/results_json.h"

namespace tarvok {
namespace {

// Every field with a value of its own, so a field that is lost or swapped shows.
BenchResults Distinct()
{
    BenchResults r;
    // Numbers are given out in list order: CpuScore gets 101, QuicksortScore 102, and so on up to
    // RamLatency with 114. EveryFieldRoundTrips looks for that 114 literally, so a field inserted
    // before RamLatency changes the expected text there.
    std::uint32_t next = 101;
    for (std::uint32_t* field : {&r.CpuScore, &r.QuicksortScore, &r.ZipScore, &r.ImageScore, &r.FractalScore,
                                 &r.MysticWaveScore, &r.Mp3Score, &r.GpuScore, &r.RadialBlurScore, &r.MirrorballScore,
                                 &r.RamScore, &r.RamThroughputMBs, &r.RamThroughputScore, &r.RamLatency,
                                 &r.RamLatencyScore, &r.DiskScore, &r.DiskThroughput, &r.DiskThroughputScore,
                                 &r.DiskAccessTime, &r.DiskAccessScore, &r.DiskWriteRate, &r.DiskWriteScore,
                                 &r.DiskReadRate, &r.DiskReadScore, &r.GlLoadScore}) {
        *field = next++;
    }
    // 4294967295 is the largest 32-bit unsigned value. A reader or writer that went through a
    // signed int would lose it.
    r.ImageFilterScores = {1, 2, 3, 4294967295u};
    r.StdModeScores = {5, 6, 7};
    r.CurModeScores = {8, 9, 10};
    r.CurModeLabel = "16 Bit,kein AA";
    r.VSyncOn = true;
    // Embedded quotes must be escaped in JSON, and the ü takes more than one byte in UTF-8, so
    // this text breaks if either is handled carelessly.
    r.GpuRenderer = "llvmpipe \"quoted\" ü";
    r.DiskDrive = "/home";
    r.DiskDeviceWriteMBs = 3187.25;
    // A third has no finite binary or decimal form, so the exact comparison after the round trip
    // holds only if enough digits are written.
    r.DiskDeviceReadMBs = 1.0 / 3.0;
    // 384u << 20 is 402653184 bytes, the number the round-trip test searches for under
    // BufferBytes.
    r.RamBeyondCache = {384u << 20, 96u << 20, 12345.678, 1.0 / 7.0};
    // The L suffixes make this a long double division; without them the value would already be
    // rounded to a double before it is stored.
    r.GlLoadSeconds = 1.0L / 3.0L;
    r.AaLabel = "4x";
    r.AaLabelPrev = "Blur";
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
    // int. Together with the next line it covers both ends of the signed range.
    r.AaShadesVert = -2147483647 - 1;
    r.AaShadesHorz = 2147483647;
    r.CpuMHz = 2400;
    r.PhysMemMB = 2049;
    r.TotalMemMB = 4097;
    r.MemInUseAtStartMB = 700;
    r.MemSizeScore = 1600;
    // Filled by position: the tests expect 11 under dwTotalPhys and 14 in dwAvailPageFile, so the
    // order of the members matters.
    r.MemStatus = {11, 12, 13, 14};
    return r;
}

TEST(ResultsJson, EveryFieldRoundTrips)
{
    SavedRecord saved{Distinct(), "Test CPU @ 3 GHz"};
    saved.origin = {"labor-1", "aaaaaa0000000000", "Linux 6.1", "9.4", "2026-12-01T10:00:00Z", "gruppe"};
    const std::string json = ResultsToJson(saved);
    const SavedRecord back = ResultsFromJson(json);
    // Comparing the two texts catches any written field that the reader drops or alters, without
    // listing them all. It cannot notice a field that is never written, nor two names swapped
    // alike in writer and reader, which is why single names and values are checked below.
    EXPECT_EQ(ResultsToJson(back), json);
    EXPECT_EQ(back.origin, saved.origin);
    EXPECT_NE(json.find("\"Machine\": {"), std::string::npos) << json;
    EXPECT_NE(json.find("\"RunTime\": \"2026-12-01T10:00:00Z\""), std::string::npos);
    EXPECT_EQ(back.cpuName, "Test CPU @ 3 GHz");
    EXPECT_EQ(back.results.ImageFilterScores[3], 4294967295u);
    EXPECT_EQ(back.results.AaShadesVert, -2147483647 - 1);
    EXPECT_EQ(back.results.GpuRenderer, "llvmpipe \"quoted\" ü");
    EXPECT_TRUE(back.results.VSyncOn);
    EXPECT_EQ(back.results.MemStatus.dwAvailPageFile, 14u);
    EXPECT_EQ(back.results.DiskDeviceReadMBs, 1.0 / 3.0);
    EXPECT_EQ(back.results.RamBeyondCache, saved.results.RamBeyondCache);
    EXPECT_NE(json.find("\"BufferBytes\": 402653184"), std::string::npos) << json;
    // Each field under its own name, with its JSON type.
    EXPECT_NE(json.find("\"RamLatency\": 114"), std::string::npos) << json;
    EXPECT_NE(json.find("\"VSyncOn\": true"), std::string::npos);
    EXPECT_NE(json.find("\"DiskDrive\": \"/home\""), std::string::npos);
    EXPECT_NE(json.find("\"dwTotalPhys\": 11"), std::string::npos);
}

TEST(ResultsJson, SeriesRoundTripAndStayOutOfTheReport)
{
    SavedRecord saved{Distinct(), "Test CPU"};
    // Taken before any series is filled in, since this text is the baseline both for the absence
    // of the key and for the report comparison further down.
    const std::string withoutSeries = ResultsToJson(saved);
    EXPECT_EQ(withoutSeries.find("Series"), std::string::npos);  // records without series look as before

    // A reference into saved, so each later assignment to series also changes what
    // ResultsToJson(saved) writes, including the revision checks at the end.
    MeasurementSeries& series = saved.results.Series;
    series.DiskWriteMBs = {1999.5, 2000, 0.25};
    series.DiskReadMBs = {1500};
    series.DiskAccessMs = {0.125, 7.5};
    series.RamLatencyNs = {85.25, 86};
    series.RadialBlurFps = {1, 2, 3};
    series.MirrorballFps = {60, 61};
    series.DisplayPacingGpu = {143.98, 143.9, 143.98, 0.97, 71.9, 0, 0.25};
    series.WaveFps = {30};
    series.WaveGridSize = {50, 1000};
    series.CpuWorkloadMs = {290, 10000, 420.5, 3100, 20000, 9000};
    series.SpeedReferenceCpuUs = {4012.5, 4100};
    series.SpeedReferenceProcessorsUs = {3990, 4005, 5600};
    series.SpeedReferenceRamUs = {4000, 4001, 4002, 4003};
    series.SpeedReferenceGpuUs = {4100, 4200};
    series.ProcessorWaitCpu = {290.5, 12.25, 3, 0, 40};
    series.ProcessorWaitRam = {5000, 1, 2, 0, 510, 4000, 0, 0, 1, 402};
    series.ProcessorWaitGpu = {9000, 4000, 1200, 7, 1800};
    const std::string json = ResultsToJson(saved);
    const SavedRecord back = ResultsFromJson(json);
    EXPECT_EQ(back.results.Series, series);
    // Both reports come from records that were read back, so the series are the sole difference
    // between them. A report that used a series would differ here.
    EXPECT_EQ(BuildReport(back.results, "Test CPU", ','), BuildReport(ResultsFromJson(withoutSeries).results, "Test CPU", ','));

    // Wrong shapes at each level: a list in place of the Series object, a number in place of a
    // list, and a text inside a list. The revision must be a whole number of at least 1, so 1.5, 0
    // and a quoted 2 are refused.
    for (const char* bad : {R"({"Series": [1, 2]})", R"({"Series": {"WaveFps": 3}})", R"({"Series": {"WaveFps": [1, "2"]}})",
                            R"({"Series": {"KindReferenceRevision": 1.5}})", R"({"Series": {"KindReferenceRevision": 0}})",
                            R"({"Series": {"KindReferenceRevision": "2"}})"}) {
        EXPECT_THROW(ResultsFromJson(bad), RecordFormatError) << bad;
    }

    // The kind references' readings keep their revision; a record that does not say is of the first.
    series.KindReferenceCpuUs = {700, 710};
    // The revision was not set on this series, so it still has its initial value, which has to be
    // the current one. A record whose text omits the revision is read as 1 instead, as the last
    // check shows; the two defaults must stay separate.
    EXPECT_EQ(ResultsFromJson(ResultsToJson(saved)).results.Series.KindReferenceRevision, kKindReferenceRevision);
    series.KindReferenceRevision = 1;
    EXPECT_EQ(ResultsFromJson(ResultsToJson(saved)).results.Series, series);
    EXPECT_EQ(ResultsFromJson(R"({"Series": {"KindReferenceCpuUs": [700, 710]}})").results.Series.KindReferenceRevision, 1);
}

TEST(ResultsJson, DriveRatesStayOutOfTheReport)
{
    // Distinct() sets both drive rates to nonzero values, so setting them to zero below is a real
    // change that the report must not reflect.
    SavedRecord saved{Distinct(), "Test CPU"};
    const auto report = BuildReport(saved.results, "Test CPU", ',');
    saved.results.DiskDeviceWriteMBs = 0;
    saved.results.DiskDeviceReadMBs = 0;
    EXPECT_EQ(BuildReport(saved.results, "Test CPU", ','), report);
}

TEST(ResultsJson, LoadTimeKeepsItsExtendedPrecision)
{
    // A double holds 1/3 with 53 bits only; the extended value must come back bit for bit.
    for (const long double value : {1.0L / 3.0L, 0.123456789012345678L, 1e-7L / 3.0L, 0.0L, 12345.678L}) {
        // The rest of the record stays at its defaults. For 0.0L an omitted field would pass too,
        // because an absent load time reads as zero.
        SavedRecord saved;
        saved.results.GlLoadSeconds = value;
        EXPECT_EQ(ResultsFromJson(ResultsToJson(saved)).results.GlLoadSeconds, value);
    }
    // Guards the premise of the loop: if long double were no wider than double, the conversion
    // would lose nothing and the values above would prove nothing. The test therefore needs a
    // platform with a wider long double.
    EXPECT_NE(static_cast<long double>(static_cast<double>(1.0L / 3.0L)), 1.0L / 3.0L);
    // A hand-written plain number is read as well.
    EXPECT_EQ(ResultsFromJson(R"({"GlLoadSeconds": 0.5})").results.GlLoadSeconds, 0.5L);
}

TEST(ResultsJson, AbsentFieldsAreZeroOrEmpty)
{
    // A record from before the drive rates were kept.
    const SavedRecord record = ResultsFromJson(R"({"RamScore": 5, "DiskScore": 7, "Unknown": [1, {"x": 2}]})");
    EXPECT_EQ(record.results.RamScore, 5u);
    EXPECT_EQ(record.results.DiskDeviceWriteMBs, 0.0);
    EXPECT_EQ(record.results.DiskDeviceReadMBs, 0.0);
    EXPECT_FALSE(record.results.RamBeyondCache.Measured());  // nor the figures beyond the caches
    EXPECT_EQ(record.cpuName, "");
    EXPECT_EQ(record.runId, "");  // a record from before runs had an id
    // Reading an empty object must give the same record as default construction, so the reader's
    // defaults and the initial values of SavedRecord have to change together.
    EXPECT_EQ(ResultsToJson(ResultsFromJson("{}")), ResultsToJson(SavedRecord{}));
    // An empty run id is left out of the text altogether, not written as an empty string.
    EXPECT_EQ(ResultsToJson(SavedRecord{}).find("RunId"), std::string::npos);

    SavedRecord withId;
    withId.runId = "6f0c1d5e-7a1b-4c2d-9e3f-0a1b2c3d4e5f";
    EXPECT_EQ(ResultsFromJson(ResultsToJson(withId)).runId, withId.runId);
    EXPECT_THROW(ResultsFromJson(R"({"RunId": 5})"), RecordFormatError);
}

// A record names the tests it measured and the revision of each procedure; a record without them
// (written before) names none, and every procedure of it is the first.
TEST(ResultsJson, TestsAndRevisionsRoundTripAndAreAbsentInOlderRecords)
{
    SavedRecord record;
    record.results.CpuScore = 800;
    record.results.RamScore = 900;
    // The record holds scores for cpu and ram but names ram alone, so the list has to be carried
    // as given and not derived from the scores that are present.
    record.tests = {"ram"};
    record.revisions = {{"cpu", 2}, {"ram", 1}};
    const SavedRecord back = ResultsFromJson(ResultsToJson(record));
    EXPECT_EQ(back.tests, record.tests);
    EXPECT_EQ(back.revisions, record.revisions);
    const SavedRecord older = ResultsFromJson(R"({"CpuScore": 800, "RamScore": 900})");
    // Both scores are there, yet the list stays empty: the reader does not guess which tests were
    // measured.
    EXPECT_TRUE(older.tests.empty());
    EXPECT_TRUE(older.revisions.empty());
    EXPECT_EQ(ResultsToJson(older).find("Revisions"), std::string::npos);
}

TEST(ResultsJson, HostileInputIsRefusedClearly)
{
    // Each entry pairs a text with what the error message must contain. An empty second part is
    // found in any message, so those entries check only the exception type; they fail as JSON or
    // are no object, before a field can be named. Several numbers sit just past a limit:
    // 4294967296 is one more than a 32-bit unsigned field holds, and 2147483648 one more than an
    // int such as CpuMHz.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"RamScore": "5"})", "RamScore"},
        {R"({"RamScore": true})", "RamScore"},
        {R"({"RamScore": null})", "RamScore"},
        {R"({"RamScore": 1.5})", "RamScore"},
        {R"({"RamScore": -1})", "RamScore"},
        {R"({"RamScore": 4294967296})", "RamScore"},
        {R"({"RamScore": 1e300})", "RamScore"},
        {R"({"RamScore": 1e999})", ""},
        {R"({"CpuMHz": 2147483648})", "CpuMHz"},
        {R"({"VSyncOn": 1})", "VSyncOn"},
        {R"({"GpuRenderer": 5})", "GpuRenderer"},
        {R"({"CpuName": ["x"]})", "CpuName"},
        {R"({"StdModeScores": [1, 2]})", "StdModeScores"},
        {R"({"StdModeScores": [1, 2, 3, 4]})", "StdModeScores"},
        {R"({"StdModeScores": [1, "2", 3]})", "StdModeScores[1]"},
        {R"({"StdModeScores": 3})", "StdModeScores"},
        {R"({"MemStatus": [1]})", "MemStatus"},
        {R"({"MemStatus": {"dwTotalPhys": -5}})", "MemStatus.dwTotalPhys"},
        {R"({"Conditions": []})", "Conditions"},
        {R"({"Conditions": {"gpu": {}}})", "Conditions.gpu"},
        {R"({"Conditions": {"gpu": [5]}})", "Conditions.gpu[0]"},
        {R"({"Conditions": {"gpu": [{"Kind": "x", "Severity": "Panik", "Text": "t"}]}})", "Conditions.gpu[0].Severity"},
        {R"({"Conditions": {"ram": [{"Kind": "x", "Severity": "Hinweis"}]}})", "Conditions.ram[0].Text"},
        {R"({"GlLoadSeconds": "abc"})", "GlLoadSeconds"},
        {R"({"GlLoadSeconds": "0.5x"})", "GlLoadSeconds"},
        {R"({"GlLoadSeconds": "1e99999"})", "GlLoadSeconds"},
        {R"({"GlLoadSeconds": true})", "GlLoadSeconds"},
        {R"({"DiskDeviceWriteMBs": "5"})", "DiskDeviceWriteMBs"},
        {R"({"DiskDeviceReadMBs": -1})", "DiskDeviceReadMBs"},
        {R"({"DiskDeviceReadMBs": null})", "DiskDeviceReadMBs"},
        {R"({"RamBeyondCache": 5})", "RamBeyondCache"},
        {R"({"RamBeyondCache": {"BufferBytes": 67108864.5, "LargestCacheBytes": 0, "CopyMBs": 1, "ChaseNs": 1}})", "RamBeyondCache.BufferBytes"},
        {R"({"RamBeyondCache": {"BufferBytes": 67108864, "LargestCacheBytes": 0, "CopyMBs": "1", "ChaseNs": 1}})", "RamBeyondCache.CopyMBs"},
        {R"({"RamBeyondCache": {"BufferBytes": 67108864, "LargestCacheBytes": 0, "CopyMBs": 1}})", "RamBeyondCache.ChaseNs"},
        {R"({"Machine": "labor"})", "Machine"},
        {R"({"Machine": {"HostName": 5}})", "Machine.HostName"},
        {R"({"RunTime": 1765000000})", "RunTime"},
        {R"({"Tests": "cpu"})", "Tests"},
        {R"({"Tests": ["cpu", "Grafik"]})", "Tests"},
        {R"({"Tests": ["ram", "ram"]})", "Tests"},
        {R"({"Revisions": [2]})", "Revisions"},
        {R"({"Revisions": {"fpu": 2}})", "Revisions"},
        {R"({"Revisions": {"cpu": 0}})", "Revisions.cpu"},
        {R"({"Revisions": {"cpu": "2"}})", "Revisions.cpu"},
        {R"([1, 2])", ""},
        {R"({"RamScore": )", ""},
        {"", ""},
        {"\xFF\xFE{}", ""},
    };
    for (const auto& [json, field] : cases) {
        SCOPED_TRACE(json);
        try {
            ResultsFromJson(json);
            // Reached only if the reader did not throw. It records a failure without leaving the
            // test, so the remaining entries still run.
            ADD_FAILURE() << "accepted";
        } catch (const RecordFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
}

TEST(ResultsJson, DeepNestingDoesNotCrash)
{
    // The brackets are balanced, 100000 on each side, so depth is all that is wrong with the text.
    // A parser that recursed without a limit could run out of stack here.
    const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_THROW(ResultsFromJson(deep), RecordFormatError);
}

// Qt's reasons are English ("too deeply nested document", "illegal number"); the record's are not.
TEST(ResultsJson, TextsThatAreNoJsonAreRefusedWithTheCauseInGerman)
{
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "zu tief ineinander verschachtelt"},
        {R"({"RamScore": 1e999})", "eine Zahl ist nicht lesbar oder zu groß"},
        {R"({"RamScore": })", "an dieser Stelle fehlt ein Wert"},
        {R"({"RamScore": nix})", "ein Wert ist weder Zahl"},
        {R"({"RamScore": 5} x)", "nach dem Ende des Objekts folgt noch etwas"},
        {R"({"CpuName": "a)", "ein Text endet nicht"},
    };
    // The first text is over 200000 characters long, so failure output shows just its first 40.
    for (const auto& [json, cause] : cases) {
        try {
            ResultsFromJson(json);
            ADD_FAILURE() << "accepted: " << json.substr(0, 40);
        } catch (const RecordFormatError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(cause), std::string::npos) << json.substr(0, 40) << ": " << message;
            // The search is for plain substrings and minds case. A German message that happens to
            // contain one of these words, such as "illegal", would fail as well, so new messages
            // have to avoid them.
            for (const char* english : {"document", "illegal", "value", "unterminated", "missing", "garbage"}) {
                EXPECT_EQ(message.find(english), std::string::npos) << message;
            }
        }
    }
}

// A reader keeps the last of two equal keys, so a record could show one value and mean another.
TEST(ResultsJson, AKeyTwiceInOneObjectIsRefused)
{
    // The third entry spells the S as a JSON escape; the raw string passes it on untouched, so
    // keys must be compared after decoding to be seen as equal. The second has another key between
    // the two HostName entries, so comparing neighbours is not enough.
    const std::vector<std::pair<const char*, const char*>> twice = {
        {R"({"RamScore": 900, "RamScore": 4000000000})", "\"RamScore\" steht zweimal"},
        {R"({"Machine": {"HostName": "alpha", "MachineHash": "aaaaaa0000000000", "HostName": "evil"}})", "\"HostName\" steht zweimal"},
        {R"({"RamScore": 900, "Ram\u0053core": 5})", "\"RamScore\" steht zweimal"},
        {R"({"Series": {"WaveFps": [1], "WaveFps": [2]}})", "\"WaveFps\" steht zweimal"},
    };
    for (const auto& [json, reason] : twice) {
        try {
            ResultsFromJson(json);
            ADD_FAILURE() << "accepted: " << json;
        } catch (const RecordFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // The same key in different objects, and keys inside texts, are no duplicates.
    const SavedRecord record = ResultsFromJson(
        R"({"CpuName": "a\"{,\"CpuName\":[", "Machine": {"HostName": "x", "MachineHash": "y"}, "HostName": "z", "RamScore": 7})");
    // The text holds escaped quotes, braces and something that looks like a key, so a duplicate
    // search must skip strings as a whole, including their escaped quotes.
    EXPECT_EQ(record.cpuName, "a\"{,\"CpuName\":[");
    // HostName belongs to Machine; the one at the top level is an unknown key there and must
    // neither count as a duplicate nor overwrite this value.
    EXPECT_EQ(record.origin.hostName, "x");
    EXPECT_EQ(record.results.RamScore, 7u);
}

TEST(ResultsJson, ASeriesTooLongIsRefusedForItsLength)
{
    std::string json = R"({"Series": {"WaveFps": [)";
    // Well-formed numbers, with a comma before each but the first, so nothing but the length can
    // be objected to. The message must give the count, 1500000.
    for (int i = 0; i < 1500000; ++i) json += i == 0 ? "1" : ",1";
    json += "]}}";
    try {
        ResultsFromJson(json);
        ADD_FAILURE() << "accepted";
    } catch (const RecordFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("Series.WaveFps\": 1500000 Werte sind mehr, als ein Lauf misst"), std::string::npos) << e.what();
    }
}

// Values no run produces are refused when a record is read from a file (for --report-from,
// --compare and --import), naming the field.
TEST(ResultsJson, AFileWithValuesNoRunProducesIsRefused)
{
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string path = (std::filesystem::temp_directory_path() / ("tarvok-werte-" + std::to_string(getpid()) + ".json")).string();
    // ReadResultsFile is stricter than ResultsFromJson: 2147483648 fits the unsigned field
    // RamScore but is refused here, and so are a negative load time and one that is not finite.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"GlLoadSeconds": "nan"})", "GlLoadSeconds"},
        {R"({"GlLoadSeconds": "-inf"})", "GlLoadSeconds"},
        {R"({"GlLoadSeconds": -1})", "GlLoadSeconds"},
        {R"({"RamScore": 2147483648})", "RamScore"},
        {R"({"DiskScore": 4000000000})", "DiskScore"},
        {R"({"CurModeScores": [1, 2, 4294967295]})", "CurModeScores[2]"},
        {R"({"MemSizeScore": -3})", "MemSizeScore"},
    };
    for (const auto& [json, field] : cases) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read. Opening it also discards the text of the previous case.
        std::ofstream(path) << json;
        try {
            ReadResultsFile(path);
            ADD_FAILURE() << "accepted: " << json;
        } catch (const RecordFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
    // The counterpart to the refusals: plausible values, a load time given as text and a name with
    // an umlaut must be accepted from the same path.
    std::ofstream(path) << R"({"RamScore": 2000000, "GlLoadSeconds": "0.25", "CpuName": "Prüf-CPU ü"})";
    EXPECT_EQ(ReadResultsFile(path).results.RamScore, 2000000u);
    std::filesystem::remove(path);
}

TEST(ResultsJson, UnreadableFilesNameTheFile)
{
    // The first path does not exist, while the second exists but is a directory, so failing to
    // find a file and failing to read one are both covered.
    for (const char* path : {"/nonexistent/record.json", "/"}) {
        try {
            ReadResultsFile(path);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tarvok
