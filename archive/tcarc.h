#pragma once
#include <string>

namespace tarvok {

class Host;

// Unpacks an archive file (whole-archive zlib form or per-entry form) into a target folder.
// Lives for one extraction.
class tcarc {
public:
    explicit tcarc(Host& host);

    // Remembers the archive's path; nothing is opened yet.
    void SetArchive(const std::string& name);

    // Unpacks every entry below target ("" = the current directory). ExtractOk tells whether it
    // worked. Throws EDecompressionError on corrupt or truncated zlib data.
    void ExtractArchive(const std::string& target);

    std::string ArchiveName;
    bool ExtractOk = false;

private:
    Host& host_;
};

}  // namespace tarvok
