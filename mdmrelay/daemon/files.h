// Whole-file helpers of the daemon.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mdmrelay {

// At most settings_file_max bytes of a settings file; nothing when it
// cannot be opened.
std::optional<std::string> read_settings(const std::string& path);

// One setting of a key=value file (the support library's reader), at most
// max characters; nothing when the file or the key is missing.
std::optional<std::string> read_setting(const std::string& path, const char* key, std::size_t max);

// Whether a replaced file must reach the disk before it takes the old one's
// place (the record of accepted jobs), or a snapshot will do.
enum class Durability { snapshot, synced };

// Writes text to path through a temporary file in the same directory and a
// rename, so readers see the old or the new file whole. On failure (a full
// file system, say) the old file stays, the temporary file is removed, and
// errno tells why.
bool replace_file(const std::string& path, std::string_view text, Durability durability = Durability::snapshot);

// At most max bytes of a file, not through a symbolic link; nothing when it
// cannot be opened. *cut is set when the file holds more.
std::optional<std::string> read_bounded(const std::string& path, std::size_t max, bool* cut = nullptr);

}  // namespace mdmrelay
