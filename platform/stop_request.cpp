#include "platform/stop_request.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace tarvok {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Read and written by the signal handler: lock-free atomics only.
std::atomic<int> stopSignal{-1};  // -1: no stop asked for
std::atomic<bool> listening{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The file to remove at an abrupt end. The path is written only while `abruptEndFileSet` is false,
// so the handler never reads it half written.
char abruptEndFile[PATH_MAX];
std::atomic<bool> abruptEndFileSet{false};

struct sigaction previousActions[kStopSignals.size()];
int handlersInstalled = 0;

void OnStopSignal(int signal)
{
    int none = -1;
    if (listening.load() && stopSignal.compare_exchange_strong(none, signal)) return;
    // Nothing looks at the request, or this is the second one: end now, as the signal would.
    if (abruptEndFileSet.load()) unlink(abruptEndFile);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);  // delivered when the handler returns
}

}  // namespace

void RequestStop(int signal)
{
    int none = -1;
    stopSignal.compare_exchange_strong(none, signal);
}

bool StopRequested() { return stopSignal.load(std::memory_order_relaxed) >= 0; }

void ClearStopRequest() { stopSignal.store(-1); }

void StopIfRequested()
{
    const int signal = stopSignal.load(std::memory_order_relaxed);
    if (signal >= 0) throw TestStopped{signal};
}

ListeningForStop::ListeningForStop(bool listen) : previous_(listening.exchange(listen)) {}

ListeningForStop::~ListeningForStop() { listening.store(previous_); }

StopSignalsHandled::StopSignalsHandled()
{
    if (handlersInstalled++ > 0) return;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        sigaction(kStopSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kStopSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        sigaction(kStopSignals[i], &action, nullptr);
    }
}

StopSignalsHandled::~StopSignalsHandled()
{
    if (--handlersInstalled > 0) return;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &previousActions[i], nullptr);
}

void RemoveAtAbruptEnd(const char* path)
{
    abruptEndFileSet.store(false);
    if (path == nullptr || *path == '\0' || std::strlen(path) >= sizeof abruptEndFile) return;
    std::strcpy(abruptEndFile, path);
    abruptEndFileSet.store(true);
}

const char* StopSignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "Strg+C";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "Anforderung";
    }
}

}  // namespace tarvok
