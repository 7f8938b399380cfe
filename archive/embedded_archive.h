#pragma once
#include <cstdint>
#include <span>
#include <string>

// Provided by the CMake target tarvok_embedded_archive.
namespace tarvok {

// The program's own archive (whole-archive form) as built into the executable.
std::span<const std::uint8_t> EmbeddedArchiveBytes();

// Writes the embedded archive's bytes, exactly and nothing else, to fileName, creating or
// replacing it. Throws std::runtime_error with a readable message when that fails.
void SaveEmbeddedArchive(const std::string& fileName);

}  // namespace tarvok
