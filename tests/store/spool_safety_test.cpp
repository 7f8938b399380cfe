// The spool and the SQLite file under faults and against other users: a full disk, a process
// killed while it takes a run in, pairs that can never be read, and folders and files that are not
// ours alone. The full disk and the shared folder are small tmpfs mounts of the test's own (as root;
// skipped otherwise).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/process.h"
#include "small_file_system.h"
#include "store/results_store.h"
#include "store/run_keeper.h"
#include "store/run_spool.h"
#include "store_test_support.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::SampleRun;
using testing::StoreScratchFolder;

// The expected texts below spell this number out as "uid 65534", so a change here must be made in
// those strings too.
constexpr uid_t kNobody = 65534;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts through a fresh store opened for reading, so the number comes from what is stored and not
// from anything a keeper still holds. The store must already exist, since opening a missing one
// for reading throws StoreError.
std::size_t StoredCount(const StoreLocation& location) { return ResultsStore(location, StoreAccess::Read).History({1000, ""}).size(); }

// The newline after each entry keeps a search with Has from matching across the seam between two
// notes.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A file that cannot be opened gives an empty string, with no failure reported.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file as this user writes it, readable by nobody else.
void WriteOwn(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the mode is set. Setting the mode outright gives 0600 whatever the umask is.
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Uses lstat, so a symbolic link is judged itself and not its target. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits. A missing path gives 0, which fails
// any comparison with a real mode such as 0600.
mode_t ModeOf(const std::string& path)
{
    struct stat seen {};
    return ::lstat(path.c_str(), &seen) == 0 ? seen.st_mode & 07777 : 0;
}

// ---- A full disk ---------------------------------------------------------------------------------

TEST(FullDisk, ARunNeitherStoreNorSpoolTakesIsNamedLostAndLeavesNothingHalfWritten)
{
    // The first round has to create the store on the full disk, the second has to write into one
    // that already holds a run.
    for (const bool storeExists : {false, true}) {
        SCOPED_TRACE(storeExists ? "store made before the disk filled" : "new store");
        testing::SmallFileSystem disk(StoreScratchFolder() + "/voll", "512k");
        if (!disk.Ready()) GTEST_SKIP() << disk.Why();
        // Store and spool both lie on the small disk here, so filling it blocks the fallback as
        // well.
        const StoreLocation location = ParseStoreAddress(disk.Path() + "/ergebnisse.sqlite", disk.Path());
        RunKeeper keeper(location);
        if (storeExists) {
            ASSERT_GT(keeper.Keep(SampleRun("vorher", 1)).id, 0);
        }
        disk.Fill();

        const RunKeeper::Outcome full = keeper.Keep(SampleRun("voll", 2));
        EXPECT_TRUE(full.lost);
        EXPECT_EQ(full.id, 0);
        EXPECT_TRUE(Has(full.notice, "Kein Platz auf dem Datenträger")) << full.notice;
        EXPECT_TRUE(Has(full.notice, location.spoolFolder)) << full.notice;
        // A full disk must not be reported as a damaged store, and a lost run must not be
        // announced as waiting.
        EXPECT_FALSE(Has(full.notice, "beschädigt")) << full.notice;
        EXPECT_FALSE(Has(full.notice, "wartet in")) << full.notice;
        // With an error code the iterator starts at its end if the spool folder was never made, so
        // that case passes instead of throwing.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(location.spoolFolder, ec)) ADD_FAILURE() << "left: " << entry.path();
        EXPECT_TRUE(RunSpool(location.spoolFolder).Pending().empty());

        disk.Free();
        // The same keeper is used again on purpose: one failed Keep must not stop it from storing
        // once there is room.
        const RunKeeper::Outcome freed = keeper.Keep(SampleRun("frei", 3));
        EXPECT_FALSE(freed.lost);
        EXPECT_GT(freed.id, 0);
        // The run "voll" stays lost. With an earlier store the count is "vorher" plus "frei", 2;
        // with a new one it is "frei" alone, 1.
        EXPECT_EQ(StoredCount(location), storeExists ? 2u : 1u);
    }
}

TEST(FullDisk, TheStoresOwnFullDiskIsNamedAndTheRunWaitsWhereThereIsRoom)
{
    // The store on a full disk, its spool elsewhere: a PostgreSQL-like split, made with SQLite.
    testing::SmallFileSystem disk(StoreScratchFolder() + "/voll", "512k");
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    StoreLocation location = ParseStoreAddress(disk.Path() + "/ergebnisse.sqlite", disk.Path());
    // Moves the spool off the small disk, so that the store alone is hit when it fills.
    location.spoolFolder = StoreScratchFolder() + "/warteschlange";
    disk.Fill();
    RunKeeper keeper(location);
    const RunKeeper::Outcome waiting = keeper.Keep(SampleRun("voll", 1));
    // The run is not lost because the spool took it, yet the notice still has to give the store's
    // own reason.
    EXPECT_FALSE(waiting.lost);
    EXPECT_TRUE(Has(waiting.notice, "Kein Platz auf dem Datenträger")) << waiting.notice;
    EXPECT_FALSE(Has(waiting.notice, "beschädigt")) << waiting.notice;
    EXPECT_EQ(RunSpool(location.spoolFolder).Pending().size(), 1u);
}

// ---- Claims and unreadable pairs -----------------------------------------------------------------

TEST(RunSpool, AClaimStandsWhileItsProcessRunsAndIsRetriedOnceItIsKilled)
{
    const StoreLocation location = ParseStoreAddress("", StoreScratchFolder());
    RunSpool(location.spoolFolder).Put(SampleRun("gewartet", 7));
    // The pipe fixes the order: the parent blocks in read until the child has tried its claim, so
    // no sleep is needed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit or the signal and never returns into the test body. Otherwise
    // a second copy of the test program would go on running tests and exit handlers.
    if (child == 0) {
        // Claims the run as a keeper does, then waits to be killed before it stores it.
        RunSpool spool(location.spoolFolder);
        const auto waiting = spool.Pending();
        // The size is checked first, so waiting[0] is not touched when the list is empty. An 'n'
        // tells the parent that the claim itself failed.
        const char claimed = waiting.size() == 1 && spool.Claim(waiting[0].name) ? 'j' : 'n';
        if (::write(ready[1], &claimed, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char claimed = 0;
    ASSERT_EQ(::read(ready[0], &claimed, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(claimed, 'j');

    RunKeeper keeper(location);
    // While the child lives its claimed run must stay where it is, but the keeper's own new run is
    // stored all the same.
    const RunKeeper::Outcome during = keeper.Keep(SampleRun("neu", 8));
    EXPECT_TRUE(during.movedIn.empty());
    EXPECT_GT(during.id, 0);

    ::kill(child, SIGKILL);
    // The signal only asks for the end; waitpid returns when the child is really gone and reaped.
    // Without it the next Keep could still meet a running claimant.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const RunKeeper::Outcome after = keeper.Keep(SampleRun("danach", 9));
    ASSERT_EQ(after.movedIn.size(), 1u);
    // The score 7 identifies the run the child had claimed. The three stored runs are then "neu",
    // "gewartet" and "danach".
    EXPECT_EQ(ResultsStore(location).Load(after.movedIn[0])->cpuScore, 7u);
    EXPECT_EQ(StoredCount(location), 3u);
    // Beyond the pair itself, nothing that the claim may have put into the folder is left behind.
    EXPECT_TRUE(fs::is_empty(location.spoolFolder));
}

TEST(RunSpool, PairsThatCanNeverBeReadAreMovedAsideAndNamedOnce)
{
    RunSpool spool(StoreScratchFolder() + "/warteschlange");
    spool.Put(SampleRun("gut", 1));
    const std::string goodName = spool.Pending().at(0).name;
    // Facts taken from a pair that can be read, so that cases c and e fail through their record
    // alone.
    const std::string goodFacts = ReadText(spool.Folder() + "/" + goodName + ".lauf");
    // A null pointer on either side means that this half of the pair is not written at all.
    struct Broken {
        const char* name;
        const char* facts;  // nullptr: the file is missing
        const char* record;
    };
    const std::string validRecord = R"({"CpuScore": 1})";
    // The cases are facts cut off in the middle, facts without a time, a record that is not JSON,
    // and a pair lacking either half. The borrowed c_str pointers stay valid because goodFacts and
    // validRecord outlive the loop.
    for (const Broken& broken : {Broken{"a-kaputte-fakten", "{\"time\": ", validRecord.c_str()},
                                 Broken{"b-fakten-ohne-zeit", "{\"cpuScore\": 1}", validRecord.c_str()},
                                 Broken{"c-kein-json", goodFacts.c_str(), "kein JSON {"},
                                 Broken{"d-ohne-fakten", nullptr, validRecord.c_str()},
                                 Broken{"e-ohne-ergebnis", goodFacts.c_str(), nullptr}}) {
        if (broken.facts != nullptr) WriteOwn(spool.Folder() + "/" + broken.name + ".lauf", broken.facts);
        if (broken.record != nullptr) WriteOwn(spool.Folder() + "/" + broken.name + ".json", broken.record);
    }

    // Pending does the sorting out: it returns the readable run and moves the others aside. Notes
    // therefore has to be read after it.
    const auto waiting = spool.Pending();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].name, goodName);
    const std::string notes = Joined(spool.Notes());
    // Five broken pairs give five notes, one for a pair and not one for a file. Reading Notes a
    // second time here also shows that reading does not clear them.
    EXPECT_EQ(spool.Notes().size(), 5u) << notes;
    for (const char* name : {"a-kaputte-fakten", "b-fakten-ohne-zeit", "c-kein-json", "d-ohne-fakten", "e-ohne-ergebnis"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Has(notes, std::string(name))) << notes;
        // Both halves must leave the spool, including the one that could be read by itself; a half
        // left behind would be found as a broken pair at the next look.
        EXPECT_FALSE(fs::exists(spool.Folder() + "/" + name + ".lauf"));
        EXPECT_FALSE(fs::exists(spool.Folder() + "/" + name + ".json"));
    }
    EXPECT_TRUE(Has(notes, spool.DamagedFolder())) << notes;
    // The pair keeps its name and stays together, so the readable facts can still be matched to
    // their bad record.
    EXPECT_TRUE(fs::exists(spool.DamagedFolder() + "/c-kein-json.json"));
    EXPECT_TRUE(fs::exists(spool.DamagedFolder() + "/c-kein-json.lauf"));
    EXPECT_EQ(ModeOf(spool.DamagedFolder()), 0700u);

    // Named once: the next look finds only the good run and says nothing.
    RunSpool again(spool.Folder());
    // This object has no memory of the earlier notes, so its silence comes from the state of the
    // folder.
    EXPECT_EQ(again.Pending().size(), 1u);
    EXPECT_TRUE(again.Notes().empty()) << Joined(again.Notes());
}

TEST(RunKeeper, RunsMovedInFromTheSpoolAreNamed)
{
    const StoreLocation location = ParseStoreAddress("", StoreScratchFolder());
    RunSpool spool(location.spoolFolder);
    spool.Put(SampleRun("erster", 1));
    spool.Put(SampleRun("zweiter", 2));
    RunKeeper keeper(location);
    const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("neu", 3));
    // Waiting runs go in before the new one: they take the numbers 1 and 2, and the run being kept
    // gets 3.
    EXPECT_EQ(outcome.movedIn, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(outcome.id, 3);
    EXPECT_EQ(MovedInText(outcome.movedIn), "2 wartende Läufe übernommen: Nr. 1, 2");
    // One run takes the singular wording, and an empty list gives an empty text instead of a count
    // of zero.
    EXPECT_EQ(MovedInText({7}), "1 wartender Lauf übernommen: Nr. 7");
    EXPECT_EQ(MovedInText({}), "");
}

TEST(RunKeeper, RunsLeftInTheSpoolOfEarlierVersionsAreNamedNotTakenIn)
{
    const std::string folder = StoreScratchFolder();
    // This folder name differs from the spool the keeper uses, which is why its runs are merely
    // reported.
    RunSpool old(folder + "/warteschlange");
    old.Put(SampleRun("frueher", 1));
    old.Put(SampleRun("frueher", 2));
    RunKeeper keeper(ParseStoreAddress("", folder));
    const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("neu", 3));
    EXPECT_TRUE(outcome.movedIn.empty());
    const std::string notes = Joined(outcome.spoolNotes);
    EXPECT_TRUE(Has(notes, "In " + old.Folder() + " warten noch 2 Läufe einer früheren Version von Tarvok")) << notes;
    // The hint comes once per keeper; a second Keep on the same one stays silent although both
    // runs are still waiting.
    EXPECT_TRUE(keeper.Keep(SampleRun("neu", 4)).spoolNotes.empty());
    EXPECT_EQ(old.Pending().size(), 2u);
}

// ---- Folders and files that are not ours alone ---------------------------------------------------

TEST(RunSpool, AFolderOfAnotherUserOrThatOthersMayWriteIsRefusedWithTheReason)
{
    struct Case {
        mode_t mode;
        uid_t owner;  // 0: ours
        const char* why;
    };
    // Write permission for the group is enough for refusal, as 0720 shows, and a foreign owner is
    // refused even with the strict mode 0700. The case that needs root stands last, because
    // GTEST_SKIP leaves the whole test and would cut off cases after it.
    for (const Case c : {Case{0777, 0, "beschreibbar (Rechte 0777)"}, Case{0720, 0, "beschreibbar (Rechte 0720)"},
                         Case{0700, kNobody, "gehört einem anderen Benutzer (uid 65534)"}}) {
        SCOPED_TRACE(c.why);
        if (c.owner != 0 && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
        const StoreLocation location = ParseStoreAddress("", StoreScratchFolder());
        // The run is put in while the folder is still acceptable, so there is a readable pair that
        // would be taken in if the folder were not refused.
        RunSpool(location.spoolFolder).Put(SampleRun("gepflanzt", 66));
        ASSERT_EQ(::chmod(location.spoolFolder.c_str(), c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(::chown(location.spoolFolder.c_str(), c.owner, c.owner), 0);
        }

        RunKeeper keeper(location);
        const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("eigener", 1));
        // Refusing the spool does not hold up the store: the new run gets its number as usual.
        EXPECT_GT(outcome.id, 0);
        EXPECT_TRUE(outcome.movedIn.empty());
        const std::string notes = Joined(outcome.spoolNotes);
        EXPECT_TRUE(Has(notes, location.spoolFolder + " wird nicht benutzt")) << notes;
        EXPECT_TRUE(Has(notes, c.why)) << notes;
        EXPECT_EQ(StoredCount(location), 1u);
        // Named once per keeper.
        EXPECT_TRUE(keeper.Keep(SampleRun("eigener", 2)).spoolNotes.empty());
        // The folder is left as it was found; its mode is not quietly tightened.
        EXPECT_EQ(ModeOf(location.spoolFolder), c.mode);

        // Nor does a run that must wait go into it.
        fs::remove(location.sqlitePath);
        // A directory in place of the SQLite file keeps the store from opening, so the run would
        // need the spool. With that refused too, it must be reported lost, with the folder's
        // reason.
        fs::create_directory(location.sqlitePath);
        // A new keeper, so that nothing the first one opened or already reported plays a part.
        RunKeeper blocked(location);
        const RunKeeper::Outcome lost = blocked.Keep(SampleRun("wartend", 3));
        EXPECT_TRUE(lost.lost);
        EXPECT_TRUE(Has(lost.notice, c.why)) << lost.notice;
    }
}

TEST(RunSpool, LinksAndEntriesThatAreNoPlainFilesArePassedOverAndNamed)
{
    // The links below lead to a complete, readable pair. Were they followed, a second run with the
    // host name "fremd" would show up.
    RunSpool elsewhere(StoreScratchFolder() + "/anderswo");
    elsewhere.Put(SampleRun("fremd", 66));
    const std::string planted = elsewhere.Pending().at(0).name;
    RunSpool spool(StoreScratchFolder() + "/warteschlange");
    spool.Put(SampleRun("eigener", 1));
    fs::create_directory_symlink(elsewhere.Folder(), spool.Folder() + "/verweis");
    fs::create_symlink(elsewhere.Folder() + "/" + planted + ".lauf", spool.Folder() + "/gepflanzt.lauf");
    fs::create_symlink(elsewhere.Folder() + "/" + planted + ".json", spool.Folder() + "/gepflanzt.json");
    // Opening a pipe for reading normally blocks until someone writes, so the kind of entry has to
    // be checked without such an open; otherwise this test would hang.
    ASSERT_EQ(::mkfifo((spool.Folder() + "/rohr.lauf").c_str(), 0600), 0);
    fs::create_directory(spool.Folder() + "/ordner.lauf");

    const auto waiting = spool.Pending();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].run.hostName, "eigener");
    const std::string notes = Joined(spool.Notes());
    // The two linked halves are named separately, each with its file name, and not as one pair.
    for (const char* entry : {"gepflanzt.lauf übergangen: ist ein symbolischer Verweis", "gepflanzt.json übergangen: ist ein symbolischer Verweis",
                              "rohr.lauf übergangen: ist keine gewöhnliche Datei", "ordner.lauf übergangen: ist keine gewöhnliche Datei",
                              "verweis übergangen: ist ein symbolischer Verweis"}) {
        EXPECT_TRUE(Has(notes, entry)) << entry << "\n" << notes;
    }
    // Passed over, not touched.
    EXPECT_TRUE(fs::is_symlink(spool.Folder() + "/gepflanzt.lauf"));
    // The target folder still has its run, so nothing was moved or removed through the links.
    EXPECT_EQ(elsewhere.Pending().size(), 1u);
}

// A run that an earlier version left waiting held the totals it carried in its facts: read back,
// they move out as the store's schema 4 moves them out of old rows.
TEST(RunSpool, ARunOfAnEarlierVersionKeepsOnlyWhatItMeasuredAsItsTotals)
{
    RunSpool spool(StoreScratchFolder() + "/warteschlange");
    fs::create_directory(spool.Folder());
    // Sets 0700 outright, since a folder that group or others may write would be refused before
    // the pair is read.
    fs::permissions(spool.Folder(), fs::perms::owner_all);
    WriteOwn(spool.Folder() + "/alt.lauf", R"({"time": "2026-12-01T10:00:00Z", "host": "alt", "machine": "0123456789abcdef", )"
                                           R"("tests": "disk", "cpuScore": 800, "gpuScore": 1200, "ramScore": 900, "diskScore": 600, )"
                                           R"("overallScore": 1234, "runId": "alt-1"})");
    WriteOwn(spool.Folder() + "/alt.json", R"({"CpuScore": 800, "GpuScore": 1200, "RamScore": 900, "DiskScore": 600})");
    const std::vector<RunSpool::Waiting> waiting = spool.Pending();
    ASSERT_EQ(waiting.size(), 1u);
    const StoredRun& run = waiting[0].run;
    // The facts name "disk" as the tests, so 600 stays as a measured total. The CPU's 800 and the
    // RAM's 900 become 0, and the overall 1234 becomes empty.
    EXPECT_EQ(run.diskScore, 600u);
    EXPECT_EQ(run.cpuScore, 0u);
    EXPECT_EQ(run.ramScore, 0u);
    EXPECT_EQ(run.overallScore, std::nullopt);
    // The totals that were not measured are remembered by name, without "disk".
    EXPECT_EQ(run.carried, "cpu,gpu,ram");
}

TEST(RunSpool, FilesAreOwnerOnlyAndComeInPairs)
{
    // With no umask the modes seen below come from the spool's own calls and not from the
    // environment. The old value is put back after Put, as it belongs to the whole process.
    const mode_t previous = ::umask(0);
    RunSpool spool(StoreScratchFolder() + "/neu/warteschlange");
    spool.Put(SampleRun("a", 1));
    ::umask(previous);
    EXPECT_EQ(ModeOf(spool.Folder()), 0700u);
    // The missing parent folder is made on the way and must be just as closed as the spool.
    EXPECT_EQ(ModeOf(fs::path(spool.Folder()).parent_path().string()), 0700u);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(spool.Folder())) {
        ++files;
        EXPECT_EQ(ModeOf(entry.path().string()), 0600u) << entry.path();
    }
    // One run is exactly two files; a leftover temporary file would raise the count.
    EXPECT_EQ(files, 2u);
}

TEST(SqliteStore, AFileOfAnotherUserOrThatOthersMayWriteIsRefusedWithTheReason)
{
    struct Case {
        const char* file;  // the store file or one of its log files
        mode_t mode;
        uid_t owner;
        const char* why;
    };
    // The log files count as much as the store file, since SQLite reads them back into the
    // database. The cases that need root come last, so a skip does not cut off the others.
    for (const Case c : {Case{"ergebnisse.sqlite", 0666, 0, "beschreibbar (Rechte 0666)"},
                         Case{"ergebnisse.sqlite-wal", 0622, 0, "beschreibbar (Rechte 0622)"},
                         Case{"ergebnisse.sqlite", 0600, kNobody, "gehört einem anderen Benutzer (uid 65534)"},
                         Case{"ergebnisse.sqlite-journal", 0600, kNobody, "gehört einem anderen Benutzer (uid 65534)"}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.why);
        if (c.owner != 0 && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
        const std::string folder = StoreScratchFolder();
        const StoreLocation location = ParseStoreAddress("", folder);
        { ResultsStore made(location); }
        const std::string file = folder + "/" + c.file;
        // Opening for appending creates a log file that is not there and leaves the contents of an
        // existing store file alone.
        std::ofstream(file, std::ios::app).flush();
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        }
        // Reading is refused like writing, because a file that others control could feed in
        // foreign runs either way.
        for (const StoreAccess access : {StoreAccess::Write, StoreAccess::Read}) {
            try {
                ResultsStore store(location, access);
                ADD_FAILURE() << "opened";
            } catch (const StoreError& error) {
                // The space after the path matters: without it, a message about
                // "ergebnisse.sqlite-wal" would also pass for "ergebnisse.sqlite".
                EXPECT_TRUE(Has(error.what(), file + " ")) << error.what();
                EXPECT_TRUE(Has(error.what(), "wird nicht benutzt")) << error.what();
                EXPECT_TRUE(Has(error.what(), c.why)) << error.what();
            }
        }
        EXPECT_EQ(ModeOf(file), c.mode);
    }
}

TEST(SqliteStore, OnlyFoldersItMakesBecomeOwnerOnlyAndALinkIsNeverFollowed)
{
    const std::string shared = StoreScratchFolder();
    // An existing folder that others may read but not write is acceptable and must keep its mode
    // 0755, while the store file made in it gets 0600.
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    { ResultsStore store(ParseStoreAddress(shared + "/x.sqlite", shared)); }
    EXPECT_EQ(ModeOf(shared), 0755u);
    EXPECT_EQ(ModeOf(shared + "/x.sqlite"), 0600u);
    { ResultsStore store(ParseStoreAddress(shared + "/neu/tiefer/x.sqlite", shared)); }
    EXPECT_EQ(ModeOf(shared), 0755u);
    // Both missing levels are made with 0700, not just the innermost one.
    EXPECT_EQ(ModeOf(shared + "/neu"), 0700u);
    EXPECT_EQ(ModeOf(shared + "/neu/tiefer"), 0700u);

    // A link where the store should be is not followed, wherever it leads.
    fs::create_symlink(shared + "/ziel.sqlite", shared + "/verweis.sqlite");
    // The link before this one dangles, and following it would create its target. This one leads
    // to a store made above, which would open without complaint if followed.
    fs::create_symlink(shared + "/x.sqlite", shared + "/auf-vorhandene.sqlite");
    for (const char* name : {"verweis.sqlite", "auf-vorhandene.sqlite"}) {
        SCOPED_TRACE(name);
        try {
            ResultsStore store(ParseStoreAddress(shared + "/" + name, shared));
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_TRUE(Has(error.what(), "symbolischer Verweis")) << error.what();
        }
    }
    EXPECT_FALSE(fs::exists(shared + "/ziel.sqlite"));

    // Reading creates nothing.
    EXPECT_THROW(ResultsStore(ParseStoreAddress(shared + "/fehlt/x.sqlite", shared), StoreAccess::Read), StoreError);
    EXPECT_FALSE(fs::exists(shared + "/fehlt"));
}

TEST(SharedFolder, AnotherUsersPlantedPairIsNeverTakenIn)
{
    // A folder like /tmp, where another user was first: they planted a spool with a run for the
    // store (as --db /tmp/x.sqlite would use it), and one in the folder name earlier versions used.
    const std::string scratch = StoreScratchFolder();
    // Other users need to pass through the scratch folder to reach the mount inside it.
    ASSERT_EQ(::chmod(scratch.c_str(), 0755), 0);
    // Mode 1777 is that of /tmp: anyone may create entries, but the sticky bit keeps users from
    // removing those of others.
    testing::SmallFileSystem shared(scratch + "/geteilt", "4m", "1777");
    if (!shared.Ready()) GTEST_SKIP() << shared.Why();
    const std::string model = StoreScratchFolder() + "/vorlage";
    RunSpool(model).Put(SampleRun("gepflanzt", 66));
    // The copy is made as another user, who must be able to read the files and reach them through
    // the model folder and its parent.
    for (const auto& entry : fs::directory_iterator(model)) ASSERT_EQ(::chmod(entry.path().c_str(), 0644), 0);
    ASSERT_EQ(::chmod(model.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(fs::path(model).parent_path().c_str(), 0755), 0);
    const StoreLocation location = ParseStoreAddress(shared.Path() + "/x.sqlite", shared.Path());
    for (const std::string& target : {location.spoolFolder, shared.Path() + "/warteschlange"}) {
        // The copy runs as nobody, so the planted folders and files belong to that user. As the
        // target does not exist yet, cp makes it the copy of the model itself and not a folder
        // holding it.
        const ProcessEnd planted = RunToEnd({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/bin/cp", "-r",
                                             model, target});
        ASSERT_EQ(planted, (ProcessEnd{ProcessEnd::Way::Exited, 0})) << target;
    }

    RunKeeper keeper(location);
    const RunKeeper::Outcome outcome = keeper.Keep(SampleRun("eigener", 1));
    EXPECT_GT(outcome.id, 0);
    EXPECT_TRUE(outcome.movedIn.empty());
    EXPECT_TRUE(Has(Joined(outcome.spoolNotes), "gehört einem anderen Benutzer")) << Joined(outcome.spoolNotes);
    const auto runs = ResultsStore(location, StoreAccess::Read).History({20, ""});
    // The count rules out a planted run from either folder, and the host name shows that the one
    // stored run is the keeper's own.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].hostName, "eigener");
}

}  // namespace
}  // namespace tarvok
