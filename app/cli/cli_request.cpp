#include "app/cli/cli_request.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace tarvok {
namespace {

constexpr std::array<const char*, 11> kOptionNames = {
    "--help", "-h", "--run", "--report-from", "--workdir", "--drive",
    "--precision", "--stability", "--picture", "--json", "--report",
};

bool TakesValue(const std::string& name) { return name != "--help" && name != "-h"; }

bool IsOurOption(const std::string& arg)
{
    const std::string name = arg.substr(0, arg.find('='));
    return std::find(kOptionNames.begin(), kOptionNames.end(), name) != kOptionNames.end();
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string item = list.substr(start, comma - start);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        items.push_back(Lower(item));
        start = comma + 1;
    }
    return items;
}

void ReadTests(const std::string& list, CliRequest& request)
{
    for (const std::string& name : SplitList(list)) {
        if (name == "cpu" || name == "all") request.runCpu = true;
        if (name == "gpu" || name == "all") request.runGpu = true;
        if (name == "ram" || name == "all") request.runRam = true;
        if (name == "disk" || name == "all") request.runDisk = true;
        if (name != "cpu" && name != "gpu" && name != "ram" && name != "disk" && name != "all") {
            throw UsageError("Unbekannter Test \"" + name + "\" bei --run (erlaubt: cpu, gpu, ram, disk, all).");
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

int ReadPrecision(const std::string& text)
{
    const bool digits = !text.empty() && text.size() <= 2 &&
                        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    const int value = digits ? std::stoi(text) : 0;
    if (value < 1 || value > 10) {
        throw UsageError("Ungültige Genauigkeit \"" + text + "\" bei --precision (erlaubt: 1 bis 10).");
    }
    return value;
}

std::string ReadPicture(const std::string& text)
{
    for (const char* picture : {"Regenbogen", "Orion-Nebel"}) {
        if (Lower(text) == Lower(picture)) return picture;
    }
    throw UsageError("Unbekanntes Testbild \"" + text + "\" bei --picture (erlaubt: Regenbogen, Orion-Nebel).");
}

}  // namespace

std::optional<CliRequest> ParseCommandLine(const std::vector<std::string>& args)
{
    if (std::none_of(args.begin(), args.end(), IsOurOption)) return std::nullopt;

    // Option name -> value, in the order given; each option at most once.
    std::map<std::string, std::string> values;
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (!IsOurOption(arg)) {
            if (arg.rfind('-', 0) == 0) throw UsageError("Unbekannte Option \"" + arg + "\" (siehe tarvok --help).");
            throw UsageError("Unerwartetes Argument \"" + arg + "\" (siehe tarvok --help).");
        }
        if (!TakesValue(name)) {
            if (equals != std::string::npos) throw UsageError("Die Option " + name + " nimmt keinen Wert.");
            help = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !IsOurOption(args[i + 1])) {
            value = args[++i];
        } else {
            throw UsageError("Bei " + name + " fehlt der Wert.");
        }
        if (value.empty()) throw UsageError("Bei " + name + " fehlt der Wert.");
        if (!values.emplace(name, value).second) throw UsageError("Die Option " + name + " ist doppelt angegeben.");
    }

    CliRequest request;
    if (help) return request;

    const auto has = [&values](const char* name) { return values.count(name) != 0; };
    if (has("--run") && has("--report-from")) {
        throw UsageError("--run und --report-from gehen nicht zusammen.");
    }
    if (!has("--run") && !has("--report-from")) {
        throw UsageError("Es fehlt --run LISTE oder --report-from DATEI (siehe tarvok --help).");
    }
    if (has("--report")) request.reportPath = values["--report"];

    if (has("--report-from")) {
        for (const char* runOnly : {"--workdir", "--drive", "--precision", "--stability", "--picture", "--json"}) {
            if (has(runOnly)) throw UsageError(std::string(runOnly) + " gehört zu --run, nicht zu --report-from.");
        }
        request.mode = CliMode::ReportFrom;
        request.reportFromPath = values["--report-from"];
        return request;
    }

    request.mode = CliMode::Run;
    ReadTests(values["--run"], request);
    if (has("--workdir")) request.options.WorkFolder = values["--workdir"];
    if (has("--drive")) request.options.DiskVolume = values["--drive"];
    if (has("--precision")) request.options.Precision = ReadPrecision(values["--precision"]);
    if (has("--stability")) ReadStability(values["--stability"], request.options);
    if (has("--picture")) request.options.TestPicture = ReadPicture(values["--picture"]);
    if (has("--json")) request.jsonPath = values["--json"];
    // The slider at "Schnell" greys out the disk stability test.
    if (request.options.Precision == 1 && request.options.DiskStability) {
        throw UsageError("Der Festplatten-Stabilitätstest ist bei --precision 1 nicht möglich.");
    }
    if (!request.jsonPath.empty() && request.jsonPath == request.reportPath) {
        throw UsageError("--json und --report nennen dieselbe Datei.");
    }
    return request;
}

}  // namespace tarvok
