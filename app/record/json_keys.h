#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarvok {

// The first key that one object of a valid JSON text holds twice (a JSON reader keeps only the
// last of them, so the record would not say what it seems to say); nothing when every key of every
// object is unique. Keys are compared as the texts they stand for ("a" and "\u0061" are the same).
std::optional<std::string> DuplicateJsonKey(std::string_view json);

}  // namespace tarvok
