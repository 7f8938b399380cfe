#pragma once
// A tree of the kernel's files below a scratch root, made from one line of a fuzz input: "N:TEXT"
// gives file N of the target's table TEXT ("\n" in it is a line end); "<fifo>", "<ordner>" and
// "<geraet>" put a FIFO, a folder or a link to /dev/zero in its place. A line of another shape or
// with a number past the table is passed over. The path comes from the table only.
#include <sys/stat.h>

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

namespace tarvok::fuzzing {

inline void PutTreeLine(const std::string& root, std::string_view line, std::span<const char* const> files)
{
    namespace fs = std::filesystem;
    const std::size_t colon = line.find(':');
    std::size_t index = 0;
    if (colon == std::string_view::npos || std::from_chars(line.data(), line.data() + colon, index).ptr != line.data() + colon) return;
    if (index >= files.size()) return;
    const fs::path file = root + files[index];
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::remove_all(file, ec);
    const std::string_view text = line.substr(colon + 1);
    if (text == "<fifo>") {
        ::mkfifo(file.c_str(), 0600);
    } else if (text == "<ordner>") {
        fs::create_directory(file, ec);
    } else if (text == "<geraet>") {
        fs::create_symlink("/dev/zero", file, ec);
    } else {
        std::string content;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.substr(i, 2) == "\\n") {
                content += '\n';
                ++i;
            } else {
                content += text[i];
            }
        }
        std::ofstream(file, std::ios::binary) << content;
    }
}

// A property the target asserts: libFuzzer keeps the input that breaks it.
inline void Check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace tarvok::fuzzing
