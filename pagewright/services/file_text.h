// Reading a small run or settings file whole, bounded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pagewright {

// Run files are small; a larger one is read this far only.
inline constexpr std::size_t run_file_read_limit = std::size_t{1024} * 1024;

// The bytes of path, at most limit of them; nullopt when it cannot be
// opened. Never blocks on a FIFO and never reads a device without end.
std::optional<std::string> read_file_text(const char* path, std::size_t limit = run_file_read_limit);

}  // namespace pagewright
