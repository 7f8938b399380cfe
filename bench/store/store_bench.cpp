// Builds results stores of N runs of M machines from copies of one real run (each copy with its own
// host name, machine hash, run id, time and totals, inserted in SQL) and times what the program asks
// of them: --history, --ranking --test ram and --compare 1 2 as the real program answers them, and
// the window's store check, this machine's baseline and the keeping of one more run (opening the
// store and Insert), each in a child process whose peak memory getrusage gives. SQLite always;
// PostgreSQL on the tests' own server when one is installed. With --check ja each store's ranking
// and verdict runs are compared with the in-memory rules'.
//
// The copies are written behind the store's back, so the summary of the runs' groups that rankings
// read is made again afterwards by the store's own RebuildRunGroups (timed: "Übersicht neu"). With
// --migration ja the store is made in the schema version before the summary instead, and the first
// opening for writing, which migrates it, is timed ("Umstellung auf 8").
//
//   tarvok_store_bench --tarvok PROGRAM --seed STORE.db [--folder DIR] [--sizes 10000:1000,100000:10000]
//                      [--engines sqlite,postgres] [--check ja] [--migration ja]
//
// STORE.db holds one real run (tarvok --run cpu,ram --precision 1 --db STORE.db); it is run id 1 of
// every store made here and its machine is this machine.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/compare/store_queries.h"
#include "app/findings/machine_baseline.h"
#include "app/run/store_choice.h"
#include "bench/support/machine_load.h"
#include "postgres_server.h"
#include "store/results_store.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

struct Size {
    long runs = 0;
    long machines = 0;
};

struct Measured {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

// Runs the function in a child process and measures it from outside: wall time and peak memory.
Measured InChild(const std::function<int()>& work)
{
    // What is printed so far is printed once, not again by the child's flush.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 1;
        try {
            status = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    Measured measured;
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.peakKb = usage.ru_maxrss;
    measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return measured;
}

// The real program with an argument vector, its output thrown away.
Measured Program(const std::vector<std::string>& argv)
{
    return InChild([&] {
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        return 127;
    });
}

void Exec(QSqlDatabase& db, const QString& statement, const std::vector<QVariant>& values = {})
{
    QSqlQuery query(db);
    // A statement without values is run as it is: PostgreSQL prepares no VACUUM.
    bool done = false;
    if (values.empty()) {
        done = query.exec(statement);
    } else {
        query.prepare(statement);
        for (const QVariant& value : values) query.addBindValue(value);
        done = query.exec();
    }
    if (!done) throw std::runtime_error(query.lastError().text().toStdString() + "\n" + statement.toStdString());
}

// Machine 3's hash as the copies give it: 3 % 10 = 3, so its runs are all repeated measurements.
constexpr const char* kGroupedMachine = "0000000000001003";

// Copies run 1 into runs first..last: machine i % machines (0 is run 1's own), a minute apart, the
// RAM and processor totals spread, every tenth machine's runs in repeated measurements of three.
QString CopyStatement(bool sqlite, long machines)
{
    const QString m = QString::number(machines);
    const QString time = sqlite ? QStringLiteral("strftime('%Y-%m-%dT%H:%M:%SZ', 1767225600 + n.i * 60, 'unixepoch')")
                                : QStringLiteral("to_char(to_timestamp(1767225600 + n.i * 60) AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')");
    const QString hash = sqlite ? QStringLiteral("printf('%016x', n.i % ") + m + QStringLiteral(" + 4096)")
                                : QStringLiteral("lpad(to_hex(n.i % ") + m + QStringLiteral(" + 4096), 16, '0')");
    const QString numbers = sqlite ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) ")
                                   : QString();
    const QString from = sqlite ? QStringLiteral(" FROM n, runs s WHERE s.id = 1")
                                : QStringLiteral(" FROM generate_series(?::bigint, ?::bigint) AS n(i), runs s WHERE s.id = 1");
    return numbers +
           QStringLiteral("INSERT INTO runs (run_time, host_name, machine_hash, cpu_name, renderer, kernel, program_version, tests, cpu_score, "
                          "gpu_score, ram_score, disk_score, overall_score, repeat_group, record, run_id, carried, revisions, imported, "
                          "cores_score, flagged) SELECT ") +
           time + QStringLiteral(", CASE WHEN n.i % ") + m + QStringLiteral(" = 0 THEN s.host_name ELSE 'labor-' || (n.i % ") + m +
           QStringLiteral(") END, CASE WHEN n.i % ") + m + QStringLiteral(" = 0 THEN s.machine_hash ELSE ") + hash +
           QStringLiteral(" END, s.cpu_name, s.renderer, s.kernel, s.program_version, s.tests, "
                          "CASE WHEN s.cpu_score = 0 THEN 0 ELSE s.cpu_score + (n.i * 7919) % 500 END, s.gpu_score, "
                          "CASE WHEN s.ram_score = 0 THEN 0 ELSE s.ram_score + (n.i * 104729) % 900 END, s.disk_score, s.overall_score, "
                          "CASE WHEN (n.i % ") +
           m + QStringLiteral(") % 10 = 3 THEN 'gruppe-' || (n.i / (3 * ") + m +
           QStringLiteral(")) ELSE '' END, s.record, 'bench-' || n.i, s.carried, s.revisions, 0, s.cores_score, s.flagged") + from;
}

// The last schema version without the summary of the runs' groups.
constexpr int kVersionBeforeSummary = 7;

void BuildStore(const StoreLocation& location, const StoredRun& seed, const Size& size, bool beforeSummary)
{
    {
        ResultsStore store(location, beforeSummary ? kVersionBeforeSummary : kStoreSchemaVersion);
        StoredRun first = seed;
        first.runId = "bench-1";
        store.Insert(first);
    }
    const bool sqlite = location.kind == StoreLocation::Kind::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), QStringLiteral("bench"));
    if (sqlite) {
        db.setDatabaseName(QString::fromStdString(location.sqlitePath));
    } else {
        db.setHostName(QString::fromStdString(location.host));
        db.setPort(location.port);
        db.setDatabaseName(QString::fromStdString(location.database));
        if (!location.user.empty()) db.setUserName(QString::fromStdString(location.user));
    }
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
    const QString copy = CopyStatement(sqlite, size.machines);
    constexpr long kBatch = 20000;
    for (long first = 2; first <= size.runs; first += kBatch) {
        const long last = std::min(size.runs, first + kBatch - 1);
        db.transaction();
        Exec(db, copy, {static_cast<qlonglong>(first), static_cast<qlonglong>(last)});
        db.commit();
    }
    if (!sqlite) Exec(db, QStringLiteral("VACUUM ANALYZE runs"));
    if (sqlite) Exec(db, QStringLiteral("ANALYZE"));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

void Print(const Size& size, const std::string& engine, const std::string& command, const Measured& measured);

// Makes a store of copies and brings what the program keeps beside the runs up to date: the
// summary rebuilt, or with beforeSummary the store migrated by its first opening. Both timed; before
// the migration the ranking of the RAM totals is timed as that version answers it, for reference.
void MakeStore(const std::string& program, const std::string& address, const std::string& folder, const StoredRun& seed, const Size& size,
               const std::string& engine, bool beforeSummary)
{
    const StoreLocation location = ParseStoreAddress(address, folder);
    BuildStore(location, seed, size, beforeSummary);
    if (beforeSummary) Print(size, engine, "--ranking ram, Vers. 7", Program({program, "--ranking", "--test", "ram", "--db", address}));
    Print(size, engine, beforeSummary ? "Umstellung auf 8" : "Übersicht neu", InChild([&] {
              ResultsStore store(location);
              if (!beforeSummary) store.RebuildRunGroups();
              return store.SchemaVersion() == kStoreSchemaVersion ? 0 : 1;
          }));
}

void Print(const Size& size, const std::string& engine, const std::string& command, const Measured& measured)
{
    // The column is 22 characters wide, not bytes: an umlaut takes two.
    const int width = 22 + static_cast<int>(std::count_if(command.begin(), command.end(), [](char c) { return (c & 0xC0) == 0x80; }));
    std::printf("| %9ld | %6ld | %-10s | %-*s | %8.2f s | %7.1f MB |%s\n", size.runs, size.machines, engine.c_str(), width, command.c_str(), measured.seconds,
                static_cast<double>(measured.peakKb) / 1024.0, measured.status == 0 ? "" : (" Status " + std::to_string(measured.status)).c_str());
    std::fflush(stdout);
}

void TimeStore(const std::string& program, const std::string& address, const std::string& folder, const StoredRun& seed, const Size& size,
               const std::string& engine)
{
    Print(size, engine, "--history", Program({program, "--history", "--db", address}));
    Print(size, engine, "--ranking --test ram", Program({program, "--ranking", "--test", "ram", "--db", address}));
    Print(size, engine, "--ranking --test cpu", Program({program, "--ranking", "--test", "cpu", "--db", address}));
    Print(size, engine, "--compare 1 2", Program({program, "--compare", "1", "2", "--db", address}));
    // The ranking as machine 3 would see it, whose runs are all repeated measurements: then every
    // machine's row is judged against it, from the runs its best comes from (asked in the program's
    // own process, without the program's start).
    Print(size, engine, "Rangliste Rechner 3", InChild([&] {
              ResultsStore store(ParseStoreAddress(address, folder), StoreAccess::Read);
              return RankMachinesInStore(store, RankedTotal::Ram, kGroupedMachine).thisMachineBest ? 0 : 1;
          }));
    Print(size, engine, "store check", InChild([&] {
              const StoreTrial trial = TryStoreAddress(address, folder);
              return trial.location ? 0 : 1;
          }));
    Print(size, engine, "baseline (ram)", InChild([&] {
              const MachineIdentity machine{seed.hostName, seed.machineHash, seed.kernel};
              const auto runs = ReadBaselineRuns(ParseStoreAddress(address, folder), machine);
              return BaselineRuns("ram", runs, seed.machineHash, seed.programVersion).empty() ? 1 : 0;
          }));
    // A run kept as the program keeps it, the summary's rows of its group made again: last, as it
    // adds a run of this machine to the store.
    Print(size, engine, "Lauf speichern", InChild([&] {
              ResultsStore store(ParseStoreAddress(address, folder));
              StoredRun run = seed;
              run.id = 0;
              run.runId = NewRunId();
              return store.Insert(run, true) > 0 ? 0 : 1;
          }));
}

// Whether the store's answers are those of the in-memory rules over every run (with --check; they
// read every record, so only for stores that fit in memory): the ranking of the RAM totals as the
// terminal prints it, and the runs the verdicts of --compare 1 2 draw on. Run in a child process,
// so that the memory of every record read stays out of the figures of the programs timed after it.
int CheckStore(const std::string& address, const std::string& folder, const StoredRun& seed, const Size& size, const std::string& engine)
{
    ResultsStore store(ParseStoreAddress(address, folder), StoreAccess::Read);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<StoredRun> all = store.History({std::numeric_limits<int>::max(), ""});
    const auto referenceLines = RankingLines(RankMachines(all, RankedTotal::Ram, seed.machineHash), ',');
    const StoredRun first = *store.Load(1), second = *store.Load(2);
    std::vector<std::int64_t> referenceIds, askedIds;
    for (const StoredRun& run : VerdictRuns(all, first, second)) referenceIds.push_back(run.id);
    if (referenceIds.size() > 200) referenceIds.resize(200);
    const double referenceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const StoredRun& run : ReadVerdictRuns(store, first, second)) askedIds.push_back(run.id);
    const bool same = RankingLines(RankMachinesInStore(store, RankedTotal::Ram, seed.machineHash), ',') == referenceLines && askedIds == referenceIds;
    std::printf("| %9ld | %6ld | %-10s | Vergleich mit allen Läufen im Speicher (%.1f s): %s\n", size.runs, size.machines, engine.c_str(),
                referenceSeconds, same ? "gleiche Rangliste und Urteilsläufe" : "VERSCHIEDEN");
    std::fflush(stdout);
    return same ? 0 : 1;
}

std::vector<Size> SizesFrom(const std::string& text)
{
    std::vector<Size> sizes;
    std::stringstream list(text);
    std::string part;
    while (std::getline(list, part, ',')) {
        const auto colon = part.find(':');
        sizes.push_back({std::stol(part.substr(0, colon)), std::stol(part.substr(colon + 1))});
    }
    return sizes;
}

}  // namespace
}  // namespace tarvok

int main(int argc, char** argv)
{
    using namespace tarvok;
    QCoreApplication app(argc, argv);
    std::string program, seedPath, folder = fs::temp_directory_path() / "tarvok-store-bench", sizesText = "10000:1000,100000:10000",
                                       engines = "sqlite,postgres";
    bool check = false, migration = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--tarvok") program = argv[i + 1];
        if (option == "--seed") seedPath = argv[i + 1];
        if (option == "--folder") folder = argv[i + 1];
        if (option == "--sizes") sizesText = argv[i + 1];
        if (option == "--engines") engines = argv[i + 1];
        if (option == "--check") check = std::string(argv[i + 1]) == "ja";
        if (option == "--migration") migration = std::string(argv[i + 1]) == "ja";
    }
    if (program.empty() || seedPath.empty()) {
        std::cerr << "tarvok_store_bench --tarvok PROGRAM --seed STORE.db [--folder DIR] [--sizes RUNS:MACHINES,...] [--engines sqlite,postgres]\n"
                     "                   [--check ja] [--migration ja]\n";
        return 2;
    }
    const StoredRun seed = *ResultsStore(ParseStoreAddress(seedPath, folder), StoreAccess::Read).Load(1);
    std::printf("Lastmittel zu Beginn: %s (der Rechner wird mit anderen Builds geteilt)\n", bench::LoadAverage().c_str());
    std::printf("Aufzeichnung des Laufs: %zu Bytes\n\n", seed.recordJson.size());
    std::printf("| Läufe     | Rechner | Datenbank  | Befehl                 | Zeit       | Speicher   |\n");
    testing::PostgresServer server;
    const bool postgres = engines.find("postgres") != std::string::npos && testing::PostgresServer::Available() && server.Start();
    for (const Size& size : SizesFrom(sizesText)) {
        if (engines.find("sqlite") != std::string::npos) {
            fs::create_directories(folder);
            const std::string path = folder + "/laeufe-" + std::to_string(size.runs) + ".db";
            if (!fs::exists(path)) MakeStore(program, path, folder, seed, size, "SQLite", migration);
            TimeStore(program, path, folder, seed, size, "SQLite");
            if (check) InChild([&] { return CheckStore(path, folder, seed, size, "SQLite"); });
        }
        if (postgres) {
            const std::string address = server.NewDatabase("laeufe" + std::to_string(size.runs));
            MakeStore(program, address, folder, seed, size, "PostgreSQL", migration);
            TimeStore(program, address, folder, seed, size, "PostgreSQL");
            if (check) InChild([&] { return CheckStore(address, folder, seed, size, "PostgreSQL"); });
        }
    }
    std::printf("\nLastmittel am Ende: %s\n", bench::LoadAverage().c_str());
    return 0;
}
