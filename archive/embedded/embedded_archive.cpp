#include "archive/embedded_archive.h"

#include <fstream>
#include <stdexcept>

// Start and end of the archive bytes, placed by the generated archive_data.cpp.
extern "C" const std::uint8_t tarvok_embedded_archive_begin[];
extern "C" const std::uint8_t tarvok_embedded_archive_end[];

namespace tarvok {

std::span<const std::uint8_t> EmbeddedArchiveBytes()
{
    return {tarvok_embedded_archive_begin, tarvok_embedded_archive_end};
}

void SaveEmbeddedArchive(const std::string& fileName)
{
    const std::span<const std::uint8_t> bytes = EmbeddedArchiveBytes();
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("Datei " + fileName + " kann nicht erstellt werden.");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw std::runtime_error("Datei " + fileName + " kann nicht geschrieben werden.");
}

}  // namespace tarvok
