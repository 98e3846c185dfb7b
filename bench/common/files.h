// Whole files for the bench and its tests: read at once, replaced in place,
// or replaced atomically (a temporary file beside it, then rename).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bench {

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> read_whole_file(const std::string& path);
// Writes content over the file (created 0644 when missing, truncated when
// not); false when it cannot be opened or fully written.
bool write_whole_file(const std::string& path, std::string_view content);
// Replaces path with a file of content through "<path>.bench-tmp" (removed
// again when that fails); "" on success, else what failed with the
// system's error.
std::string write_file_atomically(const std::string& path, std::string_view content);
// Writes all of data to fd (retrying an interrupted write); false on an
// error or a write that takes nothing.
bool write_all(int fd, std::string_view data);

}  // namespace bench
