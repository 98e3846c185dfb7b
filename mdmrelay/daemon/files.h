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

// Writes text to path through a temporary file in the same directory and a
// rename, so readers see the old or the new file whole.
bool replace_file(const std::string& path, std::string_view text);

}  // namespace mdmrelay
