// --import, --export, --history and --compare with records and folders from outside: files planted
// by another user (nobody, through setpriv) in a folder everyone may write, a FIFO, a second store
// exported into the same folder, a store file that is no database.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

#include "binary_dir.h"
#include "app/cli/cli_exchange.h"
#include "app/cli/cli_run.h"
#include "common/column_text.h"
#include "app/record/results_json.h"
#include "app/record/run_record.h"
#include "consistent_record.h"
#include "platform/process.h"
#include "scratch_folder.h"
#include "store/results_store.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = testing::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs a command as user nobody; true when it exited with 0.
bool AsNobody(const std::vector<std::string>& command)
{
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    argv.insert(argv.end(), command.begin(), command.end());
    return RunToEnd(argv) == ProcessEnd{ProcessEnd::Way::Exited, 0};
}

class RecordExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch_.Path().empty());
        environment_.out = &out_;
        environment_.err = &err_;
        environment_.decimalSeparator = ',';
        environment_.dataFolder = scratch_ / "daten";
        environment_.machine = {"werkbank", "bbbbbb0000000000", "Linux 6.1"};
    }

    int Run(const std::vector<std::string>& args)
    {
        out_.str("");
        err_.str("");
        const auto request = ParseCommandLine(args);
        return request ? RunCli(*request, environment_) : -1;
    }

    // A record file of the machine, with a run id of its own.
    std::string Record(const std::string& name, SavedRecord record)
    {
        if (record.runId.empty()) record.runId = NewRunId();
        const std::string path = scratch_ / name;
        WriteResultsFile(path, record);
        return path;
    }

    // The store's runs, newest first.
    std::vector<StoredRun> Stored(const std::string& store)
    {
        return ResultsStore(ParseStoreAddress(store, environment_.dataFolder), StoreAccess::Read).History({100, ""});
    }

    // Runs of two machines taken in, newest first.
    std::vector<StoredRun> TwoStoredRuns(const std::string& store)
    {
        const int status = Run({"--import", Record("a.json", testing::ConsistentRecord(0, 0, 900, 0)),
                                Record("b.json", testing::ConsistentRecord(0, 0, 950, 0, "labor-2", "cccccc0000000000")), "--db", store});
        EXPECT_EQ(status, 0) << err_.str();
        return Stored(store);
    }

    // A memory run measured here and stored as this machine's, at the given minute; its kept record.
    SavedRecord StoreOwn(const std::string& store, std::uint32_t ram, int minute, const std::string& group = "")
    {
        const std::string time = "2026-11-01T10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00Z";
        const SavedRecord kept = KeptRecordOf(testing::ConsistentRecord(0, 0, ram, 0), environment_.machine, time, group);
        ResultsStore(ParseStoreAddress(store, environment_.dataFolder)).Insert(StoredRunOfKept(kept, "ram"));
        return kept;
    }

    // The line of --compare's table that begins with the name.
    std::string LineOf(const std::string& name)
    {
        for (const std::string& line : LinesOf(out_.str())) {
            if (line.rfind(name, 0) == 0) return line;
        }
        return {};
    }

    // A folder like /tmp: everyone may make files in it, nobody may remove another's.
    std::string SharedFolder()
    {
        fs::permissions(scratch_.Path(), fs::perms(0755));
        const std::string shared = scratch_ / "geteilt";
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(01777));
        return shared;
    }

    testing::ScratchFolder scratch_{"austausch"};
    CliEnvironment environment_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(RecordExchange, ImportedRunsAreMarkedWhereverRunsAreListedComparedOrRanked)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    // Imported, though it names this very machine.
    const std::string own = Record("eigen.json", testing::ConsistentRecord(0, 0, 900, 0, "werkbank", "bbbbbb0000000000"));
    ASSERT_EQ(Run({"--import", own, "--db", store}), 0) << err_.str();

    ASSERT_EQ(Run({"--history", "--db", store}), 0);
    const std::vector<std::string> history = LinesOf(out_.str());
    ASSERT_EQ(history.size(), 2u) << out_.str();
    EXPECT_EQ(history[1].substr(history[1].size() - 12), "  importiert") << history[1];

    ASSERT_EQ(Run({"--compare", "1", own, "--db", store}), 0) << err_.str();
    EXPECT_NE(out_.str().find("A: Lauf 1 (2026-12-01T10:00:00Z, werkbank, importiert)\n"), std::string::npos) << out_.str();

    ASSERT_EQ(Run({"--ranking", "--test", "ram", "--db", store}), 0);
    EXPECT_NE(out_.str().find("  1. * werkbank (bbbbbb) importiert "), std::string::npos) << out_.str();
}

// A file is judged by the values it shows. This one carries the run id of a stored run of another
// repeated measurement of this machine (RAM about 1200) but a RAM total of 500: on either side its
// verdict follows 1000 against 500, and the group it names is one more session of the machine.
TEST_F(RecordExchange, AFileIsJudgedByItsOwnValuesNotByTheStoredRunWhoseIdItCarries)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    int minute = 0;
    for (const std::uint32_t ram : {1000u, 1004u, 996u}) StoreOwn(store, ram, ++minute, "ruhig");  // runs 1 to 3
    SavedRecord claimed;
    for (const std::uint32_t ram : {1200u, 1205u, 1195u}) claimed = StoreOwn(store, ram, ++minute, "schnell");
    for (const std::uint32_t ram : {1000u, 1010u, 990u, 1005u}) StoreOwn(store, ram, ++minute);
    SavedRecord other = testing::ConsistentRecord(0, 0, 500, 0);
    other.runId = claimed.runId;
    other.origin = claimed.origin;
    const std::string file = Record("fremd.json", other);

    ASSERT_EQ(Run({"--compare", "1", file, "--db", store}), 0) << err_.str();
    std::string ram = LineOf("RAM ");
    EXPECT_NE(ram.find("1000            500"), std::string::npos) << out_.str();
    EXPECT_NE(ram.find("gesichert langsamer (95 %) – entschieden von Streuung zwischen 5 Sitzungen dieses Rechners (50,0 % gegen bis"),
              std::string::npos)
        << out_.str();

    ASSERT_EQ(Run({"--compare", file, "1", "--db", store}), 0) << err_.str();
    ram = LineOf("RAM ");
    EXPECT_NE(ram.find(" 500           1000"), std::string::npos) << out_.str();
    EXPECT_NE(ram.find("gesichert schneller (95 %) – entschieden von Streuung zwischen 5 Sitzungen dieses Rechners (100,0 % gegen bis"),
              std::string::npos)
        << out_.str();
}

// Records naming this machine taken in by --import, with values far off its own, change none of its
// verdicts: they are no sessions of it.
TEST_F(RecordExchange, ImportedRunsNamingThisMachineLeaveItsVerdictsAsTheyWere)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    int minute = 0;
    for (const std::uint32_t ram : {1000u, 1040u, 960u, 1000u, 1500u}) StoreOwn(store, ram, ++minute);
    ASSERT_EQ(Run({"--compare", "1", "5", "--db", store}), 0) << err_.str();
    const std::string before = out_.str();
    EXPECT_NE(LineOf("RAM ").find("gesichert schneller (95 %) – entschieden von Streuung zwischen 3 Sitzungen dieses Rechners (50,0 % gegen bis"),
              std::string::npos)
        << before;

    std::vector<std::string> args = {"--import"};
    for (const std::uint32_t ram : {300u, 5000u, 20000u}) {
        args.push_back(Record("fremd-" + std::to_string(ram) + ".json", testing::ConsistentRecord(0, 0, ram, 0, "werkbank", "bbbbbb0000000000")));
    }
    args.insert(args.end(), {"--db", store});
    ASSERT_EQ(Run(args), 0) << err_.str();
    ASSERT_EQ(Stored(store).size(), 8u);

    ASSERT_EQ(Run({"--compare", "1", "5", "--db", store}), 0) << err_.str();
    EXPECT_EQ(out_.str(), before);
}

// The largest scores a record may hold and a long host name: --history's rows stay as wide as its
// head, --compare's within 80 columns, each value apart from the next.
TEST_F(RecordExchange, HistoryAndCompareKeepTheirColumnsForEveryValueTheyAccept)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    const std::string longName = "ein-sehr-langer-rechnername-im-labor";
    const std::string most = Record("most.json", testing::ConsistentRecord(2000000, 2000000, 2000000, 2000000, longName, "cccccc0000000000"));
    const std::string least = Record("least.json", testing::ConsistentRecord(1, 1, 1, 1, "klein", "dddddd0000000000", "2026-12-02T10:00:00Z"));
    ASSERT_EQ(Run({"--import", least, most, "--db", store}), 0) << err_.str();

    ASSERT_EQ(Run({"--history", "--db", store}), 0);
    const std::vector<std::string> history = LinesOf(out_.str());
    ASSERT_EQ(history.size(), 3u) << out_.str();
    for (std::size_t i = 1; i < history.size(); ++i) {
        const std::string row = history[i].substr(0, history[i].size() - std::string("  importiert").size());
        EXPECT_EQ(ShownWidth(row), ShownWidth(history[0])) << out_.str();
    }
    EXPECT_NE(history[2].find("ein-sehr-lange… (cccccc)"), std::string::npos) << history[2];
    EXPECT_NE(history[2].find(" 2000000 2000000    2000000"), std::string::npos) << history[2];

    ASSERT_EQ(Run({"--compare", "1", "2", "--db", store}), 0) << err_.str();
    const std::vector<std::string> compared = LinesOf(out_.str());
    // The table below the two runs' names; a total's verdict stands after its columns.
    for (std::size_t i = 2; i < compared.size(); ++i) {
        std::string table = compared[i];
        for (const char* verdict : {"  Streuung unbekannt", "  im Rahmen der Streuung", "  gesichert"}) {
            if (const std::size_t at = table.find(verdict); at != std::string::npos) table.resize(at);
        }
        EXPECT_LE(ShownWidth(table), 80u) << out_.str();
    }
    EXPECT_NE(out_.str().find("\nProzessor                                   1        2000000  +1999999 > +9999 %  "), std::string::npos)
        << out_.str();
}

// Another user's link and file under the names the export gives two runs, in a folder of mode 1777.
TEST_F(RecordExchange, ExportNeverWritesThroughAnotherUsersLinkNorOverTheirFile)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    const std::vector<StoredRun> runs = TwoStoredRuns(store);
    ASSERT_EQ(runs.size(), 2u);
    const std::string shared = SharedFolder();
    const std::string victim = scratch_ / "geheim.txt";
    std::ofstream(victim) << "geheim\n";
    const std::string linkName = shared + "/" + ExportFileName(runs[0]);
    const std::string fileName = shared + "/" + ExportFileName(runs[1]);
    ASSERT_TRUE(AsNobody({"/bin/ln", "-s", victim, linkName}));
    ASSERT_TRUE(AsNobody({"/bin/sh", "-c", "echo fremd > \"$0\"", fileName}));
    struct stat before {};
    ASSERT_EQ(lstat(fileName.c_str(), &before), 0);

    EXPECT_EQ(Run({"--export", shared, "--db", store}), 1);
    EXPECT_EQ(ReadBytes(victim), "geheim\n");
    EXPECT_TRUE(fs::is_symlink(linkName));
    EXPECT_EQ(fs::read_symlink(linkName).string(), victim);
    struct stat after {};
    ASSERT_EQ(lstat(fileName.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadBytes(fileName), "fremd\n");
    EXPECT_NE(err_.str().find(linkName + "\" übergangen, nicht angefasst: dort ist eine Verknüpfung"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find(fileName + "\" übergangen, nicht angefasst: die Datei gehört einem anderen Benutzer (UID " +
                              std::to_string(before.st_uid) + ")"),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("0 Läufe nach " + shared + " geschrieben; 2 übergangen\n"), std::string::npos) << err_.str();
    // Nothing else was left in the folder (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 2);
}

// Opening a FIFO for writing waits for a reader; the export must not.
TEST_F(RecordExchange, AFifoUnderAnExportNameIsPassedOverWithinSeconds)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    const std::vector<StoredRun> runs = TwoStoredRuns(store);
    ASSERT_EQ(runs.size(), 2u);
    const std::string shared = SharedFolder();
    const std::string fifo = shared + "/" + ExportFileName(runs[0]);
    ASSERT_TRUE(AsNobody({"/usr/bin/mkfifo", fifo}));

    std::future<int> exported = std::async(std::launch::async, [&] { return Run({"--export", shared, "--db", store}); });
    if (exported.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "--export waits at the FIFO";
        // A reader lets the waiting open go on.
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        exported.wait();
        close(reader);
    }
    EXPECT_EQ(exported.get(), 1);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_NE(err_.str().find(fifo + "\" übergangen, nicht angefasst: dort ist eine FIFO (benannte Pipe)"), std::string::npos) << err_.str();
    EXPECT_EQ(ReadResultsFile(shared + "/" + ExportFileName(runs[1])).origin.hostName, runs[1].hostName);
}

// Two stores whose runs are each other's number 1: the second export keeps the first's file, and an
// export again says what it left and what it replaced.
TEST_F(RecordExchange, ASecondExportIntoTheSameFolderReplacesNothingSilently)
{
    const std::string vm = scratch_ / "vm.sqlite";
    const std::string evil = scratch_ / "evil.sqlite";
    ASSERT_EQ(Run({"--import", Record("vm.json", testing::ConsistentRecord(0, 0, 900, 0, "vm", "aaaaaa0000000000")), "--db", vm}), 0);
    ASSERT_EQ(Run({"--import", Record("evil.json", testing::ConsistentRecord(0, 0, 9000, 0, "evil", "eeeeee0000000000")), "--db", evil}), 0);
    const std::string folder = scratch_ / "ausfuhr";
    ASSERT_EQ(Run({"--export", folder, "--db", vm}), 0) << err_.str();
    ASSERT_EQ(Run({"--export", folder, "--db", evil}), 0) << err_.str();
    const std::string vmFile = folder + "/" + ExportFileName(Stored(vm)[0]);
    const std::string evilFile = folder + "/" + ExportFileName(Stored(evil)[0]);
    EXPECT_NE(vmFile, evilFile);
    EXPECT_EQ(ReadResultsFile(vmFile).origin.hostName, "vm");
    EXPECT_EQ(ReadResultsFile(evilFile).origin.hostName, "evil");
    EXPECT_EQ(fs::path(vmFile).filename().string().rfind("tarvok-vm-aaaaaa-", 0), 0u) << vmFile;

    ASSERT_EQ(Run({"--export", folder, "--db", vm}), 0) << err_.str();
    EXPECT_EQ(err_.str(), "\"" + vmFile + "\" unverändert gelassen: sie hält schon diesen Lauf\n0 Läufe nach " + folder +
                              " geschrieben; 1 schon vorhanden und unverändert\n");
    std::ofstream(vmFile) << "{}";
    ASSERT_EQ(Run({"--export", folder, "--db", vm}), 0) << err_.str();
    EXPECT_EQ(err_.str(), "\"" + vmFile + "\" ersetzt: die eigene Datei hielt einen anderen Datensatz dieses Laufs\n1 Lauf nach " + folder +
                              " geschrieben, davon 1 ersetzt\n");
    EXPECT_EQ(ReadResultsFile(vmFile).origin.hostName, "vm");
}

// A file that cannot be read is a wrong call (exit status 2), and nothing is stored.
TEST_F(RecordExchange, AMissingFileStopsTheImportBeforeAnythingIsStored)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    const std::string good = Record("gut.json", testing::ConsistentRecord(0, 0, 900, 0));
    EXPECT_EQ(Run({"--import", good, scratch_ / "fehlt.json", "--db", store}), 2);
    EXPECT_NE(err_.str().find("fehlt.json\" kann nicht gelesen werden"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("Es wurde nichts übernommen."), std::string::npos) << err_.str();
    EXPECT_TRUE(Stored(store).empty());
}

// U+202E would turn the rest of a --history line around, U+200B break its columns.
TEST_F(RecordExchange, HostNamesWithBidirectionalOrInvisibleCharactersAreRefused)
{
    const std::string store = scratch_ / "laeufe.sqlite";
    const std::string turned = Record("rtl.json", testing::ConsistentRecord(0, 0, 900, 0, "labor\u202E1-tsaf"));
    const std::string spaced = Record("zw.json", testing::ConsistentRecord(0, 0, 900, 0, "lab\u200Bor"));
    EXPECT_EQ(Run({"--import", turned, spaced, "--db", store}), 1);
    EXPECT_NE(err_.str().find("rtl.json: nicht übernommen: Das Feld HostName enthält Steuerzeichen, unsichtbare Formatzeichen"), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("zw.json: nicht übernommen: Das Feld HostName"), std::string::npos) << err_.str();
    EXPECT_TRUE(Stored(store).empty());
}

TEST_F(RecordExchange, AStoreThatIsNoDatabaseIsNamedSoInGerman)
{
    const std::string store = scratch_ / "kaputt.sqlite";
    std::ofstream(store) << std::string(4096, 'x');
    fs::permissions(store, fs::perms(0600));
    EXPECT_EQ(Run({"--history", "--db", store}), 2);
    EXPECT_NE(err_.str().find(": die Datei ist keine SQLite-Datenbank\n"), std::string::npos) << err_.str();
    EXPECT_EQ(err_.str().find("Unable"), std::string::npos) << err_.str();
    EXPECT_EQ(err_.str().find("not a database"), std::string::npos) << err_.str();
}

// Qt tells in English that XDG_RUNTIME_DIR is not set, and then does well without it.
TEST_F(RecordExchange, QtsNoticeAboutAMissingRuntimeFolderStaysOffTheTerminal)
{
    const std::string record = Record("r.json", testing::ConsistentRecord(0, 0, 900, 0));
    const std::string program = testing::BinaryDir() + "/app/tarvok";
    const std::string errors = scratch_ / "fehler.txt";
    EXPECT_EQ(RunAndWait({"/usr/bin/env", "-u", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8", "/bin/sh", "-c",
                          "exec \"$0\" --report-from \"$1\" --html \"$2\" 2>\"$3\" >/dev/null", program, record, scratch_ / "r.html", errors}),
              0);
    EXPECT_EQ(ReadBytes(errors), "");
    EXPECT_TRUE(fs::exists(scratch_ / "r.html"));
}

}  // namespace
}  // namespace tarvok
