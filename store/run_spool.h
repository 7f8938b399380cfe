#pragma once
#include <QString>
#include <string>
#include <vector>

#include "store/stored_run.h"

namespace tarvok {

// Runs waiting for the store, one pair of files each in an owner-only folder: NAME.json holds the
// record exactly as --json writes it (so --report-from reads it), NAME.lauf the run's other facts.
// The facts file is written last, so a pair without it is not complete and is left alone.
class RunSpool {
public:
    explicit RunSpool(std::string folder);

    const std::string& Folder() const { return folder_; }

    // Writes the run; throws std::runtime_error when the folder cannot take it.
    void Put(const StoredRun& run) const;

    // The waiting runs, oldest first, each with the name to remove it by. Unreadable pairs are
    // skipped and stay for the user to look at.
    struct Waiting {
        std::string name;
        StoredRun run;
    };
    std::vector<Waiting> Pending() const;

    // Taking a waiting run into the store: Claim renames its facts file so that no other process
    // takes it too (false when another one was first); Finish removes the pair once it is stored,
    // Release puts it back when it could not be.
    bool Claim(const std::string& name) const;
    void Finish(const std::string& name) const;
    void Release(const std::string& name) const;

private:
    QString PathOf(const std::string& name, const QString& suffix) const;

    std::string folder_;
};

}  // namespace tarvok
