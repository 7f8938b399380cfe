/*
 * Replaces a file's contents with the given bytes and reports any failure to open, write or close
 * as an exception carrying the system's error text.
 */
#include "app/core/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tarvok {

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    const auto fail = [&path](int error) {
        return std::runtime_error("Die Datei \"" + path + "\" kann nicht geschrieben werden: " + std::strerror(error));
    };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw fail(errno);
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // A short write need not set errno.
    const int writeError = written == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
    // Closing writes out buffered bytes, so an error may first show here. An earlier write error
    // takes precedence, and the file is closed either way.
    if (std::fclose(file) != 0 && writeError == 0) throw fail(errno);
    if (writeError != 0) throw fail(writeError);
}

}  // namespace tarvok
