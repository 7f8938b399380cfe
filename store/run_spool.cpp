/*
 * Holds runs as pairs of files in a private folder until the store can take them: the result
 * record in .json and the columns of its row in .lauf. Put writes a pair, Pending lists the
 * complete ones, and Claim, followed by Finish or Release, carries one through its insertion.
 * Processes share the folder without a server between them: a file's name tells its state, a
 * rename changes the state in one step, and an flock tells whether the process behind it is still
 * alive. Pairs whose content cannot be used are moved to a subfolder instead of being deleted.
 */
#include "store/run_spool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <set>
#include <stdexcept>

#include "store/private_files.h"

namespace tarvok {
namespace {

const std::string kRecordSuffix = ".json";
const std::string kFactsSuffix = ".lauf";
// Ends neither in .lauf nor in .json, so that a claimed run drops out of the list of waiting ones
// by its name alone.
const std::string kClaimedSuffix = ".lauf-wird-übernommen";
const std::string kNewSuffix = ".neu";  // a file still being written
const std::string kDamagedName = "defekt";
constexpr off_t kMostBytes = 16 * 1024 * 1024;
// A file still being written is left alone this long even when its lock is free: between creating
// it and locking it, the writer has not taken the lock yet.
constexpr std::time_t kLeftoverSeconds = 60;

// True only when something stands before the suffix: "a.lauf" ends with ".lauf", the bare name
// ".lauf" does not. Stem therefore never yields an empty name for a text that passed here.
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Stem(const std::string& text, const std::string& suffix) { return text.substr(0, text.size() - suffix.size()); }

// Looks at the entry itself, not at a link's target. Any failure of fstatat counts as absent, not
// only a missing name.
bool Exists(int folderFd, const std::string& name)
{
    struct stat seen {};
    return ::fstatat(folderFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
}

// The entry, opened without following a link and locked; -1 when it is gone, is not a plain file
// of ours, or another process holds its lock. The lock is only good while the name still leads to
// the opened file, which is checked after taking it.
int LockEntry(int folderFd, const std::string& name)
{
    // O_NONBLOCK keeps the open from hanging should the name lead to a pipe; the type is checked
    // only afterwards, on the opened file.
    FileDescriptor fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) return -1;
    struct stat opened {};
    struct stat named {};
    // LOCK_NB gives up at once instead of waiting for the other process. Between openat and flock
    // that process may have renamed or removed the file, and the lock would then sit on a file
    // this name no longer leads to; comparing device and inode shows that.
    if (::fstat(fd.Get(), &opened) != 0 || !DistrustOf(opened, false).empty() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
        return -1;
    }
    // The caller owns the descriptor, and closing it gives up the lock.
    return fd.Release();
}

enum class ReadResult { Read, Missing, Failed };

// A plain file of ours up to 16 MiB; why it failed in `why`.
ReadResult ReadEntry(int folderFd, const std::string& name, QByteArray& bytes, std::string& why)
{
    const FileDescriptor fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        why = ErrorText(errno);
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat seen {};
    if (::fstat(fd.Get(), &seen) != 0) {
        why = ErrorText(errno);
        return ReadResult::Failed;
    }
    why = DistrustOf(seen, false);
    if (!why.empty()) return ReadResult::Failed;
    // Exactly 16777216 bytes still pass. The check comes before the resize, so that a huge file
    // never costs that much memory.
    if (seen.st_size > kMostBytes) {
        why = "ist größer als 16 MiB";
        return ReadResult::Failed;
    }
    bytes.resize(static_cast<qsizetype>(seen.st_size));
    qsizetype got = 0;
    // read may deliver less than asked for, or be interrupted by a signal, so it goes on until the
    // size seen by fstat is reached. If the file has become shorter meanwhile, read returns 0 and
    // the buffer is cut to what came.
    while (got < bytes.size()) {
        const ssize_t part = ::read(fd.Get(), bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) {
            why = ErrorText(errno);
            return ReadResult::Failed;
        }
        if (part == 0) break;
        got += part;
    }
    bytes.resize(got);
    return ReadResult::Read;
}

// The columns of the run as JSON, read back by RunOf under the same keys. The record itself is not
// among them, as Put writes it to its own file.
QJsonObject FactsOf(const StoredRun& run)
{
    QJsonObject facts;
    facts[QStringLiteral("time")] = QString::fromStdString(run.timeUtc);
    facts[QStringLiteral("host")] = QString::fromStdString(run.hostName);
    facts[QStringLiteral("machine")] = QString::fromStdString(run.machineHash);
    facts[QStringLiteral("cpu")] = QString::fromStdString(run.cpuName);
    facts[QStringLiteral("renderer")] = QString::fromStdString(run.renderer);
    facts[QStringLiteral("kernel")] = QString::fromStdString(run.kernel);
    facts[QStringLiteral("version")] = QString::fromStdString(run.programVersion);
    facts[QStringLiteral("tests")] = QString::fromStdString(run.tests);
    facts[QStringLiteral("cpuScore")] = static_cast<qint64>(run.cpuScore);
    facts[QStringLiteral("gpuScore")] = static_cast<qint64>(run.gpuScore);
    facts[QStringLiteral("ramScore")] = static_cast<qint64>(run.ramScore);
    facts[QStringLiteral("diskScore")] = static_cast<qint64>(run.diskScore);
    // Left out when there is none, so that a missing rating does not come back as a rating of 0.
    if (run.overallScore) facts[QStringLiteral("overallScore")] = static_cast<qint64>(*run.overallScore);
    if (run.coresScore != 0) facts[QStringLiteral("coresScore")] = static_cast<qint64>(run.coresScore);
    facts[QStringLiteral("repeatGroup")] = QString::fromStdString(run.repeatGroup);
    facts[QStringLiteral("runId")] = QString::fromStdString(run.runId);
    // Written even when empty: RunOf takes the lack of this key as the sign of an older spooled
    // run and would rearrange its totals.
    facts[QStringLiteral("carried")] = QString::fromStdString(run.carried);
    facts[QStringLiteral("revisions")] = QString::fromStdString(run.revisions);
    return facts;
}

// A run spooled by a version that kept carried totals in its columns: as the store's schema 4
// does with such rows, a total of a test its names do not name moves out into carried.
void MoveOutCarriedTotals(StoredRun& run)
{
    // With no tests named there is nothing to judge the totals by, and they stay as they are.
    if (run.tests.empty()) return;
    // The commas at both ends make the search match whole names only, the first and last of the
    // list included.
    const std::string named = "," + run.tests + ",";
    const auto names = [&](const char* test) { return named.find("," + std::string(test) + ",") != std::string::npos; };
    bool all = true;
    // With tests "cpu,ram", a gpu total of 500 and a disk total of 0, carried becomes "gpu" and
    // both totals are 0 afterwards. The disk is not listed, since it had no total to carry.
    for (const auto& [test, score] : {std::pair{"cpu", &run.cpuScore}, {"gpu", &run.gpuScore}, {"ram", &run.ramScore}, {"disk", &run.diskScore}}) {
        if (names(test)) continue;
        all = false;
        if (*score != 0) run.carried += (run.carried.empty() ? "" : ",") + std::string(test);
        *score = 0;
    }
    // An overall rating that drew on a test this run did not make is not the run's own.
    if (!all) run.overallScore.reset();
}

// Fills the run from its facts and returns false when they cannot be a run: a required score
// missing or out of range, or no time. Other texts that are missing come back empty. After false
// the run may be partly filled and must not be used.
bool RunOf(const QJsonObject& facts, StoredRun& run)
{
    const auto text = [&](const char* key) { return facts.value(QString::fromLatin1(key)).toString().toStdString(); };
    const auto score = [&](const char* key, std::uint32_t& into) {
        // A missing key or a value that is no whole number gives -1 and is refused with the
        // negative ones. 4294967295 is the largest that fits; 4294967296 is refused rather than
        // wrapped round to 0.
        const qint64 value = facts.value(QString::fromLatin1(key)).toInteger(-1);
        if (value < 0 || value > 0xFFFFFFFFll) return false;
        into = static_cast<std::uint32_t>(value);
        return true;
    };
    run.timeUtc = text("time");
    run.hostName = text("host");
    run.machineHash = text("machine");
    run.cpuName = text("cpu");
    run.renderer = text("renderer");
    run.kernel = text("kernel");
    run.programVersion = text("version");
    run.tests = text("tests");
    run.repeatGroup = text("repeatGroup");
    run.runId = text("runId");  // absent in runs spooled before runs had one
    if (!score("cpuScore", run.cpuScore) || !score("gpuScore", run.gpuScore) || !score("ramScore", run.ramScore) ||
        !score("diskScore", run.diskScore)) {
        return false;
    }
    // Absent in runs spooled before the thread-scaling test, and in runs without it.
    if (facts.contains(QStringLiteral("coresScore")) && !score("coresScore", run.coresScore)) return false;
    if (facts.contains(QStringLiteral("overallScore"))) {
        std::uint32_t overall = 0;
        if (!score("overallScore", overall)) return false;
        run.overallScore = overall;
    }
    run.revisions = text("revisions");
    if (facts.contains(QStringLiteral("carried"))) {
        run.carried = text("carried");
    } else {
        MoveOutCarriedTotals(run);
    }
    return !run.timeUtc.empty();
}

// The names in the folder, sorted.
std::vector<std::string> Entries(int folderFd)
{
    std::vector<std::string> names;
    // Opened anew rather than duplicated, because a duplicate would share its reading position
    // with folderFd. From fdopendir on, the descriptor belongs to the list and closedir closes it.
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return names;
    DIR* const list = ::fdopendir(listFd);
    if (list == nullptr) {
        ::close(listFd);
        return names;
    }
    while (const dirent* entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(list);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

RunSpool::RunSpool(std::string folder) : folder_(std::move(folder)) {}

// Claims neither finished nor released lose their locks here, while their files keep the claimed
// name; a later Pending turns them back into waiting runs.
RunSpool::~RunSpool() = default;

// Keeps each text once, in the order of first finding.
void RunSpool::Note(std::string text)
{
    if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) notes_.push_back(std::move(text));
}

// Writes the pair under temporary names and renames it into place. Throws when the folder or a
// file refuses, after removing what it had made; a normal return means that both files have their
// final names and the folder is synced.
void RunSpool::Put(const StoredRun& run) const
{
    const std::string refused = "Die Warteschlange " + folder_ + " nimmt den Lauf nicht an: ";
    MakeFolders(folder_);
    const FileDescriptor folder(OpenOwnFolder(folder_, "Die Warteschlange"));
    // Names sort by the time of spooling; the random part keeps processes apart.
    const std::string name = (QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + QStringLiteral("-") +
                              QUuid::createUuid().toString(QUuid::Id128).left(12))
                                 .toStdString();
    const std::string record = name + kRecordSuffix;
    const std::string facts = name + kFactsSuffix;
    std::vector<std::string> made;  // removed again when the pair cannot be completed
    // The error number arrives as a value, so the unlinkat calls cannot change it before it is put
    // into the message.
    const auto fail = [&](int error) {
        for (const std::string& file : made) ::unlinkat(folder.Get(), file.c_str(), 0);
        throw std::runtime_error(refused + ErrorText(error));
    };
    // The descriptors of both files stay open until Put returns, since closing one would give up
    // any lock held on its file.
    const FileDescriptor recordFile(WriteNewFile(folder.Get(), record + kNewSuffix, run.recordJson));
    if (!recordFile.Valid()) fail(errno);
    made.push_back(record + kNewSuffix);
    const FileDescriptor factsFile(
        WriteNewFile(folder.Get(), facts + kNewSuffix, QJsonDocument(FactsOf(run)).toJson(QJsonDocument::Indented).toStdString()));
    if (!factsFile.Valid()) fail(errno);
    made.push_back(facts + kNewSuffix);
    // Both are on the disk with their names: the record goes into place first, the facts make the
    // pair complete.
    if (::fsync(folder.Get()) != 0) fail(errno);
    if (::renameat(folder.Get(), (record + kNewSuffix).c_str(), folder.Get(), record.c_str()) != 0) fail(errno);
    // made follows the renames, so that a later failure removes the file under the name it has by
    // then.
    made.front() = record;
    if (::renameat(folder.Get(), (facts + kNewSuffix).c_str(), folder.Get(), facts.c_str()) != 0) fail(errno);
    made.back() = facts;
    if (::fsync(folder.Get()) != 0) fail(errno);
}

// Gives the runs of ended processes back to the waiting ones. The kernel drops an flock when the
// last descriptor of its open file is closed, at the latest with the process, so nobody has to
// clean up after a crash.
void RunSpool::ReleaseDeadClaims(int folderFd, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (claims_.contains(name)) continue;  // our own
        // The lock is free only when the process that claimed the run has ended.
        const FileDescriptor claim(LockEntry(folderFd, name + kClaimedSuffix));
        // Renamed while the lock is held: of two processes trying this, the second finds the lock
        // taken or the name gone.
        if (claim.Valid()) ::renameat(folderFd, (name + kClaimedSuffix).c_str(), folderFd, (name + kFactsSuffix).c_str());
    }
}

// Puts aside a pair that cannot be used, with the reason in a note. It does not throw over a
// refused folder, so one bad pair does not keep Pending from the others.
void RunSpool::MoveToDamaged(int folderFd, const std::string& name, const std::string& why)
{
    const bool orphanRecord = !Exists(folderFd, name + kFactsSuffix);
    const FileDescriptor lock(LockEntry(folderFd, name + (orphanRecord ? kRecordSuffix : kFactsSuffix)));
    if (!lock.Valid()) return;  // being written or taken right now
    if (orphanRecord && (Exists(folderFd, name + kFactsSuffix) || Exists(folderFd, name + kClaimedSuffix))) return;
    const std::string damaged = DamagedFolder();
    // EEXIST is the normal case from the second damaged run on.
    if (::mkdirat(folderFd, kDamagedName.c_str(), 0700) != 0 && errno != EEXIST) {
        Note("Ein wartender Lauf in " + folder_ + " ist nicht lesbar (" + why + "), lässt sich aber nicht nach " + damaged +
             " legen: " + ErrorText(errno));
        return;
    }
    int targetFd = -1;
    try {
        targetFd = OpenOwnFolder(damaged, "Der Ordner");
    } catch (const PrivateFileError& error) {
        Note(error.what());
        return;
    }
    const FileDescriptor target(targetFd);
    for (const std::string& suffix : {kRecordSuffix, kFactsSuffix}) {
        const std::string file = name + suffix;
        // ENOENT is no failure here, as a missing half is one of the reasons for coming.
        if (::renameat(folderFd, file.c_str(), target.Get(), file.c_str()) != 0 && errno != ENOENT) {
            Note("Ein wartender Lauf in " + folder_ + " ist nicht lesbar (" + why + "), lässt sich aber nicht nach " + damaged +
                 " legen: " + ErrorText(errno));
            return;
        }
    }
    ::fsync(target.Get());
    ::fsync(folderFd);
    Note("Ein wartender Lauf ist nicht lesbar (" + why + ") und liegt jetzt in " + damaged + ": " + name);
}

// Cleans up first, then reads: leftovers of ended writers go, dead claims return, and records
// without facts are put aside. What it returns is a snapshot that locks nothing, so each run still
// has to be claimed before it is used.
std::vector<RunSpool::Waiting> RunSpool::Pending()
{
    struct stat seen {};
    if (::lstat(folder_.c_str(), &seen) != 0 && errno == ENOENT) return {};  // nothing has waited yet
    int folderFd = -1;
    try {
        folderFd = OpenOwnFolder(folder_, "Die Warteschlange");
    } catch (const PrivateFileError& error) {
        Note(error.what());
        return {};
    }
    const FileDescriptor folder(folderFd);
    const int fd = folder.Get();

    std::set<std::string> facts;
    std::set<std::string> records;
    std::vector<std::string> claimed;
    for (const std::string& entry : Entries(fd)) {
        // seen serves each entry in turn; the type, owner and age checks below all judge this one
        // look.
        if (::fstatat(fd, entry.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (entry == kDamagedName && S_ISDIR(seen.st_mode)) continue;
        const std::string why = DistrustOf(seen, false);
        if (!why.empty()) {
            Note("In der Warteschlange " + folder_ + " wird " + entry + " übergangen: " + why + ".");
            continue;
        }
        if (EndsWith(entry, kFactsSuffix)) {
            facts.insert(Stem(entry, kFactsSuffix));
        } else if (EndsWith(entry, kRecordSuffix)) {
            records.insert(Stem(entry, kRecordSuffix));
        } else if (EndsWith(entry, kClaimedSuffix)) {
            claimed.push_back(Stem(entry, kClaimedSuffix));
        } else if (EndsWith(entry, kNewSuffix) && seen.st_mtime + kLeftoverSeconds < std::time(nullptr)) {
            // Half written by a process that ended before it finished: nothing of a run to keep.
            const FileDescriptor leftover(LockEntry(fd, entry));
            // A lock still held means that the writer is slow, not gone, and its file stays.
            if (leftover.Valid()) ::unlinkat(fd, entry.c_str(), 0);
        }
    }

    ReleaseDeadClaims(fd, claimed);
    for (const std::string& name : claimed) {
        // Looks at the folder instead of trusting the release, so that claims another process has
        // just given back are found too.
        if (Exists(fd, name + kFactsSuffix)) facts.insert(name);
    }
    for (const std::string& name : records) {
        if (!facts.contains(name) && !Exists(fd, name + kClaimedSuffix)) MoveToDamaged(fd, name, "die Datei " + name + kFactsSuffix + " fehlt");
    }

    std::vector<Waiting> waiting;
    // The set is sorted and the names begin with the time, so the oldest run comes first.
    for (const std::string& name : facts) {
        QByteArray factsBytes;
        QByteArray record;
        std::string why;
        const ReadResult factsRead = ReadEntry(fd, name + kFactsSuffix, factsBytes, why);
        if (factsRead == ReadResult::Missing) continue;  // taken meanwhile
        // A file that cannot be read now may be readable later, so it stays where it is with a
        // note. Only content that is wrong in itself, or a missing half, sends a pair to the
        // damaged folder.
        if (factsRead == ReadResult::Failed) {
            Note("In der Warteschlange " + folder_ + " ist " + name + kFactsSuffix + " nicht lesbar: " + why);
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(factsBytes);
        Waiting entry{name, {}};
        if (!document.isObject() || !RunOf(document.object(), entry.run)) {
            MoveToDamaged(fd, name, "die Datei " + name + kFactsSuffix + " ist nicht lesbar");
            continue;
        }
        const ReadResult recordRead = ReadEntry(fd, name + kRecordSuffix, record, why);
        // Another process may also have taken and finished the pair since its facts were read.
        // Both files are gone then, and MoveToDamaged returns without a note as it finds nothing
        // to lock.
        if (recordRead == ReadResult::Missing) {
            MoveToDamaged(fd, name, "die Datei " + name + kRecordSuffix + " fehlt");
            continue;
        }
        if (recordRead == ReadResult::Failed) {
            Note("In der Warteschlange " + folder_ + " ist " + name + kRecordSuffix + " nicht lesbar: " + why);
            continue;
        }
        // Checked here because the record goes into the store as it stands.
        if (!QJsonDocument::fromJson(record).isObject()) {
            MoveToDamaged(fd, name, "die Datei " + name + kRecordSuffix + " ist kein gültiges JSON");
            continue;
        }
        entry.run.recordJson = record.toStdString();
        waiting.push_back(std::move(entry));
    }
    return waiting;
}

// Makes the run this process's own. False means that it is not to be had, usually because another
// process was faster, and the caller passes it over. After true, exactly one of Finish and Release
// must follow.
bool RunSpool::Claim(const std::string& name)
{
    const FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) return false;
    auto lock = std::make_unique<FileDescriptor>(LockEntry(folder.Get(), name + kFactsSuffix));
    if (!lock->Valid()) return false;
    // The lock belongs to the open file, not to its name, and so goes along to the claimed name.
    if (::renameat(folder.Get(), (name + kFactsSuffix).c_str(), folder.Get(), (name + kClaimedSuffix).c_str()) != 0) return false;
    // Keeping the descriptor keeps the lock; without it, the next process to look would take the
    // claim for a dead one.
    claims_[name] = std::move(lock);
    return true;
}

// Removes a run that the store now holds. The record goes before the claim, because a record
// standing alone would look like a damaged pair to another process.
void RunSpool::Finish(const std::string& name)
{
    const FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Valid()) {
        ::unlinkat(folder.Get(), (name + kRecordSuffix).c_str(), 0);
        ::unlinkat(folder.Get(), (name + kClaimedSuffix).c_str(), 0);
        ::fsync(folder.Get());
    }
    // Last, so that no other process finds the claim unlocked while its files are still being
    // removed.
    claims_.erase(name);
}

// Puts a claimed run back among the waiting ones when its insertion failed. The record never left
// its place, so renaming the facts is enough to complete the pair.
void RunSpool::Release(const std::string& name)
{
    const FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Valid()) ::renameat(folder.Get(), (name + kClaimedSuffix).c_str(), folder.Get(), (name + kFactsSuffix).c_str());
    // Until this closes the descriptor, another process may already see the run waiting but cannot
    // claim it.
    claims_.erase(name);
}

}  // namespace tarvok
