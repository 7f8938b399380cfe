/*
 * Scans JSON text once, character by character, with a stack of open objects and arrays, and stops
 * at the first repeated key. Each object has its own set of keys, so equal names in different
 * objects do not clash.
 */
#include "app/record/json_keys.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <set>
#include <vector>

namespace tarvok {
namespace {

// A key as written between its quotes, with escapes read as JSON reads them.
std::string KeyText(std::string_view quoted)
{
    if (quoted.find('\\') == std::string_view::npos) return std::string(quoted.substr(1, quoted.size() - 2));
    // The Qt parser takes an array or object at the top, so the quoted key is wrapped in brackets.
    const QByteArray array = "[" + QByteArray(quoted.data(), static_cast<qsizetype>(quoted.size())) + "]";
    return QJsonDocument::fromJson(array).array().at(0).toString().toStdString();
}

struct Level {
    bool object = false;
    bool expectingKey = false;
    std::set<std::string> keys;
};

}  // namespace

std::optional<std::string> DuplicateJsonKey(std::string_view json)
{
    std::vector<Level> levels;
    for (std::size_t at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '"') {
            const std::size_t start = at;
            for (++at; at < json.size() && json[at] != '"'; ++at) {
                // Skips the escaped character, so \" does not end the string.
                if (json[at] == '\\') ++at;
            }
            if (levels.empty() || !levels.back().object || !levels.back().expectingKey) continue;
            Level& level = levels.back();
            // Cleared until the next comma, so a string value is not taken for a key.
            level.expectingKey = false;
            std::string key = KeyText(json.substr(start, at + 1 - start));
            if (!level.keys.insert(key).second) return key;
        } else if (c == '{' || c == '[') {
            levels.push_back({c == '{', c == '{', {}});
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().object) {
            levels.back().expectingKey = true;
        }
    }
    return std::nullopt;
}

}  // namespace tarvok
