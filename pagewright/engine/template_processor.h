// Rendering a template: pieces, model blocks and directives, in order.
#pragma once

#include "directive.h"

#include <span>
#include <string_view>

namespace pagewright {

// Copies the template read from fd to out, running its directives with
// argument_string appended and dropping the model blocks that do not match
// the box's model (read from the model file at each STARTTAG piece).
void process_template(Output& out, int fd, std::string_view argument_string, const DirectiveHandlers& handlers);

// True when path has a ".." component.
bool climbs_out(std::string_view path);

// Opens path and processes it. Only a regular file on a disk file system
// is a template: a path with a ".." component, a FIFO, a device, a
// directory and the kernel's /proc and /sys files are refused like a file
// that cannot be opened: "Unable to open : <path>" (the path HTML-escaped)
// and nothing else.
void render_template(Output& out, const char* path, std::string_view argument_string,
                     const DirectiveHandlers& handlers);

}  // namespace pagewright
