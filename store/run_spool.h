#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"
#include "store/stored_run.h"

namespace tarvok {

// Runs waiting for one store, one pair of files each in an owner-only folder: NAME.json holds the
// record exactly as --json writes it (so --report-from reads it), NAME.lauf the run's other facts.
// Each file is written whole under a temporary name, flushed to the disk and then renamed into
// place, the record first; the writer holds a lock on both until the facts are in place, so a
// record without facts whose lock is free was left by a writer that died.
//
// The folder and every file in it must be this user's alone: a folder of another user or one that
// others may write is refused, and entries that are links, not plain files or not ours are passed
// over. A pair that can never be read goes into the folder "defekt" inside the spool.
class RunSpool {
public:
    explicit RunSpool(std::string folder);
    ~RunSpool();
    RunSpool(const RunSpool&) = delete;
    RunSpool& operator=(const RunSpool&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string DamagedFolder() const { return folder_ + "/defekt"; }

    // Writes the run; throws std::runtime_error naming the folder and the cause when the folder
    // cannot take it (nothing of the run is left behind then).
    void Put(const StoredRun& run) const;

    // The waiting runs, oldest first, each with the name to remove it by. On the way, a claim whose
    // process has ended is released, and a pair that can never be read is moved into "defekt";
    // what the user must hear of that is in Notes().
    struct Waiting {
        std::string name;
        StoredRun run;
    };
    std::vector<Waiting> Pending();

    // Taking a waiting run into the store: Claim locks its facts file and renames it, so that no
    // other process takes it too (false when another one was first); Finish removes the pair once
    // it is stored, Release puts it back when it could not be. A claim ends with the process that
    // holds it: the next Pending releases it.
    bool Claim(const std::string& name);
    void Finish(const std::string& name);
    void Release(const std::string& name);

    // What Pending found that the user must hear: the folder refused, entries passed over, pairs
    // moved into "defekt". Each text once per RunSpool.
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    void Note(std::string text);
    void ReleaseDeadClaims(int folderFd, const std::vector<std::string>& names);
    void MoveToDamaged(int folderFd, const std::string& name, const std::string& why);

    std::string folder_;
    std::map<std::string, std::unique_ptr<FileDescriptor>> claims_;  // held locks by name
    std::vector<std::string> notes_;
};

}  // namespace tarvok
