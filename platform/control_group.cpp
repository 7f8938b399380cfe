/*
 * Works out the tightest processor, cpuset and memory limits that control groups put on this
 * process. ReadControlGroupLimits parses the process's groups and the mounts, ChainOf joins the
 * two into a list of folders for one controller, and ReadQuota, ReadCpuset and ReadMemory walk
 * that list, keeping the smallest value in one shared ControlGroupLimits. The parsers answer with
 * an empty optional for text they refuse, which the readers treat as no limit. ProcessLimits keeps
 * its first result, and the later reads of headroom and throttled time start from it.
 */
#include "platform/control_group.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/system_root.h"

namespace tarvok {
namespace {

// v1 writes its "no limit" as the page counter's largest value in bytes (9223372036854771712 with
// pages of 4 KiB); no machine has memory near 2^62 bytes.
constexpr std::uint64_t kNoMemoryLimitFrom = std::uint64_t{1} << 62;
// More processors or numbers than any kernel names: text past this is not the kernel's.
constexpr int kMaxProcessorNumber = 1 << 20;

// The kernel ends its files with a line feed, which WholeNumber would refuse, so the parsers of
// short files trim first. The result views the caller's text and lives no longer than it.
std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part, so
// callers have to skip or refuse empty ones themselves. The parts view the given text.
std::vector<std::string_view> Split(std::string_view text, char by)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(by, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Runs of spaces count as one separator, since the empty parts between them are dropped. A tab
// does not separate.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    for (const std::string_view part : Split(line, ' ')) {
        if (!part.empty()) words.push_back(part);
    }
    return words;
}

// The whole text a decimal number, nothing else.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text)
{
    Number value{};
    if (text.empty() || text.front() == '+') return std::nullopt;
    // from_chars stops at the first character that is no digit, hence the check of the end: "12kB"
    // would otherwise pass as 12. A value too large for Number, or a minus before an unsigned one,
    // comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// mountinfo writes a space, tab, line end and backslash in a path as \040, \011, \012 and \134.
std::string Unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. In "my\040dir" the code is 32, a space, and
        // i moves past the digits, giving "my dir"; a backslash without a usable code is copied as
        // it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            unsigned code = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + 3, code, 8);
            // Three octal digits reach 511, more than a byte holds, and a zero byte would end the
            // path early in C calls; both stay as plain text.
            if (error == std::errc() && end == digits.data() + 3 && code < 256 && code > 0) {
                text += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// An absolute path without "." or ".." steps, so that it stays below the root it is put under.
bool SafeAbsolute(std::string_view path)
{
    if (path.empty() || path.front() != '/') return false;
    // Whole steps are compared, so "/a/../b" is refused while "/a/..b" passes.
    return std::ranges::none_of(Split(path, '/'), [](std::string_view step) { return step == "." || step == ".."; });
}

bool Names(const std::vector<std::string>& names, std::string_view name) { return std::ranges::find(names, name) != names.end(); }

// A group's folder and those above it, up to the hierarchy's root as mounted; the group first.
struct GroupChain {
    std::vector<std::string> folders;
    // Decides which file names the readers open, as the two versions name their files differently.
    bool unified = false;
};

// Nothing is put between the two parts, so relative must be empty or start with a slash. A mount
// point of "/" with "/abc" gives "/abc", and with an empty relative part it gives "/".
std::string JoinedPath(const std::string& mountPoint, std::string_view relative)
{
    std::string folder = mountPoint;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (!relative.empty() && relative != "/") folder += relative;
    return folder.empty() ? "/" : folder;
}

// Cuts one step per round: "/a/b" below "/sys/fs/cgroup" gives "/sys/fs/cgroup/a/b",
// "/sys/fs/cgroup/a" and "/sys/fs/cgroup". The mount point itself is in the chain even for an
// empty relative path.
GroupChain ChainFrom(const std::string& mountPoint, std::string_view relative, bool unified)
{
    GroupChain chain;
    chain.unified = unified;
    std::string rel(relative);
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    while (true) {
        chain.folders.push_back(JoinedPath(mountPoint, rel));
        if (rel.empty()) break;
        // Relies on rel starting with a slash, which holds for the checked group paths and for
        // what BelowMountRoot leaves of them. With no slash to find, erase would throw.
        rel.erase(rel.rfind('/'));
    }
    return chain;
}

// The part of a group's path below the mount's root: "/docker/abc" shown by a mount of
// "/docker" is "/abc"; nothing when the mount does not show the group.
std::optional<std::string> BelowMountRoot(const std::string& path, const std::string& root)
{
    if (root == "/") return path;
    if (path.rfind(root, 0) != 0) return std::nullopt;
    // The root has to end where a step ends, or "/docker" would match "/dockerd/abc". A path equal
    // to the root passes and leaves an empty rest, the mount point itself.
    if (path.size() > root.size() && path[root.size()] != '/') return std::nullopt;
    return path.substr(root.size());
}

bool ListsFile(const SystemFiles& files, const std::string& folder, const std::string& name)
{
    return Names(files.List(folder), name);
}

// Where the controller's files of this process's group are, with the groups above it; nothing
// when no hierarchy carries the controller or the group cannot be seen.
std::optional<GroupChain> ChainOf(const SystemFiles& files, const std::string& controller, const std::vector<CgroupMembership>& groups,
                                  const std::vector<CgroupMount>& mounts)
{
    const auto v1 = std::ranges::find_if(groups, [&](const CgroupMembership& group) { return Names(group.controllers, controller); });
    const auto v2 = std::ranges::find_if(groups, [](const CgroupMembership& group) { return group.controllers.empty(); });
    // A controller belongs to one hierarchy at a time, so a v1 group that names it settles the
    // matter: v2 is not tried afterwards, even when no v1 mount shows the group.
    if (v1 != groups.end()) {
        for (const CgroupMount& mount : mounts) {
            if (mount.unified || !Names(mount.controllers, controller)) continue;
            // A hierarchy can be mounted more than once, so a mount that does not show the group
            // is passed over for the next one.
            if (const auto below = BelowMountRoot(v1->path, mount.root)) return ChainFrom(mount.mountPoint, *below, false);
        }
        // Without a mount table the usual layout, /sys/fs/cgroup/<controller>, showing the whole
        // hierarchy.
        if (mounts.empty() && !files.List("/sys/fs/cgroup/" + controller).empty()) return ChainFrom("/sys/fs/cgroup/" + controller, v1->path, false);
        return std::nullopt;
    }
    if (v2 == groups.end()) return std::nullopt;
    for (const CgroupMount& mount : mounts) {
        if (!mount.unified) continue;
        if (const auto below = BelowMountRoot(v2->path, mount.root)) return ChainFrom(mount.mountPoint, *below, true);
    }
    // The usual places are tried only when the mount table gave no control group mount at all. A
    // listed cgroup.controllers marks a folder as v2; the second place is where mixed layouts put
    // v2 beside v1.
    if (mounts.empty()) {
        for (const std::string top : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
            if (ListsFile(files, top, "cgroup.controllers")) return ChainFrom(top, v2->path, true);
        }
    }
    return std::nullopt;
}

// Reads one file of a group; a file listed in its folder but not readable is noted.
class GroupFiles {
public:
    GroupFiles(const SystemFiles& files, std::vector<std::string>& unreadable) : files_(files), unreadable_(unreadable) {}

    std::optional<std::string> Read(const std::string& folder, const std::string& name) const
    {
        std::optional<std::string> text = files_.Read(folder + "/" + name);
        // A missing file is normal, as v2's root group has no cpu.max, so only a file its folder
        // lists counts as unreadable.
        if (!text && ListsFile(files_, folder, name)) {
            const std::string path = folder + "/" + name;
            if (!Names(unreadable_, path)) unreadable_.push_back(path);
        }
        return text;
    }

private:
    // Both members are references, so the files and the list must outlive the reader. The list is
    // the caller's, which lets the const Read add to it.
    const SystemFiles& files_;
    std::vector<std::string>& unreadable_;
};

// An empty candidate changes nothing, so a group without a limit cannot loosen one already found.
template <typename Value>
void KeepSmaller(std::optional<Value>& kept, std::optional<Value> candidate)
{
    if (candidate && (!kept || *candidate < *kept)) kept = candidate;
}

void ReadQuota(const GroupFiles& read, const GroupChain& chain, ControlGroupLimits& limits)
{
    for (const std::string& folder : chain.folders) {
        std::optional<double> processors;
        if (chain.unified) {
            if (const auto text = read.Read(folder, "cpu.max")) processors = ParseCpuMax(*text);
        } else {
            const auto quota = read.Read(folder, "cpu.cfs_quota_us");
            const auto period = quota ? read.Read(folder, "cpu.cfs_period_us") : std::nullopt;
            if (quota && period) processors = ParseCfsQuota(*quota, *period);
        }
        // Not KeepSmaller, because the folder has to change together with the value: 2.0 in the
        // group and 0.5 above it gives 0.5 and the upper folder. On a tie the group nearer the
        // process stays.
        if (processors && (!limits.quotaProcessors || *processors < *limits.quotaProcessors)) {
            limits.quotaProcessors = processors;
            limits.quotaGroup = folder;
        }
    }
}

void ReadCpuset(const GroupFiles& read, const GroupChain& chain, ControlGroupLimits& limits)
{
    // In v2 a group's own cpuset.cpus may be empty when it sets nothing; the effective file names
    // the processors it really gets.
    const std::string name = chain.unified ? "cpuset.cpus.effective" : "cpuset.cpus";
    for (const std::string& folder : chain.folders) {
        if (const auto text = read.Read(folder, name)) KeepSmaller(limits.cpusetProcessors, CountProcessorList(*text));
    }
}

void ReadMemory(const GroupFiles& read, const GroupChain& chain, ControlGroupLimits& limits)
{
    for (const std::string& folder : chain.folders) {
        std::optional<std::uint64_t> limit;
        if (chain.unified) {
            // The kernel already slows the group and reclaims its memory at memory.high, so the
            // lower of the two counts as the group's limit.
            for (const char* name : {"memory.max", "memory.high"}) {
                if (const auto text = read.Read(folder, name)) KeepSmaller(limit, ParseMemoryLimit(*text));
            }
        } else if (const auto text = read.Read(folder, "memory.limit_in_bytes")) {
            limit = ParseMemoryLimit(*text);
        }
        // A group without a limit has no headroom to compare, but the groups above it still count.
        if (!limit) continue;
        KeepSmaller(limits.memoryLimitBytes, limit);
        const auto usage = read.Read(folder, chain.unified ? "memory.current" : "memory.usage_in_bytes");
        const std::optional<std::uint64_t> used = usage ? ParseCount(*usage) : std::nullopt;
        // Without its use the limit is all that is known of the group: the whole limit is left.
        std::uint64_t inUse = used.value_or(0);
        if (const auto stat = read.Read(folder, "memory.stat")) {
            // v1 keeps the sums that include the groups below in its total_ entries, while v2
            // includes them under the plain name.
            const std::optional<std::uint64_t> cache = ParseKeyedValue(*stat, chain.unified ? "inactive_file" : "total_inactive_file");
            // The files are read one after another, so the cache can come out larger than the use;
            // min keeps the unsigned subtraction from wrapping.
            inUse -= std::min(inUse, cache.value_or(0));
        }
        // A limit of 1000 with 900 used, 300 of it cache, leaves 400. Use can exceed memory.high,
        // and the headroom is then 0 instead of a wrapped huge number. The smallest headroom may
        // belong to another group than the smallest limit.
        KeepSmaller(limits.memoryHeadroomBytes, std::optional<std::uint64_t>(*limit - std::min(*limit, inUse)));
    }
}

}  // namespace

// 1.5 gives 2 and 2.0 stays 2. The lower bound of 1 covers quotas so tiny that the small deduction
// would round them to 0.
std::optional<int> ControlGroupLimits::QuotaWholeProcessors() const
{
    if (!quotaProcessors) return std::nullopt;
    // 1.0000001 from a period that does not divide evenly is still one processor.
    return std::max(1, static_cast<int>(std::ceil(*quotaProcessors - 1e-6)));
}

std::vector<CgroupMembership> ParseCgroupMemberships(std::string_view text)
{
    std::vector<CgroupMembership> groups;
    for (const std::string_view line : Split(text, '\n')) {
        // Only the first two colons separate fields, so a path may contain colons itself:
        // "4:memory:/a:b" keeps "/a:b".
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos || !WholeNumber<unsigned>(line.substr(0, first))) continue;
        CgroupMembership group;
        group.path = std::string(line.substr(second + 1));
        if (!SafeAbsolute(group.path)) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        if (!controllers.empty()) {
            for (const std::string_view name : Split(controllers, ',')) {
                if (!name.empty()) group.controllers.emplace_back(name);
            }
            // An empty controller list means v2 to ChainOf, so a line whose field holds nothing
            // but commas must not get through as one.
            if (group.controllers.empty()) continue;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<CgroupMount> ParseCgroupMounts(std::string_view mountinfo)
{
    std::vector<CgroupMount> mounts;
    for (const std::string_view line : Split(mountinfo, '\n')) {
        const std::vector<std::string_view> words = Words(line);
        const auto separator = std::ranges::find(words, "-");
        // id, parent, device, root, mount point, options, then optional fields up to "-", then the
        // file system's type, its source and its own options.
        if (words.size() < 6 || separator == words.end() || separator - words.begin() < 6 || words.end() - separator < 4) continue;
        const std::string_view type = *(separator + 1);
        if (type != "cgroup" && type != "cgroup2") continue;
        CgroupMount mount;
        // Unescaping comes after the split into words, so a path with a space in it is still one
        // word when it is picked out.
        mount.root = Unescaped(words[3]);
        mount.mountPoint = Unescaped(words[4]);
        mount.unified = type == "cgroup2";
        if (!SafeAbsolute(mount.root) || !SafeAbsolute(mount.mountPoint)) continue;
        if (!mount.unified) {
            for (const std::string_view option : Split(*(separator + 3), ',')) {
                if (option == "rw" || option == "ro" || option.empty()) continue;
                // Options that are no controllers are kept as well; they do no harm, as ChainOf
                // looks only for the controller it is asked about.
                mount.controllers.emplace_back(option);
            }
        }
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::optional<double> ParseCpuMax(std::string_view text)
{
    const std::vector<std::string_view> words = Words(Trimmed(text));
    if (words.empty() || words.size() > 2 || words[0] == "max") return std::nullopt;
    const auto quota = WholeNumber<std::uint64_t>(words[0]);
    // Without a period the kernel's default of 100 ms.
    const auto period = words.size() == 2 ? WholeNumber<std::uint64_t>(words[1]) : std::optional<std::uint64_t>(100000);
    // A zero period cannot be divided by, and a zero quota would read as no processor at all.
    // "150000 100000" passes and gives 1.5.
    if (!quota || !period || *quota == 0 || *period == 0) return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::optional<double> ParseCfsQuota(std::string_view quotaText, std::string_view periodText)
{
    const auto quota = WholeNumber<std::int64_t>(Trimmed(quotaText));
    const auto period = WholeNumber<std::int64_t>(Trimmed(periodText));
    // The numbers are signed so that v1's -1 for "no quota" parses and is turned away here.
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::optional<int> CountProcessorList(std::string_view text)
{
    const std::string_view list = Trimmed(text);
    if (list.empty()) return std::nullopt;
    long count = 0;
    for (const std::string_view range : Split(list, ',')) {
        const std::size_t dash = range.find('-');
        const auto low = WholeNumber<int>(range.substr(0, dash));
        // A single number is a range of one: "0-3,8,10-11" adds 4, 1 and 2 and gives 7.
        const auto high = dash == std::string_view::npos ? low : WholeNumber<int>(range.substr(dash + 1));
        if (!low || !high || *low < 0 || *high < *low || *high >= kMaxProcessorNumber) return std::nullopt;
        count += *high - *low + 1;
        // Checked after each range, which adds at most 2^20, so neither the sum nor the cast to
        // int can overflow.
        if (count > kMaxProcessorNumber) return std::nullopt;
    }
    return static_cast<int>(count);
}

std::optional<std::uint64_t> ParseMemoryLimit(std::string_view text)
{
    const std::string_view value = Trimmed(text);
    if (value == "max") return std::nullopt;
    const auto bytes = WholeNumber<std::uint64_t>(value);
    if (!bytes || *bytes >= kNoMemoryLimitFrom) return std::nullopt;
    return bytes;
}

std::optional<std::uint64_t> ParseCount(std::string_view text) { return WholeNumber<std::uint64_t>(Trimmed(text)); }

std::optional<std::uint64_t> ParseKeyedValue(std::string_view text, std::string_view key)
{
    for (const std::string_view line : Split(text, '\n')) {
        const std::vector<std::string_view> words = Words(line);
        // The whole key must match, so "inactive_file" does not stop at "total_inactive_file". The
        // first matching line decides, even if its value is no number.
        if (words.size() == 2 && words[0] == key) return WholeNumber<std::uint64_t>(words[1]);
    }
    return std::nullopt;
}

ControlGroupLimits ReadControlGroupLimits(const SystemFiles& files)
{
    ControlGroupLimits limits;
    const std::optional<std::string> cgroup = files.Read("/proc/self/cgroup");
    if (!cgroup) return limits;
    const std::vector<CgroupMembership> groups = ParseCgroupMemberships(*cgroup);
    const std::optional<std::string> mountinfo = files.Read("/proc/self/mountinfo");
    const std::vector<CgroupMount> mounts = mountinfo ? ParseCgroupMounts(*mountinfo) : std::vector<CgroupMount>{};
    // The reader writes into limits.unreadable, so limits has to exist before it.
    const GroupFiles read(files, limits.unreadable);
    // Each controller is looked up separately, since they can sit in different hierarchies; one
    // that is not found leaves only its own fields empty.
    if (const auto chain = ChainOf(files, "cpu", groups, mounts)) ReadQuota(read, *chain, limits);
    if (const auto chain = ChainOf(files, "cpuset", groups, mounts)) ReadCpuset(read, *chain, limits);
    if (const auto chain = ChainOf(files, "memory", groups, mounts)) ReadMemory(read, *chain, limits);
    return limits;
}

std::optional<std::uint64_t> ReadQuotaThrottledNs(const SystemFiles& files, const std::string& quotaGroup)
{
    if (quotaGroup.empty()) return std::nullopt;
    const std::optional<std::string> stat = files.Read(quotaGroup + "/cpu.stat");
    if (!stat) return std::nullopt;
    if (const auto ns = ParseKeyedValue(*stat, "throttled_time")) return ns;
    const auto us = ParseKeyedValue(*stat, "throttled_usec");
    // Checked before multiplying, because a larger count would wrap in 64 bits and come out as a
    // small time.
    if (!us || *us > std::numeric_limits<std::uint64_t>::max() / 1000) return std::nullopt;
    return *us * 1000;
}

namespace {

const SystemFiles& RootFiles()
{
    // Built on the first call, once even if several threads arrive together, and shared from then
    // on.
    static const RootedSystemFiles files(SystemRoot());
    return files;
}

}  // namespace

const ControlGroupLimits& ProcessLimits()
{
    static const ControlGroupLimits limits = ReadControlGroupLimits(RootFiles());
    return limits;
}

std::optional<std::uint64_t> ReadMemoryHeadroom()
{
    // The stored limits answer first, so a process without a memory limit does not read the groups
    // again on each call.
    if (!ProcessLimits().memoryLimitBytes) return std::nullopt;
    return ReadControlGroupLimits(RootFiles()).memoryHeadroomBytes;
}

// Without a quota the stored folder is empty, which ReadQuotaThrottledNs answers with nothing.
std::optional<std::uint64_t> ReadProcessThrottledNs() { return ReadQuotaThrottledNs(RootFiles(), ProcessLimits().quotaGroup); }

}  // namespace tarvok
