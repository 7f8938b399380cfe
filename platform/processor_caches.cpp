#include "platform/processor_caches.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

namespace tarvok {
namespace {

constexpr const char* kProcessors = "/sys/devices/system/cpu";
// No machine has more processors, more caches per processor or more cache levels; a tree with
// more is no kernel's, and what lies beyond is not read.
constexpr std::size_t kMostProcessorFolders = 8192;
constexpr std::size_t kMostCacheFolders = 32;
constexpr int kMostCacheLevel = 8;
// A list of processors is at most some kilobytes, even for thousands of them.
constexpr std::size_t kMostListBytes = 16384;

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

std::optional<std::uint64_t> WholeNumber(std::string_view digits)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// "cpu12" and "index3" with their prefix give true; "cpufreq", "cpuidle" and "index" do not.
bool NumberedEntry(std::string_view name, std::string_view prefix)
{
    return name.starts_with(prefix) && name.size() > prefix.size() && name.size() <= prefix.size() + 5 &&
           WholeNumber(name.substr(prefix.size())).has_value();
}

// The entries of a folder with that prefix and a number, by their number.
std::vector<std::string> NumberedEntries(const SystemFiles& files, const std::string& folder, std::string_view prefix, std::size_t most)
{
    std::vector<std::string> names = files.List(folder);
    std::erase_if(names, [prefix](const std::string& name) { return !NumberedEntry(name, prefix); });
    std::sort(names.begin(), names.end(), [prefix](const std::string& a, const std::string& b) {
        return *WholeNumber(std::string_view(a).substr(prefix.size())) < *WholeNumber(std::string_view(b).substr(prefix.size()));
    });
    if (names.size() > most) names.resize(most);
    return names;
}

std::optional<std::string> ReadTrimmed(const SystemFiles& files, const std::string& path)
{
    const std::optional<std::string> text = files.Read(path);
    if (!text || text->size() > kMostListBytes) return std::nullopt;
    const std::string_view trimmed = Trimmed(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// Digits, commas and dashes only: the list names the cache, it is compared, never expanded.
bool ProcessorListText(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '-'; });
}

}  // namespace

std::optional<std::uint64_t> CacheSizeOf(std::string_view text)
{
    text = Trimmed(text);
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K': unit = 1ull << 10; break;
        case 'M': unit = 1ull << 20; break;
        case 'G': unit = 1ull << 30; break;
        default: break;
        }
        if (unit > 1) text.remove_suffix(1);
    }
    const std::optional<std::uint64_t> count = WholeNumber(text);
    // Compared before multiplying, so a huge count cannot wrap into a plausible size.
    if (!count || *count == 0 || *count > kMostCacheBytes / unit) return std::nullopt;
    return *count * unit;
}

std::vector<ProcessorCache> ReadProcessorCaches(const SystemFiles& files)
{
    std::vector<ProcessorCache> caches;
    std::set<std::tuple<int, std::string, std::string>> seen;
    for (const std::string& processor : NumberedEntries(files, kProcessors, "cpu", kMostProcessorFolders)) {
        const std::string cacheFolder = std::string(kProcessors) + "/" + processor + "/cache";
        for (const std::string& index : NumberedEntries(files, cacheFolder, "index", kMostCacheFolders)) {
            const std::string folder = cacheFolder + "/" + index;
            const std::optional<std::string> levelText = ReadTrimmed(files, folder + "/level");
            const std::optional<std::uint64_t> level = levelText ? WholeNumber(*levelText) : std::nullopt;
            if (!level || *level < 1 || *level > kMostCacheLevel) continue;
            const std::optional<std::string> type = ReadTrimmed(files, folder + "/type");
            if (type != "Data" && type != "Instruction" && type != "Unified") continue;
            // A cache without a readable list of its processors counts as this processor's own.
            std::string sharedBy = ReadTrimmed(files, folder + "/shared_cpu_list").value_or("");
            if (!ProcessorListText(sharedBy)) sharedBy = processor.substr(3);
            auto key = std::make_tuple(static_cast<int>(*level), *type, sharedBy);
            if (seen.contains(key)) continue;
            const std::optional<std::string> sizeText = ReadTrimmed(files, folder + "/size");
            const std::optional<std::uint64_t> bytes = sizeText ? CacheSizeOf(*sizeText) : std::nullopt;
            if (!bytes) continue;
            seen.insert(std::move(key));
            caches.push_back({static_cast<int>(*level), *type, *bytes, std::move(sharedBy)});
        }
    }
    return caches;
}

std::optional<ProcessorCache> LargestDataCache(const std::vector<ProcessorCache>& caches)
{
    std::optional<ProcessorCache> largest;
    for (const ProcessorCache& cache : caches) {
        if (cache.type == "Instruction") continue;
        if (!largest || cache.bytes > largest->bytes || (cache.bytes == largest->bytes && cache.level > largest->level)) largest = cache;
    }
    return largest;
}

}  // namespace tarvok
