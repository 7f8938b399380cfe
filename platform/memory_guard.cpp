/*
 * Compares a planned block with the memory headroom and words the refusal. RequireRoomFor turns
 * BlockRefusal's text into an exception; both ask MemoryHeadroom anew on each call, through the
 * provider when one is installed.
 */
#include "platform/memory_guard.h"

#include "platform/control_group.h"

namespace tarvok {
namespace {

std::function<std::optional<std::uint64_t>()>& Provider()
{
    static std::function<std::optional<std::uint64_t>()> provider;
    return provider;
}

// Rounds to the nearest 2^20 bytes by adding half of that first: 1.5 becomes "2 MB".
std::string Megabytes(std::uint64_t bytes) { return std::to_string((bytes + (std::uint64_t{1} << 19)) >> 20) + " MB"; }

}  // namespace

std::optional<std::uint64_t> MemoryHeadroom() { return Provider() ? Provider()() : ReadMemoryHeadroom(); }

void SetMemoryHeadroomProvider(std::function<std::optional<std::uint64_t>()> provider) { Provider() = std::move(provider); }

std::optional<std::string> BlockRefusal(const std::string& what, std::uint64_t bytes)
{
    const std::optional<std::uint64_t> headroom = MemoryHeadroom();
    // An unknown headroom counts as room. A block of 100 MB needs 164 MB of headroom, and exactly
    // that much is enough.
    if (!headroom || *headroom >= bytes + kGroupMemoryMargin) return std::nullopt;
    return "Für " + what + " (" + Megabytes(bytes) + ") lässt die Speichergrenze der Kontrollgruppe nur " + Megabytes(*headroom) +
           " frei, " + Megabytes(kGroupMemoryMargin) + " davon bleiben als Reserve: Dieser Teil wird ausgelassen.";
}

void RequireRoomFor(const std::string& what, std::uint64_t bytes)
{
    if (std::optional<std::string> refusal = BlockRefusal(what, bytes)) throw NotEnoughRoom(*refusal);
}

}  // namespace tarvok
