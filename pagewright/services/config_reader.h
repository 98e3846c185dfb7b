// Readers of the appliance's settings files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// Settings files are read in pieces of at most config_read_size - 1 (255)
// characters; a longer line goes on in the next piece.
inline constexpr std::size_t config_read_size = 256;

// The web server port text counts at most 511 characters.
inline constexpr std::size_t web_port_max = 511;

// The line rule of a key=value settings file. chunk is one read of at most
// config_read_size - 1 characters (a whole line, or a part of a longer one).
// It counts when it begins with key and the character right after the key
// is "="; the value is everything after that "=" up to the first newline.
std::optional<std::string_view> config_line_value(std::string_view chunk, std::string_view key);

// The configuration reader: the value of the first line of path that counts
// for key. Returns 1 and sets value, or 0 (file missing or key absent) and
// leaves value untouched.
int read_config(const char* path, std::string_view key, std::string& value);
// The same rule over a file's text, read as the reader reads the file.
std::optional<std::string_view> config_value_of(std::string_view text, std::string_view key);

// The line rule of the web server configuration: a chunk beginning with
// "Port " gives everything after its first blank, cut at its first newline
// and to web_port_max characters.
std::optional<std::string_view> web_port_line(std::string_view chunk);

// The web server's port as text: from the first "Port " line of the
// upgrade configuration when it exists, else of the normal one; "80" when
// neither exists or the one read has no such line.
std::string web_server_port();

}  // namespace pagewright
