#pragma once

namespace tarvok {

// Thrown by a test that ends early because it was asked to stop, after it has removed what it
// made. It is no std::exception, so the handlers that report a failed test do not take it for one.
struct TestStopped {
    int signal = 0;  // the signal that asked; 0 when the window asked (closing it)
};

// Asks the running test to stop at its next pause between units of work (a disk block). Safe to
// call from a signal handler.
void RequestStop(int signal = 0);
bool StopRequested();
void ClearStopRequest();

// Throws TestStopped when a stop has been asked for.
void StopIfRequested();

// Marks, for its lifetime, a part of the program that looks at the stop request (the disk test),
// or with listen false one that does not (a test inside such a part that never pauses for it).
// Outside a listening part a stop signal ends the process at once, as it would without a handler.
class ListeningForStop {
public:
    explicit ListeningForStop(bool listen = true);
    ~ListeningForStop();
    ListeningForStop(const ListeningForStop&) = delete;
    ListeningForStop& operator=(const ListeningForStop&) = delete;

private:
    bool previous_;
};

// While an object lives, SIGINT, SIGTERM and SIGHUP only ask for a stop when a part that listens
// is running; a second one, or one while nothing listens, ends the process at once by the signal's
// own action. A signal the process was started with ignored stays ignored.
class StopSignalsHandled {
public:
    StopSignalsHandled();
    ~StopSignalsHandled();
    StopSignalsHandled(const StopSignalsHandled&) = delete;
    StopSignalsHandled& operator=(const StopSignalsHandled&) = delete;
};

// A named file the process removes even when a signal ends it at once (the disk test's file where
// the file system gives no unnamed one). One at a time; an empty path forgets it.
void RemoveAtAbruptEnd(const char* path);

// "Strg+C", "SIGTERM", "SIGHUP" and the like, for messages.
const char* StopSignalName(int signal);

}  // namespace tarvok
