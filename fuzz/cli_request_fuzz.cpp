// The command-line parser. The input is the argument list with a zero byte after each argument,
// as the kernel hands it over. Whatever is not refused with a usage error is a request that can be
// carried out as it stands, or arguments for the window with no option but Qt's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_request.h"
#include "app/cli/qt_options.h"

namespace {

bool Sound(const tarvok::CliRequest& request)
{
    if (request.mode == tarvok::CliMode::ReportFrom) return !request.reportFromPath.empty();
    if (request.mode != tarvok::CliMode::Run) return true;
    const tarvok::Options& options = request.options;
    return (request.runCpu || request.runGpu || request.runRam || request.runDisk) && options.Precision >= 1 &&
           options.Precision <= 10 && !(options.Precision == 1 && options.DiskStability) &&
           (options.TestPicture == "Regenbogen" || options.TestPicture == "Orion-Nebel") &&
           (request.jsonPath.empty() || request.jsonPath != request.reportPath);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(arg));
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty()) args.push_back(std::move(arg));

    try {
        const std::optional<tarvok::CliRequest> request = tarvok::ParseCommandLine(args);
        if (request && !Sound(*request)) std::abort();
        // The window gets only arguments whose options are all Qt's.
        if (!request && !tarvok::FirstNonQtOption(args).empty()) std::abort();
    } catch (const tarvok::UsageError&) {
    }
    return 0;
}
