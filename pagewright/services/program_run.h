// Running one of the appliance's own tools with its standard output caught
// in a file, as the shell's "tool args > file" does, without the shell.
#pragma once

#include <span>

namespace pagewright {

// The exit status of a tool that could not be started (the shell's).
inline constexpr int tool_not_started = 127;

// Creates or truncates path (mode 0666 less the umask), then runs argv[0],
// looked up in PATH like the shell, with argv as its words and its standard
// output on path; standard input and error are the page's. Waits for it and
// returns its exit status; tool_not_started when it cannot be run (the file
// is created all the same), -1 when path cannot be opened or the tool does
// not end by itself. argv needs at least one word.
int run_tool_to_file(std::span<const char* const> argv, const char* path);

}  // namespace pagewright
