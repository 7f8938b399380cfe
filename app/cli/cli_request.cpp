/*
 * Turns the argument list into a CliRequest, or leaves it to the window when no argument is one of
 * the command-line options. A first pass gathers the arguments into a map from option name to
 * text. After it, the single command among them is found, options that do not belong to it are
 * refused, and the fields for that command are filled. Problems are thrown as UsageError with a
 * German message; whether a named folder or drive exists is not examined here. The option tables
 * drive both stages, so a new option must be entered there and also read in ParseCommandLine.
 */
#include "app/cli/cli_request.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "app/cli/option_suggestion.h"
#include "app/cli/qt_options.h"

namespace tarvok {
namespace {

// IsOurOption recognises only what is listed here. The array size must equal the number of names:
// a size too large leaves null pointers at the end, which the string comparisons would then read.
constexpr std::array<const char*, 26> kOptionNames = {
    "--help", "-h", "--run", "--report-from", "--workdir", "--drive", "--precision",
    "--stability", "--picture", "--json", "--report", "--db", "--no-store", "--repeat",
    "--history", "--limit", "--machine", "--compare", "--version", "-V", "--html", "--max-repeat",
    "--ranking", "--test", "--import", "--export",
};

// An option missing from this list is taken to want a value and would swallow the argument after
// it.
constexpr std::array<const char*, 7> kFlags = {"--help", "-h", "--no-store", "--history", "--version", "-V", "--ranking"};

// The long ones, which a mistyped option is compared with.
std::vector<std::string> LongOptionNames()
{
    std::vector<std::string> names;
    for (const char* name : kOptionNames) {
        // rfind with position 0 tests only the start of the name, so "-h" and "-V" are left out of
        // the suggestions.
        if (std::string(name).rfind("--", 0) == 0) names.emplace_back(name);
    }
    return names;
}

bool TakesValue(const std::string& name) { return std::find(kFlags.begin(), kFlags.end(), name) == kFlags.end(); }

// Which options go with which command; the others are refused with it.
struct CommandOptions {
    const char* command;
    std::vector<const char*> allowed;
};

// The --run entry must stay first, because ParseCommandLine takes the front entry as the list of
// run options for its error message. --help and -h have no entry since help returns before the
// table is consulted.
const std::vector<CommandOptions>& OptionsByCommand()
{
    static const std::vector<CommandOptions> table = {
        {"--run", {"--workdir", "--drive", "--precision", "--stability", "--picture", "--json", "--report", "--db", "--no-store", "--repeat", "--max-repeat", "--html"}},
        {"--report-from", {"--report", "--html"}},
        {"--history", {"--limit", "--machine", "--db"}},
        {"--compare", {"--db"}},
        {"--ranking", {"--test", "--db"}},
        {"--import", {"--db"}},
        {"--export", {"--machine", "--limit", "--db"}},
        {"--version", {}},
        {"-V", {}},
    };
    return table;
}

// A whole number from least to most; what names it in the message ("Zahl", "Genauigkeit").
int ReadWholeNumber(const std::string& text, const char* option, int least, int most, const char* what = "Zahl")
{
    // Six digits at most keep std::stoi from overflowing and still admit the largest limit in use,
    // 100000. Signs and blanks are refused, leading zeros are not: "007" reads as 7, "+7" is an
    // error.
    const bool digits = !text.empty() && text.size() <= 6 &&
                        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    const int value = digits ? std::stoi(text) : 0;
    if (!digits || value < least || value > most) {
        throw UsageError("Ungültige " + std::string(what) + " \"" + text + "\" bei " + option + " (erlaubt: " +
                         std::to_string(least) + " bis " + std::to_string(most) + ").");
    }
    return value;
}

bool IsOurOption(const std::string& arg)
{
    // Without "=" find gives npos and substr keeps the whole argument; "--db=x" is looked up as
    // "--db".
    const std::string name = arg.substr(0, arg.find('='));
    return std::find(kOptionNames.begin(), kOptionNames.end(), name) != kOptionNames.end();
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of an umlaut can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Splits at commas, trims blanks and lowercases: "cpu, RAM" gives "cpu" and "ram". Empty items are
// kept, so the callers refuse them as unknown names.
std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // The "<=" lets a trailing comma yield a last empty item: for "cpu," the second round starts
    // at 4, equal to the size, and adds "". An empty list gives one empty item.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string item = list.substr(start, comma - start);
        item.erase(0, item.find_first_not_of(" \t"));
        // For an item that is empty by now, find_last_not_of returns npos, and npos + 1 wraps to
        // 0, so the erase is harmless.
        item.erase(item.find_last_not_of(" \t") + 1);
        items.push_back(Lower(item));
        start = comma + 1;
    }
    return items;
}

// Names only switch tests on, so duplicates and overlaps such as "all,cpu" do no harm. "all"
// leaves runCores alone.
void ReadTests(const std::string& list, CliRequest& request)
{
    for (const std::string& name : SplitList(list)) {
        if (name == "cpu" || name == "all") request.runCpu = true;
        if (name == "gpu" || name == "all") request.runGpu = true;
        if (name == "ram" || name == "all") request.runRam = true;
        if (name == "disk" || name == "all") request.runDisk = true;
        if (name == "cores") request.runCores = true;
        if (name != "cpu" && name != "gpu" && name != "ram" && name != "disk" && name != "all" && name != "cores") {
            throw UsageError("Unbekannter Test \"" + name + "\" bei --run (erlaubt: cpu, gpu, ram, disk, all, cores).");
        }
    }
}

void ReadStability(const std::string& list, Options& options)
{
    for (const std::string& name : SplitList(list)) {
        if (name == "cpu") {
            options.CpuStability = true;
        } else if (name == "ram") {
            options.RamStability = true;
        } else if (name == "disk") {
            options.DiskStability = true;
        } else {
            throw UsageError("Unbekannter Stabilitäts-Test \"" + name + "\" bei --stability (erlaubt: cpu, ram, disk).");
        }
    }
}

// Matches without regard to case but returns the spelling of the list, so "orion-nebel" becomes
// "Orion-Nebel".
std::string ReadPicture(const std::string& text)
{
    for (const char* picture : {"Regenbogen", "Orion-Nebel"}) {
        if (Lower(text) == Lower(picture)) return picture;
    }
    throw UsageError("Unbekanntes Testbild \"" + text + "\" bei --picture (erlaubt: Regenbogen, Orion-Nebel).");
}

}  // namespace

UnknownOptionError::UnknownOptionError(const std::string& option, const std::string& suggestion)
    : UsageError("Unbekannte Option \"" + option + "\" (siehe tarvok --help)." +
                 (suggestion.empty() ? std::string() : " Meinten Sie " + suggestion + "?")),
      suggestion_(suggestion)
{
}

std::optional<CliRequest> ParseCommandLine(const std::vector<std::string>& args)
{
    // One option of ours anywhere sends the whole line through the strict parser below, where Qt's
    // options are refused as unknown too.
    if (std::none_of(args.begin(), args.end(), IsOurOption)) {
        // The window's arguments: Qt's own options pass, a mistyped one of ours does not.
        const std::string unknown = FirstNonQtOption(args);
        if (unknown.empty()) return std::nullopt;
        throw UnknownOptionError(unknown, NearestOption(unknown, LongOptionNames()));
    }

    // Option name -> value, in the order given; each option at most once.
    std::map<std::string, std::string> values;
    // Help does not end the loop: later arguments are still checked, so "--help --foo" is an
    // error, while a repeated --help is accepted.
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (!IsOurOption(arg)) {
            if (arg.rfind('-', 0) == 0) throw UnknownOptionError(arg, NearestOption(arg, LongOptionNames()));
            throw UsageError("Unerwartetes Argument \"" + arg + "\" (siehe tarvok --help).");
        }
        if (!TakesValue(name)) {
            if (equals != std::string::npos) throw UsageError("Die Option " + name + " nimmt keinen Wert.");
            if (name == "--help" || name == "-h") {
                help = true;
            } else if (!values.emplace(name, std::string()).second) {
                throw UsageError("Die Option " + name + " ist doppelt angegeben.");
            }
            continue;
        }
        std::string value;
        if (name == "--compare") {
            // Two runs: ids or files, as the next two arguments.
            if (equals != std::string::npos || i + 2 >= args.size() || IsOurOption(args[i + 1]) || IsOurOption(args[i + 2])) {
                throw UsageError("--compare braucht zwei Läufe: Nummern aus --history oder --json-Dateien.");
            }
            // The map holds one string per option, so the two operands are joined by a line break
            // and split again when the request is filled.
            value = args[i + 1] + '\n' + args[i + 2];
            i += 2;
        } else if (name == "--import") {
            // One record or more, up to the next option.
            if (equals != std::string::npos) throw UsageError("--import nimmt die Dateien als eigene Argumente.");
            while (i + 1 < args.size() && !IsOurOption(args[i + 1])) value += (value.empty() ? "" : "\n") + args[++i];
            if (value.empty()) throw UsageError("--import braucht eine --json-Datei oder mehrere.");
        } else if (equals != std::string::npos) {
            // Only the first "=" separates, so the value may contain more of them. This form also
            // admits a value that looks like one of our options, which the separate form below
            // refuses.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !IsOurOption(args[i + 1])) {
            value = args[++i];
        } else {
            throw UsageError("Bei " + name + " fehlt der Wert.");
        }
        if (value.empty()) throw UsageError("Bei " + name + " fehlt der Wert.");
        // emplace does not overwrite an existing entry; its false result is what reveals the
        // repetition.
        if (!values.emplace(name, value).second) throw UsageError("Die Option " + name + " ist doppelt angegeben.");
    }

    CliRequest request;
    // The request is still at its defaults, and the default mode is Help. Commands given beside
    // --help are therefore ignored, even two that conflict.
    if (help) return request;

    // Ask this before reading values[...]: operator[] inserts an empty entry for a missing name,
    // and the option would then count as given.
    const auto has = [&values](const char* name) { return values.count(name) != 0; };
    std::vector<const char*> commands;
    for (const CommandOptions& command : OptionsByCommand()) {
        if (has(command.command)) commands.push_back(command.command);
    }
    if (commands.size() > 1) throw UsageError(std::string(commands[0]) + " und " + commands[1] + " gehen nicht zusammen.");
    if (commands.empty()) {
        throw UsageError("Es fehlt --run LISTE, --report-from DATEI, --history, --compare A B, --ranking, --import oder --export "
                         "(siehe tarvok --help).");
    }
    const std::string command = commands.front();
    for (const CommandOptions& entry : OptionsByCommand()) {
        if (command != entry.command) continue;
        // The map runs in name order, so with several misfits the message names the first by
        // sorting, not the first typed.
        for (const auto& option : values) {
            // A plain reference, not a structured binding: clang before 16 cannot capture one.
            const std::string& name = option.first;
            if (name == command || std::find_if(entry.allowed.begin(), entry.allowed.end(), [&](const char* allowed) {
                                       return name == allowed;
                                   }) != entry.allowed.end()) {
                continue;
            }
            // Tells two mistakes apart: "--history --precision 3" says that --precision belongs to
            // --run, while "--run cpu --limit 5" only says that --limit does not belong to --run.
            const auto& runOptions = OptionsByCommand().front().allowed;
            const bool runOption = std::find_if(runOptions.begin(), runOptions.end(), [&](const char* o) { return name == o; }) != runOptions.end();
            throw UsageError(name + (runOption ? " gehört zu --run, nicht zu " : " gehört nicht zu ") + command + ".");
        }
    }
    if (has("--report")) request.reportPath = values["--report"];
    if (has("--html")) request.htmlPath = values["--html"];
    for (const char* other : {"--json", "--report", "--report-from"}) {
        // Paths are compared as typed. The other value comes from the map because jsonPath and
        // reportFromPath are not filled yet.
        if (!request.htmlPath.empty() && has(other) && values[other] == request.htmlPath) {
            throw UsageError("--html und " + std::string(other) + " nennen dieselbe Datei.");
        }
    }
    if (has("--db")) request.dbAddress = values["--db"];

    if (command == "--version" || command == "-V") {
        request.mode = CliMode::Version;
        return request;
    }
    if (command == "--report-from") {
        request.mode = CliMode::ReportFrom;
        request.reportFromPath = values["--report-from"];
        return request;
    }
    if (command == "--history") {
        request.mode = CliMode::History;
        if (has("--limit")) request.historyLimit = ReadWholeNumber(values["--limit"], "--limit", 1, 100000);
        if (has("--machine")) request.historyMachine = values["--machine"];
        return request;
    }
    if (command == "--ranking") {
        request.mode = CliMode::Ranking;
        if (has("--test")) {
            // Compared in lower case, but the error message quotes the text as typed. Without
            // --test the default "all" stays.
            request.rankingTest = Lower(values["--test"]);
            const std::array<const char*, 6> totals = {"cpu", "gpu", "ram", "disk", "all", "cores"};
            if (std::find(totals.begin(), totals.end(), request.rankingTest) == totals.end()) {
                throw UsageError("Unbekannter Test \"" + values["--test"] + "\" bei --test (erlaubt: cpu, gpu, ram, disk, all, cores).");
            }
        }
        return request;
    }
    if (command == "--import") {
        request.mode = CliMode::Import;
        const std::string& files = values["--import"];
        // Undoes the joining of the first pass. For "a.json\nb.json" the rounds start at 0 and 7;
        // the next start, 14, exceeds the size 13 and ends the loop.
        for (std::size_t start = 0; start <= files.size();) {
            const std::size_t end = std::min(files.find('\n', start), files.size());
            request.importFiles.push_back(files.substr(start, end - start));
            start = end + 1;
        }
        return request;
    }
    if (command == "--export") {
        request.mode = CliMode::Export;
        request.exportFolder = values["--export"];
        // The 0 must be set explicitly, since the field's default of 20 is meant for --history;
        // here 0 stands for no limit.
        request.historyLimit = has("--limit") ? ReadWholeNumber(values["--limit"], "--limit", 1, 100000) : 0;
        if (has("--machine")) request.historyMachine = values["--machine"];
        return request;
    }
    if (command == "--compare") {
        request.mode = CliMode::Compare;
        const std::string& both = values["--compare"];
        request.compareFirst = both.substr(0, both.find('\n'));
        request.compareSecond = both.substr(both.find('\n') + 1);
        return request;
    }

    // Reached only by --run as long as each other command in the table has returned above. A new
    // command without its own branch would end here and fail on an empty test list.
    request.mode = CliMode::Run;
    ReadTests(values["--run"], request);
    if (has("--workdir")) request.options.WorkFolder = values["--workdir"];
    if (has("--drive")) request.options.DiskVolume = values["--drive"];
    if (has("--precision")) request.options.Precision = ReadWholeNumber(values["--precision"], "--precision", 1, 10, "Genauigkeit");
    if (has("--stability")) ReadStability(values["--stability"], request.options);
    if (has("--picture")) request.options.TestPicture = ReadPicture(values["--picture"]);
    if (has("--json")) request.jsonPath = values["--json"];
    if (has("--no-store")) request.store = false;
    // Only the exact lower-case "auto" counts; "Auto" goes on to the number check and is refused.
    if (has("--repeat") && values["--repeat"] == "auto") {
        request.repeatAuto = true;
    } else if (has("--repeat")) {
        request.repeat = ReadWholeNumber(values["--repeat"], "--repeat", 1, 100);
    }
    if (has("--max-repeat")) {
        // Must follow the reading of --repeat, which sets repeatAuto. A fixed count such as
        // "--repeat 5" does not allow --max-repeat either.
        if (!request.repeatAuto) throw UsageError("--max-repeat gehört zu --repeat auto.");
        request.maxRepeat = ReadWholeNumber(values["--max-repeat"], "--max-repeat", 3, 100);
    }
    // The slider at "Schnell" greys out the disk stability test.
    if (request.options.Precision == 1 && request.options.DiskStability) {
        throw UsageError("Der Festplatten-Stabilitätstest ist bei --precision 1 nicht möglich.");
    }
    // Two paths that were not given are both empty and must not count as the same file.
    if (!request.jsonPath.empty() && request.jsonPath == request.reportPath) {
        throw UsageError("--json und --report nennen dieselbe Datei.");
    }
    return request;
}

}  // namespace tarvok
