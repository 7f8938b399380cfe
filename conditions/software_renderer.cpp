// A software OpenGL renderer, by the renderer name the driver gives.
#include <algorithm>
#include <array>
#include <cctype>

#include "conditions/condition_checks.h"

namespace tarvok {
namespace {

// Mesa's software rasterizers, in lower case.
constexpr std::array<std::string_view, 5> kSoftwareRenderers = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                                "swr ("};

std::string LowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char can be negative for bytes beyond ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<Finding> SoftwareRendererFinding(const std::string& renderer)
{
    const std::string name = LowerCase(renderer);
    // The known names may stand anywhere in the text, as in "llvmpipe (LLVM, 256 bits)". Entries
    // of the list must be in lower case, since only the renderer's name is converted; an empty
    // name matches nothing.
    const bool software = std::any_of(kSoftwareRenderers.begin(), kSoftwareRenderers.end(),
                                      [&](std::string_view known) { return name.find(known) != std::string::npos; });
    if (!software) return std::nullopt;
    return Finding{"software-renderer", Severity::Warning,
                   "OpenGL zeichnet ohne Grafikkarte, in Software („" + renderer +
                       "“): Die Grafik-Ergebnisse messen dann den Prozessor."};
}

}  // namespace tarvok
