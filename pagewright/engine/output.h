// The page's standard output. Everything a page prints goes through here, so
// that template text and generated fragments stay in template order and
// reach the web server in a few large writes.
//
// Output is held in a process-wide buffer and written when it fills, when
// out_flush() is called, and at exit. Anything that starts a child process
// whose output may reach the page must flush first (shell_command does).
#pragma once

#include <cstddef>
#include <string_view>

namespace pagewright {

// printf-like; the format is checked by the compiler.
void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Bytes as they are (NUL bytes included).
void out_raw(std::string_view bytes);
void out_raw(const char* bytes, std::size_t length);

// Outside text printed into a page, escaped for its context (escape.h).
void out_html_text(std::string_view text);
void out_html_attr(std::string_view text);
void out_js_string(std::string_view text);

// Writes everything buffered to standard output. Returns false when the
// reader went away (the rest of the page is then discarded).
bool out_flush();

// Flushes the page, then runs command through the shell and waits for it.
// Returns system()'s result.
int shell_command(const char* command);

}  // namespace pagewright
